#pragma once

// The ruler above an editor: inches or centimetres across the line, the tab stops of the caret's
// paragraph, and a click that sets a tab stop of the chosen kind.

#include <QWidget>

#include "platform/wp/editor.h"

class QMenu;

namespace wp {

class Ruler : public QWidget
{
    Q_OBJECT

public:
    enum class Units { Inches, Centimeters };

    explicit Ruler(Editor *editor, QWidget *parent = nullptr);

    Units units() const { return m_units; }
    void setUnits(Units units);
    bool showNumbers() const { return m_numbers; }
    void setShowNumbers(bool on);
    TabKind tabKind() const { return m_kind; }
    void setTabKind(TabKind kind);
    // Each click sets the kind after the last one set (left, centre, right, decimal, left, ...).
    bool cycleKinds() const { return m_cycle; }
    void setCycleKinds(bool on);
    void setContextMenu(QMenu *menu) { m_menu = menu; }

    // Twips from the left margin of the line at the ruler's x.
    int twipsAt(int x) const;
    int xAt(int twips) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    double origin() const;
    double scale() const;

    Editor *m_editor;
    QMenu *m_menu = nullptr;
    Units m_units = Units::Inches;
    bool m_numbers = true;
    TabKind m_kind = TabKind::Left;
    bool m_cycle = false;
};

} // namespace wp
