#pragma once

// "Year to Date Report": a statement of chosen holdings of one person for one product kind
// (mutual funds, variable annuities, fixed annuities or variable life): one line per holding with
// its units, value and date, the totals, the change since the last month end and since the last
// year end and, except for fixed annuities, the month-end balances of a chosen year, the
// year-end balances over a range of years and a line graph of each.
//
// The person is the grid's current row; "Print / Preview" first asks for the holdings in the
// kind's pick list (ytdpicklists.h). "&Graph Options" sets the colour and depth of the graphs
// once a month-end graph has been printed.

#include <QList>
#include <QStringList>

#include "platform/db/currency.h"
#include "reportcenter/statementwindow.h"
#include "reportcenter/ytdfigures.h"
#include "reportcenter/ytdgraph.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

namespace reportcenter {

class TfrmYTD : public StatementWindow
{
    Q_OBJECT
public:
    TfrmYTD(AppContext &ctx, QWidget *owner);
    ~TfrmYTD() override;

    QGroupBox *prodGroupBox = nullptr;
    QButtonGroup *prodGroup = nullptr;       // 0 mutual funds .. 3 variable life
    QComboBox *cboMonth = nullptr;
    QComboBox *cboYear = nullptr;
    QCheckBox *chkBalHst = nullptr;
    QCheckBox *chkGraph = nullptr;
    QCheckBox *chkYearBalHst = nullptr;
    QCheckBox *chkYearGraph = nullptr;
    QComboBox *cboYearFrom = nullptr;
    QComboBox *cboYearTo = nullptr;
    QPushButton *cmdGOpts = nullptr;

    static constexpr int FirstReportYear = 1997;
    static constexpr int FirstHistoryYear = 1985;

    ytd::Kind kind() const;
    int reportMonth() const;   // 1 .. 12
    int reportYear() const;

    // "&Graph Options": the month totals of the chosen kind into LineGraphMonthTotals for the
    // preview, then the dialog.
    void cmdGOptsClick();

    // What the last run printed: the list's total and the graphs drawn.
    db::Currency reportTotal() const { return m_reportTotal; }
    const QList<LineGraph> &printedGraphs() const { return m_graphs; }

    void PrintReportHeader(report::Report &r, const QList<StatementPerson> &persons) override;

protected:
    bool beforePrint(const QList<PersonKey> &chosen) override;
    void printBody(report::Report &r, const QList<StatementPerson> &persons) override;
    StatementLayout layout() const override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The choices of one run, fixed when it starts.
    struct Run
    {
        ytd::Kind kind = ytd::Kind::MutualFunds;
        int year = 0;
        int month = 0;
        int from = 0;
        int to = 0;
        bool monthTable = true;
        bool yearTable = true;
        bool monthGraph = true;
        bool yearGraph = true;
        QStringList keys;
        PersonKey person;
        QDate today;
    };
    Run m_run;
    db::Currency m_reportTotal;
    db::Currency m_lastMonthTotal;
    db::Currency m_lastYearTotal;
    QList<LineGraph> m_graphs;
    double m_graphBottom = 0;     // the lowest graph on the current page

    ytd::PersonRef runPerson() const { return {m_run.person.ClientID, m_run.person.DependentID}; }
    // A pick list of the kind for the person; SelectedProductList holds its choice after "OK".
    void ProductSelect(const PersonKey &person);

    void printColumnHeader(report::Report &r);
    void setListTabs(report::Report &r);
    void printList(report::Report &r, const ytd::Balances &balances);
    void printTotals(report::Report &r, const ytd::Balances &balances, db::Currency units);
    void PrintBalanceHistory(report::Report &r, const QList<db::Currency> &monthTotals);
    void PrintYearHistory(report::Report &r, const ytd::Balances &balances);
    void PrintHistoryGraph(report::Report &r, const QList<db::Currency> &monthTotals);
    void PrintYearHistoryGraph(report::Report &r, const ytd::Balances &balances, bool afterMonthGraph);
    // Draws a graph below the current line (`down` inches further first), on a new page when it
    // would start more than 6 inches down.
    void placeGraph(report::Report &r, const LineGraph &graph, double down);
    // The disclaimer at the foot, below any graph of the page, and a new page.
    void pageBreak(report::Report &r);
};

} // namespace reportcenter
