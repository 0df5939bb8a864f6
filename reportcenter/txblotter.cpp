/*
 * Lets the user choose dates, one product kind, transaction types, clients and optionally an
 * agent, then prints the matching transactions person by person. cmdPrintClick checks the choices
 * and stores them in members before the print job calls printBody. That method asks
 * transactionPersons who has transactions in the period, keeps the selected names and hands each
 * to printPersonBlock, which loads its rows through personLines. Tab stops are state shared
 * through the report: printReportHeader replaces them, so setSectionTabs has to run after it and
 * before any rows.
 */
#include "reportcenter/txblotter.h"

#include <cmath>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "reportcenter/blotterwindow.h"
#include "shell/core/appcontext.h"

namespace reportcenter {

namespace {

// For the variable kinds the two tables are joined on Number: the contract row knows the client,
// the transaction row only the contract.
struct KindTables
{
    QString tx;         // transactions
    QString contract;   // the accounts of the variable kinds
};

// Stocks leaves the switch and takes the return at the end, so a value outside the three cases
// would get the stock tables as well.
KindTables tablesOf(TradeKind kind)
{
    switch (kind) {
    case TradeKind::VariableAnnuities: return {QStringLiteral("VANNTX"), QStringLiteral("VANN")};
    case TradeKind::VariableLife: return {QStringLiteral("VLIFETX"), QStringLiteral("VLIFE")};
    case TradeKind::Stocks: break;
    }
    return {QStringLiteral("SDEPOSIT"), QStringLiteral("STOCK")};
}

// " AND <column> IN (:T0, :T1, ...)" with each chosen code bound to its own parameter.
QString typeCondition(const std::optional<QStringList> &types, const QString &column, QVariantMap &params)
{
    // No list at all means no filter, so nothing is added to the statement. An empty list is a
    // different case: it yields " AND 0" below, which matches no row.
    if (!types)
        return {};
    QStringList names;
    // For the codes B and S and the column TxType the result is " AND TxType IN (:T0, :T1)", with
    // T0 = B and T1 = S added to the caller's map. The caller must hand that map to the query
    // after this call, or the new parameters stay unbound.
    for (int i = 0; i < types->size(); ++i) {
        names << QStringLiteral(":T%1").arg(i);
        params.insert(QStringLiteral("T%1").arg(i), types->at(i));
    }
    if (names.isEmpty())
        return QStringLiteral(" AND 0");
    return QStringLiteral(" AND %1 IN (%2)").arg(column, names.join(QStringLiteral(", ")));
}

// 5 March 2001 becomes "3/5/2001", without leading zeros. An invalid date gives empty text, so a
// missing date leaves its column blank.
QString shortDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("M/d/yyyy")) : QString();
}

} // namespace

// Lists the persons with at least one transaction of the kind in the period, both end dates
// included. Transaction types and the agent are not looked at here, so a listed person may still
// turn out to have no lines in personLines. Persons without an LCLIENT row drop out through the
// join.
QList<TxPerson> transactionPersons(db::Database &clientData, TradeKind kind, const QDate &from, const QDate &to)
{
    // Ordered by the key within a name as well, so that two persons of one name are never
    // interleaved into four blocks.
    QString sql;
    if (kind == TradeKind::Stocks)
        sql = QStringLiteral("SELECT S.ClientID AS C, S.DependentID AS D, L.SearchName AS N FROM SDEPOSIT S "
                             "JOIN LCLIENT L ON L.ClientID = S.ClientID AND L.DependentID = S.DependentID "
                             "WHERE S.DepositDate >= :P1 AND S.DepositDate <= :P2 "
                             "ORDER BY L.SearchName COLLATE NOCASE, S.ClientID, S.DependentID");
    else
        sql = QStringLiteral("SELECT V.ClientID AS C, V.DependentID AS D, L.SearchName AS N FROM %1 T "
                             "JOIN %2 V ON V.Number = T.Number "
                             "JOIN LCLIENT L ON L.ClientID = V.ClientID AND L.DependentID = V.DependentID "
                             "WHERE T.TxDate >= :P1 AND T.TxDate <= :P2 ORDER BY L.SearchName COLLATE NOCASE, V.ClientID, V.DependentID")
                  .arg(tablesOf(kind).tx, tablesOf(kind).contract);
    db::Query q(clientData, sql);
    q.setParams({{QStringLiteral("P1"), from}, {QStringLiteral("P2"), to}});
    QList<TxPerson> out;
    q.forEachRow([&] {
        const int c = q.field(QStringLiteral("C")).asInteger();
        const int d = q.field(QStringLiteral("D")).asInteger();
        // The join returns one row per transaction, so a person repeats. Comparing with the last
        // entry is enough because the sort keeps equal keys together: rows (5,0), (5,0), (7,1)
        // give two persons. Without the keys in the ORDER BY this test would let repeats through.
        if (out.isEmpty() || out.last().clientId != c || out.last().dependentId != d)
            out.append({c, d, q.field(QStringLiteral("N")).asString()});
    });
    return out;
}

// Loads one person's transactions, with types and agent left empty meaning no restriction. Stock
// lines come back in date order across all holdings. Variable lines are grouped by account in
// SequenceNo order and are in date order only within each account.
QList<TxLine> personLines(db::Database &clientData, TradeKind kind, const TxPerson &person, const QDate &from,
                          const QDate &to, const std::optional<QStringList> &types,
                          const std::optional<QString> &agent)
{
    QList<TxLine> out;
    QVariantMap params{{QStringLiteral("C"), person.clientId}, {QStringLiteral("D"), person.dependentId},
                       {QStringLiteral("P1"), from}, {QStringLiteral("P2"), to}};
    if (kind == TradeKind::Stocks) {
        // A deposit row has the date, price and shares, while number, company, product type and
        // agent are read from STOCK. Building this statement also fills params with the type
        // codes, which is why setParams follows it and not the other way round.
        db::Query rows(clientData, QStringLiteral("SELECT DepositDate, InitialSharePrice, Shares, SequenceNo FROM SDEPOSIT "
                                                  "WHERE ClientID = :C AND DependentID = :D AND DepositDate >= :P1 "
                                                  "AND DepositDate <= :P2%1 ORDER BY DepositDate")
                                   .arg(typeCondition(types, QStringLiteral("TxType"), params)));
        rows.setParams(params);
        db::Query holding(clientData, QStringLiteral("SELECT Number, Company, ProductType, AgentName FROM STOCK "
                                                     "WHERE ClientID = :C AND DependentID = :D AND SequenceNo = :S"));
        rows.open();
        for (rows.first(); !rows.eof(); rows.next()) {
            // One prepared lookup serves every deposit: it is closed, given the SequenceNo of the
            // current row and opened again. Client and dependent are part of the key too, so the
            // same SequenceNo under another person is not picked up.
            holding.close();
            holding.setParams({{QStringLiteral("C"), person.clientId},
                               {QStringLiteral("D"), person.dependentId},
                               {QStringLiteral("S"), rows.field(QStringLiteral("SequenceNo")).asInteger()}});
            holding.open();
            // A deposit without a matching holding is still listed, with empty texts. When an
            // agent is asked for, its empty agent name does not equal the chosen one and the row
            // is left out.
            auto text = [&](const char *f) {
                return holding.isEmpty() ? QString() : holding.field(QString::fromLatin1(f)).asString();
            };
            if (agent && text("AgentName") != *agent)
                continue;
            TxLine l;
            l.number = text("Number");
            l.company = text("Company");
            l.productType = text("ProductType");
            l.units = rows.field(QStringLiteral("Shares")).asFloat();
            l.price = rows.field(QStringLiteral("InitialSharePrice")).asFloat();
            // The amount is worked out from units and price, not read from the table: 10.5 shares
            // at 20.00 give 210.00. Negative shares therefore give a negative amount.
            l.amount = db::Currency::fromDouble(l.units * l.price);
            l.date = rows.field(QStringLiteral("DepositDate")).asDate();
            out << l;
        }
        return out;
    }
    const KindTables t = tablesOf(kind);
    db::Query accounts(clientData, QStringLiteral("SELECT Number, Company, ProductType, AgentName FROM %1 "
                                                  "WHERE ClientID = :C AND DependentID = :D ORDER BY SequenceNo")
                                       .arg(t.contract));
    accounts.setParams({{QStringLiteral("C"), person.clientId}, {QStringLiteral("D"), person.dependentId}});
    // The statement for the transactions has no :C or :D, because the account already fixes the
    // person. Both are taken out so that the map holds just the names which that statement uses.
    params.remove(QStringLiteral("C"));
    params.remove(QStringLiteral("D"));
    // The type codes enter params here, once, before the loop over the accounts. Inside the loop
    // only N changes.
    db::Query rows(clientData, QStringLiteral("SELECT Number, TxDate, Units, UnitPrice FROM %1 WHERE Number = :N "
                                              "AND TxDate >= :P1 AND TxDate <= :P2%2 ORDER BY TxDate")
                                   .arg(t.tx, typeCondition(types, QStringLiteral("TxType"), params)));
    accounts.open();
    for (accounts.first(); !accounts.eof(); accounts.next()) {
        // The agent belongs to the account, so a mismatch skips all its transactions without
        // querying them. The names must agree exactly, including upper and lower case.
        if (agent && accounts.field(QStringLiteral("AgentName")).asString() != *agent)
            continue;
        rows.close();
        // Inserting under an existing key replaces the value, so each account overwrites the
        // number of the one before, while the dates and type codes stay in place.
        params.insert(QStringLiteral("N"), accounts.field(QStringLiteral("Number")).asString());
        rows.setParams(params);
        rows.open();
        for (rows.first(); !rows.eof(); rows.next()) {
            TxLine l;
            l.number = rows.field(QStringLiteral("Number")).asString();
            l.company = accounts.field(QStringLiteral("Company")).asString();
            l.productType = accounts.field(QStringLiteral("ProductType")).asString();
            l.units = rows.field(QStringLiteral("Units")).asFloat();
            l.price = rows.field(QStringLiteral("UnitPrice")).asFloat();
            l.amount = db::Currency::fromDouble(l.units * l.price);
            l.date = rows.field(QStringLiteral("TxDate")).asDate();
            out << l;
        }
    }
    return out;
}

// Rounds to four decimals, halves away from zero. The small nudge has the sign of the value and
// catches products that land just under a half: 1.00005 times 10000 may come out slightly below
// 10000.5, yet becomes 10001 and prints as 1.0001. Stocks print 1234.5 as "1234.5000", the
// variable kinds as "1,234.5000".
QString txUnitsText(double units, TradeKind kind)
{
    const double v = std::round(units * 10000 + (units >= 0 ? 1e-9 : -1e-9)) / 10000;
    if (kind == TradeKind::Stocks)
        return QString::number(v, 'f', 4);
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(v, 'f', 4);
}

// Takes the text of sharePriceText and only changes the form of a negative. From "(12.50)", seven
// characters long, the middle five are kept and the result is "-12.50"; text without an opening
// bracket passes unchanged.
QString txMoneyText(double value)
{
    const QString price = sharePriceText(value);
    // The money picture has no section of its own for negatives: a minus sign in front.
    return price.startsWith(QLatin1Char('(')) ? QLatin1Char('-') + price.mid(1, price.size() - 2) : price;
}

// ---- the window ----------------------------------------------------------------------------

TfrmTransBlotter::TfrmTransBlotter(AppContext &ctx, QWidget *parent) : QWidget(parent, Qt::Window), m_ctx(ctx)
{
    // Closing destroys the window, which is why closeEvent has to save the dates itself and
    // refuses to close during a run.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Transaction Blotter"));
    PrintOutput.title = QStringLiteral("ReportPrinter Report");
    PrintOutput.orientation = QPageLayout::Landscape;
    PrintOutput.showSetupDialog = true;
    PrintOutput.parent = this;

    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    outer->addLayout(top, 1);

    auto *left = new QVBoxLayout;
    top->addLayout(left);
    auto *dates = new QGroupBox(QStringLiteral("Date Range"));
    auto *dateRow = new QHBoxLayout(dates);
    dateRow->addWidget(new QLabel(QStringLiteral("From")));
    StartDate = new QLineEdit;
    dateRow->addWidget(StartDate);
    dateRow->addWidget(new QLabel(QStringLiteral("To")));
    EndDate = new QLineEdit;
    dateRow->addWidget(EndDate);
    left->addWidget(dates);

    auto *include = new QGroupBox(QStringLiteral("Include"));
    auto *includeColumn = new QVBoxLayout(include);
    chkStocks = new QRadioButton(QStringLiteral("Stocks / Funds"));
    chkVann = new QRadioButton(QStringLiteral("Variable Annuities"));
    chkVLife = new QRadioButton(QStringLiteral("Variable Life"));
    chkStocks->setChecked(true);
    // Adding the buttons to this layout gives them the group box as common parent, and Qt keeps
    // radio buttons of one parent exclusive. kind() relies on that: at most one of them is
    // checked.
    for (QRadioButton *b : {chkStocks, chkVann, chkVLife})
        includeColumn->addWidget(b);
    left->addWidget(include);

    auto *options = new QGroupBox(QStringLiteral("Options"));
    auto *optionsColumn = new QVBoxLayout(options);
    chkSeperate = new QCheckBox(QStringLiteral("Print each client on a seperate page"));
    optionsColumn->addWidget(chkSeperate);
    left->addWidget(options);

    auto *agentBox = new QGroupBox(QStringLiteral("Filter By Agent / Representative"));
    auto *agentColumn = new QVBoxLayout(agentBox);
    chkUseAgent = new QCheckBox(QStringLiteral("Print For only the selected agent / representative"));
    cboAgentLookup = new QComboBox;
    // The blank first entry means that no agent is preselected. cmdPrintClick recognises it by its
    // empty text and asks for a choice.
    cboAgentLookup->addItem(QString());
    db::Query agents(ctx.dbPELK, QStringLiteral("SELECT Name FROM COMAGENT ORDER BY Name COLLATE NOCASE"));
    agents.forEachRow([&] { cboAgentLookup->addItem(agents.field(QStringLiteral("Name")).asString()); });
    agentColumn->addWidget(chkUseAgent);
    agentColumn->addWidget(cboAgentLookup);
    left->addWidget(agentBox);
    left->addStretch(1);
    connect(chkUseAgent, &QCheckBox::toggled, this, [this] { chkUseAgentClick(); });

    auto *types = new QGroupBox(QStringLiteral("Transaction Types"));
    auto *typesColumn = new QVBoxLayout(types);
    gridTxTypes = new QTableWidget(0, 2);
    gridTxTypes->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Description")});
    gridTxTypes->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridTxTypes->setSelectionMode(QAbstractItemView::MultiSelection);
    gridTxTypes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridTxTypes->verticalHeader()->hide();
    gridTxTypes->horizontalHeader()->setStretchLastSection(true);
    db::Query codes(ctx.dbPELK, QStringLiteral("SELECT RecordCode, Description FROM RECCODE ORDER BY RecordCode"));
    // Column 0 holds the code that cmdPrintClick later reads back for the query, so the column
    // order matters beyond display.
    codes.forEachRow([&] {
        const int row = gridTxTypes->rowCount();
        gridTxTypes->insertRow(row);
        gridTxTypes->setItem(row, 0, new QTableWidgetItem(codes.field(QStringLiteral("RecordCode")).asString()));
        gridTxTypes->setItem(row, 1, new QTableWidgetItem(codes.field(QStringLiteral("Description")).asString()));
    });
    gridTxTypes->resizeColumnToContents(0);
    typesColumn->addWidget(gridTxTypes, 1);
    auto *typeButtons = new QHBoxLayout;
    cmdSelectAll = new QPushButton(QStringLiteral("&Select All"));
    cmdDeselectAll = new QPushButton(QStringLiteral("&Deselect All"));
    typeButtons->addWidget(cmdSelectAll);
    typeButtons->addStretch(1);
    typeButtons->addWidget(cmdDeselectAll);
    typesColumn->addLayout(typeButtons);
    top->addWidget(types, 1);
    connect(cmdSelectAll, &QPushButton::clicked, gridTxTypes, &QTableWidget::selectAll);
    connect(cmdDeselectAll, &QPushButton::clicked, gridTxTypes, &QTableWidget::clearSelection);

    auto *clients = new QGroupBox(QStringLiteral("Clients"));
    auto *clientsColumn = new QVBoxLayout(clients);
    txtSearch = new QLineEdit;
    txtSearch->setPlaceholderText(QStringLiteral("Name"));
    clientsColumn->addWidget(txtSearch);
    gridClients = new QListWidget;
    gridClients->setSelectionMode(QAbstractItemView::MultiSelection);
    // The list carries names only, without client keys. Selection is therefore by SearchName, and
    // persons who share a name are reported together when that name is selected.
    db::Query persons(ctx.dbPELK, QStringLiteral("SELECT SearchName FROM LCLIENT ORDER BY SearchName COLLATE NOCASE"));
    persons.forEachRow([&] { gridClients->addItem(persons.field(QStringLiteral("SearchName")).asString()); });
    clientsColumn->addWidget(gridClients, 1);
    auto *clientButtons = new QHBoxLayout;
    cmdSelectAllClients = new QPushButton(QStringLiteral("&Select All"));
    cmdDeSelectAllClients = new QPushButton(QStringLiteral("&Deselect All"));
    clientButtons->addWidget(cmdSelectAllClients);
    clientButtons->addStretch(1);
    clientButtons->addWidget(cmdDeSelectAllClients);
    clientsColumn->addLayout(clientButtons);
    top->addWidget(clients, 1);
    connect(cmdSelectAllClients, &QPushButton::clicked, gridClients, &QListWidget::selectAll);
    connect(cmdDeSelectAllClients, &QPushButton::clicked, gridClients, &QListWidget::clearSelection);
    connect(txtSearch, &QLineEdit::textChanged, this, [this] { txtSearchChange(); });

    auto *buttons = new QHBoxLayout;
    cmdPrint = new QPushButton(QStringLiteral("&Print / Preview"));
    cmdClose = new QPushButton(QStringLiteral("&Close"));
    buttons->addWidget(cmdPrint);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);
    outer->addLayout(buttons);
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrintClick(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    // The toggled signal fires only on a change, so the agent box is brought in line with the
    // unticked check box by a direct call.
    chkUseAgentClick();
    resize(900, 560);
    m_storage = ui::attachPlacement(this, QStringLiteral("TransactionBlotterWindow"));
    // The storage may be null, so it is tested here and again in closeEvent. Without it the date
    // edits stay empty and showEvent fills in today.
    if (m_storage) {
        m_storage->activate();
        StartDate->setText(m_storage->readString(QStringLiteral("StartDate")));
        EndDate->setText(m_storage->readString(QStringLiteral("EndDate")));
    }
}

TfrmTransBlotter::~TfrmTransBlotter() = default;

// Runs after the constructor has put back the saved dates, so today only replaces what is blank.
// Dates the user has entered survive hiding and showing the window again.
void TfrmTransBlotter::showEvent(QShowEvent *event)
{
    // Empty edits show today.
    for (QLineEdit *edit : {StartDate, EndDate})
        if (edit->text().trimmed().isEmpty())
            edit->setText(shortDate(os::today()));
    chkUseAgentClick();
    QWidget::showEvent(event);
}

void TfrmTransBlotter::closeEvent(QCloseEvent *event)
{
    // A close during a run is ignored, since the window would be deleted while the print job still
    // calls into it.
    if (m_running) {
        event->ignore();
        return;
    }
    if (m_storage) {
        m_storage->writeString(QStringLiteral("StartDate"), StartDate->text());
        m_storage->writeString(QStringLiteral("EndDate"), EndDate->text());
    }
    QWidget::closeEvent(event);
}

void TfrmTransBlotter::chkUseAgentClick()
{
    cboAgentLookup->setEnabled(chkUseAgent->isChecked());
}

void TfrmTransBlotter::txtSearchChange()
{
    quickSearch(gridClients, txtSearch->text());
}

// Stocks is the fallback as well as the initial choice, so the result is valid whatever the state
// of the buttons.
TradeKind TfrmTransBlotter::kind() const
{
    if (chkVann->isChecked())
        return TradeKind::VariableAnnuities;
    if (chkVLife->isChecked())
        return TradeKind::VariableLife;
    return TradeKind::Stocks;
}

// Puts both edits into m_from and m_to and returns false at the first one that cannot be read,
// with the focus set there for correction. Callers must not use the two members after a false
// result, as one may be new and the other old.
bool TfrmTransBlotter::readDates()
{
    const QDate today = os::today();
    for (QLineEdit *edit : {StartDate, EndDate}) {
        // Blanks are removed throughout, not just at the ends, so " 1/ 1/2000" is read as
        // "1/1/2000". Text that is empty after this counts as today.
        const QString text = QString(edit->text()).remove(QLatin1Char(' '));
        const auto date = text.isEmpty() ? std::optional<QDate>(today) : ui::DBDateEdit::parseDate(text, today);
        if (!date || !date->isValid()) {
            ui::showError(QStringLiteral("\"%1\" is not a date. Please enter the date as mm/dd/yyyy.").arg(edit->text()),
                          this);
            edit->setFocus();
            return false;
        }
        if (text.isEmpty())
            edit->setText(shortDate(*date));   // the header shows the date the run used
        (edit == StartDate ? m_from : m_to) = *date;
    }
    return true;
}

// All checks come before any stored choice is used, and each failure returns with the window
// unchanged apart from the focus and perhaps a filled-in date. From m_running on, a second click
// does nothing and closeEvent keeps the window open.
void TfrmTransBlotter::cmdPrintClick()
{
    if (m_running)
        return;
    // Collected as a set of row numbers, so its size can be compared with the row count to detect
    // that everything is selected. The set has no fixed order, which does not matter for an IN
    // list.
    QSet<int> rows;
    for (const QModelIndex &i : gridTxTypes->selectionModel()->selectedRows())
        rows.insert(i.row());
    if (rows.isEmpty()) {
        ui::showError(QStringLiteral("Please select at least one transaction type to report on"), this);
        return;
    }
    if (chkUseAgent->isChecked() && cboAgentLookup->currentText().isEmpty()) {
        ui::showInformation(QStringLiteral("Please select an agent to report on"), this);
        cboAgentLookup->setFocus();
        return;
    }
    if (!readDates())
        return;
    // Clearing first matters: the member still holds the codes of the run before, and an empty
    // optional is what personLines takes as no type filter. With 3 of 12 rows selected it gets
    // three codes, with all 12 it stays empty.
    m_types.reset();
    // Every type chosen: no condition at all, so codes missing from the list come too.
    if (rows.size() != gridTxTypes->rowCount()) {
        QStringList codes;
        for (int row : rows)
            codes << gridTxTypes->item(row, 0)->text();
        m_types = codes;
    }
    m_agent.reset();
    if (chkUseAgent->isChecked())
        m_agent = cboAgentLookup->currentText();
    buildNameList(gridClients, m_selected);

    m_running = true;
    cmdPrint->setEnabled(false);
    try {
        report::PrintJob job(PrintOutput);
        job.run([this](report::Report &r) { printBody(r); });
        // Reached only when the run returns normally. If it throws, LastDocument keeps what it
        // held before.
        LastDocument = job.document();
    } catch (const std::exception &e) {
        // A database that fails under the run ends it; the window stays usable.
        ui::showError(QString::fromUtf8(e.what()), this);
    }
    // Placed after the catch block so that a run ended by a caught error also releases the window
    // for printing and closing.
    m_running = false;
    cmdPrint->setEnabled(true);
}

// Prints the title, the period and, if one is chosen, the agent, all on a single centred tab. It
// leaves that tab in place, so the columns must be set again before person rows follow.
void TfrmTransBlotter::printReportHeader(report::Report &r)
{
    r.clearTabs();
    r.setTab(5, report::Align::Center);
    r.setFont(QStringLiteral("Arial"), 14);
    r.newLines(2);
    r.setBold(true);
    r.printTab(QStringLiteral("Detailed Transactions List"));
    r.newLine();
    r.printTab(shortDate(m_from) + QStringLiteral(" - ") + shortDate(m_to));
    if (m_agent) {
        r.newLine();
        r.printTab(QStringLiteral("Agent / Representative: ") + *m_agent);
    }
    r.setBold(false);
    r.newLine();
}

// Stocks get eight stops and the variable kinds seven. Titles and rows are printed strictly one
// tab after another, so printPersonHeader and printPersonBlock must leave out Buy/Sell in the same
// case as this method.
void TfrmTransBlotter::setSectionTabs(report::Report &r)
{
    r.clearTabs();
    using report::Align;
    r.setTab(0.5, Align::Left);
    r.setTab(2, Align::Left);
    r.setTab(4, Align::Left);
    // Buy/Sell sits after the product type and before the units, which end where a long number
    // no longer runs into it; the money and date columns move along with them.
    if (kind() == TradeKind::Stocks)
        r.setTab(5.4, Align::Left);
    for (double at : {6.75, 7.75, 8.85, 9.75})
        r.setTab(at, Align::Right);
}

// Prints from the current position downwards and does not return there. headerAbove sets the
// position before the call and restores it afterwards.
void TfrmTransBlotter::printPersonHeader(report::Report &r, const QString &name)
{
    r.newLine();
    r.setFont(QStringLiteral("Arial"), 12);
    r.setBold(true);
    r.printTab(name);
    r.newLine();
    r.setFont(QStringLiteral("Arial"), 10);
    // The order and number of the titles have to match the stops in setSectionTabs: seven here, or
    // eight with Buy/Sell. One title too many or too few would shift all that follow it.
    QStringList titles = {QStringLiteral("Number"), QStringLiteral("Company"), QStringLiteral("Product Type")};
    if (kind() == TradeKind::Stocks)
        titles << QStringLiteral("Buy/Sell");
    titles << QStringLiteral("Units") << QStringLiteral("Unit Price") << QStringLiteral("Amount") << QStringLiteral("Date");
    for (const QString &t : titles)
        r.printTab(t);
    r.rule(0, 11, r.yPos() + 0.03);
}

// Leaves room for the header, prints the rows below it, and only then goes back up to print the
// header. A header thus appears only over rows that were really printed. A person whose
// transactions are all filtered out leaves no trace on the page.
void TfrmTransBlotter::printPersonBlock(report::Report &r, const TxPerson &person, bool first)
{
    const TradeKind k = kind();
    const QList<TxLine> lines = personLines(m_ctx.dbPELK, k, person, m_from, m_to, m_types, m_agent);
    if (lines.isEmpty())
        return;
    r.setFont(QStringLiteral("Arial"), 10);
    // Room kept above the rows for the header: the blank line it starts with, the name, the titles
    // and a line below the rule; one more between two persons.
    const int reserve = 4 + (first ? 0 : 1);
    const int breakBelow = k == TradeKind::Stocks ? 7 : 4;
    // Keeps the header from standing at the foot of a page. For stocks after an earlier person
    // this needs 5 + 7 = 12 free lines; for the first person of a variable kind it needs 4 + 4 =
    // 8.
    if (r.linesLeft() < reserve + breakBelow) {
        r.status().nextPage();
        r.newPage();
        r.newLine();
    }
    // Must be taken after the possible page change and before the reserved lines are skipped, as
    // it is where headerAbove later begins.
    double headerAt = r.yPos();
    r.newLines(reserve);

    int sinceHeader = 0;
    auto headerAbove = [&] {
        // The header is drawn out of order, so the position below the last row is remembered and
        // restored. Font and horizontal position are reset too, because the header changes the
        // font and moves along the tabs.
        const double back = r.yPos();
        r.setYPos(headerAt);
        printPersonHeader(r, person.searchName);
        r.setYPos(back);
        r.setFont(QStringLiteral("Arial"), 10);
        r.carriageReturn();
    };
    for (const TxLine &l : lines) {
        // The test on sinceHeader lets at least one row go onto each page before another break. It
        // also prevents a header from being printed over no rows.
        if (sinceHeader > 0 && r.linesLeft() < breakBelow) {
            // The rows so far get their header, and the rest go on under a new one.
            headerAbove();
            r.status().nextPage();
            r.newPage();
            r.newLine();
            headerAt = r.yPos();
            // Always four lines on a continuation page, since no other person's block comes before
            // this one there.
            r.newLines(4);
            sinceHeader = 0;
        }
        r.printTab(l.number);
        r.printTab(l.company);
        // The product type starts at 4. For stocks a width of 1.35 ends it at 5.35, just before
        // the Buy/Sell stop at 5.4; without that column it may take 1.9.
        r.printTab(r.fitText(l.productType, k == TradeKind::Stocks ? 1.35 : 1.9));
        if (k == TradeKind::Stocks)
            r.printTab(buySellText(l.units));
        r.printTab(txUnitsText(l.units, k));
        r.printTab(txMoneyText(l.price));
        r.printTab(txMoneyText(l.amount.toDouble()));
        r.printTab(shortDate(l.date));
        r.newLine();
        ++sinceHeader;
        r.checkCancelled();
    }
    // Prints the header for the rows since the last page break, or for the whole block if there
    // was none.
    if (sinceHeader > 0)
        headerAbove();
}

// Runs inside the print job and uses the dates, types, agent and names stored by cmdPrintClick.
// Persons who are not selected are passed over but still move the gauge, which counts the persons
// found and not those printed.
void TfrmTransBlotter::printBody(report::Report &r)
{
    printReportHeader(r);
    const TradeKind k = kind();
    const QList<TxPerson> persons = transactionPersons(m_ctx.dbPELK, k, m_from, m_to);
    r.status().setInfoText(k == TradeKind::Stocks            ? QStringLiteral("Printing stock transactions...")
                           : k == TradeKind::VariableAnnuities ? QStringLiteral("Printing Variable Annuities...")
                                                               : QStringLiteral("Printing Variable Life"));
    r.status().setGaugeMin(0);
    r.status().setGaugeMax(persons.size() - 1);
    setSectionTabs(r);
    // The last selected person of the list ends the report: no page of headers after it.
    int lastSelected = -1;
    // Finds the last index that will be printed. With persons 0 to 3 and only 0 and 2 selected the
    // result is 2, so a page change follows person 0 but not person 2.
    for (int i = 0; i < persons.size(); ++i)
        if (m_selected.contains(persons.at(i).searchName))
            lastSelected = i;
    for (int i = 0; i < persons.size(); ++i) {
        const TxPerson &p = persons.at(i);
        if (m_selected.contains(p.searchName)) {
            printPersonBlock(r, p, i == 0);
            if (i < lastSelected && chkSeperate->isChecked()) {
                r.status().nextPage();
                r.newPage();
                printReportHeader(r);
            }
            // Needed after the report header on a new page, which has left only its centred tab.
            // Without it the next person's columns would be lost.
            setSectionTabs(r);
        }
        r.status().stepGauge(1);
        r.checkCancelled();
    }
}

} // namespace reportcenter
