/*
 * Builds the balloon's text by appending to one string. DetailText starts it with the status and
 * picks, by the row's kind, the function that adds that kind's lines through a Lines object. Most
 * values come from the field map that ProductFields makes of the product's own table row; the IRA
 * text, the stock balance and the transaction totals come from the list's row instead. The order
 * of the calls in each function is the order of the lines on screen.
 */
#include "products/core/detailtext.h"

#include <QDate>

#include "fieldnames/clientdata.h"
#include "platform/db/dataset.h"
#include "products/core/productformat.h"

namespace products {

namespace {

// The lines of one product, from its typed values.
class Lines
{
public:
    // Both arguments are held by reference and must outlive this object. What is appended here is
    // in the caller's string at once.
    Lines(QString &text, const QVariantMap &fields) : m_text(text), m_fields(fields) {}

    // A field missing from the map yields an empty text here, and an invalid date, false or 0 in
    // the readers below. A wrong field name therefore drops an optional line silently instead of
    // raising an error.
    QString text(const QString &field) const { return m_fields.value(field).toString(); }
    QDate date(const QString &field) const { return m_fields.value(field).toDate(); }
    bool flag(const QString &field) const { return m_fields.value(field).toBool(); }
    double number(const QString &field) const
    {
        const QVariant v = m_fields.value(field);
        return v.userType() == qMetaTypeId<db::Currency>() ? v.value<db::Currency>().toDouble() : v.toDouble();
    }
    db::Currency money(const QString &field) const
    {
        // The counterpart of number(): a column holding a plain number is turned into Currency, so
        // callers need not know how it is typed.
        const QVariant v = m_fields.value(field);
        return v.userType() == qMetaTypeId<db::Currency>() ? v.value<db::Currency>()
                                                           : db::Currency::fromDouble(v.toDouble());
    }

    // Adds the line without any test. An empty value still leaves its label, as "Mode: " does for
    // a policy without a mode; the helpers below test first and then come here.
    void line(const QString &label, const QString &value) { m_text += QLatin1Char('\n') + label + value; }
    // The line when the field's text is not empty.
    void textLine(const char *label, const QString &field)
    {
        const QString value = text(field);
        if (!value.isEmpty())
            line(QString::fromLatin1(label), value);
    }
    // The line when the date is set.
    void dateLine(const char *label, const QString &field)
    {
        const QDate value = date(field);
        if (value.isValid())
            line(QString::fromLatin1(label), ShortDateText(value));
    }
    // The line when the number is above 0.
    void positiveLine(const char *label, const QString &field, const char *picture)
    {
        // The test is on the number itself, not on the text it is formatted to. Zero, negative and
        // missing values give no line.
        const double value = number(field);
        if (value > 0)
            line(QString::fromLatin1(label), FormatNumber(QString::fromLatin1(picture), value));
    }
    void positiveMoneyLine(const char *label, const QString &field, const char *picture)
    {
        // Compares and formats as Currency, so a money column does not pass through a double on
        // its way to the text.
        const db::Currency value = money(field);
        if (value > db::Currency())
            line(QString::fromLatin1(label), FormatNumber(QString::fromLatin1(picture), value));
    }
    // The IRA text of the list's row, with " (Q)" for a qualified product.
    void iraLine(const ProductRow &row, const QString &qualifiedField)
    {
        // The qualified mark hangs on the IRA text: a product flagged as qualified but without an
        // IRA type gets neither.
        if (row.IRAType.isEmpty())
            return;
        m_text += QLatin1Char('\n') + row.IRAType;
        if (flag(qualifiedField))
            m_text += QStringLiteral(" (Q)");
    }

private:
    QString &m_text;
    const QVariantMap &m_fields;
};

// The balloon's rates have no quotes around the per cent sign; they read the same.
const char *const BalloonRateFormat = "###.####%";
const char *const AssetAmountFormat = "\"$\"##,###,###,###.00";

// Texts and dates drop out when unset, but the last five lines are written in any case, an amount
// of 0 included.
void policyLines(Lines &l)
{
    l.textLine("Plan: ", POLICY::PlanName);
    l.textLine("Agent: ", POLICY::AgentName);
    l.textLine("Owner: ", POLICY::Owner);
    l.textLine("Bene: ", POLICY::Beneficiary);
    l.dateLine("App. Date: ", POLICY::AppDate);
    l.dateLine("Issue Date: ", POLICY::IssueDate);
    l.dateLine("X Date: ", POLICY::ReqDate);
    l.line(QStringLiteral("Face Amount: "), FormatNumber(QString::fromLatin1(FaceAmountFormat), l.number(POLICY::FaceAmount)));
    l.line(QStringLiteral("Mode: "), l.text(POLICY::Mode));
    l.line(QStringLiteral("Modal: "), FormatNumber(QString::fromLatin1(PremiumFormat), l.money(POLICY::ModalPremium)));
    l.line(QStringLiteral("Annual: "), FormatNumber(QString::fromLatin1(PremiumFormat), l.money(POLICY::AnnualPremium)));
    l.line(QStringLiteral("C. Value: "), FormatNumber(QString::fromLatin1(CashValueFormat), l.money(POLICY::CurrentValue)));
}

void annuityLines(Lines &l, const ProductRow &row)
{
    l.iraLine(row, ANNUITY::IRAQStatus);
    l.textLine("Agent: ", ANNUITY::AgentName);
    l.textLine("Owner: ", ANNUITY::Owner);
    l.textLine("Bene: ", ANNUITY::Bene);
    // The two branches exclude each other. A fixed annuity shows its current rate only, even if
    // index rates are stored; another subtype shows the index rates and bonus, and never the
    // current rate.
    if (IsFixedAnnuity(l.text(ANNUITY::SubType))) {
        l.positiveLine("Current Rate: ", ANNUITY::CurrentRate, BalloonRateFormat);
    } else {
        l.positiveLine("Participation Rate: ", ANNUITY::IndexPartRate, BalloonRateFormat);
        l.positiveLine("Participation Rate Cap: ", ANNUITY::IndexCapRate, BalloonRateFormat);
        l.positiveLine("First Year Bonus: ", ANNUITY::Year1Bonus, BalloonRateFormat);
    }
}

void stockLines(Lines &l, const ProductRow &row)
{
    l.iraLine(row, STOCK::IRAQStatus);
    l.textLine("Agent: ", STOCK::AgentName);
    l.textLine("Owner: ", STOCK::Owner);
    l.textLine("Bene: ", STOCK::Bene);
    // The fund number means something only beside the CUSIP it belongs to.
    if (!l.text(STOCK::CUSIP).isEmpty()) {
        l.textLine("CUSIP: ", STOCK::CUSIP);
        l.textLine("Fund # ", STOCK::FundCode);
    }
    l.textLine("Q. Symbol: ", STOCK::QSymbol);
    // The price decides for the whole line: without one above 0 its date is not shown either.
    const double price = l.number(STOCK::CurrentPrice);
    if (price > 0)
        l.line(QStringLiteral("NAV/As of: "), FormatNumber(QString::fromLatin1(PriceFormat), price) + QStringLiteral(" - ")
                                                   + ShortDateText(l.date(STOCK::CPAsOf)));
    // This tests for not zero rather than above 0, so a negative balance is shown as well. The
    // figure is the one the list carries and is not worked out again here.
    if (!row.SFBalanceFloat.isZero())
        l.line(QStringLiteral("NAV * Shares: "), FormatNumber(QString::fromLatin1(MoneyFormat), row.SFBalanceFloat));
}

void variableAnnuityLines(Lines &l, const ProductRow &row)
{
    l.iraLine(row, VANN::IRAQStatus);
    l.textLine("Agent: ", VANN::AgentName);
    l.textLine("Annuitant: ", VANN::Annuitant);
    l.textLine("Owner: ", VANN::Owner);
    l.textLine("Bene: ", VANN::Bene);
    // ICBalance is already text in the list's row, so it is added as it stands, and its being
    // empty is what leaves the line out.
    if (!row.ICBalance.isEmpty())
        l.line(QStringLiteral("Tx Total: "), row.ICBalance);
}

void variableLifeLines(Lines &l, const ProductRow &row)
{
    l.textLine("Agent: ", VLIFE::AgentName);
    l.textLine("Owner: ", VLIFE::Owner);
    // The co-owner is an owner too, and reads so.
    l.textLine("Owner: ", VLIFE::CoOwner);
    l.textLine("Bene 1: ", VLIFE::Bene1);
    l.textLine("Bene 2: ", VLIFE::Bene2);
    l.line(QStringLiteral("Mode: "), l.text(VLIFE::Mode));
    // Unlike the asset amounts, these two lines appear at 0 too.
    l.line(QStringLiteral("Modal  $: "), MoneyFieldText(l.money(VLIFE::ModalAmount)));
    l.line(QStringLiteral("Annual $: "), MoneyFieldText(l.money(VLIFE::AnnualAmount)));
    if (!row.ICBalance.isEmpty())
        l.line(QStringLiteral("Tx Total: "), row.ICBalance);
}

void assetLines(Lines &l)
{
    l.dateLine("Maturity Date: ", OASSETS::MaturityDate);
    l.textLine("Beneficiary 1: ", OASSETS::Bene1);
    l.textLine("Beneficiary 2: ", OASSETS::Bene2);
    l.textLine("Bank Name: ", OASSETS::BankName);
    l.positiveMoneyLine("Modal Amount: ", OASSETS::ModalAmount, AssetAmountFormat);
    l.textLine("Mode: ", OASSETS::Mode);
    l.positiveMoneyLine("Annual Amount: ", OASSETS::AnnualAmount, AssetAmountFormat);
    l.positiveMoneyLine("Loan Balance: ", OASSETS::AmountOwed, AssetAmountFormat);
    // int() drops the fraction before the test: 12.9 shows as 12, and 0.5 becomes 0 and gives no
    // line.
    const int term = int(l.number(OASSETS::TermLength));
    if (term > 0)
        l.line(QStringLiteral("Term Length: "), QString::number(term));
    l.positiveLine("Interest Rate : ", OASSETS::InterestRate, RateFormat);
}

// Each line here is optional, so an appointment with nothing filled in shows its status alone.
void agentAppLines(Lines &l)
{
    l.dateLine("Contact Date: ", AGENTAPP::ContactDate);
    l.dateLine("X Date: ", AGENTAPP::ReqDate);
    l.textLine("Beneficiary 1: ", AGENTAPP::Bene1);
    l.textLine("Beneficiary 2: ", AGENTAPP::Bene2);
}

} // namespace

// Reads the row the dataset stands on and does not move it; the caller has to place it first. The
// map's keys are the names in the table's definition, and a look-up in it is sensitive to letter
// case.
QVariantMap ProductFields(db::DataSet &product)
{
    QVariantMap out;
    for (int i = 0; i < product.fieldCount(); ++i) {
        const db::FieldType type = product.fieldDef(i).type;
        if (type == db::FieldType::Memo || type == db::FieldType::Blob)
            continue;
        out.insert(product.fieldDef(i).name, product.field(i).value());
    }
    return out;
}

QString DetailText(const ProductRow &row, const QVariantMap *fields)
{
    QString text = row.Status;
    if (!fields)
        return text;
    // Lines writes into `text` itself, which is why returning `text` after the switch returns the
    // finished balloon.
    Lines l(text, *fields);
    switch (row.kind()) {
    case ProductKind::Policy:
        policyLines(l);
        break;
    case ProductKind::Annuity:
        annuityLines(l, row);
        break;
    case ProductKind::Stock:
        stockLines(l, row);
        break;
    case ProductKind::VariableAnnuity:
        variableAnnuityLines(l, row);
        break;
    case ProductKind::VariableLife:
        variableLifeLines(l, row);
        break;
    case ProductKind::OtherAssets:
        assetLines(l);
        break;
    case ProductKind::AgentAppointment:
        agentAppLines(l);
        break;
    }
    return text;
}

} // namespace products
