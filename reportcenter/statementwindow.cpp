/*
 * Fills a grid with persons from LCLIENT, moves through it by quick search and prints statements
 * for the persons chosen. The constructor builds the controls, restores the stored settings and
 * loads the grid; a click on either search option loads it again in that option's order. Printing
 * starts in cmdPrintClick, which takes the chosen keys, lets the derived window prepare its data
 * and groups the keys into statements. It then runs a print job in which printStatements calls
 * header, broker block, body and disclaimer for each group. The date and the broker-dealer are set
 * once before the job, and the page methods read them from the members.
 */
#include "reportcenter/statementwindow.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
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
#include "reportcenter/frmreportinfo.h"
#include "reportcenter/reportcenterglobals.h"
#include "shell/core/appcontext.h"

namespace reportcenter {

namespace {

const QString kSearchByIdKey = QStringLiteral("SearchByClientID");

// A client number typed into the quick search moves the grid only while it is this short.
constexpr int kClientIdSearchLimit = 6;

// Shows a database error by its own message() and any other exception by what(). The pointer form
// of dynamic_cast gives null for the other types instead of throwing.
void showFailure(const std::exception &e, QWidget *parent)
{
    const auto *dbError = dynamic_cast<const db::Error *>(&e);
    ui::showError(dbError ? dbError->message() : QString::fromUtf8(e.what()), parent);
}

} // namespace

// The window has an owner but stands as a window of its own because of Qt::Window. The setup is
// copied into m_setup, since printing and selection read it long after the caller's object may be
// gone.
StatementWindow::StatementWindow(AppContext &ctx, QWidget *owner, const StatementSetup &setup)
    : QWidget(owner, Qt::Window), Fonts(this, setup.fonts), m_ctx(ctx), m_setup(setup)
{
    setWindowTitle(setup.title);

    // These are only the defaults of a print run. ReportOutput is public and is read at each
    // print, so a change made after construction applies to the next run.
    ReportOutput.title = QStringLiteral("ReportPrinter Report");
    ReportOutput.setupTitle = QStringLiteral("Report Setup");
    ReportOutput.statusTitle = QStringLiteral("Report Status");
    ReportOutput.previewTitle = QStringLiteral("Report Preview");
    ReportOutput.generatingText = QStringLiteral("Generating page %p");
    ReportOutput.printingText = QStringLiteral("Printing page %p");
    ReportOutput.statusText = QStringLiteral("Please Wait...");
    ReportOutput.previewZoom = 100;
    ReportOutput.previewMaximized = true;
    ReportOutput.topMargin = 0.5;
    ReportOutput.bottomMargin = 0.5;
    ReportOutput.destination = report::Destination::Preview;
    ReportOutput.showSetupDialog = true;
    ReportOutput.parent = this;

    clientGrid = new QTableView(this);
    clientGrid->setObjectName(QStringLiteral("clientGrid"));
    clientGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    clientGrid->setSelectionMode(setup.multiSelect ? QAbstractItemView::ExtendedSelection
                                                   : QAbstractItemView::SingleSelection);
    clientGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    clientGrid->verticalHeader()->hide();
    if (setup.multiSelect)
        clientGrid->setToolTip(QStringLiteral("To select more than one person, press Ctrl then click"));

    auto *search = new QGroupBox(QStringLiteral("Quick Search"), this);
    chkName = new QRadioButton(QStringLiteral("Name"), search);
    chkClientID = new QRadioButton(QStringLiteral("Client ID"), search);
    chkName->setChecked(true);
    txtSearch = new QLineEdit(search);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    // The filter lets eventFilter see each key before the edit box does, which is how non-digits
    // are stopped in a client number search.
    txtSearch->installEventFilter(this);
    auto *searchLayout = new QHBoxLayout(search);
    searchLayout->addWidget(chkName);
    searchLayout->addWidget(chkClientID);
    searchLayout->addWidget(txtSearch, 1);

    // The foot: four equal parts, the close button in the first and "Print / Preview" in the
    // second.
    auto *foot = new QHBoxLayout;
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdPrint = new QPushButton(QStringLiteral("Print / Preview"), this);
    foot->addWidget(cmdClose, 1);
    foot->addWidget(cmdPrint, 1);
    if (setup.hasSelectAll) {
        cmdSelectAll = new QPushButton(QStringLiteral("&Select All"), this);
        foot->addWidget(cmdSelectAll, 1);
    } else {
        // A stretch takes the place of a button the window does not have, so the others keep a
        // quarter of the width each.
        foot->addStretch(1);
    }
    if (setup.hasDeselectAll) {
        cmdDeselectAll = new QPushButton(QStringLiteral("&Deselect All"), this);
        foot->addWidget(cmdDeselectAll, 1);
    } else {
        foot->addStretch(1);
    }

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    proGauge = new QProgressBar(StatusBar1);
    proGauge->setTextVisible(false);
    proGauge->setValue(0);
    proGauge->setFixedWidth(180 - 4);
    StatusBar1->addWidget(proGauge);
    if (!setup.statusText.isEmpty())
        StatusBar1->addWidget(new QLabel(setup.statusText, StatusBar1), 1);
    // Without report information both pointers stay null, so code that touches sWarning tests it
    // first. The warning button starts hidden and is shown only after a run that left lines in
    // ReportWarningList.
    if (setup.hasReportInfo) {
        sQuestion = new QToolButton(StatusBar1);
        sQuestion->setAutoRaise(true);
        sQuestion->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
        sQuestion->setToolTip(QStringLiteral("Click to view report information"));
        sWarning = new QToolButton(StatusBar1);
        sWarning->setAutoRaise(true);
        sWarning->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
        sWarning->setToolTip(QStringLiteral("You have warnings, click to view."));
        sWarning->hide();
        StatusBar1->addWidget(sQuestion);
        StatusBar1->addWidget(sWarning);
        connect(sQuestion, &QToolButton::clicked, this, &StatementWindow::sQuestionClick);
        connect(sWarning, &QToolButton::clicked, this, &StatementWindow::sWarningClick);
    }

    m_layout = new QVBoxLayout(this);
    // m_side exists only in this arrangement, and addSideControl uses it to tell the two apart.
    // The stretch must stay the column's last item, because addSideControl inserts just before it.
    if (setup.controlsOnRight) {
        auto *middle = new QHBoxLayout;
        m_side = new QVBoxLayout;
        m_side->addWidget(search);
        m_side->addStretch(1);
        middle->addWidget(clientGrid, 1);
        middle->addLayout(m_side);
        m_layout->addLayout(middle, 1);
    } else {
        m_layout->addWidget(clientGrid, 1);
        m_layout->addWidget(search);
    }
    m_layout->addLayout(foot);
    m_layout->addWidget(StatusBar1);

    connect(chkName, &QRadioButton::clicked, this, &StatementWindow::chkNameClick);
    connect(chkClientID, &QRadioButton::clicked, this, &StatementWindow::chkClientIDClick);
    connect(txtSearch, &QLineEdit::textChanged, this, &StatementWindow::txtSearchChange);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdPrint, &QPushButton::clicked, this, &StatementWindow::cmdPrintClick);
    if (cmdSelectAll)
        connect(cmdSelectAll, &QPushButton::clicked, this, &StatementWindow::cmdSelectAllClick);
    if (cmdDeselectAll)
        connect(cmdDeselectAll, &QPushButton::clicked, this, &StatementWindow::cmdDeselectAllClick);

    // An empty description leaves the shared AboutReportLines as they are.
    if (!setup.aboutReport.isEmpty())
        AboutReportLines = setup.aboutReport;

    // Statement windows keep their settings in the registry, also on a USB drive.
    m_storage = new ui::FormStorage(this, setup.storageSection);
    m_storage->useRegistry(&ctx.registry());
    m_storage->activate();
    Fonts.restore(*m_storage);
    // The radio buttons are connected through clicked, which setChecked does not emit. Restoring
    // the option therefore loads nothing by itself, and reloadGrid(byId) below does the first load
    // in the matching order.
    const bool byId = m_storage->readBool(kSearchByIdKey, false);
    (byId ? chkClientID : chkName)->setChecked(true);

    // This must be set before reloadGrid, because gridSql reads it to decide whether dependents
    // are listed.
    m_includesDependents = setup.includesDependents;
    m_grid = std::make_unique<db::Query>(ctx.dbPELK);
    m_gridModel = new db::DataSetModel(m_grid.get(), this);
    connect(m_gridModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    // The order fixes the column numbers: name 0, client number 1, dependent number 2. A title
    // list shorter than three gives empty headings, since value() returns an empty string past the
    // end.
    m_gridModel->setColumns({{LCLIENT::SearchName, setup.gridTitles.value(0)},
                             {LCLIENT::ClientID, setup.gridTitles.value(1)},
                             {LCLIENT::DependentID, setup.gridTitles.value(2)}});
    m_gridModel->attachView(clientGrid);
    // Hiding affects the view only. The model keeps the column, and selectedPersons still reads
    // the dependent number from it.
    clientGrid->setColumnHidden(2, !setup.listsDependents);
    ui::keepColumnShares(clientGrid, setup.columnShares);
    reloadGrid(byId);

    // The size follows the font: about 70 average characters wide and 30 text lines high.
    resize(fontMetrics().averageCharWidth() * 70, fontMetrics().lineSpacing() * 30);
}

// Defined here because the header only forward-declares db::Query, and unique_ptr needs the
// complete type to delete it.
StatementWindow::~StatementWindow() = default;

// Sorts by the field that the quick search looks in. By name and without dependents the result is
// "SELECT * FROM LCLIENT WHERE DependentID = 0 ORDER BY SearchName"; by number, a person's
// dependents follow in order of DependentID.
QString StatementWindow::gridSql(bool byClientId) const
{
    return QStringLiteral("SELECT * FROM LCLIENT%1 ORDER BY %2")
        .arg(m_includesDependents ? QString() : QStringLiteral(" WHERE DependentID = 0"),
             byClientId ? QStringLiteral("ClientID, DependentID") : QStringLiteral("SearchName"));
}

// Errors are shown here and go no further, so a failed load in the constructor still leaves a
// window that can be opened. The query may then be inactive, which txtSearchChange checks before
// it searches.
void StatementWindow::reloadGrid(bool byClientId)
{
    const ui::WaitCursor busy;
    try {
        m_grid->close();
        m_grid->setSql(gridSql(byClientId));
        m_grid->open();
    } catch (const std::exception &e) {
        showFailure(e, this);
    }
}

// The text is cleared first because it was typed for the other field. The change signal this
// causes finds an empty text and returns, so no search runs before the reload.
void StatementWindow::chkNameClick()
{
    txtSearch->clear();
    reloadGrid(false);
}

void StatementWindow::chkClientIDClick()
{
    txtSearch->clear();
    reloadGrid(true);
}

// Runs at each change of the text and moves to a row that begins with what is typed so far. Names
// match in either case.
void StatementWindow::txtSearchChange()
{
    const QString text = txtSearch->text();
    // An empty text would match as the beginning of any value, so it leaves the current row alone.
    if (!m_grid->isActive() || text.isEmpty())
        return;
    db::LocateOptions partial;
    partial.partialKey = true;
    // No match leaves the grid where it is.
    if (chkName->isChecked()) {
        partial.caseInsensitive = true;
        m_grid->locate(LCLIENT::SearchName, text, partial);
    } else if (text.size() < kClientIdSearchLimit) {
        // Up to five characters are searched: after "12345" has moved the grid, typing a sixth
        // digit leaves it on that row.
        m_grid->locate(LCLIENT::ClientID, text, partial);
    }
}

// Keys without text, such as the arrows, pass through, as do Backspace and single digits. With the
// caret at the end of "123", typing "x" leaves "12". That backspace changes the text, so the
// search runs again with the shorter number.
bool refuseNonDigitKey(QLineEdit *search, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    // Only digits make a client number: any other typed character takes back the one before
    // the caret.
    if (text.isEmpty() || key->key() == Qt::Key_Backspace || (text.size() == 1 && text.at(0).isDigit()))
        return false;
    search->backspace();
    return true;
}

bool StatementWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the key from the edit box. In a name search the second test fails and
    // every key passes.
    if (watched == txtSearch && chkClientID->isChecked() && refuseNonDigitKey(txtSearch, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void StatementWindow::cmdSelectAllClick()
{
    clientGrid->selectAll();
}

void StatementWindow::cmdDeselectAllClick()
{
    clientGrid->clearSelection();
}

void StatementWindow::addOptions(QWidget *panel)
{
    // The base class is named because this class's own layout() returns a StatementLayout and
    // hides QWidget's. The cast holds because the constructor installs a QVBoxLayout. Position 1
    // is under the grid only while the grid is the first item, so a window that needs both calls
    // this before addTopPanel.
    auto *box = static_cast<QVBoxLayout *>(QWidget::layout());
    // Under the grid, above the quick search.
    box->insertWidget(1, panel);
}

// Each call inserts at the very top, so the panel added last stands highest.
void StatementWindow::addTopPanel(QWidget *panel)
{
    m_layout->insertWidget(0, panel);
}

void StatementWindow::addSideControl(QWidget *control)
{
    if (!m_side) {
        addTopPanel(control);
        return;
    }
    // Above the stretch that keeps the column's controls at its top.
    m_side->insertWidget(m_side->count() - 1, control);
}

// Turns the selection into LCLIENT keys. An empty result means that nothing is selected and either
// the setup forbids the fallback to the current row or there is no current row.
QList<PersonKey> StatementWindow::selectedPersons() const
{
    QList<int> rows;
    for (const QModelIndex &index : clientGrid->selectionModel()->selectedRows())
        rows << index.row();
    // The selection model promises no order. Rows picked as 7, 2, 5 become 2, 5, 7, so statements
    // print in the order of the grid.
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && !m_setup.onlySelectedRows && m_gridModel->currentRow() >= 0)
        rows << m_gridModel->currentRow();
    QList<PersonKey> persons;
    const int idColumn = m_gridModel->columnOfField(LCLIENT::ClientID);
    const int dependentColumn = m_gridModel->columnOfField(LCLIENT::DependentID);
    for (int row : rows)
        persons << PersonKey{m_gridModel->index(row, idColumn).data(Qt::EditRole).toInt(),
                             m_gridModel->index(row, dependentColumn).data(Qt::EditRole).toInt()};
    return persons;
}

// Three chosen persons give three lists of one key each. An override may put several persons into
// one list for a joint statement, or leave persons out.
QList<QList<PersonKey>> StatementWindow::statements(const QList<PersonKey> &chosen) const
{
    QList<QList<PersonKey>> result;
    for (const PersonKey &key : chosen)
        result << QList<PersonKey>{key};
    return result;
}

StatementLayout StatementWindow::layout() const
{
    StatementLayout l;
    l.title = m_setup.title;
    return l;
}

// The order matters: the choice is settled first, then work data is built, and only then does the
// job start. Both early returns come before buildWorkData, so they have nothing to close.
void StatementWindow::cmdPrintClick()
{
    ReportWarningList.clear();
    if (sWarning)
        sWarning->hide();
    const QList<PersonKey> chosen = selectedPersons();
    if (chosen.isEmpty()) {
        if (!m_setup.noSelectionMessage.isEmpty())
            ui::showInformation(m_setup.noSelectionMessage, this);
        return;
    }
    if (!beforePrint(chosen))
        return;
    // Taken once, so that all pages carry the same date even when the run passes midnight.
    m_reportDate = os::today();
    try {
        {
            // The inner braces end the wait cursor before the job starts, because the job may open
            // the setup dialog and wait for the user.
            ui::WaitCursor hourglass;
            buildWorkData(chosen);
            m_broker = readBroker(m_ctx.dbSYS);
        }
        const QList<QList<PersonKey>> runs = statements(chosen);
        // Dropped before the test below, so lastJob() is null after a run with no statements
        // instead of returning the earlier report.
        m_lastJob.reset();
        // Nobody left to report on (a filter dropped every person): no empty page.
        if (!runs.isEmpty())
            runJob(ReportOutput, [&](report::Report &r) { printStatements(r, runs); });
    } catch (const std::exception &e) {
        showFailure(e, this);
    }
    // Reached after success and after a caught exception alike, so the gauge and the work data are
    // reset in both cases.
    proGauge->setValue(0);
    closeWorkData();
    if (sWarning && !ReportWarningList.isEmpty())
        sWarning->show();
}

// The job is stored before it runs and stays in m_lastJob afterwards, even if run() throws.
// Storing it destroys the job before it.
void StatementWindow::runJob(const report::PrintOptions &options, const std::function<void(report::Report &)> &body)
{
    m_lastJob = std::make_unique<report::PrintJob>(options);
    m_lastJob->run(body);
}

void StatementWindow::printStatements(report::Report &r, const QList<QList<PersonKey>> &runs)
{
    report::StatusObserver &status = r.status();
    bool first = true;
    for (const QList<PersonKey> &keys : runs) {
        QList<StatementPerson> persons;
        for (const PersonKey &key : keys)
            persons << readPerson(m_ctx.dbPELK, key.ClientID, key.DependentID);
        // A group without persons is skipped before newPage, so it leaves no blank page.
        if (persons.isEmpty())
            continue;
        // Only a statement that follows a printed one asks for a new page: three statements make
        // two calls, and the report does not open with an empty page.
        if (!first)
            r.newPage();
        first = false;
        // The gauge starts again for each statement and takes four steps: header, broker block,
        // body and disclaimer.
        status.setGaugeMin(0);
        status.setGaugeMax(4);
        status.setGaugeProgress(0);
        status.setInfoText(QStringLiteral("Please Wait..."));
        PrintReportHeader(r, persons);
        status.stepGauge(1);
        // A statement about several persons shows the agent of the first one only.
        PrintBrokerInfo(r, persons.first());
        status.stepGauge(1);
        r.checkCancelled();
        printBody(r, persons);
        status.stepGauge(1);
        PrintDisclaimer(r, true);
        status.stepGauge(1);
    }
}

void StatementWindow::PrintReportHeader(report::Report &r, const QList<StatementPerson> &persons)
{
    printReportHeader(r, Fonts, layout(), persons);
}

void StatementWindow::PrintBrokerInfo(report::Report &r, const StatementPerson &person)
{
    // The agent is looked up for each statement because it depends on the person, while the
    // broker-dealer is read once per run.
    printBrokerInfo(r, Fonts, layout(), m_broker, readAgent(m_ctx.dbPELK, person.AgentName));
}

void StatementWindow::PrintDisclaimer(report::Report &r, bool atFoot)
{
    printDisclaimer(r, layout(), DisclaimerLines, m_reportDate, atFoot);
}

bool StatementWindow::CheckForNewPage(report::Report &r, int needed, bool repeatHeader)
{
    // Stays empty when the header is not to be repeated, which checkForNewPage takes as no body
    // header.
    std::function<void(report::Report &)> header;
    if (repeatHeader)
        header = [this](report::Report &page) { printBodyHeader(page); };
    return checkForNewPage(r, layout(), DisclaimerLines, m_reportDate, needed, header);
}

void StatementWindow::sQuestionClick()
{
    TfrmAboutReport dialog(this);
    dialog.exec();
}

void StatementWindow::sWarningClick()
{
    TfrmWarnings dialog(this);
    dialog.exec();
}

// The focus and the selection are set on the first showing only, so hiding and showing the window
// again keeps the user's selection.
void StatementWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    clientGrid->setFocus();
    if (m_gridModel->currentRow() >= 0)
        clientGrid->selectRow(m_gridModel->currentRow());
}

// Stores the search option under the key the constructor reads, together with the fonts.
// closeWorkData is called here even if nothing was printed or a run has already closed its data,
// so an override must accept a call with nothing open.
void StatementWindow::closeEvent(QCloseEvent *event)
{
    m_storage->writeBool(kSearchByIdKey, chkClientID->isChecked());
    Fonts.save(*m_storage);
    closeWorkData();
    m_grid->close();
    QWidget::closeEvent(event);
}

} // namespace reportcenter
