// The export of a client household to the forms program: the file's text line by line, where it
// goes and who may read it, and how the program is started.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QXmlStreamReader>

#include "clients/laserappexport.h"
#include "clients/tests/clientscreen.h"
#include "shell/core/utils.h"
#include "testsupport/support/filemode.h"

namespace {

// Fills client 7 and its dependents in a test database, builds the export text from them and
// compares it with what the forms program should receive. The fixture sets the client's fields
// once for each test, while dependents are added by the test that needs them. Text checks cut the
// export into lines and sections, or read it back through an XML reader. The last two tests go on
// to the written file, the started program and the client screen, and use the base fixture's
// temporary folder and its record of shown messages.
class LaserAppExport : public clienttest::ClientScreenTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because the update below needs its database and the client row in
        // it. That row already supplies the names Ted and Jones, which the tests expect but
        // nothing here sets.
        ClientScreenTest::SetUp();
        // Dates are written in the system's short date format; the tests fix the system's.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The values are picked to show conversions: the quotes, & and angle brackets must be
        // escaped, 1960-07-04 must come out as 7/4/1960, and 52000.5 must keep its single decimal.
        ctx.dbPELK.execute("UPDATE CLIENT SET CustomerNo = 'C-7', MI = 'R', Company = 'Smith & Sons <Ltd>', "
                           "Address1 = '5 \"Oak\" St', City = 'Albany', State = 'NY', ZipCode = '12201', "
                           "DOB = '1960-07-04', GrossIncome = 52000.5, SSN = '123-45-6789', Sex = 'M', "
                           "Greeting = 'Ted', Email = 'ted@client.test', Home = '518-555-0100', Office = '518-555-0101', "
                           "OfficeExt = '12', Cellular = '518-555-0102', DriversLic = 'D1', Occupation = 'Baker', "
                           "TaxId = '12-3456789'");
    }
    void TearDown() override
    {
        // The default locale belongs to the whole process, so without this line later tests in the
        // same program would format dates the US way.
        QLocale::setDefault(QLocale::c());
        ClientScreenTest::TearDown();
    }
    void addDependent(int id, const QString &first, const QString &relationship, const QString &profile = {})
    {
        // Columns left out here, such as the middle initial and occupation, are the ones whose
        // elements the tests expect to be empty.
        ctx.dbPELK.execute("INSERT INTO DEPEND (ClientID, DependentID, LastName, FirstName, Relationship, Profile, DOB, "
                           "SSN, Home, Email, GrossIncome) VALUES (7, :d, 'Jones', :f, :r, :p, '1962-01-31', :s, "
                           "'518-555-0100', :e, 1000)",
                           {{"d", id}, {"f", first}, {"r", relationship}, {"p", profile},
                            {"s", QString("000-00-000%1").arg(id)}, {"e", first.toLower() + "@client.test"}});
    }
    QStringList lines()
    {
        const QByteArray text = BuildLaserAppData(ctx.dbPELK, 7);
        EXPECT_TRUE(text.endsWith("</LADATA>\r\n"));
        // One element a line, each ended by CR LF.
        QStringList out = QString::fromUtf8(text).split("\r\n");
        // The text ends in CR LF, so the split leaves an empty piece at the end. Taking it off
        // makes the last entry the closing LADATA tag, which the tests count back from.
        EXPECT_EQ(out.takeLast(), "");
        // After the split, a CR or LF still inside a piece means that a line was ended by one of
        // them alone.
        for (const QString &line : out)
            EXPECT_FALSE(line.contains('\n') || line.contains('\r')) << line.toStdString();
        return out;
    }
    // The lines between <tag> and </tag>, the first time.
    static QStringList section(const QStringList &lines, const QString &tag)
    {
        // Whole lines are compared, so an opening tag with attributes is not found. A missing tag
        // gives an empty list, which fails the caller's comparison instead of reading out of
        // range.
        const int from = lines.indexOf("<" + tag + ">");
        const int to = lines.indexOf("</" + tag + ">", from);
        if (from < 0 || to < 0)
            return {};
        return lines.mid(from + 1, to - from - 1);
    }
    static bool wellFormed(const QByteArray &text)
    {
        QXmlStreamReader xml(text);
        // The reader also reports the end once it meets an error, so the loop stops on broken text
        // and the error state gives the answer.
        while (!xml.atEnd())
            xml.readNext();
        return !xml.hasError();
    }
};

TEST_F(LaserAppExport, HouseholdWithTwoSpousesIsWrittenLineByLine)
{
    addDependent(1, "Sue", "Wife");
    addDependent(2, "Kim", "Daughter");
    addDependent(3, "Pat", "Spouse");
    const QStringList l = lines();
    // Must stop the test on failure, since the lines below index into the list directly.
    ASSERT_GE(l.size(), 3);
    EXPECT_EQ(l[0], R"(<?xml version="1.0" encoding="UTF-8"?>)");
    EXPECT_TRUE(l[1].startsWith(R"(<LADATA xmlns=")")) << l[1].toStdString();
    EXPECT_TRUE(l[1].contains(R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation=")"));
    EXPECT_EQ(section(l, "ControlData").mid(0, 5),
              (QStringList{"<HostDesc>QUORVIN Data Export To LaserApp</HostDesc>", "<ConfirmCode>Ok!</ConfirmCode>",
                           "<DataPersistence>0</DataPersistence>", "<HelpURLDesc>Click here for help</HelpURLDesc>",
                           "<HostName>QUORVIN Data Export To LaserApp</HostName>"}));
    // value() returns an empty string when there is no sixth line, so a short section fails the
    // check instead of crashing.
    EXPECT_TRUE(section(l, "ControlData").value(5).startsWith("<OnlineHelpUrl>http"));

    const QStringList contact = section(l, "ContactRecord");
    // The order counts as well as the content, and the address line is expected twice in a row.
    // Elements without data are still written, with nothing between their tags.
    const QStringList expected{
        "<CLIENT_ID>7</CLIENT_ID>",
        "<ClientAddress>5 &quot;Oak&quot; St</ClientAddress>",
        "<ClientAddress>5 &quot;Oak&quot; St</ClientAddress>",
        "<ClientCellPhone>518-555-0102</ClientCellPhone>",
        "<ClientCity>Albany</ClientCity>",
        "<ClientDOB>7/4/1960</ClientDOB>",
        "<ClientDrvLic>D1</ClientDrvLic>",
        "<ClientEmail>ted@client.test</ClientEmail>",
        "<ClientFirstName>Ted</ClientFirstName>",
        "<ClientHomePhone>518-555-0100</ClientHomePhone>",
        "<ClientIncome>52000.5</ClientIncome>",
        "<ClientLastName>Jones</ClientLastName>",
        "<ClientLegalAddress>5 &quot;Oak&quot; St</ClientLegalAddress>",
        "<ClientLegalCity>Albany</ClientLegalCity>",
        "<ClientLegalState>NY</ClientLegalState>",
        "<ClientLegalZip>12201</ClientLegalZip>",
        "<ClientMaritalStatus></ClientMaritalStatus>",
        "<ClientMI>R</ClientMI>",
        "<ClientNumber>C-7</ClientNumber>",
        "<ClientOccupation>Baker</ClientOccupation>",
        "<ClientSalutation>Ted</ClientSalutation>",
        "<ClientSex>M</ClientSex>",
        "<ClientSSN>123-45-6789</ClientSSN>",
        "<ClientState>NY</ClientState>",
        "<ClientZip>12201</ClientZip>",
        "<CompanyName>Smith &amp; Sons &lt;Ltd&gt;</CompanyName>",
        "<CompanyPhone>518-555-0101</CompanyPhone>",
        "<CompanyPhoneExt>12</CompanyPhoneExt>",
        "<CompanyTaxID>12-3456789</CompanyTaxID>",
        // The first spouse in the table's order.
        "<SpouseCellPhone></SpouseCellPhone>",
        "<SpouseDOB>1/31/1962</SpouseDOB>",
        "<SpouseDrvLic></SpouseDrvLic>",
        "<SpouseEmail>sue@client.test</SpouseEmail>",
        "<SpouseEmployerName></SpouseEmployerName>",
        "<SpouseEmployerPhone></SpouseEmployerPhone>",
        "<SpouseEmployerPhoneExt></SpouseEmployerPhoneExt>",
        "<SpouseFirstName>Sue</SpouseFirstName>",
        "<SpouseIncome>1000</SpouseIncome>",
        "<SpouseLastName>Jones</SpouseLastName>",
        "<SpouseMI></SpouseMI>",
        "<SpouseOccupation></SpouseOccupation>",
        "<SpouseSalutation></SpouseSalutation>",
        "<SpouseSex></SpouseSex>",
        "<SpouseSSN>000-00-0001</SpouseSSN>",
        // Everyone but the wife, the second spouse among them.
        "<Beneficiaries>",
        "<Beneficiary>",
        "<CLIENT_ID>7</CLIENT_ID>",
        "<DOB>1/31/1962</DOB>",
        "<First>Kim</First>",
        "<HomePhone>518-555-0100</HomePhone>",
        "<Last>Jones</Last>",
        "<Mi></Mi>",
        "<Relationship>Daughter</Relationship>",
        "<SSN>000-00-0002</SSN>",
        "<Occupation></Occupation>",
        "<Email>kim@client.test</Email>",
        "</Beneficiary>",
        "<Beneficiary>",
        "<CLIENT_ID>7</CLIENT_ID>",
        "<DOB>1/31/1962</DOB>",
        "<First>Pat</First>",
        "<HomePhone>518-555-0100</HomePhone>",
        "<Last>Jones</Last>",
        "<Mi></Mi>",
        "<Relationship>Spouse</Relationship>",
        "<SSN>000-00-0003</SSN>",
        "<Occupation></Occupation>",
        "<Email>pat@client.test</Email>",
        "</Beneficiary>",
        "</Beneficiaries>",
    };
    EXPECT_EQ(contact, expected);
    // Nothing may follow the contact record except the closing root tag.
    EXPECT_EQ(l.mid(l.size() - 2), (QStringList{"</ContactRecord>", "</LADATA>"}));
    EXPECT_TRUE(wellFormed(BuildLaserAppData(ctx.dbPELK, 7)));
}

TEST_F(LaserAppExport, WithoutSpouseTheSpouseElementsAreEmptyAndWithoutOthersThereAreNoBeneficiaries)
{
    const QStringList alone = section(lines(), "ContactRecord");
    // The filter picks opening tags only, as a closing tag has a slash before the name. Each
    // element stands on one line, so 15 matches are 15 elements.
    const QStringList spouse = alone.filter("<Spouse");
    EXPECT_EQ(spouse.size(), 15);
    // Without a spouse, income and date of birth must be blank too, not a zero or a default date.
    for (const QString &line : spouse)
        EXPECT_TRUE(line.contains("></Spouse")) << line.toStdString();
    EXPECT_EQ(alone.last(), "<SpouseSSN></SpouseSSN>");
    EXPECT_FALSE(alone.contains("<Beneficiaries>"));

    // A wife alone is the spouse and no beneficiary; a profile of "Spouse" makes a spouse too.
    addDependent(1, "Sue", "Wife");
    EXPECT_FALSE(lines().contains("<Beneficiaries>"));
    // Sue has to go first, or she would come before Lee as the first spouse in the table.
    ctx.dbPELK.execute("DELETE FROM DEPEND");
    addDependent(4, "Lee", "Partner", "Spouse");
    const QStringList partner = lines();
    EXPECT_TRUE(partner.contains("<SpouseFirstName>Lee</SpouseFirstName>"));
    // Unlike the wife above, Lee appears twice: the profile makes Lee the spouse, while the
    // relationship "Partner" keeps Lee among the beneficiaries.
    EXPECT_TRUE(partner.contains("<First>Lee</First>"));
}

TEST_F(LaserAppExport, EveryTextStaysWellFormedXml)
{
    // Markup characters, quotes, non-ASCII letters and a stray control character typed in.
    ctx.dbPELK.execute(QString("UPDATE CLIENT SET LastName = :n, FirstName = 'A&B', Occupation = :o"),
                       {{"n", QStringLiteral("O'Brien <Müller> & \"Søn\"")}, {"o", QString("Clerk") + QChar(0x01)}});
    const QByteArray text = BuildLaserAppData(ctx.dbPELK, 7);
    ASSERT_TRUE(wellFormed(text));
    QXmlStreamReader xml(text);
    QString last, occupation;
    // readNextStartElement() returns false at each closing tag, so the second condition carries
    // the loop on to the end of the document. The plain readNext() does not skip an opening tag,
    // because a line break, read as text, stands between one element and the next.
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == QLatin1String("ClientLastName"))
            last = xml.readElementText();
        else if (xml.isStartElement() && xml.name() == QLatin1String("ClientOccupation"))
            occupation = xml.readElementText();
        else
            xml.readNext();
    }
    // Reading the name back gives exactly what was typed, so the escaping loses nothing and is not
    // applied twice.
    EXPECT_EQ(last, QStringLiteral("O'Brien <Müller> & \"Søn\""));
    // XML 1.0 has no way to hold the character 0x01, not even as a reference, so it must be
    // dropped and the rest of the text kept.
    EXPECT_EQ(occupation, "Clerk");
}

TEST_F(LaserAppExport, FileIsTheUsersAloneAndTheProgramGetsItWithoutAShell)
{
    // The umask matters to the mode check below: under 077 a plainly created file would get 0600
    // by itself, and the check would prove nothing.
    testsupport::UsualUmask umask;
    // A stand-in for the forms program: it notes its working folder and arguments.
    const QString program = dir.file("forms program/start");
    // The space in the folder name makes the quotes around the program necessary in the command
    // line.
    QDir().mkpath(dir.file("forms program"));
    {
        // The block closes the script, and so writes it out in full, before it is made executable
        // and run.
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Prints the working folder and then each argument on a line of its own, so an argument
        // split at a space would show as two lines.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > \"$(dirname \"$0\")/started.txt\"\n");
    }
    testsupport::setMode(program, 0700);
    QDir().mkpath(dir.file("private"));
    const QString path = dir.file("private/temp.~ls");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older export");
    }
    // The old file is readable by others. A mode given at creation does not change a file that
    // already exists, so the export has to tighten this one itself.
    testsupport::setMode(path, 0644);

    // Quotes group words as a shell would; ";" and "$(...)" are plain text, never run.
    ExportClientToLaserApp(ctx.dbPELK, 7, dir.file("private"),
                           "\"" + program + "\" --open \"a;b $(touch " + dir.file("ran") + ")\"", nullptr);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
    EXPECT_EQ(testsupport::modeOf(path), 0600);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Comparing the whole file also shows that nothing of the older export is left in it.
    EXPECT_EQ(written.readAll(), BuildLaserAppData(ctx.dbPELK, 7));

    const QString started = dir.file("forms program/started.txt");
    // The program runs on its own, so its note is awaited for at most 200 times 20 ms, or about 4
    // seconds.
    for (int i = 0; i < 200 && !QFile::exists(started); ++i)
        QTest::qWait(20);
    // The shell creates the file before printf fills it, so its existence alone does not mean the
    // text is there.
    QTest::qWait(50);
    QFile noted(started);
    ASSERT_TRUE(noted.open(QIODevice::ReadOnly));
    // The private folder is the working folder, and the export's path comes last, after the
    // configured arguments. The quoted text arrives as one argument with its quotes removed.
    EXPECT_EQ(QString::fromUtf8(noted.readAll()).split('\n', Qt::SkipEmptyParts),
              (QStringList{dir.file("private"), "--open", "a;b $(touch " + dir.file("ran") + ")", path}));
    // Had a shell read the command line, the touch inside it would have created this file.
    EXPECT_FALSE(QFile::exists(dir.file("ran")));

    // A program gone meanwhile: the file stays for the screen to remove.
    ExportClientToLaserApp(ctx.dbPELK, 7, dir.file("private"), dir.file("gone/start"), nullptr);
    EXPECT_EQ(messages.lastText(), "Error executing laser app");
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(LaserAppExport, ScreenOffersTheExportOnlyWhenTheProgramIsSetUp)
{
    // Only the folder is set at first, so the missing program alone accounts for the disabled
    // action.
    ctx.UserIni->writeString("Directories", "Private", dir.file("private"));
    QDir().mkpath(dir.file("private"));
    {
        TfmClient &w = open();
        EXPECT_TRUE(w.LaserAppProgram.isEmpty());
        EXPECT_FALSE(w.ExportToLaserApp1->isEnabled());
        w.close();
        QApplication::processEvents();
    }
    // This program does nothing and succeeds, so the exported file is still there to be read after
    // the start.
    ctx.UserIni->writeString("LaserApp", "Program", "/bin/true");
    TfmClient &w = open();
    EXPECT_EQ(w.LaserAppProgram, "/bin/true");
    // Triggering a disabled action does nothing, so going on would only give misleading failures
    // further down.
    ASSERT_TRUE(w.ExportToLaserApp1->isEnabled());
    w.ExportToLaserApp1->trigger();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
    QFile file(dir.file("private/temp.~ls"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<ClientLastName>Jones</ClientLastName>"));
    file.close();
    w.close();
    QApplication::processEvents();
    // The file holds personal data and lasts only as long as the screen: closing the window
    // removes it.
    EXPECT_FALSE(QFile::exists(dir.file("private/temp.~ls")));
}

} // namespace
