#pragma once

// "Tax Qualification Report": for each chosen person whose tags pass the filter, a landscape list
// of the person's investment products split into tax-qualified and non-qualified values: mutual
// funds and stocks, variable annuities (worth the sum of their sub-accounts) and fixed annuities,
// each section with its own two totals, and grand totals over the sections printed. A product is
// qualified when its IRAQStatus flag is set.

#include <vector>

#include <QDate>
#include <QString>

#include "platform/db/currency.h"
#include "reportcenter/taggedstatement.h"

class QCheckBox;

namespace db {
class Database;
}

namespace reportcenter {

enum class TaxSection { Stocks, VariableAnnuities, FixedAnnuities };

// One product line of a section.
struct TaxLine
{
    QString Number;
    QString Company;
    QString ProductType;
    QString IRAType;
    bool Qualified = false;   // a missing flag is not
    db::Currency Value;
    QDate AsOf;               // invalid: the product has no date for its value
};

// The qualified and non-qualified sums of a section, or of the sections printed.
struct TaxSums
{
    db::Currency Qualified;
    db::Currency NonQualified;

    void add(const TaxLine &line);
    void add(const TaxSums &sums);
};

// The person's products of a section, in stored order and whatever their status. A stock's value
// is dated `printDate`; a variable annuity is worth the sum of its sub-accounts and dated by the
// last of them; a fixed annuity by its own AsOf.
std::vector<TaxLine> ReadTaxLines(db::Database &clientData, TaxSection section, int clientId, int dependentId,
                                  const QDate &printDate);

class TfrmTaxQual : public TaggedStatementWindow
{
    Q_OBJECT
public:
    TfrmTaxQual(AppContext &ctx, QWidget *owner);

    QCheckBox *chkStocks = nullptr;
    QCheckBox *chkVann = nullptr;
    QCheckBox *chkAnnuities = nullptr;

protected:
    void printBody(report::Report &r, const QList<StatementPerson> &persons) override;
    StatementLayout layout() const override;
    void closeEvent(QCloseEvent *event) override;

private:
    TaxSums m_grandTotals;

    void SetSectionTabs(report::Report &r);
    void PrintSectionHeader(report::Report &r, TaxSection section);
    void PrintSection(report::Report &r, TaxSection section, const std::vector<TaxLine> &lines);
    void PrintGrandTotals(report::Report &r);
};

} // namespace reportcenter
