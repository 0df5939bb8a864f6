#pragma once

// "Insurance Reports": the insurance policies of one person picked from the linear client table
// (clients and dependents alike), printed as a "Policy List" or as "Projected Values" from the
// layouts "InsList" and "ValList" of the report project insurrpt.rav in the program folder. The
// project reads four connections: the person (PELKWClientInfoConnection), the person's policies
// in key order (PELKWPConnection), the broker-dealers (PELKWBConnection) and the person's agent
// (PELKWAConnection), each with every column of its table.
//
// The person grid and its quick search are those of the statement windows; the report itself is
// laid out by the project, not by the statement pages.

#include <memory>

#include "reportcenter/reportprojects.h"
#include "reportcenter/statementwindow.h"

class QLabel;

namespace db {
class Query;
class Table;
} // namespace db

namespace reportcenter {

class TfrmInsRpts : public StatementWindow
{
    Q_OBJECT
public:
    explicit TfrmInsRpts(AppContext &ctx, QWidget *owner = nullptr);
    ~TfrmInsRpts() override;

    // "Report"
    QRadioButton *chkPolicyList = nullptr;   // "Policy List"
    QRadioButton *RadioButton2 = nullptr;    // "Projected Values"
    QLabel *statusText = nullptr;

    void chkPolicyListClick();
    void RadioButton2Click();
    void cmdPrintClick() override;

    // The project's report the choice has selected.
    QString selectedReport() const { return m_project.selected(); }

    // The agent, person and policy rows of the person reported on (each value bound).
    void BuildAgentInfo(const QString &agentName);
    void BuildClientInfo(const PersonKey &person);
    void BuildPolicyInfo(const PersonKey &person);
    db::Query &clientInfoQuery() const { return *m_clientInfo; }
    db::Query &policyQuery() const { return *m_policies; }
    db::Query &agentQuery() const { return *m_agent; }

protected:
    // The project lays out the whole report: there is no statement body to print.
    void printBody(report::Report &r, const QList<StatementPerson> &persons) override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<db::Query> m_clientInfo;
    std::unique_ptr<db::Query> m_policies;
    std::unique_ptr<db::Query> m_agent;
    std::unique_ptr<db::Table> m_brokers;
    ReportProject m_project {InsuranceProjectFile};

    void closeQueries();
};

} // namespace reportcenter
