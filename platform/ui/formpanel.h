#pragma once

// A record window's panel of captions and data controls, laid out in pairs of columns (caption,
// control) side by side; the control columns share the room. Each edit is made from one row of
// {caption, field, width in characters, input mask} and bound to the panel's dataset at once.
//
//   auto *panel = new ui::FormPanel(&DBclient);            // two pairs of columns
//   int row = 0;
//   eLastName = panel->addEdit(row, 0, {QStringLiteral("Last Name"), CLIENT::LastName});
//   eFirstName = panel->addEdit(row++, 1, {QStringLiteral("First Name"), CLIENT::FirstName});
//   eState = panel->newEdit({{}, CLIENT::State, 3, QStringLiteral(">AA;_")});
//   eZipCode = panel->newEdit({{}, CLIENT::ZipCode, 6, QStringLiteral("99999;_")});
//   panel->put(row++, 0, QStringLiteral("State"), {eState, panel->newLabel(QStringLiteral("Zip")), eZipCode});
//   row = panel->addColumn(row, 0, {{QStringLiteral("Home"), CLIENT::Home, 13, TelephoneMask},
//                                   {QStringLiteral("Office"), CLIENT::Office, 13, TelephoneMask}});
//   panel->finish(row);                                      // the rows below take the height left

#include <initializer_list>
#include <utility>

#include <QList>
#include <QString>
#include <QWidget>

#include "platform/db/dataset.h"

class QGridLayout;
class QLabel;

namespace ui {

class DBDateEdit;
class DBEdit;

// One row of a form.
struct FormRow
{
    FormRow(QString caption, QString field, int chars = 0, QString mask = {})
        : caption(std::move(caption)), field(std::move(field)), chars(chars), mask(std::move(mask))
    {
    }

    QString caption;  // empty: none
    QString field;    // the field of the panel's dataset that the edit shows
    int chars = 0;    // the edit's width in characters at the most; 0: as wide as its column
    QString mask;     // the edit's input mask; empty: none
};

// How a cell holds its controls.
struct FormCell
{
    // Controls across `pairs` pairs of columns.
    static FormCell spanning(int pairs, bool stretch = true) { return {pairs, stretch, {}}; }
    // Controls that keep their widths, the room left after them.
    static FormCell packed() { return {1, false, {}}; }
    // One control at `align` in its cell (a combo box as wide as its items: Qt::AlignLeft).
    static FormCell aligned(Qt::Alignment align) { return {1, true, align}; }

    int span = 1;               // pairs of columns the controls take
    bool stretch = true;        // several controls: the first takes the room left (else none does)
    Qt::Alignment align = {};   // one control: its alignment in the cell
};

class FormPanel : public QWidget
{
    Q_OBJECT

public:
    explicit FormPanel(db::DataSet *dataSet, int pairs = 2, QWidget *parent = nullptr);

    db::DataSet *dataSet() const { return m_ds; }
    QGridLayout *grid() const { return m_grid; }

    // Controls of the panel, bound to `row.field` (the caption is not placed): for cells of
    // several controls.
    DBEdit *newEdit(const FormRow &row);
    DBDateEdit *newDateEdit(const QString &field);
    QLabel *newLabel(const QString &text);
    // Binds a data control made elsewhere (a combo box with its list, a check box).
    template <class T>
    T *bound(T *control, const QString &field)
    {
        control->link()->bind(m_ds, field);
        return control;
    }

    // Places `caption` (no label when empty) and the controls side by side at `row` in column
    // pair `pair`.
    void put(int row, int pair, const QString &caption, std::initializer_list<QWidget *> controls, FormCell cell = {});
    void put(int row, int pair, QWidget *caption, std::initializer_list<QWidget *> controls, FormCell cell = {});
    // An edit of `formRow` with its caption at `row` in pair `pair`.
    DBEdit *addEdit(int row, int pair, const FormRow &formRow, FormCell cell = {});
    // A date edit with its caption.
    DBDateEdit *addDate(int row, int pair, const QString &caption, const QString &field);
    // Edits of `rows`, one a row from `row` down in pair `pair`, returned in `edits` when given;
    // the row below the last.
    int addColumn(int row, int pair, std::initializer_list<FormRow> rows, QList<DBEdit *> *edits = nullptr);
    // The rows from `row` down take the height left.
    void finish(int row);

    // A text `chars` characters wide in `w`'s font, with room for a frame.
    static int charsWide(const QWidget *w, int chars);

private:
    db::DataSet *m_ds;
    QGridLayout *m_grid;
};

} // namespace ui
