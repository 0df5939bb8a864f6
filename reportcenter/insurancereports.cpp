/*
 * Prints the insurance policies of one person through a report project that lays out the pages
 * itself. The radio buttons select one of two project reports. A print run opens the brokers and
 * the person's row, then the agent named in that row and the policies, and hands all four to the
 * project as named connections. The datasets belong to the window, are opened for a run and are
 * closed again whether it printed or failed. The choice of report is stored when the window closes
 * and restored when it is built.
 */
#include "reportcenter/insurancereports.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "reportcenter/reportcenterglobals.h"
#include "shell/core/appcontext.h"

namespace reportcenter {

namespace {

const QString kPolicyReport = QStringLiteral("InsList");
const QString kValueReport = QStringLiteral("ValList");
const QString kPolicyListKey = QStringLiteral("chkPolicyList.Checked");
const QString kProjectedKey = QStringLiteral("RadioButton2.Checked");

StatementSetup insuranceSetup()
{
    // A run covers a single person: cmdPrintClick reads only the first of the chosen persons, so
    // allowing several here would silently drop the rest.
    StatementSetup s;
    s.title = QStringLiteral("Insurance Reports");
    s.storageSection = QStringLiteral("Insurance Reports");
    s.multiSelect = false;
    s.hasSelectAll = false;
    s.listsDependents = true;
    s.includesDependents = true;
    s.gridTitles = {QStringLiteral("Client Name"), QStringLiteral("Client ID"), QStringLiteral("Dep. ID")};
    s.columnShares = {64, 18, 14};
    return s;
}

} // namespace

TfrmInsRpts::TfrmInsRpts(AppContext &ctx, QWidget *owner)
    : StatementWindow(ctx, owner, insuranceSetup()),
      m_clientInfo(std::make_unique<db::Query>(ctx.dbPELK)),
      m_policies(std::make_unique<db::Query>(ctx.dbPELK)),
      m_agent(std::make_unique<db::Query>(ctx.dbPELK)),
      m_brokers(std::make_unique<db::Table>(ctx.dbSYS, QStringLiteral("BROKERS")))
{
    setObjectName(QStringLiteral("frmInsRpts"));
    // The SQL is set once; the Build methods only bind new values to P1 and P2. The names must
    // stay the same in both places.
    m_clientInfo->setSql(QStringLiteral("SELECT * FROM LCLIENT WHERE ClientID = :P1 AND DependentID = :P2"));
    m_policies->setSql(QStringLiteral("SELECT * FROM POLICY WHERE ClientID = :P1 AND DependentID = :P2 "
                                      "ORDER BY ClientID, DependentID, SequenceNo"));
    // The agent is looked up by name, the only link taken from the person's row, so rows sharing a
    // name all come back.
    m_agent->setSql(QStringLiteral("SELECT * FROM COMAGENT WHERE Name = :P1"));
    m_brokers->setIndexName(QStringLiteral("idxPrimaryKey"));
    m_brokers->setReadOnly(true);

    auto *choice = new QGroupBox(QStringLiteral("Report"), this);
    chkPolicyList = new QRadioButton(QStringLiteral("Policy List"), choice);
    RadioButton2 = new QRadioButton(QStringLiteral("Projected Values"), choice);
    chkPolicyList->setChecked(true);
    auto *choiceRow = new QHBoxLayout(choice);
    choiceRow->addWidget(chkPolicyList);
    choiceRow->addWidget(RadioButton2);
    choiceRow->addStretch(1);
    // Below the quick search, above the buttons.
    if (auto *column = qobject_cast<QVBoxLayout *>(QWidget::layout()))
        column->insertWidget(2, choice);

    // The status bar says whose window this is; the report kit's own status window shows progress.
    statusText = new QLabel(QStringLiteral("Insurance Reports [Quorvin Software]"), StatusBar1);
    // removeWidget takes the gauge out of the bar without deleting it, so the pointer stays valid.
    StatusBar1->removeWidget(proGauge);
    proGauge->hide();
    StatusBar1->addWidget(statusText, 1);

    connect(chkPolicyList, &QRadioButton::clicked, this, &TfrmInsRpts::chkPolicyListClick);
    connect(RadioButton2, &QRadioButton::clicked, this, &TfrmInsRpts::RadioButton2Click);

    m_project.load(ReportProgramDir);
    // "Policy List" is the default; only a stored "Projected Values" choice replaces it below.
    m_project.select(kPolicyReport);
    if (formStorage().readBool(kProjectedKey, false)) {
        RadioButton2->setChecked(true);
        // setChecked does not emit clicked, so the handler is called directly; without it the
        // button and the project's selected report would disagree.
        RadioButton2Click();
    }
}

// Defined here because the header only forward-declares db::Query and db::Table, and unique_ptr
// needs the complete types to destroy them.
TfrmInsRpts::~TfrmInsRpts() = default;

void TfrmInsRpts::chkPolicyListClick()
{
    m_project.select(kPolicyReport);
}

void TfrmInsRpts::RadioButton2Click()
{
    m_project.select(kValueReport);
}

void TfrmInsRpts::BuildAgentInfo(const QString &agentName)
{
    // Closed first so that the new name is bound to a closed query and open fetches fresh rows,
    // also when a caller repeats the call. The other Build methods follow the same order.
    m_agent->close();
    m_agent->setParam(QStringLiteral("P1"), agentName);
    m_agent->open();
}

void TfrmInsRpts::BuildClientInfo(const PersonKey &person)
{
    m_clientInfo->close();
    m_clientInfo->setParam(QStringLiteral("P1"), person.ClientID);
    m_clientInfo->setParam(QStringLiteral("P2"), person.DependentID);
    m_clientInfo->open();
}

void TfrmInsRpts::BuildPolicyInfo(const PersonKey &person)
{
    m_policies->close();
    m_policies->setParam(QStringLiteral("P1"), person.ClientID);
    m_policies->setParam(QStringLiteral("P2"), person.DependentID);
    m_policies->open();
}

void TfrmInsRpts::cmdPrintClick()
{
    // Both early returns come before any dataset is opened, so they can skip closeQueries.
    if (!m_project.readyToPrint(RadioButton2->isChecked() ? kValueReport : kPolicyReport, this))
        return;
    const QList<PersonKey> chosen = selectedPersons();
    if (chosen.isEmpty())
        return;
    try {
        {
            // The inner block ends the wait cursor once the data is open, before the print job
            // starts.
            ui::WaitCursor hourglass;
            m_brokers->close();
            m_brokers->open();
            BuildClientInfo(chosen.first());
            m_clientInfo->first();
            // The person's row must be open by now, as it supplies the agent's name. Without a row
            // there is no field to read, and an empty name is looked up instead.
            BuildAgentInfo(m_clientInfo->isEmpty() ? QString() : m_clientInfo->field(LCLIENT::AgentName).asString());
            BuildPolicyInfo(chosen.first());
        }
        // The connections list holds pointers to these four locals, and the lambda captures the
        // list by reference, so they must all outlive the print job.
        report::DataSetConnection person(*m_clientInfo);
        report::DataSetConnection policies(*m_policies);
        report::DataSetConnection brokers(*m_brokers);
        report::DataSetConnection agent(*m_agent);
        const report::Connections connections {{QStringLiteral("PELKWClientInfoConnection"), &person},
                                               {QStringLiteral("PELKWPConnection"), &policies},
                                               {QStringLiteral("PELKWBConnection"), &brokers},
                                               {QStringLiteral("PELKWAConnection"), &agent}};
        runJob(m_project.pageOptions(ReportOutput), [&](report::Report &r) { m_project.print(r, connections); });
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    } catch (const std::exception &e) {
        ui::showError(QString::fromUtf8(e.what()), this);
    }
    // Reached after a finished job and after either caught error.
    closeQueries();
}

void TfrmInsRpts::printBody(report::Report &r, const QList<StatementPerson> &persons)
{
    Q_UNUSED(r);
    Q_UNUSED(persons);
}

void TfrmInsRpts::closeQueries()
{
    m_clientInfo->close();
    m_policies->close();
    m_agent->close();
    m_brokers->close();
}

void TfrmInsRpts::closeEvent(QCloseEvent *event)
{
    // Stored before the base class handles the event; the constructor restores the choice from the
    // "Projected Values" key.
    formStorage().writeBool(kPolicyListKey, chkPolicyList->isChecked());
    formStorage().writeBool(kProjectedKey, RadioButton2->isChecked());
    closeQueries();
    StatementWindow::closeEvent(event);
}

} // namespace reportcenter
