/*
 * Shows the receipts and disbursements of one product in a grid and prints them as a table with
 * totals. The grid's model, the buttons and the report work on one dataset lent by the caller, so
 * they share its cursor: a change or deletion acts on its current row, and a print, which walks
 * the rows, has to put the cursor back. Adding and changing go through EditReceipt, while deleting
 * is done here after a question. The button bar's height is read from the form storage in the
 * constructor and written back in done().
 */
#include "products/fmpaymentsview.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/os/clock.h"
#include "platform/report/report.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/gridlooks.h"
#include "platform/ui/messages.h"
#include "products/core/productformat.h"
#include "products/productlistreport.h"
#include "products/trackingwidgets.h"
#include "shell/core/appcontext.h"
#include "shell/core/listreport.h"

namespace {

const QString Title = QStringLiteral("Check Receipts and Disbursements");
const QString ReportMoney = QStringLiteral("\"$\"###,###,###.00");
constexpr double TabMargin = 0.03;
const QColor HeadingShade(0xF2, 0xF2, 0xF2); // 5 % grey

// One column of the report. Both tab sets are built from these entries, which keeps the headings
// above their values.
struct ReceiptColumn
{
    const char *heading;
    double pos;
    double width;
    report::Align align;
};

const ReceiptColumn Columns[] = {
    {"Date Received", 0.5, 1.2, report::Align::Left},  {"Check/Cert. #", 1.7, 1.3, report::Align::Left},
    {"Amount", 3.0, 1.3, report::Align::Right},        {"Commission", 4.3, 1.2, report::Align::Right},
    {"Sent To", 5.5, 1.8, report::Align::Left},        {"Date Sent", 7.3, 1.0, report::Align::Left},
    {"How Sent", 8.3, 1.0, report::Align::Left},       {"Date Entered", 9.3, 1.2, report::Align::Left},
};
// Slots for saveTabs and restoreTabs: the heading's tabs carry borders and shading, the rows' tabs
// neither.
enum TabSet { HeadingTabs = 1, RowTabs = 2 };

QString dateText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

QString money(db::Currency c)
{
    return products::FormatNumber(ReportMoney, c);
}

// A value wider than its column prints as "*", never as a part of itself.
void printFitted(report::Report &r, const QString &text)
{
    // The tab the next print will use. At least one tab must be set, since the index is taken
    // modulo their number.
    const report::TabStop &tab = r.tabs().at(r.tabIndex() % r.tabs().size());
    r.printTab(r.textWidth(text) > report::Report::tabInnerWidth(tab) ? QStringLiteral("*") : text);
}

// Ends with bold off and the row tabs restored, so data rows can follow directly, both at the
// start and after a page break.
void printHeadingRow(report::Report &r)
{
    r.restoreTabs(HeadingTabs);
    r.setBold(true);
    for (const ReceiptColumn &c : Columns)
        r.printTab(QString::fromLatin1(c.heading));
    r.newLine();
    r.setBold(false);
    r.restoreTabs(RowTabs);
}

} // namespace

ReceiptTotals PrintReceipts(report::Report &r, db::DataSet &pcrd, const QString &label)
{
    const QDate today = os::today();
    // The header runs again on later pages, so it holds its own copies of the date and the label;
    // a print that passes midnight keeps one date. It ends by setting the 10 point font the rows
    // are printed in.
    r.setPageHeader([today, label](report::Report &p) {
        p.setFont(QStringLiteral("Arial"), 14);
        p.setBold(true);
        p.printLeft(ListReportDate(today), 0.5);
        p.printCenter(Title, p.pageWidth() / 2);
        p.printRight(QStringLiteral("Page %1").arg(p.pageNumber()), p.pageWidth() - 0.75);
        p.newLines(2);
        p.setBold(false);
        p.printCenter(label, p.pageWidth() / 2);
        p.newLines(2);
        p.setFont(QStringLiteral("Arial"), 10);
    });
    r.clearTabs();
    for (const ReceiptColumn &c : Columns)
        r.setTab(c.pos, c.align, c.width, TabMargin, report::BorderAll, HeadingShade);
    r.saveTabs(HeadingTabs);
    r.clearTabs();
    for (const ReceiptColumn &c : Columns)
        r.setTab(c.pos, c.align, c.width, TabMargin);
    r.saveTabs(RowTabs);
    r.setFont(QStringLiteral("Arial"), 10);
    printHeadingRow(r);
    // Registered after the first heading row has been printed by hand, and removed before the
    // totals, so a page begun from there on repeats no column headings.
    const int continuation = r.addContinuationHeader([](report::Report &p) { printHeadingRow(p); });

    ReceiptTotals totals;
    // The walk below moves the cursor the grid is showing; the bookmark returns it to the user's
    // row.
    const db::Bookmark place = pcrd.bookmark();
    for (pcrd.first(); !pcrd.eof(); pcrd.next()) {
        // A row printed with three lines left still leaves two, enough for the blank line and the
        // totals line.
        if (r.linesLeft() <= 2)
            r.newPage();
        const db::Currency amount = pcrd.field(PCRD::Amount).asCurrency();
        const db::Currency commission = pcrd.field(PCRD::CommissionAmt).asCurrency();
        printFitted(r, dateText(pcrd.field(PCRD::DateRecv).asDate()));
        printFitted(r, pcrd.field(PCRD::CheckNo).asString());
        printFitted(r, money(amount));
        printFitted(r, money(commission));
        printFitted(r, pcrd.field(PCRD::SentTo).asString());
        printFitted(r, dateText(pcrd.field(PCRD::DateSent).asDate()));
        printFitted(r, pcrd.field(PCRD::SendMethod).asString());
        printFitted(r, pcrd.field(PCRD::DateEntered).asDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm")));
        r.newLine();
        ++totals.count;
        totals.amount += amount;
        totals.commission += commission;
        r.checkCancelled();
    }
    pcrd.gotoBookmark(place);
    r.removeContinuationHeader(continuation);
    r.newLine();
    r.setBold(true);
    r.clearTabs();
    // The label's tab runs from the first column to the start of "Amount", 0.5 to 3.0, and is
    // right-aligned, so "Totals:" stands next to the sums, which keep their own columns.
    r.setTab(Columns[0].pos, report::Align::Right, Columns[2].pos - Columns[0].pos, TabMargin);
    r.setTab(Columns[2].pos, report::Align::Right, Columns[2].width, TabMargin);
    r.setTab(Columns[3].pos, report::Align::Right, Columns[3].width, TabMargin);
    r.printTab(QStringLiteral("Totals:"));
    printFitted(r, money(totals.amount));
    printFitted(r, money(totals.commission));
    r.newLine();
    r.setBold(false);
    return totals;
}

// The dataset is held by reference and neither opened nor closed here, so it must outlive the
// dialog.
TfmPaymentsView::TfmPaymentsView(AppContext &ctx, db::DataSet &pcrd, const ReceiptOwner &owner, const QString &label,
                                 QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_pcrd(pcrd), m_owner(owner)
{
    setWindowTitle(QStringLiteral("Check Receipts / Disbursements"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    PrintSettings = products::ListPrintOptions(Title);
    auto *layout = new QVBoxLayout(this);
    ClientLabel = new QLabel(label, this);
    ClientLabel->setAlignment(Qt::AlignCenter);
    QFont bold = ClientLabel->font();
    bold.setBold(true);
    ClientLabel->setFont(bold);
    layout->addWidget(ClientLabel);
    PaymentGrid = new QTableView(this);
    PaymentGrid->setObjectName(QStringLiteral("PaymentGrid"));
    layout->addWidget(PaymentGrid, 1);
    BottomPanel = new products::EqualButtonBar(this);
    AddBtn = BottomPanel->addButton(QStringLiteral("&Add"));
    EditBtn = BottomPanel->addButton(QStringLiteral("&Edit"));
    DeleteBtn = BottomPanel->addButton(QStringLiteral("&Delete"));
    PrintBtn = BottomPanel->addButton(QStringLiteral("&Print"));
    CloseBtn = BottomPanel->addButton(QStringLiteral("&Close"));
    BottomPanel->setFixedHeight(std::max(32, BottomPanel->minimumHeight()));
    layout->addWidget(BottomPanel);

    Model = new db::DataSetModel(&pcrd, this);
    connect(Model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    try {
        Model->setColumns(ReceiptGridColumns(QStringLiteral("Commission")));
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    ShowReceiptGrid(PaymentGrid, Model);

    connect(AddBtn, &QPushButton::clicked, this, [this] { EditRecord(1); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { EditRecord(2); });
    connect(PaymentGrid, &QTableView::doubleClicked, this, [this] { EditRecord(2); });
    connect(DeleteBtn, &QPushButton::clicked, this, &TfmPaymentsView::DeleteBtnClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TfmPaymentsView::PrintBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);

    // The default size is set first, so that a stored placement can replace it.
    resize(860, 360);
    m_storage = ui::attachPlacement(this, QStringLiteral("PaymentViewWindow"));
    if (m_storage) {
        m_storage->activate();
        // With nothing stored the present height stays the default. The limits keep the buttons
        // usable: a stored 200 becomes 80.
        const int height = m_storage->readInteger(QStringLiteral("BottomPanel.Height"), BottomPanel->height());
        BottomPanel->setFixedHeight(std::clamp(height, 24, 80));
    }
    Looks = ui::attachGridLooks(PaymentGrid, m_storage);
}

TfmPaymentsView::~TfmPaymentsView()
{
    // The grid lets go of the model before the dialog's children are deleted, so it does not
    // matter which of the two goes first.
    PaymentGrid->setModel(nullptr);
}

// Needs no check for an empty dataset, because EditReceipt reports that itself and also shows
// database errors.
void TfmPaymentsView::EditRecord(int tag)
{
    EditReceipt(m_ctx, this, m_pcrd, tag, m_owner, ClientLabel->text());
    PaymentGrid->setFocus();
}

// Without a record this returns silently, unlike a change.
void TfmPaymentsView::DeleteBtnClick()
{
    if (!m_pcrd.isActive() || m_pcrd.isEmpty())
        return;
    if (!ui::askYesNo(QStringLiteral("Delete Selected\n\nAre You Sure?"), this))
        return;
    try {
        m_pcrd.remove();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

void TfmPaymentsView::PrintBtnClick()
{
    // The job is kept for lastReport(), and the next print destroys it, so a pointer obtained from
    // lastReport() must not be held across prints.
    m_lastPrint = std::make_unique<report::PrintJob>(PrintSettings);
    if (!m_lastPrint->options().parent)
        m_lastPrint->options().parent = this;
    try {
        m_lastPrint->run([&](report::Report &r) { m_lastTotals = PrintReceipts(r, m_pcrd, ClientLabel->text()); });
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

const report::Document *TfmPaymentsView::lastReport() const
{
    return m_lastPrint ? &m_lastPrint->document() : nullptr;
}

// Both accept() and reject() end here, so the height is stored whichever way the dialog is closed.
void TfmPaymentsView::done(int result)
{
    if (m_storage)
        m_storage->writeInteger(QStringLiteral("BottomPanel.Height"), BottomPanel->height());
    QDialog::done(result);
}
