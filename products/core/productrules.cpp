/*
 * Turns stored codes into labels and adds up the detail rows of products. Nothing here reads a
 * database: the caller feeds rows one by one to the add methods, and the totals keep the running
 * state between calls. StockTotals asks CountsInStockTotals about each row, and ValueAfterDeposit
 * relies on CompareDates, through DateIsLater, to decide which date is newer.
 */
#include "products/core/productrules.h"

#include "platform/db/currency.h"

namespace products {

bool productKindOf(int value, ProductKind *kind)
{
    // The number is matched against the known kinds and never cast unchecked. On failure *kind
    // keeps its old value; a null `kind` just asks whether the number is valid.
    for (ProductKind k : schema::AllProductKinds)
        if (int(k) == value) {
            if (kind)
                *kind = k;
            return true;
        }
    return false;
}

QString KindLabel(ProductKind kind)
{
    switch (kind) {
    case ProductKind::Policy:
        return QStringLiteral("PO");
    case ProductKind::Annuity:
        // The SubType is not known here, so a fixed annuity gets "IA" too; AnnuityLabel tells the
        // two apart.
        return QStringLiteral("IA");
    case ProductKind::Stock:
        return QStringLiteral("SF");
    case ProductKind::VariableAnnuity:
        return QStringLiteral("VA");
    case ProductKind::VariableLife:
        return QStringLiteral("VL");
    case ProductKind::OtherAssets:
        return QStringLiteral("AL");
    case ProductKind::AgentAppointment:
        return QStringLiteral("AA");
    }
    return {};
}

bool IsFixedAnnuity(const QString &subType)
{
    return subType == QLatin1String(schema::AnnuitySubTypeFixed.data(), qsizetype(schema::AnnuitySubTypeFixed.size()));
}

QString AnnuityLabel(const QString &subType)
{
    return IsFixedAnnuity(subType) ? QStringLiteral("FA") : QStringLiteral("IA");
}

QString StatusText(const QString &code)
{
    return code == QLatin1String("A") ? QStringLiteral("Active") : QStringLiteral("Inactive");
}

const QStringList &IRAStrings()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const QStringList list = [] {
        QStringList out;
        for (const schema::CodeText &entry : schema::IraTypes) {
            // The Control Center has never listed the 529 plan.
            if (entry.code == "L")
                continue;
            out << QString::fromLatin1(entry.code.data(), qsizetype(entry.code.size())) + QLatin1Char(' ')
                       + QString::fromLatin1(entry.text.data(), qsizetype(entry.text.size()));
        }
        return out;
    }();
    return list;
}

QString ProductIraText(const QString &code)
{
    if (code.isEmpty())
        return {};
    // Only the first character is compared, so a code of two characters finds nothing. mid(2)
    // skips the code and the blank.
    for (const QString &entry : IRAStrings())
        if (entry.left(1) == code)
            return entry.mid(2);
    return {};
}

QString AgentAppNumber(const QString &number, const QString &licenseState)
{
    return licenseState.isEmpty() ? number : number + QLatin1Char('-') + licenseState;
}

bool CountsInStockTotals(const StockDeposit &row)
{
    // A cash distribution has Declared set and both RID and RICG clear, the one combination that
    // gives false.
    return !row.Declared || row.RID || row.RICG;
}

void StockTotals::add(const StockDeposit &row)
{
    // The row count and cost basis must come before the early return, as they include the rows
    // that do not count.
    ++Rows;
    TotalCostBasis += row.CostBasis;
    if (!CountsInStockTotals(row))
        return;
    TotalShares += row.Shares;
    TotalContributions += row.InitialContribution;
}

db::Currency StockBalance(double currentPrice, double totalShares)
{
    return db::Currency::fromDouble(currentPrice * totalShares);
}

void TxTotals::add(double units, db::Currency amount)
{
    Units += units;
    Amount += amount;
}

void SubAccountTotals::add(db::Currency currentValue, double unitBalance, const QDate &asOf)
{
    // Tested before `any` is set, so the first row's date stays even if it is empty. Rows must
    // arrive in key order.
    if (!any)
        FirstAsOf = asOf;
    any = true;
    CurrentValue += currentValue;
    UnitBalance += unitBalance;
}

int CompareDates(const QDate &a, const QDate &b)
{
    const bool aEmpty = !a.isValid(), bEmpty = !b.isValid();
    // Two empty dates give 0; otherwise the empty one is the lower.
    if (aEmpty || bEmpty)
        return aEmpty == bEmpty ? 0 : aEmpty ? -1 : 1;
    return a < b ? -1 : a > b ? 1 : 0;
}

AnnuityValue ValueAfterDeposit(const AnnuityValue &annuity, const AnnuityDeposit &deposit)
{
    AnnuityValue out = annuity;
    // A deposit on the "as of" day itself is not later and leaves rate and date alone, unless the
    // current rate is 0.
    if (DateIsLater(deposit.DepositDate, annuity.AsOf) || annuity.CurrentRate == 0) {
        out.CurrentRate = deposit.Rate;
        out.AsOf = deposit.DepositDate;
    }
    // A withdrawal typed as a negative amount still takes money out.
    const db::Currency amount = deposit.Amount < db::Currency() ? -deposit.Amount : deposit.Amount;
    // With a value of 1000, a withdrawal of 200 or of -200 leaves 800. Other modes add the amount
    // with its sign.
    if (deposit.Mode == QLatin1String(WithdrawalMode))
        out.CurrentValue -= amount;
    else
        out.CurrentValue += deposit.Amount;
    return out;
}

} // namespace products
