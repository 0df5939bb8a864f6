#pragma once

// What a registration record ("NAA", "AMP", "NFA") says in its free text: the seven registration
// lines a bank prints on a statement, read for the owner's name, the owner line of a holding, the
// IRA type and the selling agent. Pure functions over text; the importer (registrationimport.h)
// writes what they give.
//
//   const QStringList lines = SplitRegistrationLines(line2, line3);
//   const RegistrationName name = OwnerNameFromRegistration(lines, RegistrationLineCode(line1),
//                                                           field(line1, 77, 5), field(line1, 82, 4));

#include <QChar>
#include <QString>
#include <QStringList>

namespace funddata {

// The seven registration lines, each trimmed: line 2 of the record at 11, 46, 81 and 116, line 3
// at 7, 42 and 77, 35 characters each. Empty lines stay, so the list always holds seven.
QStringList SplitRegistrationLines(const QString &line2, const QString &line3);

// The account number of line 1 (39-58) without its leading zeros, trimmed.
QString RegistrationAccountNumber(const QString &line1);

// The line code (line 1, position 76): the registration line that holds the first address line.
// A code that is no digit counts as 6 (the lines less one).
int RegistrationLineCode(const QString &line1);

// The tax identifier of line 1 (94-102) with its type (103).
struct RegistrationTaxId
{
    QString digits; // the nine positions as written
    QChar type;     // '0' to '9'; a type that is no digit counts as '0' (none)

    // Types 3, 4, 7 and 9 are employer identifiers (TaxId), the other digits but 0 social
    // security numbers (SSN).
    bool isEmployer() const;
    bool isNone() const { return type == u'0'; }
    // Nine digits. A blank or partly blank identifier is none: formatted, it would read like the
    // blank placeholder that many person rows hold, and match them all.
    bool isUsable() const;
    // NN-NNNNNNN for an employer, NNN-NN-NNNN otherwise; only meaningful when usable.
    QString formatted() const;
    // The person column that holds it: "TaxId" or "SSN".
    QString column() const;
};
RegistrationTaxId RegistrationTaxIdOf(const QString &line1);

// The blank forms that person rows hold where no identifier was typed; they count as empty.
inline const QString kBlankTaxId = QStringLiteral("  -       ");
inline const QString kBlankSsn = QStringLiteral("   -  -    ");

// A name line made fit for splitting: upper case, the words of titles, trusts and plans
// ("TTEE", "FBO", "IRA", ...) and every word with a "/" left out, one blank between words.
QString CleanNameLine(const QString &line);

struct RegistrationName
{
    QString LastName, FirstName, MI; // as the lines write them (upper case)
};
// The owner's name: the highest-placed line above the line code that holds both name keys (the
// customer number's positions 77-81 and 82-85); failing that the line just above the line code,
// or the one above that when it is empty; "John Q Doe" when there is no such line or no name.
RegistrationName OwnerNameFromRegistration(const QStringList &lines, int lineCode, const QString &key1,
                                           const QString &key2);
inline const RegistrationName kUnknownOwnerName{QStringLiteral("Doe"), QStringLiteral("John"), QStringLiteral("Q")};

// "PUBLIC" as "Public": lower case with the first letter upper case, at most 40 characters.
QString CapitalizedName(const QString &name);

// The first line, 1 to 7, holding one of "CUST", "FBO", "IRA", "ROTH", "ROLLOVER", "CONV",
// "CONVERSION" with a blank before or after it (letter case minded); empty when none does.
QString OwnerLineFromRegistration(const QStringList &lines);

// The IRA type code the lines name: "0" unless a line holds one of the plan words with a blank
// before or after it; the last word found, line by line and in the table's order, wins (so
// "JANE DOE ROTH IRA" is "4", a Roth IRA, not "1").
QString IraTypeFromRegistration(const QStringList &lines);

// The selling agent's name of line 3 (112-146): the text after the last digit, trimmed, with
// "LAST, FIRST" turned into "FIRST LAST"; empty when it holds "UNKNOWN" or nothing.
QString AgentNameFromRegistration(const QString &line3);
// The agent number of line 3 (112-120), trimmed on the right.
QString AgentNumberFromRegistration(const QString &line3);

// The description of a holding's registration note: "Vyk Registration" and the sequence number.
QString RegistrationNoteDesc(int sequenceNo);
// The note's text: the account, for a fund its CUSIP and fund code, the line code, the lines.
QString RegistrationNoteText(const QString &accountNumber, bool annuity, const QString &cusip,
                             const QString &fundCode, int lineCode, const QStringList &lines);

} // namespace funddata
