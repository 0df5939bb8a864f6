#pragma once

// The coded values the program stores in short columns, with the texts users see.
// Plain data only: no widgets, so engines, reports and tools can use it as freely as windows.

#include <array>
#include <string_view>

#include <QString>
#include <QStringList>

namespace schema {

// One entry of a coded-value set: the stored code and the text shown for it.
struct CodeText
{
    std::string_view code;
    std::string_view text;
};

// The text of `code` in `set`, or an empty text when the code is not listed.
template<std::size_t N>
QString codeText(const std::array<CodeText, N> &set, const QString &code)
{
    for (const CodeText &entry : set)
        if (code == QLatin1String(entry.code.data(), qsizetype(entry.code.size())))
            return QString::fromLatin1(entry.text.data(), qsizetype(entry.text.size()));
    return {};
}

template<std::size_t N>
QStringList codesOf(const std::array<CodeText, N> &set)
{
    QStringList out;
    for (const CodeText &entry : set)
        out << QString::fromLatin1(entry.code.data(), qsizetype(entry.code.size()));
    return out;
}

template<std::size_t N>
QStringList textsOf(const std::array<CodeText, N> &set)
{
    QStringList out;
    for (const CodeText &entry : set)
        out << QString::fromLatin1(entry.text.data(), qsizetype(entry.text.size()));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Products and documents

// The kind of a product, stored as FileType in UNDERW, PCRD and PRBALHST.
enum class ProductKind : int {
    Policy = 1,
    Annuity = 2,          // fixed or indexed
    Stock = 3,            // stock or mutual fund
    VariableAnnuity = 4,
    VariableLife = 5,
    OtherAssets = 10,     // other asset or liability
    AgentAppointment = 11,
};

inline constexpr std::array<ProductKind, 7> AllProductKinds = {
    ProductKind::Policy,          ProductKind::Annuity,      ProductKind::Stock,
    ProductKind::VariableAnnuity, ProductKind::VariableLife, ProductKind::OtherAssets,
    ProductKind::AgentAppointment,
};

// The product table of a kind ("POLICY", ...).
QString productTableName(ProductKind kind);
// The kind whose product table is `tableName` (case-insensitive); false when none is.
bool productKindOfTable(const QString &tableName, ProductKind *kind);

// The product kinds the tracking editor offers, with its texts.
inline constexpr std::array<CodeText, 5> TrackingProductKinds = {{
    {"1", "Policy"},
    {"2", "Fixed Annuity"},
    {"3", "Stock/Fund"},
    {"4", "Variable Annuity"},
    {"5", "Variable Life"},
}};

// The kind of a document's owner, stored as CIMAGE.FileType. For a product it is its ProductKind
// plus 1, except that other assets keep 10; 7, 8, 9 and 11 are never stored.
enum class ImageKind : int {
    Client = 0,
    Dependent = 1,        // dependent or employee
    Policy = 2,
    Annuity = 3,
    Stock = 4,
    VariableAnnuity = 5,
    VariableLife = 6,
    OtherAssets = 10,
    AgentAppointment = 12,
};

ImageKind imageKindOf(ProductKind kind);

// The main window's ImageTypeStrings: the label of each ImageKind, read by position. Positions 7
// to 9 are empty and there is no entry for agent appointments (12): lists show their own text for
// a kind without a label.
QStringList ImageTypeStrings();
// The label of an image kind; empty when the list has no entry for it.
QString imageTypeText(int kind);

// CIMAGE.ImageType: the form of the stored document.
enum class ImageFormat : int { Tiff = 0, Pdf = 1 };

// ---------------------------------------------------------------------------------------------
// IRA and plan types (IRAType of ANNUITY, STOCK, VANN), one character.

// As the product editors offer them.
inline constexpr std::array<CodeText, 22> IraTypes = {{
    {"0", "Non-Qualified"},
    {"1", "Traditional"},
    {"2", "Traditional Jumbo"},
    {"3", "Traditional Rollover"},
    {"4", "Roth"},
    {"5", "Roth Conversion"},
    {"6", "Education"},
    {"7", "SEP"},
    {"8", "SARSEP"},
    {"9", "Simple"},
    {"A", "Other"},
    {"B", "TSA - 403(b)"},
    {"C", "401k Profit Sharing EE"},
    {"D", "401k Profit Sharing ER"},
    {"E", "401k Profit Sharing ER Forfeiture"},
    {"F", "Profit Sharing"},
    {"G", "Defined Contribution"},
    {"H", "Defined Benefit"},
    {"I", "Severence Benefit"},
    {"J", "Individual"},
    {"K", "Joint"},
    {"L", "529 Plan"},
}};

// The main window's pair of lists read by position (IraTypeText, reports): an empty first entry,
// then the codes above, with "Not An IRA" for "0".
QStringList IraTypeChars();
QStringList IraTypeStrings();

// ---------------------------------------------------------------------------------------------
// Statuses

// POLICY.Status and OASSETS.Status (PolicyStatusStrings / PolicyStatusChars).
inline constexpr std::array<CodeText, 10> PolicyStatuses = {{
    {"A", "Active"},
    {"I", "Inactive"},
    {"C", "Cancelled"},
    {"P", "Pending"},
    {"D", "Declined"},
    {"N", "Not Taken"},
    {"L", "Lapsed"},
    {"U", "Underwrite"},
    {"S", "Surrendered"},
    {"X", "1035 Exchange"},
}};
QStringList PolicyStatusChars();
QStringList PolicyStatusStrings();

// Status of ANNUITY, STOCK, VANN, VLIFE and AGENTAPP (ProductStatusStrings / ProductStatusChars).
inline constexpr std::array<CodeText, 4> ProductStatuses = {{
    {"A", "Active"},
    {"I", "Inactive"},
    {"C", "Cancelled"},
    {"P", "Pending"},
}};
QStringList ProductStatusChars();
QStringList ProductStatusStrings();

// ---------------------------------------------------------------------------------------------
// Person values (CLIENT, DEPEND, LCLIENT)

inline constexpr std::array<CodeText, 2> ClientStatuses = {{
    {"A", "Active"},
    {"I", "Inactive"},
}};

// Sex of the person tables and FMEMBERS: "M" or "F".
inline constexpr std::string_view SexMale = "M";
inline constexpr std::string_view SexFemale = "F";

// The smoker code, kept in the person tables' StateCode column.
inline constexpr std::array<CodeText, 3> SmokerCodes = {{
    {"0", "Non-Smoker"},
    {"1", "Smoker"},
    {"2", "Unknown"},
}};

// PreferredPhoneName: the name of the phone column copied into PreferredPhone.
inline constexpr std::array<std::string_view, 7> PreferredPhoneNames = {
    "Home", "Office", "Fax", "Cellular", "Pager", "Extra1", "Extra2",
};

// ---------------------------------------------------------------------------------------------
// Product values

// POLICY.Smoker and VLIFE.Smoker.
inline constexpr std::array<CodeText, 2> YesNoCodes = {{
    {"Y", "Yes"},
    {"N", "No"},
}};

// Rating of POLICY and VLIFE.
inline constexpr std::array<CodeText, 3> RatingCodes = {{
    {"Y", "Yes"},
    {"N", "No"},
    {"P", "Preferred"},
}};

// VLIFE.IncOrLevel: the death benefit.
inline constexpr std::array<CodeText, 2> DeathBenefitCodes = {{
    {"I", "Increasing"},
    {"L", "Level"},
}};

// ANNUITY.SubType.
inline constexpr std::array<CodeText, 2> AnnuitySubTypes = {{
    {"0", "Fixed Annuity"},
    {"1", "Indexed Annuity"},
}};
inline constexpr std::string_view AnnuitySubTypeFixed = "0";
inline constexpr std::string_view AnnuitySubTypeIndexed = "1";

// STOCK.DDO (reinvest dividends) and STOCK.CGDO (reinvest capital gains).
inline constexpr std::array<CodeText, 2> ReinvestCodes = {{
    {"0", "Yes"},
    {"1", "No"},
}};
inline constexpr std::string_view Reinvest = "0";
inline constexpr std::string_view DoNotReinvest = "1";

// OverrideMethod of the commission split and library tables.
inline constexpr std::array<CodeText, 2> OverrideMethods = {{
    {"P", "% of Premium"},
    {"C", "% of Commission"},
}};

// SDEPOSIT.DTypeCode: the kind of a distribution.
inline constexpr std::array<CodeText, 5> DistributionTypes = {{
    {"0", "Dividend"},
    {"1", "Short-Term Capital Gain"},
    {"2", "Long-Term Capital Gain"},
    {"3", "Stock Split"},
    {"4", "28% Capital Gain"},
}};

// SDEPOSIT.DCode: the distribution option.
inline constexpr std::array<CodeText, 10> DistributionOptions = {{
    {"0", "Reinvest Distributions"},
    {"1", "Cash To Shareholder"},
    {"2", "Reinvest To Another Fund Account"},
    {"3", "Cash In Lieu Of Reinvesting Fractional Shares"},
    {"4", "Foreign Tax Credit"},
    {"5", "Cash Disbursement - ACH"},
    {"6", "Combination Check"},
    {"7", "Individual Wire"},
    {"8", "Combination Wire"},
    {"9", "Aggregated Wire"},
}};

// Payment modes, stored as the text itself: Mode of POLICY, STOCK, VANN, VLIFE and OASSETS.
inline constexpr std::array<std::string_view, 11> PaymentModes = {
    "Weekly",      "Bi-Weekly", "Bank Draft",      "Monthly", "Bi-Monthly", "Quarterly",
    "Semi-Annual", "Annual",    "Payroll Deduct.", "Other",   "Lump Sum",
};
// ADEPOSIT.Mode.
inline constexpr std::array<std::string_view, 7> AnnuityDepositModes = {
    "Single Deposit", "Withdrawal", "Bank Draft", "Monthly", "Quarterly", "Semi-Annual", "Annual",
};

// ---------------------------------------------------------------------------------------------
// Transaction types (TxType of ADEPOSIT, SDEPOSIT, VANNTX, VLIFETX): three characters described
// by RECCODE. These are the codes the program itself writes.
namespace txtype {
inline constexpr std::string_view Unassigned = "000";               // shown as "<unassigned>"
inline constexpr std::string_view DividendReinvested = "064";       // amount not negative
inline constexpr std::string_view DividendReinvestedNegative = "065";
inline constexpr std::string_view DividendNotReinvested = "098";
inline constexpr std::string_view CapitalGainReinvested = "069";    // amount not negative
inline constexpr std::string_view CapitalGainReinvestedNegative = "068";
// Written by the fund-data import.
inline constexpr std::string_view InitialBalance = "900";
inline constexpr std::string_view DownloadedDividend = "901";
inline constexpr std::string_view DownloadedShortTermGain = "902";
inline constexpr std::string_view DownloadedLongTermGain = "903";
inline constexpr std::string_view DownloadedStockSplit = "904";
inline constexpr std::string_view Downloaded28PctGain = "905";
inline constexpr std::string_view Adjustment = "907";
} // namespace txtype

// ---------------------------------------------------------------------------------------------
// Activities (ACTIVITY). Any code not listed shows as its digits.

inline constexpr std::array<CodeText, 4> ActivityTypes = {{
    {"0", "Call"},
    {"1", "Meeting"},
    {"2", "To-Do"},
    {"3", "Support"},
}};
inline constexpr std::array<CodeText, 4> ActivityPriorities = {{
    {"0", "Low"},
    {"1", "Medium"},
    {"2", "High"},
    {"3", "Urgent"},
}};
inline constexpr std::array<CodeText, 3> ActivityStatuses = {{
    {"0", "Incomplete"},
    {"1", "Completed"},
    {"2", "Ignored"},
}};
inline constexpr std::array<CodeText, 14> ActivityLeadTimes = {{
    {"0", "10 Min."},
    {"1", "15 Min."},
    {"2", "30 Min."},
    {"3", "1 Hr."},
    {"4", "2 Hr."},
    {"5", "4 Hr."},
    {"6", "8 Hr."},
    {"7", "12 Hr."},
    {"8", "1 Day"},
    {"9", "1 Week"},
    {"10", "2 Weeks"},
    {"11", "30 Days"},
    {"12", "60 Days"},
    {"13", "90 Days"},
}};

enum class ActivityType : int { Call = 0, Meeting = 1, ToDo = 2, Support = 3 };
enum class ActivityPriority : int { Low = 0, Medium = 1, High = 2, Urgent = 3 };
enum class ActivityStatus : int { Incomplete = 0, Completed = 1, Ignored = 2 };

// The text of a numeric activity code in one of the four sets above: its listed text, or its
// digits when it is not listed.
template<std::size_t N>
QString activityCodeText(const std::array<CodeText, N> &set, int code)
{
    const QString digits = QString::number(code);
    const QString text = codeText(set, digits);
    return text.isEmpty() ? digits : text;
}

// The texts of the four sets; a code with no text shows as its digits.
QString LeadTimeText(int code);
QString ActivityTypeText(int code);
QString PriorityText(int code);
QString ActivityStatusText(int code);
// "2 hr 5 min" for 125, "45 min" for 45.
QString DurationText(int minutes);

// ---------------------------------------------------------------------------------------------
// LABELS.LabelType: how a label sheet is fed. A pin-fed strip has no fixed number of labels down.

inline constexpr std::array<CodeText, 3> LabelTypes = {{
    {"0", "Pinfed"},
    {"1", "Laser"},
    {"2", "Inkjet"},
}};
enum class LabelType : int { Pinfed = 0, Laser = 1, Inkjet = 2 };

// ---------------------------------------------------------------------------------------------
// User levels (SYSTEMA.UserLevel): a number written as digits; a lower number has more rights.

// The level of a user whose stored level is not a number.
inline constexpr int UserLevelNotANumber = 999;
// The highest level that may still open the product screens.
inline constexpr int UserLevelProductScreensMax = 99;

// The level that the stored text stands for: its number, or UserLevelNotANumber when the text is
// not a whole number ("10a", empty).
int userLevelOf(const QString &levelText);

} // namespace schema
