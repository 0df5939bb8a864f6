/*
 * Lets the user pick a client, dependents, kinds of holdings and a style, then prints or previews
 * the asset report. Two queries over LCLIENT feed the lists, and the client row that is current
 * decides which dependents are loaded and whose holdings are reported. On print, the choices on
 * screen are gathered with the data into one AssetReportContent, which a print job hands to
 * PrintAssetReport. Ticked kinds and the width of the dependents list are read back at
 * construction, and the width is applied at the first show. Closing saves both, closes the queries
 * and then drops the work tables.
 */
#include "reportcenter/assetreports.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/report/report.h"
#include "platform/ui/columnshares.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "reportcenter/frmmain.h"
#include "reportcenter/reportcenterglobals.h"
#include "reportcenter/statementwindow.h"
#include "shell/core/appcontext.h"

namespace reportcenter {

namespace {

// Section and value name under which the form storage keeps this window's settings; changing
// either loses what users have saved.
const QString kSection = QStringLiteral("Asset Reports");
const QString kDependentsWidth = QStringLiteral("DependentsWidth");

// A client number typed into the quick search moves the list only while it is this short.
constexpr int kClientIdSearchLimit = 6;

// A database error is shown by its own message(). For any other exception the pointer cast gives
// null and the text of what() is used.
void showFailure(const std::exception &e, QWidget *parent)
{
    const auto *dbError = dynamic_cast<const db::Error *>(&e);
    ui::showError(dbError ? dbError->message() : QString::fromUtf8(e.what()), parent);
}

// Both lists are read-only and select whole rows, which selectedDependents relies on, since
// selectedRows() reports only rows that are selected in full. Just the selection mode differs
// between them.
QTableView *makeGrid(QWidget *parent, const QString &name, QAbstractItemView::SelectionMode mode)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(mode);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    return grid;
}

// The registry names of the six kinds' check boxes.
QString kindKey(AssetKind kind)
{
    // The key is built from the work table's name, so renaming a work table also drops the saved
    // tick of its kind, which then comes back as ticked.
    return QStringLiteral("Print") + QLatin1String(assetKindDef(kind).workTable);
}

} // namespace

// Returns null after showing the error, when either the broker read or the constructor throws, so
// the caller must test the result. The broker record read here is discarded; BuildReportData reads
// it again for each report.
TfrmAssetRpts *TfrmAssetRpts::create(AppContext &ctx, QWidget *owner)
{
    try {
        // The report cannot name its broker-dealer without this table: no window without it.
        readBroker(ctx.dbSYS);
        return new TfrmAssetRpts(ctx, owner);
    } catch (const std::exception &e) {
        showFailure(e, owner);
        return nullptr;
    }
}

// The order matters: widgets first, then the queries and their models, then the saved settings,
// and the first load last, because reloadClients uses both queries and both models.
TfrmAssetRpts::TfrmAssetRpts(AppContext &ctx, QWidget *owner) : QWidget(owner, Qt::Window), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmAssetRpts"));
    setWindowTitle(QStringLiteral("Asset Reports"));

    // These settings serve every run of this window. The orientation is missing here because it
    // depends on the style, so cmdPrintClick sets it before each job.
    ReportOutput.title = QStringLiteral("Combined Asset Report");
    ReportOutput.setupTitle = QStringLiteral("Report Setup");
    ReportOutput.statusTitle = QStringLiteral("Report Status");
    ReportOutput.previewTitle = QStringLiteral("Report Preview");
    ReportOutput.generatingText = QStringLiteral("Generating page %p");
    ReportOutput.printingText = QStringLiteral("Printing page %p");
    ReportOutput.previewZoom = 100;
    ReportOutput.previewMaximized = true;
    ReportOutput.leftMargin = 0.5;
    ReportOutput.topMargin = 1.0;
    ReportOutput.rightMargin = 0.5;
    ReportOutput.bottomMargin = 0.75;
    ReportOutput.destination = report::Destination::Preview;
    ReportOutput.showSetupDialog = true;
    ReportOutput.parent = this;

    // ---- the two lists ----
    auto *clientGroup = new QGroupBox(QStringLiteral("Select Client"), this);
    ClientGrid = makeGrid(clientGroup, QStringLiteral("ClientGrid"), QAbstractItemView::SingleSelection);
    (new QVBoxLayout(clientGroup))->addWidget(ClientGrid);

    dependentGroup = new QGroupBox(QStringLiteral("Dependents to include in report"), this);
    dependentGrid = makeGrid(dependentGroup, QStringLiteral("dependentGrid"), QAbstractItemView::MultiSelection);
    dependentGrid->setToolTip(QStringLiteral("Click each dependent or employee to include"));
    cmdSelectAll = new QPushButton(QStringLiteral("&All Dependents"), dependentGroup);
    cmdNoDependents = new QPushButton(QStringLiteral("&No Dependents"), dependentGroup);
    auto *dependentButtons = new QHBoxLayout;
    dependentButtons->addWidget(cmdSelectAll);
    dependentButtons->addWidget(cmdNoDependents);
    auto *dependentLayout = new QVBoxLayout(dependentGroup);
    dependentLayout->addWidget(dependentGrid, 1);
    dependentLayout->addLayout(dependentButtons);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->addWidget(clientGroup);
    m_splitter->addWidget(dependentGroup);
    // Neither list can be dragged shut, so both stay usable at whatever width is saved on closing.
    m_splitter->setChildrenCollapsible(false);

    // ---- style, print and close ----
    auto *styleGroup = new QGroupBox(QStringLiteral("Select Report Style"), this);
    CBReportStyle = new QComboBox(styleGroup);
    // The items must stay in the order of the enum's values, because BuildReportData turns the
    // list position straight back into a style: position 1 is Detailed Investment.
    for (AssetReportStyle style : {AssetReportStyle::CombinedAsset, AssetReportStyle::DetailedInvestment,
                                   AssetReportStyle::InvestmentPerformance})
        CBReportStyle->addItem(assetStyleName(style));
    cmdPrint = new QPushButton(QStringLiteral("&Print / Preview"), styleGroup);
    cmdClose = new QPushButton(QStringLiteral("&Close"), styleGroup);
    auto *styleLayout = new QVBoxLayout(styleGroup);
    styleLayout->addWidget(CBReportStyle);
    styleLayout->addWidget(cmdPrint);
    styleLayout->addWidget(cmdClose);
    styleLayout->addStretch(1);

    // ---- quick search ----
    auto *searchGroup = new QGroupBox(QStringLiteral("&Quick Search"), this);
    chkName = new QRadioButton(QStringLiteral("Na&me"), searchGroup);
    chkClientID = new QRadioButton(QStringLiteral("Client &ID"), searchGroup);
    chkName->setChecked(true);
    txtSearch = new QLineEdit(searchGroup);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    // The filter sees keys before the line edit does, which lets eventFilter refuse a key in
    // client number mode.
    txtSearch->installEventFilter(this);
    auto *searchLayout = new QVBoxLayout(searchGroup);
    auto *modes = new QHBoxLayout;
    modes->addWidget(chkName);
    modes->addWidget(chkClientID);
    modes->addStretch(1);
    searchLayout->addLayout(modes);
    searchLayout->addWidget(txtSearch);
    searchLayout->addStretch(1);

    // ---- kinds and print option ----
    auto *kindsGroup = new QGroupBox(QStringLiteral("Select Categories"), this);
    cbPolicy = new QCheckBox(QStringLiteral("Policies"), kindsGroup);
    cbAnnuity = new QCheckBox(QStringLiteral("Fixed Annuities"), kindsGroup);
    cbStock = new QCheckBox(QStringLiteral("Stocks / Funds"), kindsGroup);
    cbVann = new QCheckBox(QStringLiteral("Variable Annuities"), kindsGroup);
    cbVlife = new QCheckBox(QStringLiteral("Variable Life"), kindsGroup);
    cbOassets = new QCheckBox(QStringLiteral("Other Assets"), kindsGroup);
    auto *optionGroup = new QGroupBox(QStringLiteral("Print Option"), kindsGroup);
    optionGroup->setObjectName(QStringLiteral("RGPrintOption"));
    // Radio buttons exclude each other within one parent. This pair has its own group box, so
    // choosing Registration does not disturb the search mode.
    rbOwner = new QRadioButton(QStringLiteral("Owner"), optionGroup);
    rbRegistration = new QRadioButton(QStringLiteral("Registration"), optionGroup);
    rbOwner->setChecked(true);
    auto *optionLayout = new QVBoxLayout(optionGroup);
    optionLayout->addWidget(rbOwner);
    optionLayout->addWidget(rbRegistration);
    auto *kindsLayout = new QGridLayout(kindsGroup);
    kindsLayout->addWidget(cbPolicy, 0, 0);
    kindsLayout->addWidget(cbAnnuity, 1, 0);
    kindsLayout->addWidget(cbStock, 2, 0);
    kindsLayout->addWidget(cbVann, 0, 1);
    kindsLayout->addWidget(cbVlife, 1, 1);
    kindsLayout->addWidget(cbOassets, 2, 1);
    kindsLayout->addWidget(optionGroup, 0, 2, 3, 1);

    auto *lower = new QHBoxLayout;
    lower->addWidget(styleGroup);
    lower->addWidget(searchGroup, 1);
    lower->addWidget(kindsGroup);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->addWidget(new QLabel(QStringLiteral("Asset Reports [Quorvin Software]"), StatusBar1), 1);
    StatusBar1->addWidget(new QLabel(StatusBar1), 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_splitter, 1);
    layout->addLayout(lower);
    layout->addWidget(StatusBar1);

    connect(cmdPrint, &QPushButton::clicked, this, &TfrmAssetRpts::cmdPrintClick);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdSelectAll, &QPushButton::clicked, this, &TfrmAssetRpts::cmdSelectAllClick);
    connect(cmdNoDependents, &QPushButton::clicked, this, &TfrmAssetRpts::cmdNoDependentsClick);
    connect(chkName, &QRadioButton::clicked, this, &TfrmAssetRpts::chkNameClick);
    connect(chkClientID, &QRadioButton::clicked, this, &TfrmAssetRpts::chkClientIDClick);
    // This signal also fires when the code clears the field, not just on typing; txtSearchChange
    // returns at once on empty text.
    connect(txtSearch, &QLineEdit::textChanged, this, &TfrmAssetRpts::txtSearchChange);

    // ---- the data ----
    m_clients = std::make_unique<db::Query>(ctx.dbPELK);
    m_clientModel = new db::DataSetModel(m_clients.get(), this);
    connect(m_clientModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    m_clientModel->setColumns({{LCLIENT::ClientID, QStringLiteral("ID #")}, {LCLIENT::SearchName, QStringLiteral("Client Name")}});
    m_clientModel->attachView(ClientGrid);
    ui::keepColumnShares(ClientGrid, {20, 75});

    m_dependents = std::make_unique<db::Query>(ctx.dbPELK);
    // DependentID 0 marks the client's own row, which the upper list shows, so only numbers above
    // 0 belong here. reloadDependents sets :C before each opening.
    m_dependents->setSql(QStringLiteral("SELECT * FROM LCLIENT WHERE ClientID = :C AND DependentID > 0 ORDER BY SearchName"));
    m_dependentModel = new db::DataSetModel(m_dependents.get(), this);
    connect(m_dependentModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    m_dependentModel->setColumns({{LCLIENT::DependentID, QStringLiteral("ID #")},
                                  {LCLIENT::SearchName, QStringLiteral("Dependent/Emp. Name")},
                                  {LCLIENT::Relationship, QStringLiteral("Relationship")}});
    m_dependentModel->attachView(dependentGrid);
    ui::keepColumnShares(dependentGrid, {20, 50, 25});
    // The dependents are always those of the client current in the list.
    connect(m_clientModel, &db::DataSetModel::currentRowChanged, this, [this] { reloadDependents(); });

    m_storage = new ui::FormStorage(this, kSection);
    m_storage->useRegistry(&ctx.registry());
    m_storage->activate();
    restoreSettings();

    // False sorts by name, in step with the name search button that is checked above.
    reloadClients(false);

    resize(fontMetrics().averageCharWidth() * 110, fontMetrics().lineSpacing() * 30);
}

TfrmAssetRpts::~TfrmAssetRpts()
{
    // The lists close before the members go: closing the client list moves its current row,
    // which must no longer reload the dependents.
    disconnect(m_clientModel, nullptr, this, nullptr);
    m_dependents->close();
    m_clients->close();
}

// Callers use the result without a null check, so each kind in AllAssetKinds needs a case here.
QCheckBox *TfrmAssetRpts::kindBox(AssetKind kind) const
{
    switch (kind) {
    case AssetKind::Stocks:
        return cbStock;
    case AssetKind::FixedAnnuities:
        return cbAnnuity;
    case AssetKind::Policies:
        return cbPolicy;
    case AssetKind::VariableAnnuities:
        return cbVann;
    case AssetKind::VariableLife:
        return cbVlife;
    case AssetKind::OtherAssets:
        return cbOassets;
    }
    return nullptr;
}

// Without a saved value a kind starts ticked. The width is only remembered here, as the splitter
// has no real size before the window is shown; 0 means that none was saved.
void TfrmAssetRpts::restoreSettings()
{
    for (AssetKind kind : AllAssetKinds)
        kindBox(kind)->setChecked(m_storage->readBool(kindKey(kind), true));
    m_keptDependentsWidth = m_storage->readInteger(kDependentsWidth, 0);
}

void TfrmAssetRpts::restoreDependentsWidth()
{
    if (m_keptDependentsWidth <= 0)
        return;
    // Only a laid-out splitter knows its room; the client list takes what the dependents leave.
    if (QLayout *l = layout())
        l->activate();
    const QList<int> sizes = m_splitter->sizes();
    const int room = sizes.value(0) + sizes.value(1);
    // The saved width gives way to the client list's minimum. With a room of 900 and a minimum of
    // 200, a saved 400 gives 500 and 400, while a saved 800 is cut to 700 and gives 200 and 700.
    const int width = std::min(m_keptDependentsWidth, room - m_splitter->widget(0)->minimumSizeHint().width());
    if (room > 0 && width > 0)
        m_splitter->setSizes({room - width, width});
}

void TfrmAssetRpts::saveSettings()
{
    for (AssetKind kind : AllAssetKinds)
        m_storage->writeBool(kindKey(kind), kindBox(kind)->isChecked());
    // The actual width is stored, so this has to run while the window is still laid out;
    // closeEvent calls it first.
    m_storage->writeInteger(kDependentsWidth, dependentGroup->width());
}

// The query is closed before its SQL is replaced. After a failure the error is shown and the
// dependents are still reloaded, and the hourglass stays until that is done as well.
void TfrmAssetRpts::reloadClients(bool byClientId)
{
    ui::WaitCursor hourglass;
    try {
        m_clients->close();
        m_clients->setSql(byClientId
                              ? QStringLiteral("SELECT * FROM LCLIENT WHERE DependentID = 0 ORDER BY ClientID, DependentID")
                              : QStringLiteral("SELECT * FROM LCLIENT WHERE DependentID = 0 ORDER BY SearchName"));
        m_clients->open();
    } catch (const std::exception &e) {
        showFailure(e, this);
    }
    reloadDependents();
}

// The parameter is bound while the query is closed, and reopening applies it. With no current
// client the number is 0.
void TfrmAssetRpts::reloadDependents()
{
    try {
        m_dependents->close();
        m_dependents->setParam(QStringLiteral("C"), currentClientId());
        m_dependents->open();
    } catch (const std::exception &e) {
        showFailure(e, this);
    }
    // A selection belongs to the client it was made for, so changing the client always starts with
    // no dependents chosen.
    dependentGrid->clearSelection();
}

// Returns 0 when no row is current. The column is found by its field, so rearranging the displayed
// columns does not break this, and the edit role asks for the value itself and not its display
// text.
int TfrmAssetRpts::currentClientId() const
{
    const int row = m_clientModel->currentRow();
    if (row < 0)
        return 0;
    return m_clientModel->index(row, m_clientModel->columnOfField(LCLIENT::ClientID)).data(Qt::EditRole).toInt();
}

QList<int> TfrmAssetRpts::selectedDependents() const
{
    QList<int> out;
    const int column = m_dependentModel->columnOfField(LCLIENT::DependentID);
    QModelIndexList rows = dependentGrid->selectionModel()->selectedRows();
    // The selection model promises no order, so the rows are sorted by position. Clicking row 4
    // and then row 1 still gives the dependent of row 1 first.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &index : rows)
        out << m_dependentModel->index(index.row(), column).data(Qt::EditRole).toInt();
    return out;
}

void TfrmAssetRpts::cmdSelectAllClick()
{
    dependentGrid->selectAll();
}

void TfrmAssetRpts::cmdNoDependentsClick()
{
    dependentGrid->clearSelection();
}

// The field is cleared before the reload, so that text typed for the other mode is not left
// standing over the newly sorted list. Clicking the button that is already checked reloads too.
void TfrmAssetRpts::chkNameClick()
{
    txtSearch->clear();
    reloadClients(false);
}

void TfrmAssetRpts::chkClientIDClick()
{
    txtSearch->clear();
    // Sorting by number is what makes the first partial match the lowest number in the list.
    reloadClients(true);
}

// Does nothing while the client query is closed, as after a failed load. In number mode the fifth
// digit still moves the list, but a sixth leaves it on the row already found.
void TfrmAssetRpts::txtSearchChange()
{
    const QString text = txtSearch->text();
    if (!m_clients->isActive() || text.isEmpty())
        return;
    db::LocateOptions partial;
    partial.partialKey = true;
    // No match leaves the list where it is.
    if (chkName->isChecked()) {
        partial.caseInsensitive = true;
        m_clients->locate(LCLIENT::SearchName, text, partial);
    } else if (text.size() < kClientIdSearchLimit) {
        // The first number that starts with the typed digits: 16 finds 1614.
        m_clients->locate(LCLIENT::ClientID, text, partial);
    }
}

// Returning true swallows the key before the field gets it. In name mode every key passes through.
bool TfrmAssetRpts::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtSearch && chkClientID->isChecked() && refuseNonDigitKey(txtSearch, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

AssetReportContent TfrmAssetRpts::BuildReportData()
{
    db::Database &clientData = m_ctx.dbPELK;
    AssetReportContent c;
    const int clientId = currentClientId();
    const QList<int> dependents = selectedDependents();
    // Cleared first, so that a build that throws leaves empty totals and not those of the previous
    // report.
    m_totals = {};
    // The qualified name picks the free function; unqualified, the name would find this method. It
    // must run before the loop below, which reads the work tables on the same connection.
    m_totals = reportcenter::BuildReportData(clientData, clientId, dependents, &TfrmMain::IraTypeText);
    c.totals = m_totals;
    // With nothing selected the index is -1, which the clamp turns into 0, Combined Asset.
    c.style = AssetReportStyle(std::clamp(CBReportStyle->currentIndex(), 0, 2));
    c.printOption = rbRegistration->isChecked() ? AssetPrintOption::Registration : AssetPrintOption::Owner;
    for (AssetKind kind : AllAssetKinds) {
        // The ticks travel separately: rows are read for unticked kinds too, and the totals were
        // built without knowing the ticks. Leaving a kind out is therefore up to the layout.
        c.printed[size_t(kind)] = kindBox(kind)->isChecked();
        c.rows[size_t(kind)] = ReadWorkRows(clientData, kind);
    }
    c.client = readPerson(clientData, clientId, 0);
    // The agent is looked up by the name in the client's record, so the client has to be read
    // first.
    c.agent = readAgent(clientData, c.client.AgentName);
    c.broker = readBroker(m_ctx.dbSYS);
    c.selectedDependents = int(dependents.size());
    c.dependents = readAssetDependents(clientData, clientId, dependents);
    // Called during printing, after this method has returned. The captured reference is to the
    // context's database, not to a local, but that connection must still be open then.
    c.invested = [&clientData](AssetKind kind, const AssetRow &row) { return InvestedAmount(clientData, kind, row); };
    c.disclaimer = DisclaimerLines;
    c.today = os::today();
    return c;
}

// Without a current client the button does nothing. Any exception from gathering the data or from
// the job is shown here and leaves the window open.
void TfrmAssetRpts::cmdPrintClick()
{
    if (m_clientModel->currentRow() < 0)
        return;
    // A run that fails leaves no earlier report behind as if it were this one.
    m_lastJob.reset();
    try {
        AssetReportContent content;
        {
            ui::WaitCursor hourglass;
            // The inner block ends the hourglass before the job starts, because the job may open
            // the setup dialog and the preview.
            content = BuildReportData();
        }
        // Has to precede the job, which is constructed from ReportOutput.
        ReportOutput.orientation = assetStyleOrientation(content.style);
        m_lastJob = std::make_unique<report::PrintJob>(ReportOutput);
        m_lastJob->run([&content](report::Report &r) { PrintAssetReport(r, content); });
    } catch (const std::exception &e) {
        showFailure(e, this);
    }
}

void TfrmAssetRpts::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events can come again, for instance after hiding the window. Later ones must not reset
    // the style, the splitter or the focus that the user has since changed.
    if (m_shown)
        return;
    m_shown = true;
    restoreDependentsWidth();
    // The style is not among the saved settings, so each new window starts with this one.
    CBReportStyle->setCurrentIndex(int(AssetReportStyle::CombinedAsset));
    ClientGrid->setFocus();
    if (m_clientModel->currentRow() >= 0)
        ClientGrid->selectRow(m_clientModel->currentRow());
}

void TfrmAssetRpts::closeEvent(QCloseEvent *event)
{
    saveSettings();
    m_lastJob.reset();
    // Both queries are closed before the work tables are dropped on the same connection.
    m_dependents->close();
    m_clients->close();
    try {
        DropWorkTables(m_ctx.dbPELK);
    } catch (const std::exception &) {
        // The tables are the connection's own and go with it in any case.
    }
    QWidget::closeEvent(event);
}

} // namespace reportcenter
