#pragma once

// The tab-stop dialog: the stops of the paragraph, in inches from the left margin, each left,
// right, centred or on the decimal point.

#include <QDialog>
#include <QTextOption>

class QButtonGroup;
class QDoubleSpinBox;
class QListWidget;

namespace wp {

class TabsDialog : public QDialog
{
    Q_OBJECT

public:
    // Positions in twips, as Editor::tabStops gives them.
    explicit TabsDialog(const QList<QTextOption::Tab> &tabs, QWidget *parent = nullptr);
    QList<QTextOption::Tab> tabStops() const { return m_tabs; }

    void setStop();
    void clearStop();
    void clearAll();

private:
    void refill();

    QList<QTextOption::Tab> m_tabs;
    QListWidget *m_list;
    QDoubleSpinBox *m_position;
    QButtonGroup *m_kind;
};

} // namespace wp
