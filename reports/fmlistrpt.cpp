/*
 * Lets the user choose filters, agents and sort fields for a client list and sends the result to a
 * grid, a report, labels or a mass mailing list. Process turns the controls into a statement and
 * opens it in qResultSet; the outputs then walk that open result through passingRecords, which
 * applies a second filter in code and returns record numbers. They all share the one cursor of
 * qResultSet, so a busy flag keeps commands from overlapping and the window from closing under
 * them. The output buttons and results page stay disabled until Process finds a record.
 */
#include "reports/fmlistrpt.h"

#include <numeric>
#include <optional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "correspondence/labelsheet.h"
#include "fieldnames/clientdata.h"
#include "platform/config/inifile.h"
#include "platform/db/errors.h"
#include "platform/report/labels.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "reports/clientlistprint.h"
#include "reports/masstransfer.h"
#include "reports/reportconventions.h"
#include "reports/reportwindowparts.h"
#include "shell/core/appcontext.h"
#include "shell/core/printersetup.h"

using namespace reports;

namespace {

// Names the section under which the window placement is attached; the panel sizes go through the
// same storage.
const QString kSection = QStringLiteral("ClientListReportWindow");

// Labels print in the colour the label setup keeps as a Windows colour value: 0x00BBGGRR.
QColor labelColour(int value)
{
    // The lowest byte is red. For 0x00FF8000 the three steps give red 0, green 128 and blue 255.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Marks the window busy for the life of a command; false when it already was.
class BusyScope
{
public:
    // The owner flag is taken from the old state before the body sets busy to true. A second scope
    // opened during the first therefore finds true and owns nothing.
    explicit BusyScope(bool &busy) : m_busy(busy), m_owner(!busy) { m_busy = true; }
    ~BusyScope()
    {
        // Only the scope that set the flag clears it; a refused inner scope must not release the
        // outer command.
        if (m_owner)
            m_busy = false;
    }
    // A copy would clear the flag when it dies, while the first scope is still at work.
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
    bool owns() const { return m_owner; }

private:
    bool &m_busy;
    bool m_owner;
};

} // namespace

// Builds the pages and buttons, then the output options, then the connections, and reads the
// agents last. Values that depend on Tag wait for showEvent, because the opener sets Tag after
// construction.
TfmListRpt::TfmListRpt(AppContext &ctx, QWidget *parent) : QDialog(parent), qResultSet(ctx.dbPELK), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmListRpt"));
    setWindowTitle(QStringLiteral("Client List Reports"));

    ReportStyle = makeRadioGroup(this, QStringLiteral("Report St&yle"),
                                 {QStringLiteral("Single Line"), QStringLiteral("Double Line"),
                                  QStringLiteral("Birthdate"), QStringLiteral("Anniversary")},
                                 0);

    Notebook = new QTabWidget(this);
    auto *mainPage = new QWidget(Notebook);

    // ---- report options and filters
    auto *optionsBox = new QGroupBox(QStringLiteral("Report Options and Filters"), mainPage);
    StatusList = new QComboBox(optionsBox);
    StatusList->addItems({QStringLiteral("Active"), QStringLiteral("Inactive")});
    const auto box = [optionsBox](const char *caption, const char *hint) {
        auto *b = new QCheckBox(QString::fromLatin1(caption), optionsBox);
        if (hint)
            b->setToolTip(QString::fromLatin1(hint));
        return b;
    };
    InsuredOnly = box(" &Investors/Insured Only", "Include clients with one or more active products on file");
    GroupOnly = box(" &Group Only", "Print only client records whose group field is checked");
    ExcludeDependents = box(" &Exclude Dependents", "Include only client records where DependentID = 0");
    CompaniesOnly = box(" Co&mpanies Only", "Include records whose Company field is not blank.");
    IncludeTag = tagEdit(optionsBox);
    ExcludeTag = tagEdit(optionsBox);
    CumulativeTags = box(" Use C&umulative Tags", nullptr);
    UseTitles = box(" Use Titles", "Print title with name on labels and reports");
    auto *options = new QGridLayout(optionsBox);
    options->addWidget(buddyLabel(QStringLiteral("Status"), StatusList, optionsBox), 0, 0);
    options->addWidget(StatusList, 0, 1);
    // Counts the grid rows after Status in row 0: the four boxes take rows 1 to 4, the tags 5 and
    // 6, the last two boxes 7 and 8. Row 9 is left to take up spare height.
    int line = 1;
    for (QCheckBox *b : {InsuredOnly, GroupOnly, ExcludeDependents, CompaniesOnly})
        options->addWidget(b, line++, 0, 1, 2);
    options->addWidget(buddyLabel(QStringLiteral("I&nclude Tag"), IncludeTag, optionsBox), line, 0);
    options->addWidget(IncludeTag, line++, 1);
    options->addWidget(buddyLabel(QStringLiteral("E&xclude Tag"), ExcludeTag, optionsBox), line, 0);
    options->addWidget(ExcludeTag, line++, 1);
    options->addWidget(CumulativeTags, line++, 0, 1, 2);
    options->addWidget(UseTitles, line++, 0, 1, 2);
    options->setRowStretch(line, 1);

    // ---- the style and, for the dated styles, the month and the ages
    DatePanel = new QGroupBox(mainPage);
    DateRange = new QComboBox(DatePanel);
    DateRange->setToolTip(QStringLiteral("Select Month"));
    // "All" comes first so that the index is the month number: 0 means no month, 1 January and 12
    // December. options() passes the index on unchanged.
    DateRange->addItem(QStringLiteral("All"));
    // The month names are asked for in English, so they do not follow the system language.
    for (int month = 1; month <= 12; ++month)
        DateRange->addItem(QLocale(QLocale::English).standaloneMonthName(month));
    DateRangeLabel = buddyLabel(QStringLiteral("&Birthdate Range"), DateRange, DatePanel);
    ageFrom = ageEdit(DatePanel);
    ageThru = ageEdit(DatePanel);
    auto *dates = new QGridLayout(DatePanel);
    dates->addWidget(DateRangeLabel, 0, 0, 1, 2);
    dates->addWidget(DateRange, 1, 0, 1, 2);
    dates->addWidget(buddyLabel(QStringLiteral("Age &From"), ageFrom, DatePanel), 2, 0);
    dates->addWidget(ageFrom, 2, 1);
    dates->addWidget(buddyLabel(QStringLiteral("Age Thru"), ageThru, DatePanel), 3, 0);
    dates->addWidget(ageThru, 3, 1);
    auto *styleColumn = new QWidget(mainPage);
    auto *styleLayout = new QVBoxLayout(styleColumn);
    styleLayout->setContentsMargins(0, 0, 0, 0);
    styleLayout->addWidget(ReportStyle.box);
    styleLayout->addWidget(DatePanel);
    styleLayout->addStretch(1);

    // ---- agents
    auto *agentColumn = new QWidget(mainPage);
    AgentGrid = new QListWidget(agentColumn);
    // Several agents can be picked; options() collects the names of those selected.
    AgentGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    AgentGrid->setToolTip(QStringLiteral("To select more than one agent, press Ctrl then click"));
    auto *agentLayout = new QVBoxLayout(agentColumn);
    agentLayout->setContentsMargins(0, 0, 0, 0);
    agentLayout->addWidget(buddyLabel(QStringLiteral("Select Agents"), AgentGrid, agentColumn));
    agentLayout->addWidget(AgentGrid, 1);

    // ---- sort fields
    FieldList = new QListWidget(mainPage);
    FieldList->setToolTip(QStringLiteral("Double click to add"));
    SortFieldList = new QListWidget(mainPage);
    SortFieldList->setToolTip(QStringLiteral("Double click to remove"));
    const auto labelled = [mainPage](const QString &caption, QWidget *list) {
        auto *panel = new QWidget(mainPage);
        auto *l = new QVBoxLayout(panel);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(buddyLabel(caption, list, panel));
        l->addWidget(list, 1);
        return panel;
    };
    // The available fields sit in panel 0 and the used ones in panel 1. The size storage addresses
    // the panels by these positions, so reordering them would apply a stored size to the wrong
    // list.
    m_sortLists = new QSplitter(Qt::Vertical, mainPage);
    m_sortLists->addWidget(labelled(QStringLiteral("A&vailable Sort Fields"), FieldList));
    m_sortLists->addWidget(labelled(QStringLiteral("Sort Fields Used"), SortFieldList));
    m_sortLists->setChildrenCollapsible(false);
    m_sortLists->setStretchFactor(0, 1);
    m_sortLists->setStretchFactor(1, 0);

    m_sortSplit = new QSplitter(Qt::Horizontal, mainPage);
    m_sortSplit->addWidget(optionsBox);
    m_sortSplit->addWidget(agentColumn);
    m_sortSplit->addWidget(m_sortLists);
    m_sortSplit->setChildrenCollapsible(false);
    // The style column, the sort panel and the used sort fields keep the size the user gave them;
    // the agents and the available fields take up a change of the window's size.
    m_sortSplit->setStretchFactor(0, 0);
    m_sortSplit->setStretchFactor(1, 1);
    m_sortSplit->setStretchFactor(2, 0);
    m_styleSplit = new QSplitter(Qt::Horizontal, mainPage);
    m_styleSplit->addWidget(styleColumn);
    m_styleSplit->addWidget(m_sortSplit);
    m_styleSplit->setStretchFactor(1, 1);
    m_styleSplit->setChildrenCollapsible(false);
    auto *mainLayout = new QVBoxLayout(mainPage);
    mainLayout->addWidget(m_styleSplit);
    Notebook->addTab(mainPage, QStringLiteral("&1 Main Query"));

    // ---- the results page
    auto *resultsPage = new QWidget(Notebook);
    ResultGrid = new QTableWidget(resultsPage);
    ResultGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ResultGrid->verticalHeader()->hide();
    TotalPanel = new QLabel(resultsPage);
    TotalPanel->setObjectName(QStringLiteral("TotalPanel"));
    TotalPanel->setStyleSheet(
        QStringLiteral("QLabel { background: #000080; color: white; font-weight: bold; padding: 4px; }"));
    auto *resultsLayout = new QVBoxLayout(resultsPage);
    resultsLayout->addWidget(ResultGrid, 1);
    resultsLayout->addWidget(TotalPanel);
    Notebook->addTab(resultsPage, QStringLiteral("&3 Preview Results"));

    // ---- the buttons on the right
    const auto button = [this](const char *caption, const char *hint = nullptr) {
        auto *b = new QPushButton(QString::fromLatin1(caption), this);
        // Buttons in a QDialog are auto-default unless told otherwise, and the focused one would
        // then take the Enter key from Process.
        b->setAutoDefault(false);
        if (hint)
            b->setToolTip(QString::fromLatin1(hint));
        return b;
    };
    ProcessBtn = button("Pr&ocess");
    ViewBtn = button("&View");
    PrintBtn = button("&Print");
    LabelsBtn = button("&Labels", "Output Results As Labels To The Printer");
    TransferBtn = button("&Transfer");
    SetupBtn = button("&Setup");
    HelpBtn = button("&Help");
    CloseBtn = button("&Close");
    ProcessBtn->setDefault(true);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {ProcessBtn, ViewBtn, PrintBtn, LabelsBtn, TransferBtn})
        buttons->addWidget(b);
    buttons->addSpacing(fontMetrics().lineSpacing());
    for (QPushButton *b : {SetupBtn, HelpBtn})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Notebook, 1);
    layout->addLayout(buttons);

    // ---- outputs
    PrintOutput.title = ClientListJobTitle(ClientListStyle::SingleLine);
    PrintOutput.orientation = QPageLayout::Landscape;
    PrintOutput.topMargin = 0.5;
    PrintOutput.leftMargin = 0.25;
    PrintOutput.rightMargin = 0.25;
    PrintOutput.bottomMargin = 0.25;
    PrintOutput.destination = report::Destination::Printer;
    PrintOutput.showSetupDialog = true;
    PrintOutput.parent = this;
    // Copied after the page settings are made, so the preview has the same orientation and margins
    // as the print. A later change to PrintOutput does not reach it.
    ViewOutput = PrintOutput;
    ViewOutput.destination = report::Destination::Preview;
    ViewOutput.showSetupDialog = false;
    LabelOutput = LabelReportOptions(this);
    LabelOutput.title = QStringLiteral("Quorvin Labels");

    // ---- wiring
    connect(ReportStyle.buttons, &QButtonGroup::idClicked, this, [this] { ReportStyleClick(); });
    // These boxes change which clients belong to the list, so the result at hand no longer fits
    // and Process has to run again.
    for (QCheckBox *b : {InsuredOnly, GroupOnly, ExcludeDependents, CompaniesOnly})
        connect(b, &QCheckBox::clicked, this, [this] { setResultButtons(false); });
    connect(StatusList, &QComboBox::currentIndexChanged, this, [this] { setResultButtons(false); });
    connect(FieldList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // takeItem gives up the item without deleting it and addItem hands it to the other list,
        // so a field is in one list at a time. New fields go to the end, which makes the order of
        // the double clicks the sort order.
        SortFieldList->addItem(FieldList->takeItem(FieldList->row(item)));
        SortFieldList->setFocus();
    });
    connect(SortFieldList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // A removed field goes to the end of the available list, not back to its former place.
        FieldList->addItem(SortFieldList->takeItem(SortFieldList->row(item)));
    });
    // The results page is index 1, whatever number its caption shows. The grid is filled when the
    // page is opened, not when the query runs.
    connect(Notebook, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            fillResultsPage();
    });
    connect(ProcessBtn, &QPushButton::clicked, this, &TfmListRpt::ProcessBtnClick);
    connect(ViewBtn, &QPushButton::clicked, this, &TfmListRpt::ViewBtnClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TfmListRpt::PrintBtnClick);
    connect(LabelsBtn, &QPushButton::clicked, this, &TfmListRpt::LabelsBtnClick);
    connect(TransferBtn, &QPushButton::clicked, this, &TfmListRpt::TransferBtnClick);
    connect(SetupBtn, &QPushButton::clicked, this, [this] { ShowPrinterSetup(this); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { m_ctx.ShowHelpContents(this); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Nothing has been processed yet. The buttons and both pages must exist by now, as this call
    // touches them.
    setResultButtons(false);

    // The agents to choose from; without them the window still serves every agent.
    bool opened = true;
    try {
        db::Query agents(ctx.dbPELK, QStringLiteral("SELECT Name FROM COMAGENT ORDER BY Name"));
        agents.open();
        for (agents.first(); !agents.eof(); agents.next())
            AgentGrid->addItem(agents.field(0).asString());
    } catch (const db::Error &e) {
        // Agents read before the failure stay in the list. The placement is then not attached
        // below, and the panel sizes are neither restored nor saved.
        opened = false;
        ui::showError(e.message(), this);
    }
    // The default size follows the font, and it is set before the stored placement is activated.
    resize(fontMetrics().averageCharWidth() * 150, fontMetrics().lineSpacing() * 34);
    if (opened) {
        m_storage = ui::attachPlacement(this, kSection);
        if (m_storage)
            m_storage->activate();
    }
}

TfmListRpt::~TfmListRpt() = default;

// Prepares the controls on the first showing only; later showings keep what the user has entered.
void TfmListRpt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    StatusList->setCurrentIndex(0);
    Notebook->setCurrentIndex(0);
    DateRange->setCurrentIndex(0);
    // Clearing first keeps the field names from appearing twice.
    FieldList->clear();
    FieldList->addItems(ClientListSortFieldNames());
    // A Tag outside the four styles is pulled to the nearest one: -1 gives Single Line, 7 gives
    // Anniversary.
    ReportStyle.setItemIndex(qBound(0, Tag, 3));
    // idClicked reports a click, not a choice made by code, so the date panel has to be brought in
    // line here.
    ReportStyleClick();
    // The panels have their sizes only once the window is laid out.
    layout()->activate();
    const QList<int> lists = m_sortLists->sizes();
    const int height = std::accumulate(lists.begin(), lists.end(), 0);
    // Three fifths go to the available fields and the rest to the used ones. Subtracting instead
    // of computing two fifths keeps the sum exact: 501 splits into 300 and 201.
    m_sortLists->setSizes({height * 3 / 5, height - height * 3 / 5});
    // Runs after the default split so that a stored height replaces it.
    restoreSizes();
    setResultButtons(false);
    if (QAbstractButton *chosen = ReportStyle.buttons->checkedButton())
        chosen->setFocus();
}

// Printing labels processes events, so a close can arrive in the middle of a command. It is
// ignored while busy, because the command still reads qResultSet, which is closed here.
void TfmListRpt::done(int result)
{
    if (m_busy)
        return;
    // The sizes are taken while the panels are still laid out, before the dialog is hidden.
    saveSizes();
    qResultSet.close();
    QDialog::done(result);
}

namespace {

// Gives the panel `panel` of `split` the size `value`; the panel `stretch` (the one that takes up
// a change of the window's size) gets what is left.
void setPanelSize(QSplitter *split, int panel, int value, int stretch)
{
    // Zero is the default for a size that was never stored; the panel then keeps its present size.
    if (value <= 0)
        return;
    QList<int> sizes = split->sizes();
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    sizes[panel] = value;
    int others = 0;
    for (int i = 0; i < sizes.size(); ++i)
        if (i != stretch)
            others += sizes.at(i);
    // With sizes 200, 500 and 100, setting panel 2 to 150 with panel 1 as the stretch gives 800 -
    // 350 = 450 for panel 1. The floor of 1 prevents a zero or negative size when the stored value
    // is larger than the window allows.
    sizes[stretch] = std::max(1, total - others);
    split->setSizes(sizes);
}

} // namespace

// Each call names the panel with the stored size and the one that gives way, which must match the
// stretch factors set in the constructor.
void TfmListRpt::restoreSizes()
{
    if (!m_storage)
        return;
    // The outer split goes first, since its right side holds the inner split and decides how much
    // width that one can divide.
    setPanelSize(m_styleSplit, 0, m_storage->readInteger(QStringLiteral("ReportStyle.Width"), 0), 1);
    setPanelSize(m_sortSplit, 2, m_storage->readInteger(QStringLiteral("PanelSort.Width"), 0), 1);
    setPanelSize(m_sortLists, 1, m_storage->readInteger(QStringLiteral("PanelSortBottom.Height"), 0), 0);
}

void TfmListRpt::saveSizes()
{
    // Before the first showing the panels have no laid-out sizes, and saving them would overwrite
    // good values.
    if (!m_storage || !m_shown)
        return;
    m_storage->writeInteger(QStringLiteral("ReportStyle.Width"), m_styleSplit->sizes().value(0));
    m_storage->writeInteger(QStringLiteral("PanelSort.Width"), m_sortSplit->sizes().value(2));
    m_storage->writeInteger(QStringLiteral("PanelSortBottom.Height"), m_sortLists->sizes().value(1));
}

void TfmListRpt::ReportStyleClick()
{
    // The cast relies on the buttons standing in the order of the enum. No choice gives -1, which
    // is raised to the first style.
    const auto style = ClientListStyle(std::max(0, ReportStyle.itemIndex()));
    DateField = ClientListDateField(style);
    // Styles without a date field have no use for the month and ages, so an empty field name hides
    // the panel.
    DatePanel->setVisible(!DateField.isEmpty());
    DateRangeLabel->setText(style == ClientListStyle::Anniversary ? QStringLiteral("&Anniversary Range")
                                                                  : QStringLiteral("&Birthdate Range"));
}

// Turns everything that needs a result on or off together, so that a new output has one place to
// be added.
void TfmListRpt::setResultButtons(bool enabled)
{
    for (QPushButton *b : {ViewBtn, PrintBtn, LabelsBtn, TransferBtn})
        b->setEnabled(enabled);
    // The results page shows a result, so it waits for one.
    Notebook->setTabEnabled(1, enabled);
}

// Takes a snapshot of the controls. Each command calls it anew, so an output works with the
// options as they are when it starts, not as they were at Process.
ClientListOptions TfmListRpt::options() const
{
    ClientListOptions o;
    o.style = ClientListStyle(std::max(0, ReportStyle.itemIndex()));
    o.inactive = StatusList->currentIndex() == 1;
    o.insuredOnly = InsuredOnly->isChecked();
    o.groupOnly = GroupOnly->isChecked();
    o.excludeDependents = ExcludeDependents->isChecked();
    o.companiesOnly = CompaniesOnly->isChecked();
    // Tags are cut to 40 characters here, whatever the edit field lets through; the exclude tag is
    // treated alike.
    o.includeTag = IncludeTag->text().left(40);
    o.excludeTag = ExcludeTag->text().left(40);
    o.cumulativeTags = CumulativeTags->isChecked();
    o.useTitles = UseTitles->isChecked();
    o.month = DateRange->currentIndex();
    o.ageFrom = wholeNumber(ageFrom);
    o.ageThru = wholeNumber(ageThru);
    for (const QListWidgetItem *item : AgentGrid->selectedItems())
        o.agents << item->text();
    // The order from top to bottom is the sort order, first field first.
    for (int i = 0; i < SortFieldList->count(); ++i)
        o.sortFields << SortFieldList->item(i)->text();
    return o;
}

// Returns the record numbers of the open result that also pass the filter in code, in result
// order. They hold only until qResultSet is opened again. The walk leaves the cursor at the end,
// so callers position it with setRecNo before reading fields. Database errors go to the caller.
QList<qint64> TfmListRpt::passingRecords()
{
    QList<qint64> records;
    if (!qResultSet.isActive())
        return records;
    const ClientListOptions o = options();
    db::Database &data = m_ctx.dbPELK;
    // The product check goes to the filter as a function, so the filter itself decides for which
    // clients the database is asked.
    const auto active = [&data](int clientId, int dependentId) { return HasActiveProduct(data, clientId, dependentId); };
    for (qResultSet.first(); !qResultSet.eof(); qResultSet.next())
        if (PassesClientListFilter(qResultSet, o, active))
            records << qResultSet.recNo();
    return records;
}

// Opens the result for the current options and tells whether it holds at least one passing record.
// A statement that returns rows which the second filter all rejects therefore counts as nothing
// found.
bool TfmListRpt::BuildClientListQuery()
{
    qResultSet.close();
    try {
        const ClientListStatement st = BuildClientListStatement(options());
        qResultSet.setSql(st.sql);
        qResultSet.setParams(st.params);
        qResultSet.open();
        return !passingRecords().isEmpty();
    } catch (const db::Error &e) {
        // A closed result makes passingRecords return an empty list, so nothing of a failed query
        // can be printed.
        qResultSet.close();
        ui::showError(e.message(), this);
        return false;
    }
}

void TfmListRpt::ProcessBtnClick()
{
    bool found = false;
    {
        // This block ends before the messages and the refill below. With the scope still alive,
        // fillResultsPage would find the window busy and return without filling the grid.
        const BusyScope busy(m_busy);
        if (!busy.owns())
            return;
        const ui::WaitCursor wait;
        found = BuildClientListQuery();
    }
    // Leaves the results page before the next call disables it.
    if (!found)
        Notebook->setCurrentIndex(0);
    setResultButtons(found);
    if (!found)
        ui::showInformation(QStringLiteral("No Records Found"), this);
    else if (Notebook->currentIndex() == 1)
        fillResultsPage();   // the page in view shows the new result
}

// Reads the list afresh and shows one row for each passing record. Called when the page is opened
// and, if it is already in view, after Process.
void TfmListRpt::fillResultsPage()
{
    const BusyScope busy(m_busy);
    if (!busy.owns())
        return;
    const ClientListOptions o = options();
    const QString dateField = ClientListDateField(o.style);
    // The titles must stay in step with the cells built below: seven columns, or eight when the
    // style has a date, which goes third in both.
    QStringList titles = {QStringLiteral("Name"), QStringLiteral("Company")};
    if (!dateField.isEmpty())
        titles << (o.style == ClientListStyle::Birthdate ? QStringLiteral("Date of Birth") : QStringLiteral("Anniversary"));
    titles << QStringLiteral("Address") << QStringLiteral("City, ST Zip") << QStringLiteral("Pref. Phone")
           << QStringLiteral("Tag") << QStringLiteral("Agent/Rep.");
    // clear() removes the headings along with the cells, so the headings are set again after it.
    ResultGrid->clear();
    ResultGrid->setColumnCount(int(titles.size()));
    ResultGrid->setHorizontalHeaderLabels(titles);
    QList<qint64> records;
    try {
        ui::WaitCursor wait;
        records = passingRecords();
        ResultGrid->setRowCount(int(records.size()));
        for (int i = 0; i < records.size(); ++i) {
            // The fields read below come from the record the cursor stands on.
            qResultSet.setRecNo(records.at(i));
            QStringList cells = {ClientListName(qResultSet, o.useTitles), qResultSet.field(LCLIENT::Company).asString()};
            if (!dateField.isEmpty())
                cells << storedDateText(qResultSet.field(dateField).asDate());
            // Only the first address line has a column; a client without address lines gets an
            // empty cell.
            cells << ClientListAddressLines(qResultSet).value(0) << ClientListCityLine(qResultSet)
                  << ClientListPreferredPhone(qResultSet) << qResultSet.field(LCLIENT::Tag).asString()
                  << qResultSet.field(LCLIENT::AgentName).asString();
            for (int c = 0; c < cells.size(); ++c)
                ResultGrid->setItem(i, c, new QTableWidgetItem(cells.at(c)));
        }
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    ResultGrid->resizeColumnsToContents();
    ResultGrid->resizeRowsToContents();
    TotalPanel->setText(QStringLiteral("Total: %1").arg(records.size()));
}

// Shared by View and Print, which differ only in the options they pass. The options come by value,
// so the title set here does not change the stored ones.
void TfmListRpt::printTo(report::PrintOptions output)
{
    const BusyScope busy(m_busy);
    if (!busy.owns())
        return;
    const ClientListOptions o = options();
    output.title = ClientListJobTitle(o.style);
    ClientListHeading heading;
    heading.agency = m_ctx.DBagentName();
    heading.jobTitle = output.title;
    heading.sortFields = o.sortFields;
    // Reset first so that a job that fails does not leave the count of an earlier one.
    RowCount = 0;
    try {
        // The inner block ends the wait cursor before the job starts and may open its setup or
        // preview.
        QList<qint64> records;
        {
            ui::WaitCursor wait;
            records = passingRecords();
        }
        // Kept in a member so that the job outlives this call; the next output replaces it.
        m_lastJob = std::make_unique<report::PrintJob>(output);
        m_lastJob->run([&](report::Report &r) { RowCount = PrintClientList(r, qResultSet, records, o, heading); });
    } catch (const std::exception &e) {
        showFailure(e, this);
    }
}

void TfmListRpt::ViewBtnClick()
{
    printTo(ViewOutput);
}

void TfmListRpt::PrintBtnClick()
{
    printTo(PrintOutput);
}

// Prints one label for each passing record. The printer object drives the work through its
// callbacks: first starts the list, print draws one label and next moves on.
void TfmListRpt::LabelsBtnClick()
{
    const BusyScope busy(m_busy);
    if (!busy.owns())
        return;
    const ClientListOptions o = options();
    // Black holds when there is no user settings file; a missing FontColor gives 0, which is black
    // as well.
    QColor colour = Qt::black;
    if (const config::IniFile *ini = m_ctx.UserIni.get())
        colour = labelColour(ini->readInteger(QStringLiteral("Labels"), QStringLiteral("FontColor"), 0));
    try {
        QList<qint64> records;
        {
            ui::WaitCursor wait;
            records = passingRecords();
        }
        // One position shared by the callbacks, each of which holds its own copy of the pointer.
        auto index = std::make_shared<qsizetype>(0);
        report::LabelPrinter printer;
        // Going back to zero lets the list be run from the start more than once; an empty list
        // reports that there is nothing to print.
        printer.first = [index, &records] {
            *index = 0;
            return !records.isEmpty();
        };
        printer.before = [](report::Report &) { return true; };
        printer.print = [this, index, &records, &o, colour](report::Report &r, const QRectF &area) {
            // The cursor must be moved before ClientListLabelLines reads the record.
            qResultSet.setRecNo(records.at(*index));
            r.setColor(colour);
            report::printLabelLines(r, area, ClientListLabelLines(qResultSet, o));
            // Keeps the window responding during a long run. Commands started meanwhile find the
            // busy flag set and return.
            QApplication::processEvents();
        };
        // Moves on first, then compares: with three records it answers true for 1 and 2 and false
        // for 3.
        printer.next = [index, &records] { return ++*index < records.size(); };
        m_lastJob = std::make_unique<report::PrintJob>(LabelOutput);
        PrintLabelReport(m_ctx, this, *m_lastJob, printer);
    } catch (const std::exception &e) {
        showFailure(e, this);
    }
}

void TfmListRpt::TransferBtnClick()
{
    const BusyScope busy(m_busy);
    if (!busy.owns())
        return;
    // Disabled for the length of the transfer; the error exit and the normal end both enable it
    // again.
    TransferBtn->setEnabled(false);
    QList<qint64> records;
    try {
        ui::WaitCursor wait;
        records = passingRecords();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        TransferBtn->setEnabled(true);
        return;
    }
    const TransferResult result =
        TransferResultToMassMailing(m_ctx, this, QStringLiteral("Client List"), false, qResultSet, records);
    // Copied and Cancelled are confirmed with the list name; for another outcome nothing is shown
    // here.
    if (result.outcome == TransferOutcome::Copied)
        ui::showInformation(QStringLiteral("%1 record(s) copied to the mass mailing list \"%2\".")
                                .arg(result.copied)
                                .arg(result.listName),
                            this);
    else if (result.outcome == TransferOutcome::Cancelled)
        ui::showInformation(QStringLiteral("Transfer cancelled. The mass mailing list \"%1\" was not created.")
                                .arg(result.listName),
                            this);
    TransferBtn->setEnabled(true);
}

void ShowClientListReports(AppContext &ctx, QWidget *parent, int tag)
{
    TfmListRpt dlg(ctx, parent);
    // Has to be set before exec(), because the first showing turns it into the selected report
    // style.
    dlg.Tag = tag;
    dlg.exec();
}
