#pragma once

// The row of buttons that moves a dataset's cursor and changes its rows, beside a grid or a form
// bound to the same dataset:
//
//   auto *nav = new ui::DBNavigator(this);
//   nav->setDataSet(&DBlblstyle);          // buttons follow the dataset's state and position
//
// First, prior, next and last move the cursor; insert, delete, edit, post and cancel change the
// row states; refresh reads the rows again. A button is enabled only when its action makes sense
// (no "next" on the last row, no "post" unless a row is in edit or insert). Delete asks first.
// A failure (a row changed by another user, a value that does not fit) is shown in an error box
// and leaves the dataset as the failing step left it. An open cell editor of a grid in the same
// window over the same dataset is ended first: its text goes into the row (Cancel and Delete drop
// it), and a value the grid refuses keeps the editor open and the button undone.

#include <QList>
#include <QPointer>
#include <QWidget>

#include "platform/db/dataset.h"

class QToolButton;

namespace ui {

class DBNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    static constexpr int ButtonCount = Refresh + 1;

    explicit DBNavigator(QWidget *parent = nullptr);

    void setDataSet(db::DataSet *dataSet);
    db::DataSet *dataSet() const { return m_ds.data(); }

    QToolButton *button(Button which) const { return m_buttons.at(which); }
    // Shows only these buttons (all by default).
    void setVisibleButtons(const QList<Button> &buttons);

    // Asks "Delete record?" before a delete (the default).
    bool ConfirmDelete = true;

    // Does what the button does, as a click does (nothing when it is disabled).
    void click(Button which);
    // Sets each button's enabled state from the dataset.
    void updateButtons();

private:
    void run(Button which);

    QPointer<db::DataSet> m_ds;
    QList<QToolButton *> m_buttons;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace ui
