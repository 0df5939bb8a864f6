/*
 * Lists the log rows of an import run in a read-only grid, one grid row per log row in the order
 * given. File rows and error rows share the same five columns but fill them differently, and bold
 * type and indentation tell them apart. Everything is built in the constructor; afterwards the
 * dialog only waits to be closed.
 */
#include "funddata/fmimporterrors.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"

namespace funddata {

// The rows are turned into cell text here and not kept, so a later change to the list does not
// reach the grid.
TfmImportErrors::TfmImportErrors(const QList<ImportLogRow> &rows, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Import Errors"));
    resize(760, 400);
    auto *layout = new QVBoxLayout(this);
    Grid = new QTableWidget(int(rows.size()), 5, this);
    Grid->setHorizontalHeaderLabels({QStringLiteral("File / Account"), QStringLiteral("CUSIP"), QStringLiteral("Fund #"),
                                     QStringLiteral("Error"), QStringLiteral("Date")});
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < rows.size(); ++r) {
        const ImportLogRow &row = rows[r];
        // A file row heads the errors of its file: its identifier and type, in bold.
        const QStringList texts =
            row.isFileRow()
                ? QStringList{row.filename + QStringLiteral(": ") + row.number.trimmed(), QString(), QString(),
                              QStringLiteral("System %1, management code %2").arg(row.sysid, row.mgmtcode),
                              row.processdate.toString(QStringLiteral("MM/dd/yyyy"))}
                : QStringList{QStringLiteral("    ") + row.number, row.cusip, row.fundno, row.errmsg, QString()};
        // Both shapes of row hold five texts, one per header, with empty strings for the columns
        // they do not use. A new column needs an entry in each shape as well as in the header
        // labels.
        for (int c = 0; c < texts.size(); ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            if (row.isFileRow()) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            Grid->setItem(r, c, item);
        }
    }
    // The widths are measured from the cell texts, so this has to follow the loop that fills them.
    Grid->resizeColumnsToContents();
    layout->addWidget(Grid, 1);
    const auto foot = ui::addFootButtons(this, layout, {.captions = {QStringLiteral("&Close")}, .alignment = ui::FootAlignment::Right, .leading = {}, .firstIsDefault = true});
    connect(foot[0], &QPushButton::clicked, this, &QDialog::accept);
    ui::attachPlacement(this, QStringLiteral("ImportErrorsWindow"))->activate();
}

} // namespace funddata
