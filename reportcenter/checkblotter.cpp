/*
 * Lists checks received and sent on, as a printed report or as HTML, one section per chosen
 * product kind. checkKinds fixes the order of the sections and tells which product table belongs
 * to each file type. For both outputs forEachCheck reads the PCRD rows of a kind and date range,
 * filters them by client, company and representative, and hands the rest to a callback that writes
 * the cells. countChecks has to use the same kind and dates, as it sizes the progress gauge. The
 * paper path also keeps the current section title for headings on later pages.
 */
#include "reportcenter/checkblotter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/ui/formstorage.h"
#include "shell/core/appcontext.h"

namespace reportcenter {

// The order is that of the sections and also of the tick boxes, which are matched by index: box 0
// is file type 3, box 4 is file type 1. Moving an entry means moving its caption in checkSetup and
// its box in the constructor too.
const QList<CheckKind> &checkKinds()
{
    static const QList<CheckKind> kinds = {
        {3, "STOCK", "Stocks / Mutual Funds", "Processing Stock / Funds..."},
        {4, "VANN", "Variable Annuities", "Processing Variable Annuities..."},
        {5, "VLIFE", "Variable Life", "Processing Variable Life..."},
        {2, "ANNUITY", "Annuities", "Processing Annuities..."},
        {1, "POLICY", "Policies", "Processing Policies..."},
    };
    return kinds;
}

QString SortFieldName(const QString &item)
{
    if (item == QLatin1String("Date Sent"))
        return QStringLiteral("DateSent");
    if (item == QLatin1String("Check Sent To"))
        return QStringLiteral("SentTo");
    return QStringLiteral("DateRecv");
}

// Counts the rows before the client, company and representative tests, because forEachCheck calls
// afterRow for those rows too. With 40 checks in range and 3 of them listed, the gauge still runs
// to 40.
int countChecks(db::Database &clientData, const CheckKind &kind, const QDate &from, const QDate &to)
{
    db::Query q(clientData, QStringLiteral("SELECT COUNT(*) AS N FROM PCRD WHERE FileType = :K AND DateSent >= :P1 "
                                           "AND DateSent <= :P2"));
    q.setParams({{QStringLiteral("K"), kind.fileType}, {QStringLiteral("P1"), from}, {QStringLiteral("P2"), to}});
    q.open();
    return q.field(QStringLiteral("N")).asInteger();
}

// Runs one outer query and two lookups that are built once and reopened with new parameters for
// the rows. The person is looked up first, so the product table is not read for a client who was
// not chosen. An empty clients or companies list lets nothing through, since the name must be
// found in it.
void forEachCheck(db::Database &clientData, const CheckKind &kind, const QDate &from, const QDate &to,
                  const QString &sortItem, const NameList &clients, const NameList &companies, const QString &rep,
                  const std::function<void(const CheckLine &)> &each, const std::function<void()> &afterRow)
{
    // The sort column is one of three fixed names, never the user's text.
    const QString order = SortFieldName(sortItem);
    db::Query checks(clientData, QStringLiteral("SELECT ClientID, DependentID, SequenceNo, DateRecv, Number, Amount, "
                                                "SentTo, DateSent, SendMethod, CheckNo, CommissionAmt FROM PCRD "
                                                "WHERE FileType = :K AND DateSent >= :P1 AND DateSent <= :P2 "
                                                "ORDER BY %1, DateRecv, DateEntered")
                                     .arg(order));
    checks.setParams({{QStringLiteral("K"), kind.fileType}, {QStringLiteral("P1"), from}, {QStringLiteral("P2"), to}});
    db::Query person(clientData, QStringLiteral("SELECT SearchName FROM LCLIENT WHERE ClientID = :C AND DependentID = :D"));
    // A bound parameter can stand for a value but not for a table, so the table name comes from
    // the CheckKind and is put into the text.
    db::Query product(clientData, QStringLiteral("SELECT Company, AgentName FROM %1 WHERE ClientID = :C AND "
                                                 "DependentID = :D AND SequenceNo = :S")
                                      .arg(QLatin1String(kind.table)));
    checks.open();
    for (checks.first(); !checks.eof(); checks.next()) {
        const int c = checks.field(QStringLiteral("ClientID")).asInteger();
        const int d = checks.field(QStringLiteral("DependentID")).asInteger();
        person.close();
        person.setParams({{QStringLiteral("C"), c}, {QStringLiteral("D"), d}});
        person.open();
        if (!person.isEmpty() && clients.contains(person.field(QStringLiteral("SearchName")).asString())) {
            product.close();
            product.setParams({{QStringLiteral("C"), c},
                               {QStringLiteral("D"), d},
                               {QStringLiteral("S"), checks.field(QStringLiteral("SequenceNo")).asInteger()}});
            product.open();
            // A check without a product row is dropped without a notice, as is one whose agent
            // name differs from rep in letter case: the comparison is exact.
            if (!product.isEmpty() && companies.contains(product.field(QStringLiteral("Company")).asString())
                && product.field(QStringLiteral("AgentName")).asString() == rep) {
                CheckLine line;
                line.received = checks.field(QStringLiteral("DateRecv")).asDate();
                line.customer = person.field(QStringLiteral("SearchName")).asString();
                line.account = checks.field(QStringLiteral("Number")).asString();
                line.amount = checks.field(QStringLiteral("Amount")).asCurrency();
                line.sentTo = checks.field(QStringLiteral("SentTo")).asString();
                line.sent = checks.field(QStringLiteral("DateSent")).asDate();
                line.checkNo = checks.field(QStringLiteral("CheckNo")).asString();
                line.sendMethod = checks.field(QStringLiteral("SendMethod")).asString();
                line.commission = checks.field(QStringLiteral("CommissionAmt")).asCurrency();
                each(line);
            }
        }
        // Outside both tests, so rows that were filtered out still move the gauge and give the
        // caller a chance to cancel. An empty std::function would throw when called, hence the
        // test.
        if (afterRow)
            afterRow();
    }
}

namespace {

// A cell of the HTML file: never cut by the kit (the values are cut before, the titles not at all).
report::TabStop htmlCell(double at, report::Align align, double width, int borders, const QColor &shade = {})
{
    report::TabStop t;
    t.pos = at;
    t.align = align;
    t.width = width;
    t.borders = borders;
    t.shade = shade;
    t.cut = false;
    return t;
}

// An invalid date, a null one included, gives an empty cell.
QString shortDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("M/d/yyyy")) : QString();
}

// Position, width, alignment, header lines, on paper.
struct CheckColumn
{
    double pos;
    double width;
    report::Align align;
    const char *title1;
    const char *title2;
};

// Each position is the one before plus its width: 1.5 + 1.5 = 3.0 for the account. Keep that when
// changing a width, or the boxes overlap or leave gaps. The HTML section uses only the widths and
// adds them up from 0.
const CheckColumn kColumns[] = {
    {0.5, 1.0, report::Align::Center, "Date check", "received"},
    {1.5, 1.5, report::Align::Center, "Customer", ""},
    {3.0, 1.0, report::Align::Center, "Account #", ""},
    {4.0, 1.0, report::Align::Right, "Dollar", "Amount"},
    {5.0, 1.0, report::Align::Center, "Check sent", "to"},
    {6.0, 1.0, report::Align::Center, "Date check", "sent out"},
    {7.0, 1.0, report::Align::Center, "Check #", ""},
    {8.0, 1.0, report::Align::Center, "How", "sent"},
    {9.0, 1.0, report::Align::Right, "Commision", "Amount"},
};

// One title per entry of kColumns, in the same order, since the file puts a title in one cell
// where paper splits it over two lines.
const char *const kHtmlTitles[] = {"Date check receiced", "Customer",           "Account #",
                                   "Dollar Amount",       "Check sent to",      "Date check sent out",
                                   "Check #",             "How Sent",           "Commission Amt."};

// A little room inside each box, so that a border never touches its text.
constexpr double kBoxMargin = 0.03;

} // namespace

// The order has to match kColumns, as both outputs put cell i into column i. The trailing blank
// keeps the right-aligned amount a little off the border of its box.
QStringList checkCells(const CheckLine &l)
{
    return {shortDate(l.received), l.customer,   l.account,  checkAmountText(l.amount) + QLatin1Char(' '),
            l.sentTo,              shortDate(l.sent), l.checkNo, l.sendMethod, checkAmountText(l.commission)};
}

QColor lightShade(const QColor &color)
{
    // Integer arithmetic drops the fraction: 0 becomes 255 * 3 / 4 = 191, 128 becomes 128 + 95 =
    // 223, and 255 stays. Maroon (128, 0, 0) thus turns into (223, 191, 191).
    auto toWhite = [](int c) { return c + (255 - c) * 3 / 4; };
    return QColor(toWhite(color.red()), toWhite(color.green()), toWhite(color.blue()));
}

// The names are also what saveSettings stores, so renaming one makes a stored choice unknown and
// the window then starts on Yellow.
QList<std::pair<QString, QColor>> TfrmChecksAndDisbursements::shadeColors()
{
    return {{QStringLiteral("Black"), QColor(0, 0, 0)},         {QStringLiteral("Maroon"), QColor(128, 0, 0)},
            {QStringLiteral("Green"), QColor(0, 128, 0)},       {QStringLiteral("Olive"), QColor(128, 128, 0)},
            {QStringLiteral("Navy"), QColor(0, 0, 128)},        {QStringLiteral("Purple"), QColor(128, 0, 128)},
            {QStringLiteral("Teal"), QColor(0, 128, 128)},      {QStringLiteral("Gray"), QColor(128, 128, 128)},
            {QStringLiteral("Silver"), QColor(192, 192, 192)},  {QStringLiteral("Red"), QColor(255, 0, 0)},
            {QStringLiteral("Lime"), QColor(0, 255, 0)},        {QStringLiteral("Yellow"), QColor(255, 255, 0)},
            {QStringLiteral("Blue"), QColor(0, 0, 255)},        {QStringLiteral("Fuchsia"), QColor(255, 0, 255)},
            {QStringLiteral("Aqua"), QColor(0, 255, 255)},      {QStringLiteral("White"), QColor(255, 255, 255)}};
}

namespace {

BlotterWindowSetup checkSetup()
{
    BlotterWindowSetup s;
    s.title = QStringLiteral("Check Receipts and Disbursement Blotter");
    s.statusTitle = QStringLiteral("Check Receipts and Disbursements Blotter [Quorvin Software]");
    s.section = QStringLiteral("CheckReceiptsBlotterWindow");
    s.companies = true;
    s.companyCaptions = {QStringLiteral("&Select All"), QStringLiteral("&Unselect All")};
    s.kinds = {QStringLiteral("Stocks / Funds"), QStringLiteral("Variable Annuties"), QStringLiteral("Variable Life"),
               QStringLiteral("Annuities"), QStringLiteral("Policies")};
    s.datesTitle = QStringLiteral("Date Range");
    // Storing the dates would be of no use: showEvent overwrites both at each showing.
    s.storeDates = false;
    s.storeKinds = true;
    s.storeFonts = true;
    return s;
}

} // namespace

TfrmChecksAndDisbursements::TfrmChecksAndDisbursements(AppContext &ctx, QWidget *parent)
    : BlotterWindow(ctx, checkSetup(), parent)
{
    gridClient = gridClients;
    gridCompany = companyGrid;
    txtSearch = txtSearchName;
    chkStocks = kindBoxes.at(0);
    chkVann = kindBoxes.at(1);
    chkVLife = kindBoxes.at(2);
    chkAnnuities = kindBoxes.at(3);
    chkPolicies = kindBoxes.at(4);

    auto *sortGroup = new QGroupBox(QStringLiteral("Sort By"));
    auto *sortLayout = new QVBoxLayout(sortGroup);
    cboSort = new QComboBox;
    cboSort->addItems({QStringLiteral("Date Received"), QStringLiteral("Date Sent"), QStringLiteral("Check Sent To")});
    sortLayout->addWidget(cboSort);
    addSetting(sortGroup);

    auto *colorGroup = new QGroupBox(QStringLiteral("Shade Color"));
    auto *colorLayout = new QVBoxLayout(colorGroup);
    cboColor = new QComboBox;
    for (const auto &[name, color] : shadeColors()) {
        QPixmap swatch(16, 16);
        swatch.fill(color);
        QPainter(&swatch).drawRect(0, 0, 15, 15);
        cboColor->addItem(QIcon(swatch), name, color);
    }
    cboColor->setCurrentIndex(cboColor->findText(QStringLiteral("Yellow")));
    colorLayout->addWidget(cboColor);
    addSetting(colorGroup);
    if (ui::FormStorage *s = storage()) {
        // findText gives -1 for a name that is not in the list, and the Yellow set above then
        // stays.
        const int stored = cboColor->findText(s->readString(QStringLiteral("ShadeColor")));
        if (stored >= 0)
            cboColor->setCurrentIndex(stored);
    }

    // Starts with everything chosen, as forEachCheck lists a check only if its client and its
    // company are both among the selected ones.
    gridClient->selectAll();
    gridCompany->selectAll();
}

void TfrmChecksAndDisbursements::saveSettings()
{
    BlotterWindow::saveSettings();
    if (ui::FormStorage *s = storage())
        s->writeString(QStringLiteral("ShadeColor"), cboColor->currentText());
}

void TfrmChecksAndDisbursements::showEvent(QShowEvent *event)
{
    // Every showing starts on the current year, its first and last day included.
    const int year = os::today().year();
    // Set before the base class handles the event. Dates typed earlier are lost when the window is
    // hidden and shown again.
    dateStart->setText(QStringLiteral("1/1/%1").arg(year));
    dateEnd->setText(QStringLiteral("12/31/%1").arg(year));
    BlotterWindow::showEvent(event);
}

QColor TfrmChecksAndDisbursements::shadeColor() const
{
    return cboColor->currentData().value<QColor>();
}

// Draws the column titles as two text lines that look like one box: the first line has the top
// border, the second the bottom one, and there is no line between them. Titles are centred
// whatever the alignment of their column. The tabs are left as title cells, so SetBodyTabs has to
// follow before a row is printed.
void TfrmChecksAndDisbursements::PrintBodyHeader(report::Report &r)
{
    SetReportFont(r, Fonts, BlotterSection::ColumnHeader);
    const QColor shade = lightShade(shadeColor());
    r.newLine();
    for (int line = 0; line < 2; ++line) {
        r.clearTabs();
        for (const CheckColumn &c : kColumns)
            r.setTab(c.pos, report::Align::Center, c.width, kBoxMargin,
                     line == 0 ? report::BorderLeft | report::BorderRight | report::BorderTop
                               : report::BorderLeft | report::BorderRight | report::BorderBottom,
                     shade);
        for (const CheckColumn &c : kColumns)
            r.printTab(QString::fromLatin1(line == 0 ? c.title1 : c.title2));
        r.newLine();
    }
}

void TfrmChecksAndDisbursements::SetBodyTabs(report::Report &r)
{
    r.clearTabs();
    for (const CheckColumn &c : kColumns)
        r.setTab(c.pos, c.align, c.width, kBoxMargin, report::BorderAll);
}

// Starts a new page when fewer than 6 lines are left and repeats the section title and column
// header there. It leaves the body tabs and the body font set, the state in which
// PrintCheckSection prints its rows, so the row loop can go on without knowing that the page
// changed. It reads m_sectionTitle, which must be set first.
void TfrmChecksAndDisbursements::CheckForNewPage(report::Report &r)
{
    if (r.linesLeft() >= 6)
        return;
    r.newPage();
    PrintReportPageNum(r);
    r.clearTabs();
    r.status().nextPage();
    r.setTab(0.5, report::Align::Left);
    SetReportFont(r, Fonts, BlotterSection::ProductHeader);
    r.printTab(m_sectionTitle + QStringLiteral(" (continued)"));
    PrintBodyHeader(r);
    SetBodyTabs(r);
    SetReportFont(r, Fonts, BlotterSection::ReportBody);
}

void TfrmChecksAndDisbursements::PrintCheckSection(report::Report &r, const CheckKind &kind)
{
    m_sectionTitle = QString::fromLatin1(kind.title);
    // Kind 3 is the first entry of checkKinds, so its section directly follows the report header
    // and needs no page check.
    if (kind.fileType != 3)
        CheckForNewPage(r);
    r.clearTabs();
    r.setTab(0.5, report::Align::Left);
    SetReportFont(r, Fonts, BlotterSection::ProductHeader);
    r.printTab(m_sectionTitle);
    PrintBodyHeader(r);
    SetBodyTabs(r);
    SetReportFont(r, Fonts, BlotterSection::ReportBody);

    r.status().setGaugeMin(0);
    r.status().setGaugeMax(countChecks(context().dbPELK, kind, fromDate(), toDate()));
    r.status().setInfoText(QString::fromLatin1(kind.processing));
    int printed = 0;
    r.checkCancelled();
    forEachCheck(
        context().dbPELK, kind, fromDate(), toDate(), cboSort->currentText(), SelectedClients,
        SelectedCompanies, rep(),
        [&](const CheckLine &line) {
            for (const QString &cell : checkCells(line))
                r.printTab(cell);
            r.newLine();
            ++printed;
            // The check follows the line, so the next row finds its page, tabs and font ready.
            CheckForNewPage(r);
        },
        [&] {
            r.status().stepGauge(1);
            r.checkCancelled();
        });
    if (printed == 0) {
        // The nine boxed tabs are replaced by one plain, wider tab, or the notice would land in
        // the first box.
        r.clearTabs();
        r.setTab(0.5, report::Align::Left, 4);
        r.setItalic(true);
        r.printTab(QStringLiteral("No Items Found"));
        r.setItalic(false);
    }
    r.newLines(2);
}

void TfrmChecksAndDisbursements::printBody(report::Report &r)
{
    r.setTopMargin(0.5);
    r.setBottomMargin(0.5);
    r.setLeftMargin(0.5);
    BlotterHeader h = header();
    h.title = QStringLiteral("Check Receipts and Disbursements");
    PrintReportHeader(r, h, Fonts);
    for (int i = 0; i < checkKinds().size(); ++i)
        if (kindChosen(i))
            PrintCheckSection(r, checkKinds().at(i));
    r.status().setGaugeProgress(0);
}

// Unlike the paper path this one has no page ends to watch: title, header cells and rows simply
// follow one another. The gauge and status text are the window's own, not those of the report's
// status.
void TfrmChecksAndDisbursements::PrintHtmlCheckSection(report::Report &r, const CheckKind &kind)
{
    const bool wide = kind.fileType == 3 || kind.fileType == 4;
    r.clearAllTabs();
    r.setTab(htmlCell(0, report::Align::Left, wide ? 12 : 0, report::NoBorder));
    PrintFormatText(r, QString::fromLatin1(kind.title), Fonts, BlotterSection::ColumnHeader);
    r.newLine();

    const QColor shade = lightShade(shadeColor());
    r.clearTabs();
    // The widths are added up from 0, so the columns start at 0, 1, 2.5, 3.5 and so on, each 0.5
    // less than its position on paper.
    double at = 0;
    for (const CheckColumn &c : kColumns) {
        r.setTab(htmlCell(at, report::Align::Center, c.width,
                          report::BorderLeft | report::BorderRight | report::BorderTop, shade));
        at += c.width;
    }
    for (const char *title : kHtmlTitles)
        PrintFormatText(r, QString::fromLatin1(title), Fonts, BlotterSection::ProductHeader);
    r.newLine();

    r.clearTabs();
    at = 0;
    for (int i = 0; i < 9; ++i) {
        const CheckColumn &c = kColumns[i];
        // Only the amount is right-aligned here; the commission, right-aligned on paper, is
        // centred like the rest.
        r.setTab(htmlCell(at, i == 3 ? report::Align::Right : report::Align::Center, c.width, report::BorderAll));
        at += c.width;
    }
    startGauge(countChecks(context().dbPELK, kind, fromDate(), toDate()));
    setStatus(QString::fromLatin1(kind.processing));
    int written = 0;
    forEachCheck(
        context().dbPELK, kind, fromDate(), toDate(), cboSort->currentText(), SelectedClients,
        SelectedCompanies, rep(),
        [&](const CheckLine &line) {
            const QStringList cells = checkCells(line);
            SetReportFont(r, Fonts, BlotterSection::ReportBody);
            for (int i = 0; i < 9; ++i)
                PrintFormatText(r, r.fitText(cells.at(i), kColumns[i].width), Fonts, BlotterSection::ReportBody);
            r.newLine();
            ++written;
        },
        [&] { stepGauge(); });
    if (written == 0) {
        r.clearTabs();
        r.setTab(0, report::Align::Left, 4);
        PrintFormatText(r, QStringLiteral("No Items Found"), Fonts, BlotterSection::ReportBody);
    }
    r.newLines(2);
}

void TfrmChecksAndDisbursements::htmlBody(report::Report &r)
{
    BlotterHeader h = header();
    h.title = QStringLiteral("Check Receipts and Disbursements");
    PrintHtmlReportHeader(r, h, Fonts);
    for (int i = 0; i < checkKinds().size(); ++i)
        if (kindChosen(i))
            PrintHtmlCheckSection(r, checkKinds().at(i));
}

} // namespace reportcenter
