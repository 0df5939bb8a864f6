/*
 * Exports one client, with the spouse and the other dependents, as an XML file and starts the
 * outside forms program on it. ExportClientToLaserApp drives the whole: BuildLaserAppData runs
 * three queries and turns their rows into text, the bytes go into a fresh file, and StartLaserApp
 * launches the user's command with that file. A refused query is reported and the export goes on
 * with empty values, but a file that cannot be written ends it before the program is started.
 */
#include "clients/laserappexport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include "fieldnames/clientdata.h"
#include "platform/config/inifile.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/os/datetimeformat.h"
#include "platform/os/paths.h"
#include "platform/ui/messages.h"

namespace {

// The forms program's own namespace, schema and support page.
const char *const DataNamespace = "http://www.laserapp.com/LADATA";
const char *const SchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
const char *const SchemaLocation = "http://www.laserapp.com/LADATA LADATA.xsd";
const char *const SupportPage = "http://www.laserapp.com/support";
const char *const HostName = "QUORVIN Data Export To LaserApp";

// Text as XML element content or attribute value. Characters XML 1.0 cannot carry at all (control
// characters other than tab, line feed and carriage return) are left out, so that a stray one
// typed into a record cannot make the whole file unreadable.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Each input character is looked at once, so the ampersand that begins an added entity is
        // not escaped a second time.
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        default:
            if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
                break;
            // These two code points are not allowed in XML 1.0 either.
            if (c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
                break;
            // A character beyond U+FFFF arrives as two surrogate halves; both pass through here in
            // order, so the pair stays whole.
            out += c;
        }
    }
    return out;
}

// A column as the record shows it: dates in the short date format, money as a plain number.
QString displayText(db::Query &q, const QString &column)
{
    // A query that was refused is inactive and one without rows is empty; both give empty text, so
    // the callers can write their elements without checking first.
    if (!q.isActive() || q.isEmpty())
        return {};
    const db::Field f = q.field(column);
    if (f.isNull())
        return {};
    switch (f.type()) {
    case db::FieldType::Date:
        return os::shortDateText(f.asDate());
    case db::FieldType::Currency:
        return f.asCurrency().toString();
    default:
        return f.asString();
    }
}

// Collects the document as UTF-8 bytes, the encoding its XML declaration names. Only element()
// escapes its value; add() takes the line as it stands, so text from a record has to go through
// element().
class Lines
{
public:
    void add(const QString &line) { m_text += line.toUtf8() + "\r\n"; }
    void element(const char *name, const QString &value)
    {
        const QString tag = QString::fromLatin1(name);
        add(QLatin1Char('<') + tag + QLatin1Char('>') + escaped(value) + QLatin1String("</") + tag + QLatin1Char('>'));
    }
    QByteArray text() const { return m_text; }

private:
    QByteArray m_text;
};

// Runs `q` for the client; a refusal is noted and leaves the query's values empty.
void run(db::Query &q, int clientId, QStringList *errors)
{
    try {
        q.setParam(QStringLiteral("ClientID"), clientId);
        q.open();
    } catch (const db::Error &e) {
        // Leaves the query inactive, the state that displayText and the beneficiary block test
        // for.
        q.close();
        if (errors)
            *errors << e.message();
    }
}

// Pairs an XML element name with the column that fills it. The column is held by reference, so the
// string it is bound to must live as long as the table of pairs.
struct Element
{
    const char *name;
    const QString &column;
};

} // namespace

// A null `userIni` counts as not set up, and trimming makes a setting of nothing but blanks read
// as empty too.
QString LaserAppProgramSetting(const config::IniFile *userIni)
{
    return userIni ? userIni->readString(QStringLiteral("LaserApp"), QStringLiteral("Program")).trimmed() : QString();
}

// Opens the three queries first, then writes the control data, client, spouse and beneficiaries in
// that order. The client and spouse values come from the row each query stands on after opening,
// so of several spouses the first is written. With no spouse the Spouse elements are still there,
// but empty.
QByteArray BuildLaserAppData(db::Database &dbPELK, int clientId, QStringList *errors)
{
    db::Query client(dbPELK, QStringLiteral("SELECT * FROM CLIENT WHERE ClientID = :ClientID AND DependentID = 0"));
    // The first spouse in the table's order.
    db::Query spouse(dbPELK, QStringLiteral("SELECT * FROM DEPEND WHERE ClientID = :ClientID AND (Relationship IN "
                                            "('Wife', 'Spouse') OR Profile = 'Spouse') ORDER BY ClientID, DependentID"));
    // A spouse recorded as "Spouse" is a beneficiary too; one recorded as "Wife" is not.
    db::Query beneficiaries(dbPELK, QStringLiteral("SELECT * FROM DEPEND WHERE ClientID = :ClientID AND "
                                                   "coalesce(Relationship, '') <> 'Wife' ORDER BY ClientID, DependentID"));
    // The coalesce in the last query lets dependents without a Relationship through: in SQL, NULL
    // <> 'Wife' is not true, so a plain comparison would drop them.
    run(client, clientId, errors);
    run(spouse, clientId, errors);
    run(beneficiaries, clientId, errors);

    Lines out;
    out.add(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    out.add(QStringLiteral("<LADATA xmlns=\"%1\" xmlns:xsi=\"%2\" xsi:schemaLocation=\"%3\">")
                .arg(QLatin1String(DataNamespace), QLatin1String(SchemaInstanceNamespace), QLatin1String(SchemaLocation)));
    out.add(QStringLiteral("<ControlData>"));
    out.element("HostDesc", QString::fromLatin1(HostName));
    out.element("ConfirmCode", QStringLiteral("Ok!"));
    out.element("DataPersistence", QStringLiteral("0"));
    out.element("HelpURLDesc", QStringLiteral("Click here for help"));
    out.element("HostName", QString::fromLatin1(HostName));
    out.element("OnlineHelpUrl", QString::fromLatin1(SupportPage));
    out.add(QStringLiteral("</ControlData>"));

    out.add(QStringLiteral("<ContactRecord>"));
    // Address1, City, State and ZipCode each fill a Legal element as well as the plain one,
    // because both addresses are taken from the same columns.
    const Element clientElements[] = {
        {"CLIENT_ID", CLIENT::ClientID},        {"ClientAddress", CLIENT::Address1},
        {"ClientAddress", CLIENT::Address1},    {"ClientCellPhone", CLIENT::Cellular},
        {"ClientCity", CLIENT::City},           {"ClientDOB", CLIENT::DOB},
        {"ClientDrvLic", CLIENT::DriversLic},   {"ClientEmail", CLIENT::Email},
        {"ClientFirstName", CLIENT::FirstName}, {"ClientHomePhone", CLIENT::Home},
        {"ClientIncome", CLIENT::GrossIncome},  {"ClientLastName", CLIENT::LastName},
        {"ClientLegalAddress", CLIENT::Address1}, {"ClientLegalCity", CLIENT::City},
        {"ClientLegalState", CLIENT::State},    {"ClientLegalZip", CLIENT::ZipCode},
    };
    for (const Element &e : clientElements)
        out.element(e.name, displayText(client, e.column));
    // Has no column behind it, so it cannot stand in a table of pairs. The client's elements are
    // split into two tables to keep its place between them.
    out.element("ClientMaritalStatus", QString());
    const Element moreClientElements[] = {
        {"ClientMI", CLIENT::MI},                 {"ClientNumber", CLIENT::CustomerNo},
        {"ClientOccupation", CLIENT::Occupation}, {"ClientSalutation", CLIENT::Greeting},
        {"ClientSex", CLIENT::Sex},               {"ClientSSN", CLIENT::SSN},
        {"ClientState", CLIENT::State},           {"ClientZip", CLIENT::ZipCode},
        {"CompanyName", CLIENT::Company},         {"CompanyPhone", CLIENT::Office},
        {"CompanyPhoneExt", CLIENT::OfficeExt},   {"CompanyTaxID", CLIENT::TaxId},
    };
    for (const Element &e : moreClientElements)
        out.element(e.name, displayText(client, e.column));
    const Element spouseElements[] = {
        {"SpouseCellPhone", DEPEND::Cellular},        {"SpouseDOB", DEPEND::DOB},
        {"SpouseDrvLic", DEPEND::DriversLic},         {"SpouseEmail", DEPEND::Email},
        {"SpouseEmployerName", DEPEND::Company},      {"SpouseEmployerPhone", DEPEND::Office},
        {"SpouseEmployerPhoneExt", DEPEND::OfficeExt}, {"SpouseFirstName", DEPEND::FirstName},
        {"SpouseIncome", DEPEND::GrossIncome},        {"SpouseLastName", DEPEND::LastName},
        {"SpouseMI", DEPEND::MI},                     {"SpouseOccupation", DEPEND::Occupation},
        {"SpouseSalutation", DEPEND::Greeting},       {"SpouseSex", DEPEND::Sex},
        {"SpouseSSN", DEPEND::SSN},
    };
    for (const Element &e : spouseElements)
        out.element(e.name, displayText(spouse, e.column));

    const Element beneficiaryElements[] = {
        {"CLIENT_ID", DEPEND::ClientID}, {"DOB", DEPEND::DOB},       {"First", DEPEND::FirstName},
        {"HomePhone", DEPEND::Home},     {"Last", DEPEND::LastName}, {"Mi", DEPEND::MI},
        {"Relationship", DEPEND::Relationship}, {"SSN", DEPEND::SSN}, {"Occupation", DEPEND::Occupation},
        {"Email", DEPEND::Email},
    };
    try {
        // The enclosing element is written only when there is at least one row, so a client
        // without such dependents gets none at all, not an empty one.
        if (beneficiaries.isActive() && !beneficiaries.isEmpty()) {
            out.add(QStringLiteral("<Beneficiaries>"));
            for (beneficiaries.first(); !beneficiaries.eof(); beneficiaries.next()) {
                out.add(QStringLiteral("<Beneficiary>"));
                for (const Element &e : beneficiaryElements)
                    out.element(e.name, displayText(beneficiaries, e.column));
                out.add(QStringLiteral("</Beneficiary>"));
            }
            out.add(QStringLiteral("</Beneficiaries>"));
        }
    } catch (const db::Error &e) {
        if (errors)
            *errors << e.message();
    }
    out.add(QStringLiteral("</ContactRecord>"));
    out.add(QStringLiteral("</LADATA>"));
    return out.text();
}

bool StartLaserApp(const QString &command, const QString &file, const QString &workingFolder)
{
    // splitCommand breaks at blanks outside double quotes, so a path with blanks in it must be
    // quoted in the setting. For instance, loader "C:\My Forms\app.exe" yields the program loader
    // and one argument, and the export file becomes the second.
    QStringList arguments = QProcess::splitCommand(command);
    // A blank command splits into nothing, and takeFirst() below needs at least one entry.
    if (arguments.isEmpty())
        return false;
    const QString program = arguments.takeFirst();
    arguments << file;
    // True says only that the process was started; how it fares with the file is not known here.
    return QProcess::startDetached(program, arguments, workingFolder);
}

void ExportClientToLaserApp(db::Database &dbPELK, int clientId, const QString &folder, const QString &program,
                            QWidget *parent)
{
    QStringList errors;
    const QByteArray data = BuildLaserAppData(dbPELK, clientId, &errors);
    for (const QString &error : std::as_const(errors))
        ui::showError(error, parent);

    // A new file each time, readable by the user alone from its first byte: it holds the
    // client's social security number and birth date.
    const QString path = os::joinPath(folder, QString::fromLatin1(LaserAppFileName));
    // NewOnly below refuses a file that already exists, so the previous export has to go first.
    QFile::remove(path);
    QFile file(path);
    // The permissions are given to open() so that they hold from the file's creation. write() may
    // only fill a buffer, so flush() belongs to the test: a full disk may not show before it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(data) != data.size() || !file.flush()) {
        // The message is built before close(), which resets the file's error text.
        ui::showError(QStringLiteral("Unable to write %1\r%2").arg(QDir::toNativeSeparators(path), file.errorString()),
                      parent);
        file.close();
        // Keeps a partly written export, with the client's data in it, from staying in the folder.
        QFile::remove(path);
        return;
    }
    // Closed before the start, so that the program finds a complete file that is no longer held
    // open here.
    file.close();
    if (!StartLaserApp(program, path, folder))
        ui::showError(QStringLiteral("Error executing laser app"), parent);
}
