#pragma once

// The look of a grid that its user may change from the grid's pop-up menu: "Change &Font",
// "Change &Background Color" and "Change &Title Font" (the column titles). The choices are kept
// under the window's section of its form storage, keyed by the grid's object name, and come back
// when the window is opened again:
//
//   auto *looks = ui::attachGridLooks(ActivityGrid, storage);         // all three items
//   auto *deps = ui::attachGridLooks(DependGrid, storage, false);     // no title-font item
//   looks->menu()->addAction(...);                                    // further items of the grid
//
// The font and colour dialogs are the platform's; tests answer them through setLookChoosers().

#include <functional>
#include <optional>

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractItemView;
class QAction;
class QMenu;
class QWidget;

namespace ui {

class FormStorage;

class GridLooks : public QObject
{
    Q_OBJECT
public:
    GridLooks(QAbstractItemView *grid, FormStorage *storage, bool withTitleFont);

    QMenu *menu() const { return m_menu; }
    QAction *ChangeFont = nullptr;          // "Change &Font"
    QAction *ChangeBackgroundColor = nullptr; // "Change &Background Color"
    QAction *ChangeTitleFont = nullptr;     // "Change &Title Font"; hidden without the title-font item

    // The menu items' work: the dialog, and on OK the grid's new look, stored at once.
    void changeFont();
    void changeBackgroundColor();
    void changeTitleFont();

    // Widgets that carry the grid's title font beside its column titles (a status bar under the
    // grid), or in their place (the caption over a list that has no column titles). The stored
    // title font is applied to it at once.
    void addTitleWidget(QWidget *widget);

    QFont gridFont() const;
    QColor backgroundColor() const;
    QFont titleFont() const;

private:
    QString key(const QString &what) const;
    void restore();
    void setBackground(const QColor &color);
    QWidget *titleBar() const;

    QList<QPointer<QWidget>> titleWidgets() const;

    QPointer<QAbstractItemView> m_grid;
    QList<QPointer<QWidget>> m_titleWidgets;
    FormStorage *m_storage;
    QMenu *m_menu = nullptr;
};

// The pop-up menu with the look items on `grid` (shown on a right click), the stored looks applied
// now. The object belongs to the grid.
GridLooks *attachGridLooks(QAbstractItemView *grid, FormStorage *storage, bool withTitleFont = true);

// The dialogs that choose a font and a colour: nullopt when cancelled. Empty functions restore the
// platform's dialogs.
using FontChooser = std::function<std::optional<QFont>(const QFont &initial, QWidget *parent)>;
using ColorChooser = std::function<std::optional<QColor>(const QColor &initial, QWidget *parent)>;
void setLookChoosers(FontChooser font, ColorChooser color);

} // namespace ui
