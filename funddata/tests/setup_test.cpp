/*
 * Drives the setup dialog and the access password check against a real ini file in a temporary
 * folder, with message boxes and input prompts answered by a script. The dialog tests load a file
 * into TfmSetup, edit or leave its fields, press Save or Cancel, and then read the file afresh to
 * see what reached the disk. The password tests cover the hash functions alone, the dialog alone,
 * and then RunVykAccessCheck and VykAccessPassword, where stored older forms turn into a hash on
 * the first right entry. Scripted answers have to be queued before the call that asks for them.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "funddata/accesspassword.h"
#include "funddata/fmsetup.h"
#include "funddata/passworddlg.h"
#include "funddata/vyksettings.h"
#include "platform/config/inifile.h"
#include "platform/secret/passwordhash.h"
#include "platform/secret/secret.h"
#include "shell/core/storedpassword.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

using namespace funddata;

namespace {

// googletest builds a new fixture for each test, so no test sees another's ini file, queued
// answers or recorded messages.
struct SetupFixture : ::testing::Test
{
    testsupport::TempDir dir;
    testsupport::ScriptedMessages messages;
    // Initialised from dir, so it must stay declared after it: members are built in order of
    // declaration.
    QString iniPath = dir.file("PELKW.INI");

    void writeIni(const QByteArray &text) { dir.write("PELKW.INI", text); }
    // Opens the file again on every call, so a test sees what was saved and not what its own
    // IniFile object holds in memory. The "<missing>" fallback keeps an absent key apart from one
    // stored empty.
    QString value(const QString &section, const QString &key)
    {
        return config::IniFile(iniPath).readString(section, key, "<missing>");
    }
};

} // namespace

TEST_F(SetupFixture, ShowsEveryKeyAndSaveWritesItBackWithPasswordsProtected)
{
    // Port, Binary and PassiveMode are the opposite of or different from the defaults (21, on,
    // off), so a dialog that ignored the file would fail the checks below. Both passwords start in
    // the scrambled form, which the dialog must still be able to read.
    writeIni("[VYK]\r\nZip=/data/zip\r\nWork=/data/work\r\nLog=/data/log\r\nHostName=files.example.org\r\n"
             "UserName=agent7\r\nFTPPassword=" + ScrambleText("ftp pw").toLatin1() + "\r\n"
             "HostDir=/svc\r\nTidepost=123456789\r\nZipPassword=" + ScrambleText("zip pw").toLatin1() + "\r\n"
             "Port=2121\r\nBinary=0\r\nPassiveMode=1\r\n[Databases]\r\nVykDB=/data/vyk.abs\r\n");
    config::IniFile ini(iniPath);
    TfmSetup setup(ini);
    EXPECT_EQ(setup.windowTitle(), "Vyk Tide Post Setup");
    EXPECT_EQ(setup.ArchiveFolder->text(), "/data/zip");
    EXPECT_EQ(setup.ImportFolder->text(), "/data/work");
    EXPECT_EQ(setup.DatabaseFolder->text(), "/data/vyk.abs");
    EXPECT_EQ(setup.LogFilesFolder->text(), "/data/log");
    EXPECT_EQ(setup.HostName->text(), "files.example.org");
    EXPECT_EQ(setup.UserName->text(), "agent7");
    EXPECT_EQ(setup.Password->text(), "ftp pw");
    EXPECT_EQ(setup.Password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(setup.TidePostFolder->text(), "/svc");
    EXPECT_EQ(setup.ClientID->text(), "123456789");
    EXPECT_EQ(setup.ZipPassword->text(), "zip pw");
    EXPECT_EQ(setup.ZipPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(setup.Port->text(), "2121");
    EXPECT_FALSE(setup.BinaryMode->isChecked());
    EXPECT_TRUE(setup.PassiveMode->isChecked());

    setup.show();
    setup.ArchiveFolder->setText("/new/zip");
    setup.Password->setText("new ftp pw");
    setup.ZipPassword->setText("new zip pw");
    setup.BinaryMode->setChecked(true);
    setup.PassiveMode->setChecked(false);
    setup.DatabaseFolder->setText("/new/vyk.abs");
    setup.SaveBtn->click();
    EXPECT_EQ(setup.result(), QDialog::Accepted);
    EXPECT_EQ(messages.count(), 0);

    EXPECT_EQ(value("VYK", "Zip"), "/new/zip");
    // Work was not edited, so Save has to write back the value it loaded.
    EXPECT_EQ(value("VYK", "Work"), "/data/work");
    EXPECT_EQ(value("VYK", "Binary"), "1");
    EXPECT_EQ(value("VYK", "PassiveMode"), "0");
    EXPECT_EQ(value("Databases", "VykDB"), "/new/vyk.abs");
    EXPECT_EQ(value("VYK", "Port"), "2121");
    // Each password must have left the scrambled form: the stored value neither contains the plain
    // text nor equals its scrambling, yet ReadStoredPassword still gives the plain text back.
    for (const auto &[key, plain] : {std::pair{"FTPPassword", "new ftp pw"}, std::pair{"ZipPassword", "new zip pw"}}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(value("VYK", key).contains(plain));
        EXPECT_NE(value("VYK", key), ScrambleText(plain));
        EXPECT_EQ(ReadStoredPassword(config::IniFile(iniPath), "VYK", key), plain);
    }
}

TEST_F(SetupFixture, PasswordsProtectedElsewhereAreAskedForAgainNeverShownEmpty)
{
    {
        // Both passwords are protected under the first key file; the switch to a second one below
        // is what makes them unreadable.
        config::IniFile ini(iniPath);
        secret::setKeyFile(dir.file("mine/user.key"));
        ASSERT_TRUE(WriteStoredPassword(ini, "VYK", "FTPPassword", "ftp pw"));
        ASSERT_TRUE(WriteStoredPassword(ini, "VYK", "ZipPassword", "zip pw"));
    }
    // The configuration copied to a machine whose key cannot read them.
    secret::setKeyFile(dir.file("other/user.key"));
    // The prompts come up while TfmSetup is being constructed, so both answers must be queued
    // before that. They are used in order: the first prompt, for Password, gets text, and the
    // second, for ZIP Password, is cancelled.
    messages.answerNextInput(QString("ftp typed"));
    messages.answerNextInput(std::nullopt);
    config::IniFile ini(iniPath);
    TfmSetup setup(ini);
    // Done ahead of the checks, because a failing ASSERT_EQ returns from the test at once and
    // would skip a later call.
    secret::setKeyFile({});
    EXPECT_EQ(messages.texts(),
              QStringList({"The stored Password cannot be read here: it was saved on another computer or by another "
                           "user. Please type it again.",
                           "The stored ZIP Password cannot be read here: it was saved on another computer or by "
                           "another user. Please type it again."}));
    ASSERT_EQ(messages.inputsShown().size(), 2);
    EXPECT_TRUE(messages.inputsShown()[0].password);
    EXPECT_EQ(setup.Password->text(), "ftp typed");
    // A cancelled prompt leaves the field empty, after the user has been told why.
    EXPECT_EQ(setup.ZipPassword->text(), "");
}

TEST_F(SetupFixture, DefaultsShownForMissingKeysAndStoredBySave)
{
    // ini is the file's starting text; the other members are what the fields must show for it.
    struct Case
    {
        const char *name;
        QByteArray ini;
        QString host, hostDir, clientId, port;
        bool binary, passive;
    };
    // Missing and empty are not the same for every key. A missing HostName gives the current host,
    // but an empty one stays empty; likewise Port gives 21 when missing and "" when empty. HostDir
    // and Tidepost fall back to their defaults in both cases. The former host is replaced by the
    // current one, while any other host is kept.
    const Case cases[] = {
        {"no section", "", kCurrentServiceHost, "/tf/Tidepost", kDefaultClientId, "21", true, false},
        {"former host", "[VYK]\r\nHostName=" + kFormerServiceHost.toLatin1() + "\r\n", kCurrentServiceHost,
         "/tf/Tidepost", kDefaultClientId, "21", true, false},
        {"empty values", "[VYK]\r\nHostName=\r\nHostDir=\r\nTidepost=\r\nPort=\r\n", "", "/tf/Tidepost",
         kDefaultClientId, "", true, false},
        {"other host", "[VYK]\r\nHostName=mirror.example.net\r\n", "mirror.example.net", "/tf/Tidepost",
         kDefaultClientId, "21", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the IniFile is opened, so that a round starts from its own text and not
        // from what the previous round saved.
        writeIni(c.ini);
        config::IniFile ini(iniPath);
        TfmSetup setup(ini);
        EXPECT_EQ(setup.HostName->text(), c.host);
        EXPECT_EQ(setup.TidePostFolder->text(), c.hostDir);
        EXPECT_EQ(setup.ClientID->text(), c.clientId);
        EXPECT_EQ(setup.Port->text(), c.port);
        EXPECT_EQ(setup.BinaryMode->isChecked(), c.binary);
        EXPECT_EQ(setup.PassiveMode->isChecked(), c.passive);
        // Saving without an edit stores the values shown: in the "no section" case HostName then
        // reads back as the current host instead of "<missing>".
        setup.SaveBtn->click();
        EXPECT_EQ(value("VYK", "HostName"), c.host);
        EXPECT_EQ(value("VYK", "HostDir"), c.hostDir);
        EXPECT_EQ(value("VYK", "Tidepost"), c.clientId);
    }
}

TEST_F(SetupFixture, CancelLeavesTheFileUntouched)
{
    writeIni("[VYK]\r\nZip=/a\r\n");
    // Compared as raw bytes, so even a rewrite that kept the values but changed the layout would
    // be noticed.
    const QByteArray before = dir.read("PELKW.INI");
    config::IniFile ini(iniPath);
    TfmSetup setup(ini);
    setup.ArchiveFolder->setText("/b");
    setup.Password->setText("x");
    setup.CancelBtn->click();
    EXPECT_EQ(setup.result(), QDialog::Rejected);
    EXPECT_EQ(dir.read("PELKW.INI"), before);
}

TEST_F(SetupFixture, SaveThatCannotWriteSaysSoAndStaysOpen)
{
    // The folder does not exist, which is what makes the save fail.
    config::IniFile ini(dir.file("no-such-folder/PELKW.INI"));
    TfmSetup setup(ini);
    setup.show();
    setup.SaveBtn->click();
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Error);
    EXPECT_TRUE(setup.isVisible());
    EXPECT_NE(setup.result(), QDialog::Accepted);
}

// --- the access password --------------------------------------------------------------------

TEST(AccessPasswordHash, SaltedAndExact)
{
    // Hashing the same text twice gives two different strings, so stored hashes cannot be compared
    // for equality; verifyAccessPassword has to be used.
    const QString a = hashAccessPassword("Secret");
    const QString b = hashAccessPassword("Secret");
    EXPECT_TRUE(isAccessPasswordHash(a));
    EXPECT_NE(a, b) << "the same password hashed twice must differ by its salt";
    EXPECT_FALSE(a.contains("Secret"));
    EXPECT_TRUE(verifyAccessPassword("Secret", a));
    EXPECT_TRUE(verifyAccessPassword("Secret", b));
    // Case changes, a trailing space, the empty text and a missing last letter all fail: the entry
    // is neither trimmed nor case-folded.
    for (const char *wrong : {"secret", "SECRET", "Secret ", "", "Secre"})
        EXPECT_FALSE(verifyAccessPassword(wrong, a)) << wrong;

    QString tampered = a;
    // Swaps in B where the character is A, and A otherwise, so the result differs from the
    // original whatever the hash was.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == u'A' ? u'B' : u'A';
    EXPECT_FALSE(verifyAccessPassword("Secret", tampered));
    // Malformed values must be refused and not crash: nothing at all, the scheme name alone, a
    // non-number or a zero in the field after it, and plain text that equals the password.
    for (const char *bad : {"", "$pbkdf2-sha256$", "$pbkdf2-sha256$x$AAAA$AAAA", "$pbkdf2-sha256$0$AAAA$AAAA", "Secret"})
        EXPECT_FALSE(verifyAccessPassword("Secret", bad)) << bad;
}

TEST_F(SetupFixture, PasswordDialogRefusesAWrongPasswordWithoutLimitAndKeepsAsking)
{
    TPasswordDlg dlg;
    // The dialog leaves the decision to this callback, so it can be tested with no ini file or
    // stored hash.
    dlg.checkPassword = [](const QString &t) { return t == "Secret"; };
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Access Authentication");
    EXPECT_EQ(dlg.Password->echoMode(), QLineEdit::Password);
    for (const char *wrong : {"secret", "SECRET", "", "Secret1"}) {
        SCOPED_TRACE(wrong);
        dlg.Password->setText(wrong);
        dlg.OKBtn->click();
        EXPECT_EQ(messages.lastText(), "Invalid Password");
        EXPECT_EQ(messages.lastKind(), ui::MsgKind::Error);
        // Each refusal empties the field and leaves the dialog open, so the next try starts clean.
        EXPECT_TRUE(dlg.Password->text().isEmpty());
        EXPECT_TRUE(dlg.isVisible());
    }
    dlg.Password->setText("Secret");
    dlg.OKBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Four wrong tries, four messages; the right one adds none.
    EXPECT_EQ(messages.count(), 4);
}

TEST_F(SetupFixture, NoPasswordAsksForOneCancelClosesEmptyAsksAgain)
{
    config::IniFile ini(iniPath);

    // No ini file has been written, so there is no password yet and the check asks for a new one.
    // Cancelling that prompt refuses entry.
    messages.answerNextInput(std::nullopt);
    EXPECT_FALSE(RunVykAccessCheck(ini));
    ASSERT_EQ(messages.inputsShown().size(), 1);
    EXPECT_EQ(messages.inputsShown()[0].caption, "Set Password");
    EXPECT_EQ(messages.inputsShown()[0].prompt, "Password");
    EXPECT_TRUE(messages.inputsShown()[0].password);

    // Confirming an empty text lets the user in but sets no password, so the next check prompts
    // again: one cancelled and two empty prompts make the three counted below.
    messages.answerNextInput(QString());
    EXPECT_TRUE(RunVykAccessCheck(ini));
    messages.answerNextInput(QString());
    EXPECT_TRUE(RunVykAccessCheck(ini));
    EXPECT_EQ(messages.inputsShown().size(), 3) << "an empty password asks again next time";

    messages.answerNextInput(QString("Secret"));
    EXPECT_TRUE(RunVykAccessCheck(ini));
    const QString stored = value("VYK", "Password");
    EXPECT_TRUE(isAccessPasswordHash(stored));
    EXPECT_FALSE(stored.contains("Secret"));
    EXPECT_TRUE(VykAccessPassword(ini).isSet());
}

namespace {

// Answers the modal password dialog once it shows: types each text in turn and presses OK, or
// presses Cancel when the text is null.
void answerPasswordDialog(QStringList typed)
{
    // The timer only queues the work, so this must be called before the code that opens the
    // dialog, whose own event loop then runs it. If no password dialog is active yet, it queues
    // itself again. The texts are captured by value because the function has returned by then.
    QTimer::singleShot(0, [typed]() mutable {
        auto *dlg = qobject_cast<TPasswordDlg *>(QApplication::activeModalWidget());
        if (!dlg) {
            answerPasswordDialog(typed);
            return;
        }
        for (const QString &t : typed) {
            // Null and empty differ here: QString() presses Cancel, while "" would be typed and
            // confirmed.
            if (t.isNull()) {
                dlg->CancelBtn->click();
                return;
            }
            dlg->Password->setText(t);
            // A refused text leaves the same dialog open, so the loop can go on using dlg; an
            // accepted text should therefore be the last in the list.
            dlg->OKBtn->click();
        }
    });
}

} // namespace

TEST_F(SetupFixture, SetPasswordGuardsTheManagerWithTheExactText)
{
    config::IniFile ini(iniPath);
    ASSERT_TRUE(VykAccessPassword(ini).set("Secret"));

    // The wrong text gives the one message expected below, and the right one then closes the
    // dialog within the same check.
    answerPasswordDialog({"secret", "Secret"});
    EXPECT_TRUE(RunVykAccessCheck(ini));
    EXPECT_EQ(messages.texts(), QStringList{"Invalid Password"});
    // With a password set, the check goes to the password dialog and not to the "Set Password"
    // prompt.
    EXPECT_TRUE(messages.inputsShown().isEmpty());

    // After a wrong try, the null text presses Cancel, and the check refuses entry.
    answerPasswordDialog({"wrong", QString()});
    EXPECT_FALSE(RunVykAccessCheck(ini));
}

TEST_F(SetupFixture, OlderStoredFormsAreAcceptedOnceThenReplacedByAHash)
{
    // store puts "Secret" into the ini in one of the older forms.
    struct Case { const char *name; std::function<void(config::IniFile &)> store; };
    const Case cases[] = {
        {"scrambled", [](config::IniFile &ini) { ini.writeString("VYK", "Password", ScrambleText("Secret")); }},
        {"protected", [](config::IniFile &ini) { WriteStoredPassword(ini, "VYK", "Password", "Secret"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        config::IniFile ini(iniPath);
        c.store(ini);
        VykAccessPassword access(ini);
        EXPECT_TRUE(access.isSet());
        // The wrong try has to come first: once the right text is accepted the value becomes a
        // hash, and the check that it was left alone would mean nothing.
        EXPECT_FALSE(access.check("secret"));
        EXPECT_FALSE(isAccessPasswordHash(value("VYK", "Password"))) << "a wrong try changes nothing";
        EXPECT_TRUE(access.check("Secret"));
        EXPECT_TRUE(isAccessPasswordHash(value("VYK", "Password")));
        // The second right entry is tested against the new hash, through the same access object
        // that read the older form.
        EXPECT_TRUE(access.check("Secret"));
        EXPECT_FALSE(access.check("SECRET"));
    }
    // An older value that holds the empty text guards nothing: a new password is asked for.
    config::IniFile ini(iniPath);
    // Replaces the hash left by the last round. What counts is the text the value stands for, so a
    // protected empty text is treated as no password.
    WriteStoredPassword(ini, "VYK", "Password", "");
    EXPECT_FALSE(VykAccessPassword(ini).isSet());
}

TEST_F(SetupFixture, AHashOfFewerRoundsIsMadeAnewOnceTypedRight)
{
    config::IniFile ini(iniPath);
    // Made with fewer rounds than the current setting, so it still verifies but counts as
    // outdated.
    const QString old = secret::hashPassword("Secret", 200000);
    ini.writeString("VYK", "Password", old);
    VykAccessPassword access(ini);
    EXPECT_FALSE(access.check("secret"));
    // Comparing the whole string is enough to show that nothing was rehashed, since a new hash of
    // the same password would carry another salt.
    EXPECT_EQ(value("VYK", "Password"), old) << "a wrong try changes nothing";
    EXPECT_TRUE(access.check("Secret"));
    const QString renewed = value("VYK", "Password");
    EXPECT_TRUE(isAccessPasswordHash(renewed));
    // Being a hash is not enough, as the old value was one too; the new one must also meet the
    // current number of rounds.
    EXPECT_FALSE(secret::isPasswordHashOutdated(renewed)) << renewed.toStdString();
    EXPECT_TRUE(access.check("Secret"));
}
