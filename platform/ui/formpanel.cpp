/*
 * Lays out captions and data-bound controls on a grid where pair n has its caption in column 2n
 * and its controls from column 2n + 1. The add functions make an edit, bind it through bound() and
 * leave the placing to put(). The caller counts the rows, and finish() takes the first row left
 * unused.
 */
#include "platform/ui/formpanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "platform/ui/datacontrols.h"

namespace ui {

FormPanel::FormPanel(db::DataSet *dataSet, int pairs, QWidget *parent)
    : QWidget(parent), m_ds(dataSet), m_grid(new QGridLayout(this))
{
    // With two pairs, columns 1 and 3 stretch while caption columns 0 and 2 keep their natural
    // width.
    for (int pair = 0; pair < pairs; ++pair)
        m_grid->setColumnStretch(2 * pair + 1, 1);
}

int FormPanel::charsWide(const QWidget *w, int chars)
{
    // If a W is 10 pixels wide, 5 characters give 10 * 5 + 16 = 66 pixels.
    return w->fontMetrics().horizontalAdvance(QLatin1Char('W')) * chars + 16;
}

DBEdit *FormPanel::newEdit(const FormRow &row)
{
    auto *e = new DBEdit(this);
    if (row.chars > 0)
        e->setMaximumWidth(charsWide(e, row.chars));
    if (!row.mask.isEmpty())
        e->setInputMask(row.mask);
    return bound(e, row.field);
}

DBDateEdit *FormPanel::newDateEdit(const QString &field)
{
    auto *e = new DBDateEdit(this);
    e->setMaximumWidth(charsWide(e, 12));
    return bound(e, field);
}

QLabel *FormPanel::newLabel(const QString &text)
{
    return new QLabel(text, this);
}

void FormPanel::put(int row, int pair, const QString &caption, std::initializer_list<QWidget *> controls,
                    FormCell cell)
{
    // The QLabel pointer, null for an empty caption, selects the QWidget overload, so this does
    // not call itself.
    put(row, pair, caption.isEmpty() ? nullptr : newLabel(caption), controls, cell);
}

void FormPanel::put(int row, int pair, QWidget *caption, std::initializer_list<QWidget *> controls, FormCell cell)
{
    if (caption)
        m_grid->addWidget(caption, row, 2 * pair);
    // A caption's "&" letter takes the focus to its control (and is not shown as an "&").
    if (auto *label = qobject_cast<QLabel *>(caption); label && controls.size() > 0)
        label->setBuddy(*controls.begin());
    const int column = 2 * pair + 1;
    // A span of 2 gives 3 columns: the control column, then the next pair's caption and control
    // columns.
    const int columns = 2 * cell.span - 1;
    // A lone control goes straight into the grid, where cell.align applies and cell.stretch has no
    // effect.
    if (controls.size() == 1) {
        m_grid->addWidget(*controls.begin(), row, column, 1, columns, cell.align);
        return;
    }
    auto *box = new QHBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    bool first = true;
    for (QWidget *w : controls) {
        box->addWidget(w, first && cell.stretch ? 1 : 0);
        first = false;
    }
    if (!cell.stretch)
        box->addStretch(1);
    m_grid->addLayout(box, row, column, 1, columns);
}

DBEdit *FormPanel::addEdit(int row, int pair, const FormRow &formRow, FormCell cell)
{
    DBEdit *e = newEdit(formRow);
    put(row, pair, formRow.caption, {e}, cell);
    return e;
}

DBDateEdit *FormPanel::addDate(int row, int pair, const QString &caption, const QString &field)
{
    DBDateEdit *e = newDateEdit(field);
    put(row, pair, caption, {e});
    return e;
}

int FormPanel::addColumn(int row, int pair, std::initializer_list<FormRow> rows, QList<DBEdit *> *edits)
{
    for (const FormRow &r : rows) {
        // Starting at row 3 with two entries, the edits land in rows 3 and 4 and the function
        // returns 5.
        DBEdit *e = addEdit(row++, pair, r);
        if (edits)
            edits->append(e);
    }
    return row;
}

void FormPanel::finish(int row)
{
    m_grid->setRowStretch(row, 1);
}

} // namespace ui
