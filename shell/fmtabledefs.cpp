/*
 * Shows the structure of the given databases in lists that feed each other: a click on a database
 * fills the tables, and a click on a table fills its fields and indexes. Both clicks and the print
 * find the database through chosenDatabase. The structure is read at each click and again for the
 * print, so a printed copy can be newer than what the lists show. The dialog keeps plain pointers
 * to the databases, which must outlive it.
 */
#include "shell/fmtabledefs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/os/clock.h"
#include "platform/report/report.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "shell/admincontrols.h"
#include "shell/core/listreport.h"

namespace {

const QString kTitle = QStringLiteral("Database Information");

// The caption goes in row 0 of the column and the list in row 1. Being the caption's buddy, the
// list gets the focus when the caption's "&" letter is pressed.
QListWidget *addList(QGridLayout *grid, int column, const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    auto *list = new QListWidget(parent);
    label->setBuddy(list);
    grid->addWidget(label, 0, column);
    grid->addWidget(list, 1, column);
    return list;
}

} // namespace

// Both parts go into one arg() call, so a "%1" or "%2" inside an index name is not taken for a
// place to fill.
QString IndexDescription(const QString &name, const QStringList &fields)
{
    return QStringLiteral("%1 (%2)").arg(name, fields.join(QStringLiteral(", ")));
}

TfmTableDefs::TfmTableDefs(const QList<db::Database *> &databases, QWidget *parent)
    : QDialog(parent), m_databases(databases)
{
    setWindowTitle(kTitle);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    DatabaseList = addList(grid, 0, QStringLiteral("&Databases"), this);
    TableList = addList(grid, 1, QStringLiteral("&Tables"), this);
    FieldList = addList(grid, 2, QStringLiteral("&Fields"), this);
    IndexList = addList(grid, 3, QStringLiteral("&Indexes"), this);
    TableList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No other column has a stretch factor, so spare width goes to the index lines, which carry
    // field names as well.
    grid->setColumnStretch(3, 2);
    layout->addLayout(grid, 1);

    std::tie(PrintBtn, CloseBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("&Print"), QStringLiteral("Close"));
    PrintBtn->setToolTip(QStringLiteral("Print selected tables structure"));

    QStringList names;
    for (const db::Database *d : m_databases)
        names << d->name();
    // After the sort a row number no longer matches a position in m_databases, which is why
    // chosenDatabase goes by name.
    names.sort(Qt::CaseInsensitive);
    DatabaseList->addItems(names);

    PrintSettings.showSetupDialog = true;
    PrintSettings.parent = this;

    connect(DatabaseList, &QListWidget::itemClicked, this, [this] { DatabaseListClick(); });
    connect(TableList, &QListWidget::itemClicked, this, [this] { TableListClick(); });
    connect(PrintBtn, &QPushButton::clicked, this, &TfmTableDefs::PrintBtnClick);
    resize(760, 420);
}

TfmTableDefs::~TfmTableDefs() = default;

// Null when no row is current. Of two databases with the same name the first in m_databases is
// found, so the names must differ.
db::Database *TfmTableDefs::chosenDatabase() const
{
    const QListWidgetItem *item = DatabaseList->currentItem();
    if (!item)
        return nullptr;
    for (db::Database *d : m_databases)
        if (d->name() == item->text())
            return d;
    return nullptr;
}

void TfmTableDefs::DatabaseListClick()
{
    // Cleared before the checks, so that nothing of the former database stays on show when the new
    // one is closed.
    TableList->clear();
    FieldList->clear();
    IndexList->clear();
    db::Database *d = chosenDatabase();
    if (!d || !d->isOpen())
        return;
    QStringList names = d->tableNames();
    names.sort(Qt::CaseInsensitive);
    TableList->addItems(names);
}

void TfmTableDefs::TableListClick()
{
    FieldList->clear();
    IndexList->clear();
    db::Database *d = chosenDatabase();
    // Several tables can be selected at once, but the fields and indexes shown are those of the
    // current one alone; PrintBtnClick takes the whole selection.
    const QListWidgetItem *item = TableList->currentItem();
    if (!d || !item)
        return;
    try {
        for (const db::ColumnInfo &c : d->columns(item->text()))
            FieldList->addItem(c.name);
        for (const db::IndexInfo &i : d->indexes(item->text()))
            IndexList->addItem(IndexDescription(i.name, i.fields));
    } catch (const db::Error &e) {
        // A table another user dropped meanwhile.
        ui::showError(e.message(), this);
    }
}

// Null before the first print. The document belongs to m_lastPrint, so the pointer is good only
// until the next print replaces the job.
const report::Document *TfmTableDefs::printedDocument() const
{
    return m_lastPrint ? &m_lastPrint->document() : nullptr;
}

void TfmTableDefs::PrintBtnClick()
{
    db::Database *d = chosenDatabase();
    const QStringList tables = SelectedItemTexts(TableList);
    if (!d || tables.isEmpty()) {
        ui::showInformation(QStringLiteral("Select the tables to print first."), this);
        return;
    }
    // Read once, so that a print running past midnight carries the same date on all its pages.
    const QDate today = os::today();
    // A copy, so that the default title and other changes for this run stay out of PrintSettings.
    report::PrintOptions options = PrintSettings;
    if (options.title.isEmpty())
        options.title = kTitle;
    // Kept in a member, not a local, so that printedDocument can still reach the document after
    // this method returns.
    m_lastPrint = std::make_unique<report::PrintJob>(options);
    try {
        m_lastPrint->run([&](report::Report &r) {
            const double typeColumn = r.leftMargin() + 2.5;
            // The header uses locals of this method by reference, so it may be called only while
            // the method is running.
            r.setPageHeader([&](report::Report &page) {
                PrintListPageHeader(page, kTitle, today);
                page.printCenter(d->name(), (page.leftMargin() + page.marginRight()) / 2);
                page.newLine();
                page.newLine();
                // The header leaves the font plain for the body. Bold for a heading must therefore
                // be set after ensureLines below: set before it, a page break there would turn it
                // off again.
                page.setFont(QStringLiteral("Arial"), 10);
                page.setBold(false);
            });
            r.status().setInfoText(QStringLiteral("Printing %1...").arg(kTitle));
            r.status().setGaugeMin(0);
            // One step for each selected table, matched by the stepGauge(1) at the end of the
            // loop.
            r.status().setGaugeMax(int(tables.size()));
            for (const QString &table : std::as_const(tables)) {
                // Both lookups come before the heading, so a table that cannot be read leaves no
                // half-printed entry.
                const QList<db::ColumnInfo> columns = d->columns(table);
                const QList<db::IndexInfo> indexes = d->indexes(table);
                // A table's heading never stands alone at the foot of a page.
                r.ensureLines(4);
                r.setBold(true);
                r.printLeft(QStringLiteral("Table: %1").arg(table), r.leftMargin());
                r.newLine();
                r.printLeft(QStringLiteral("Field"), r.leftMargin());
                r.printLeft(QStringLiteral("Type"), typeColumn);
                r.newLine();
                r.setBold(false);
                for (const db::ColumnInfo &c : columns) {
                    r.printLeft(c.name, r.leftMargin());
                    r.printLeft(c.declaredType, typeColumn);
                    r.newLine();
                }
                if (!indexes.isEmpty()) {
                    r.setBold(true);
                    r.printLeft(QStringLiteral("Indexes"), r.leftMargin());
                    r.newLine();
                    r.setBold(false);
                    for (const db::IndexInfo &i : indexes) {
                        r.printLeft(IndexDescription(i.name, i.fields), r.leftMargin());
                        r.newLine();
                    }
                }
                r.newLine();
                r.status().stepGauge(1);
                // Looked at once a table, after its last line, so that this check cannot cut a
                // table's entry in two.
                r.checkCancelled();
            }
        });
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}
