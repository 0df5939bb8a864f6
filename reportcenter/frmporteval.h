#pragma once

// "Portfolio Performance": for each person picked in the grid, a landscape statement of the
// person's stock and mutual-fund holdings over an evaluation period, class by class: each
// holding's share of the person's funds, contributions and withdrawals in the period, purchase
// date, cost basis, value at both ends, gain or loss and percent change, a subtotal line per class
// and grand totals with the return of the whole portfolio. Holdings without an investment class
// count in the person's funds but are not printed; each one is named in the report's warnings.
//
// The figures come from portfolioperformance.h; this window reads the rows, lays out the page and
// keeps its period, percent-change method and fonts for the next opening.

#include <vector>

#include "reportcenter/portfolioperformance.h"
#include "reportcenter/statementwindow.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace reportcenter {

class TfrmPortEval : public StatementWindow
{
    Q_OBJECT
public:
    TfrmPortEval(AppContext &ctx, QWidget *owner);
    ~TfrmPortEval() override;

    // What "About this report" says of it.
    static QString Description();

    QDateEdit *dateStart = nullptr;
    QDateEdit *dateEnd = nullptr;
    QGroupBox *grpPercentChange = nullptr;
    QRadioButton *optAutoSelect = nullptr;         // item 0
    QRadioButton *optUseBalanceHistory = nullptr;  // item 1
    QLabel *statusText = nullptr;

    performance::Period period() const;
    performance::PercentMode percentMode() const;

protected:
    StatementLayout layout() const override;
    bool beforePrint(const QList<PersonKey> &chosen) override;
    void buildWorkData(const QList<PersonKey> &persons) override;
    void closeWorkData() override;
    void PrintReportHeader(report::Report &r, const QList<StatementPerson> &persons) override;
    void PrintBrokerInfo(report::Report &r, const StatementPerson &person) override;
    void printBody(report::Report &r, const QList<StatementPerson> &persons) override;
    void printBodyHeader(report::Report &r) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // What one print run works on.
    performance::Period m_period;
    performance::PercentMode m_mode = performance::PercentMode::AutoSelect;
    std::vector<performance::BalanceRow> m_history;
    // The person being printed.
    StatementPerson m_person;
    std::vector<performance::StockRow> m_stocks;
    performance::PersonFunds m_funds;
    performance::Totals m_grand;

    void CalcTotalFunds();
    void PrintInvestments(report::Report &r);
    void PrintIClass(report::Report &r, const QString &className);
    void SetIClassTabs(report::Report &r);
    void PrintGTotals(report::Report &r);
    // Starts a new page when the page has 8 lines or fewer left; true when it did.
    bool CheckForNewPage(report::Report &r);
    // The two short rules over each money column of a total line.
    void PrintDoubleLine(report::Report &r);
    void printTotalsLine(report::Report &r, const QString &caption, const performance::Totals &totals,
                         const QString &gain, const QString &percent);
};

} // namespace reportcenter
