/*
 * Cuts fixed columns out of a registration record's lines and turns them into names, codes and
 * note text, keeping no state between calls. SplitRegistrationLines yields the list that the
 * owner-name, owner-line, IRA-type and note functions work on; the account number, line code, tax
 * identifier and agent come straight from the raw record lines. Line numbers count from 1 and list
 * indexes from 0, so line n is lines.at(n - 1).
 */
#include "funddata/registrationtext.h"

#include <array>

#include "funddata/funddatafile.h"
#include "funddata/funddatatext.h"
#include "shell/core/utils.h"

namespace funddata {

namespace {

constexpr int kLines = 7;

// Titles, trusts and plans that stand in name lines around the owner's name.
const QStringList kNameWords = {
    QStringLiteral("CUST"),      QStringLiteral("FTTC"),     QStringLiteral("ITC"),     QStringLiteral("FBO"),
    QStringLiteral("TTEE"),      QStringLiteral("TR"),       QStringLiteral("CO"),      QStringLiteral("TRUST"),
    QStringLiteral("IRA"),       QStringLiteral("A/C"),      QStringLiteral("REVOCABLE"), QStringLiteral("DTD"),
    QStringLiteral("FOR"),       QStringLiteral("THE"),      QStringLiteral("OF"),      QStringLiteral("AND"),
    QStringLiteral("ROLLOVER"),  QStringLiteral("401K"),     QStringLiteral("403B"),    QStringLiteral("CORP"),
    QStringLiteral("JTWROS"),    QStringLiteral("INV"),      QStringLiteral("FIDUCIARY"), QStringLiteral("POOLED"),
    QStringLiteral("TRST"),      QStringLiteral("REV"),      QStringLiteral("UNTIL"),   QStringLiteral("AGE"),
    QStringLiteral("21"),        QStringLiteral("MN/UTMA"),  QStringLiteral("JT"),      QStringLiteral("WROS"),
};

const QStringList kOwnerWords = {
    QStringLiteral("CUST"), QStringLiteral("FBO"),  QStringLiteral("IRA"),        QStringLiteral("ROTH"),
    QStringLiteral("ROLLOVER"), QStringLiteral("CONV"), QStringLiteral("CONVERSION"),
};

struct IraWord
{
    const char *word;
    const char *code;
};
// Order decides the result, because a later match overwrites an earlier one. "JANE DOE SARSEP"
// first matches " SAR" and gets "7", then " SARSEP" makes it "8"; with those two entries swapped
// it would end as "7".
const std::array<IraWord, 8> kIraWords = {{
    {"IRA", "1"},
    {"ROLLOVER", "3"},
    {"ROTH", "4"},
    {"SAR", "7"},
    {"SARSEP", "8"},
    {"403B", "B"},
    {"JT WROS", "K"},
    {"JTWROS", "K"},
}};

// The word with a blank in front of it or behind it, letter case minded.
bool holdsWord(const QString &line, const QString &word)
{
    // One blank on either side is enough, so a word at the start or end of a trimmed line is
    // found, but a line made up of the word alone is not.
    return line.contains(QLatin1Char(' ') + word) || line.contains(word + QLatin1Char(' '));
}

// Line n (1 to 7) of the list; empty when there is no such line.
bool lineExists(const QStringList &lines, int n)
{
    return n >= 1 && n <= lines.size();
}

RegistrationName nameOf(const QString &cleaned)
{
    const FundDataName split = SplitFundDataName(cleaned);
    return {split.Rest, split.First, split.MI};
}

} // namespace

QStringList SplitRegistrationLines(const QString &line2, const QString &line3)
{
    QStringList out;
    for (int i = 0; i < 4; ++i)
        out << TrimStr(field(line2, 11 + 35 * i, 35));
    for (int i = 0; i < 3; ++i)
        out << TrimStr(field(line3, 7 + 35 * i, 35));
    return out;
}

QString RegistrationAccountNumber(const QString &line1)
{
    return StripLeadingZeros(TrimStr(field(line1, 39, 20)));
}

int RegistrationLineCode(const QString &line1)
{
    const QChar c = charAt(line1, 76);
    // Digits 0, 8 and 9 pass through although they name none of the seven lines, so a user of the
    // code has to check it with lineExists.
    return (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : kLines - 1;
}

bool RegistrationTaxId::isEmployer() const
{
    return type == u'3' || type == u'4' || type == u'7' || type == u'9';
}

bool RegistrationTaxId::isUsable() const
{
    if (digits.size() != 9)
        return false;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString RegistrationTaxId::formatted() const
{
    // With digits 123456789, type 3 gives 12-3456789 and type 1 gives 123-45-6789.
    if (isEmployer())
        return digits.left(2) + QLatin1Char('-') + digits.mid(2);
    return digits.left(3) + QLatin1Char('-') + digits.mid(3, 2) + QLatin1Char('-') + digits.mid(5);
}

QString RegistrationTaxId::column() const
{
    return isEmployer() ? QStringLiteral("TaxId") : QStringLiteral("SSN");
}

RegistrationTaxId RegistrationTaxIdOf(const QString &line1)
{
    RegistrationTaxId id;
    id.digits = field(line1, 94, 9);
    const QChar t = charAt(line1, 103);
    id.type = (t >= u'0' && t <= u'9') ? t : QChar(u'0');
    return id;
}

QString CleanNameLine(const QString &line)
{
    QStringList kept;
    // Whole words are compared, so "TR" drops out while "TRACY" stays: "Tracy Doe TTEE U/A"
    // becomes "TRACY DOE".
    for (const QString &word : line.toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!word.contains(QLatin1Char('/')) && !kNameWords.contains(word))
            kept << word;
    return TrimStr(kept.join(QLatin1Char(' ')));
}

RegistrationName OwnerNameFromRegistration(const QStringList &lines, int lineCode, const QString &key1,
                                           const QString &key2)
{
    RegistrationName name;
    // From the line just above the address upwards: a line higher up that holds the keys too
    // replaces what a lower one gave.
    for (int j = lineCode - 1; j >= 1; --j) {
        if (!lineExists(lines, j))
            continue;
        const QString &line = lines.at(j - 1);
        if (line.contains(key1) && line.contains(key2))
            name = nameOf(CleanNameLine(line));
    }
    if (name.LastName.isEmpty()) {
        const int above = lineCode - 1;
        if (!lineExists(lines, above))
            return kUnknownOwnerName;
        QString cleaned = CleanNameLine(lines.at(above - 1));
        if (cleaned.isEmpty()) {
            if (!lineExists(lines, above - 1))
                return kUnknownOwnerName;
            cleaned = CleanNameLine(lines.at(above - 2));
        }
        name = nameOf(cleaned);
    }
    // Lines that yield no name at all give a name the user sees and corrects.
    if (name.LastName.isEmpty() && name.FirstName.isEmpty())
        return kUnknownOwnerName;
    return name;
}

QString CapitalizedName(const QString &name)
{
    const QString lower = name.toLower().left(40);
    if (lower.isEmpty())
        return lower;
    return lower.left(1).toUpper() + lower.mid(1);
}

QString OwnerLineFromRegistration(const QStringList &lines)
{
    // Lines are the outer loop, so the topmost matching line wins whichever word it holds; it is
    // returned as written, not cleaned.
    for (const QString &line : lines)
        for (const QString &word : kOwnerWords)
            if (holdsWord(line, word))
                return line;
    return {};
}

QString IraTypeFromRegistration(const QStringList &lines)
{
    QString code = QStringLiteral("0");
    for (const QString &line : lines)
        for (const IraWord &w : kIraWords)
            if (holdsWord(line, QLatin1String(w.word)))
                code = QLatin1String(w.code);
    return code;
}

QString AgentNameFromRegistration(const QString &line3)
{
    QString text = field(line3, 112, 35);
    // Searching from the right drops everything up to the last digit: "000012345SMITH, JOHN"
    // leaves "SMITH, JOHN", which the comma step turns into "JOHN SMITH". A field that ends in a
    // digit leaves an empty name.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text.at(i) >= u'0' && text.at(i) <= u'9') {
            text = text.mid(i + 1);
            break;
        }
    }
    text = TrimStr(text);
    if (text.contains(QLatin1String("UNKNOWN")))
        return {};
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text = TrimStr(text.mid(comma + 1)) + QLatin1Char(' ') + TrimStr(text.left(comma));
    // Trims again because a text with nothing after its comma, such as "SMITH,", would otherwise
    // start with a blank.
    return TrimStr(text);
}

QString AgentNumberFromRegistration(const QString &line3)
{
    return TrimRightStr(field(line3, 112, 9));
}

QString RegistrationNoteDesc(int sequenceNo)
{
    return QStringLiteral("Vyk Registration") + QString::number(sequenceNo);
}

QString RegistrationNoteText(const QString &accountNumber, bool annuity, const QString &cusip,
                             const QString &fundCode, int lineCode, const QStringList &lines)
{
    QStringList out;
    out << QStringLiteral("Account #: ") + accountNumber;
    if (!annuity)
        out << QStringLiteral("CUSIP : ") + cusip << QStringLiteral("Fund #: ") + fundCode;
    // The empty string puts a blank line before the line code. An annuity's note leaves cusip and
    // fundCode unused.
    out << QString() << QStringLiteral("Line Code: ") + QString::number(lineCode);
    out << lines;
    return out.join(QLatin1Char('\n'));
}

} // namespace funddata
