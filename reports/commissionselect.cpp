/*
 * Shows the rows of a report's work table and deletes from that table the ones the user has
 * unmarked. The caller fills the list with addRow before running the dialog; the buttons and a
 * double click change marks through toggle. The text in column 0 is the only record of a mark,
 * while m_rowNos links each list row to its work table row. Nothing reaches the database until
 * done(), which removes the unmarked rows and then closes.
 */
#include "reports/commissionselect.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/ui/columnshares.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "reports/worktable.h"

namespace {

// isMarked compares the cell's text with this value, so it is the stored state as well as what the
// user sees.
const QString kMark = QStringLiteral("*");

} // namespace

// The database is kept by reference and used again on closing, so it must outlive the dialog.
CommissionSelectDialog::CommissionSelectDialog(db::Database &db, const QString &workTable, const QStringList &headings,
                                               const QSet<int> &rightAligned, QWidget *parent)
    : QDialog(parent), m_db(db), m_table(workTable), m_right(rightAligned)
{
    setWindowTitle(QStringLiteral("Select Commissions"));
    auto *layout = new QVBoxLayout(this);
    AgentSelected = new QLabel(this);
    AgentSelected->setAlignment(Qt::AlignCenter);
    QFont bold = AgentSelected->font();
    bold.setBold(true);
    AgentSelected->setFont(bold);
    layout->addWidget(AgentSelected);

    SelectList = new QTableWidget(0, 1 + int(headings.size()), this);
    SelectList->setHorizontalHeaderLabels(QStringList {QString()} + headings);
    SelectList->verticalHeader()->hide();
    // Typing into column 0 would change the mark without the row's colour following.
    SelectList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SelectList->setSelectionBehavior(QAbstractItemView::SelectRows);
    SelectList->setSelectionMode(QAbstractItemView::SingleSelection);
    SelectList->verticalHeader()->setDefaultSectionSize(SelectList->fontMetrics().height() + 4);
    for (int c = 0; c < SelectList->columnCount(); ++c) {
        // `rightAligned` counts the mark column as 0, so the first heading is column 1. addRow
        // applies the same numbering to the cells.
        const Qt::Alignment a = m_right.contains(c) ? Qt::AlignRight : Qt::AlignLeft;
        SelectList->horizontalHeaderItem(c)->setTextAlignment(a | Qt::AlignVCenter);
    }
    // The seven shares correspond to the mark column and six headings.
    ui::keepColumnShares(SelectList, {2, 30, 15, 12, 15, 13, 12}, 4);
    layout->addWidget(SelectList, 1);
    connect(SelectList, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { toggle(row); });

    ui::FootRow foot;
    foot.captions = {QStringLiteral("&Toggle"), QStringLiteral("Select &All"), QStringLiteral("&Deselect All"),
                     QStringLiteral("&Close")};
    const QList<QPushButton *> buttons = ui::addFootButtons(this, layout, foot);
    // These indexes follow the order of the captions above; a button added or moved there must be
    // changed here too.
    ToggleBtn = buttons.at(0);
    SelectAllBtn = buttons.at(1);
    DeselectAllBtn = buttons.at(2);
    CloseBtn = buttons.at(3);
    // With no current row currentRow() is -1, which toggle ignores.
    connect(ToggleBtn, &QPushButton::clicked, this, [this] { toggle(SelectList->currentRow()); });
    connect(SelectAllBtn, &QPushButton::clicked, this, [this] { setAllMarks(true); });
    connect(DeselectAllBtn, &QPushButton::clicked, this, [this] { setAllMarks(false); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    resize(760, 420);
}

void CommissionSelectDialog::addRow(qint64 rowNo, const QStringList &cells)
{
    const int row = SelectList->rowCount();
    SelectList->insertRow(row);
    auto *mark = new QTableWidgetItem(kMark);
    mark->setTextAlignment(Qt::AlignCenter);
    mark->setForeground(Qt::red);
    SelectList->setItem(row, 0, mark);
    // Texts beyond the last column are dropped, and a short list leaves its remaining cells
    // without an item, which toggle allows for.
    for (int i = 0; i < cells.size() && i + 1 < SelectList->columnCount(); ++i) {
        auto *item = new QTableWidgetItem(cells.at(i));
        const Qt::Alignment a = m_right.contains(i + 1) ? Qt::AlignRight : Qt::AlignLeft;
        item->setTextAlignment(a | Qt::AlignVCenter);
        SelectList->setItem(row, i + 1, item);
    }
    // The position in this list must equal the row in SelectList, since releaseUnmarked pairs them
    // by index. Sorting the list or removing rows from it would delete the wrong work rows.
    m_rowNos << rowNo;
    // Makes the first row current so that the Toggle button has a row to act on from the start.
    if (row == 0)
        SelectList->setCurrentCell(0, 1);
    toggle(row);   // paints the row; toggled twice it stays marked
    toggle(row);
}

// A row without a mark item counts as unmarked.
bool CommissionSelectDialog::isMarked(int row) const
{
    const QTableWidgetItem *mark = SelectList->item(row, 0);
    return mark && mark->text() == kMark;
}

void CommissionSelectDialog::toggle(int row)
{
    if (row < 0 || row >= SelectList->rowCount())
        return;
    const bool marked = !isMarked(row);
    // Column 0 has an item in every row that came through addRow, so it is used without a null
    // test, unlike the other cells.
    SelectList->item(row, 0)->setText(marked ? kMark : QStringLiteral(" "));
    // Rows that will be reported are blue, rows left out gray.
    const QColor colour = marked ? QColor(Qt::blue) : QColor(Qt::gray);
    for (int c = 1; c < SelectList->columnCount(); ++c)
        if (QTableWidgetItem *item = SelectList->item(row, c))
            item->setForeground(colour);
}

// toggle only flips, so rows already in the wanted state are skipped; otherwise "Select All" would
// unmark them.
void CommissionSelectDialog::setAllMarks(bool marked)
{
    for (int row = 0; row < SelectList->rowCount(); ++row)
        if (isMarked(row) != marked)
            toggle(row);
}

// QDialog sends both accept and reject here, so Escape removes the unmarked rows just as Close
// does. The removal comes first so that the work table is already reduced when QDialog reports the
// result.
void CommissionSelectDialog::done(int result)
{
    releaseUnmarked();
    QDialog::done(result);
}

void CommissionSelectDialog::releaseUnmarked()
{
    QList<qint64> unmarked;
    for (int row = 0; row < m_rowNos.size(); ++row)
        if (!isMarked(row))
            unmarked << m_rowNos.at(row);
    // Emptied before the delete so that a second call of done() finds no rows to release.
    m_rowNos.clear();
    try {
        reports::DeleteWorkRows(m_db, m_table, unmarked);
    } catch (const db::Error &e) {
        // A database error is shown, not passed on, and done() still goes on to close the dialog.
        ui::showError(e.message(), this);
    }
}
