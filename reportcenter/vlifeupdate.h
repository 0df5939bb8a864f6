#pragma once

// "Variable Life Update": the twin of the variable annuity statement for variable life policies.
// Every policy gets a heading with its number and valuation date, a line with company, product,
// annual premium, death benefit and its value (the sum of its sub-accounts), and a summary of
// its sub-accounts with their totals; the statement ends with the total of all policies. A long
// summary goes on to the next page line by line.

#include "reportcenter/taggedstatement.h"
#include "reportcenter/variableupdate.h"

namespace reportcenter {

class TfrmVLifeUpdate : public TaggedStatementWindow
{
    Q_OBJECT
public:
    TfrmVLifeUpdate(AppContext &ctx, QWidget *owner);

protected:
    void printBody(report::Report &r, const QList<StatementPerson> &persons) override;
    StatementLayout layout() const override;

private:
    db::Currency m_policiesTotal;

    void SetAccountTabs(report::Report &r);
    void SetSubAccountTabs(report::Report &r);
    void PrintAccountHeader(report::Report &r, const VlifePolicy &policy);
    void PrintSubAccounts(report::Report &r, const VlifePolicy &policy);
    void PrintAccountTotal(report::Report &r);
};

} // namespace reportcenter
