#pragma once

// "Variable Annuity Update": for each chosen person whose tags pass the filter, a portrait
// statement of the person's variable annuities. Every account gets a heading with its number and
// the date of its unit values, a line with company, product, IRA class, issue date and
// beneficiary, and a summary of its sub-accounts (allocation, units, unit value, current value)
// with their totals; the statement ends with the total value of all accounts.

#include "reportcenter/taggedstatement.h"
#include "reportcenter/variableupdate.h"

namespace reportcenter {

class TfrmVannUpdate : public TaggedStatementWindow
{
    Q_OBJECT
public:
    TfrmVannUpdate(AppContext &ctx, QWidget *owner);

protected:
    void printBody(report::Report &r, const QList<StatementPerson> &persons) override;
    StatementLayout layout() const override;

private:
    db::Currency m_statementTotal;

    void PrintAccountHeader(report::Report &r, const VannAccount &account);
    void PrintSubAccounts(report::Report &r, const VannAccount &account);
    void PrintSubAccountHeader(report::Report &r);
    void PrintAccountTotal(report::Report &r);
};

} // namespace reportcenter
