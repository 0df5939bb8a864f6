// The settings dialogs of the Setup menu, used as a user uses them, against a temporary user
// configuration file and a temporary System database.

#include <QAbstractItemModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include <gtest/gtest.h>

#include "platform/config/inifile.h"
#include "platform/db/database.h"
#include "platform/db/table.h"
#include "platform/secret/secret.h"
#include "platform/ui/dbnavigator.h"
#include "shell/fmabout.h"
#include "shell/fmemailsetup.h"
#include "shell/fmenvelopestyles.h"
#include "shell/fmfaxsetup.h"
#include "shell/fminiprintsetup.h"
#include "shell/fmlabelstyles.h"
#include "shell/fmstartup.h"
#include "shell/core/printstyles.h"
#include "shell/schema/catalogue.h"
#include "shell/core/storedpassword.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

namespace {

// Counts how a dialog closed.
struct Closing
{
    // Counts only what happens after it is built, so it is declared just before the click under
    // test. The lambdas keep a pointer to this object, which must therefore be alive whenever the
    // dialog closes.
    explicit Closing(QDialog &d)
    {
        QObject::connect(&d, &QDialog::accepted, [this] { ++accepted; });
        QObject::connect(&d, &QDialog::rejected, [this] { ++rejected; });
    }
    int accepted = 0;
    int rejected = 0;
};

// Gives each test its own folder, key file, configuration file and scripted messages, so nothing
// stored by one test is seen by the next. Tests change settings through a dialog and then check
// them through a second IniFile, which shows what reached the disk and not what the first object
// remembers.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { secret::setKeyFile(dir.file("key/user.key")); }
    // The key file is a setting of the whole process. It is put back here, while the temporary
    // folder still exists, so that later tests don't keep a path into a deleted one.
    void TearDown() override { secret::setKeyFile({}); }

    QString iniPath() const { return dir.file("PELKW.INI"); }
    // A second reader of the file, as the next dialog or another window reads it.
    std::unique_ptr<config::IniFile> reread() const { return std::make_unique<config::IniFile>(iniPath()); }

    // Must stay ahead of ini, whose initialiser asks it for a path; members are built in the order
    // of declaration.
    testsupport::TempDir dir;
    testsupport::ScriptedMessages msgs;
    config::IniFile ini{dir.file("PELKW.INI")};
};

// ---- E-mail settings -----------------------------------------------------------------------

TEST_F(SettingsTest, EmailSettingsRoundTripWithTheAccountNeverInTheClear)
{
    {
        TfmEmailSetup dlg(nullptr, &ini);
        EXPECT_EQ(dlg.windowTitle(), "E-Mail Settings");
        EXPECT_EQ(dlg.EditPort->text(), "25"); // shown when the key is missing
        EXPECT_EQ(dlg.EditHostPassword->echoMode(), QLineEdit::Password);
        dlg.EditHostName->setText("smtp.example.test");
        dlg.EditUserID->setText("agent-login");
        // The password holds '=' and ';', which have a meaning of their own in INI files, so it
        // also tests that the stored form survives reading back. Its ten characters give the ten
        // asterisks below.
        dlg.EditHostPassword->setText("pa55=word;");
        EXPECT_EQ(dlg.EditHostPassword->displayText(), "**********");
        dlg.EditName->setText("Pat Agent");
        dlg.EditEmailAddress->setText("pat@example.test");
        dlg.EditReplyTo->setText("office@example.test");
        dlg.EditPort->setText("587 (TLS)"); // kept as typed
        dlg.EditSignatureFile->setText("C:\\QUORVIN7\\DOCS\\sig.rtf");
        EXPECT_FALSE(dlg.AllowPlainLogin->isChecked()); // a login goes protected unless the user says so
        dlg.AllowPlainLogin->setChecked(true);
        Closing closing(dlg);
        dlg.OKBtn->click();
        EXPECT_EQ(closing.accepted, 1);
    }
    // The bytes of the file are searched directly, since only they show whether the account can be
    // read without the key. The password is looked for by its first four characters, so a partly
    // changed form would be noticed too.
    const QByteArray raw = dir.read("PELKW.INI");
    EXPECT_FALSE(raw.contains("agent-login"));
    EXPECT_FALSE(raw.contains("pa55"));
    auto again = reread();
    EXPECT_EQ(again->readString("EmailSetup", "HostName"), "smtp.example.test");
    // User ID and password go through ReadStoredPassword, which turns the protected form back into
    // text; the other keys are plain values.
    EXPECT_EQ(ReadStoredPassword(*again, "EmailSetup", "UserID"), "agent-login");
    EXPECT_EQ(ReadStoredPassword(*again, "EmailSetup", "HostAuth"), "pa55=word;");
    EXPECT_EQ(again->readString("EmailSetup", "SMTPPort"), "587 (TLS)");
    EXPECT_TRUE(again->readBool("EmailSetup", "AllowPlainLogin", false));

    TfmEmailSetup shown(nullptr, again.get());
    EXPECT_EQ(shown.EditUserID->text(), "agent-login");
    EXPECT_EQ(shown.EditHostPassword->text(), "pa55=word;");
    EXPECT_EQ(shown.EditName->text(), "Pat Agent");
    EXPECT_EQ(shown.EditEmailAddress->text(), "pat@example.test");
    EXPECT_EQ(shown.EditReplyTo->text(), "office@example.test");
    EXPECT_EQ(shown.EditSignatureFile->text(), "C:\\QUORVIN7\\DOCS\\sig.rtf");
}

TEST_F(SettingsTest, EmailPasswordOfTheOlderFormIsShownAndSavedProtected)
{
    QByteArray old = "[EmailSetup]\r\nHostAuth=";
    // The older form keeps each byte c as 2c - 1, cut to eight bits: 'o' is 111 and becomes 221.
    // The cast to unsigned char keeps the sum right where char is signed.
    for (char c : QByteArray("oldpw"))
        old.append(char((2 * static_cast<unsigned char>(c) - 1) & 0xFF));
    old += "\r\n";
    dir.write("PELKW.INI", old);
    // A new IniFile is opened because the fixture's own was built before this content was written.
    config::IniFile file(iniPath());
    TfmEmailSetup dlg(nullptr, &file);
    EXPECT_EQ(dlg.EditHostPassword->text(), "oldpw");
    dlg.OKBtn->click();
    // The "@P1:" prefix marks the protected form. Pressing OK without touching the password is
    // enough to convert the older value, and the next line checks that it still reads back as the
    // same text.
    EXPECT_TRUE(file.readString("EmailSetup", "HostAuth").startsWith("@P1:"));
    EXPECT_EQ(ReadStoredPassword(*reread(), "EmailSetup", "HostAuth"), "oldpw");
}

TEST_F(SettingsTest, EmailAccountProtectedElsewhereIsAskedForAgainNeverShownEmpty)
{
    // Both values are protected with the fixture's first key, which is replaced just below so that
    // they become unreadable.
    ASSERT_TRUE(WriteStoredPassword(ini, "EmailSetup", "UserID", "agent-login"));
    ASSERT_TRUE(WriteStoredPassword(ini, "EmailSetup", "HostAuth", "pa55"));
    // The configuration copied to another account: its key cannot read the values.
    secret::setKeyFile(dir.file("other/user.key"));
    // The answers are queued before the dialog is built, because its constructor already asks for
    // the values. They are used in order: first the user ID, then the password.
    msgs.answerNextInput(QString("agent-login"));
    msgs.answerNextInput(QString("typed again"));
    TfmEmailSetup dlg(nullptr, &ini);
    // An ASSERT, because the lines below index into the list of messages.
    ASSERT_EQ(msgs.count(), 2);
    EXPECT_EQ(msgs.shown()[0].text, "The stored Host User ID cannot be read here: it was saved on another computer or "
                                    "by another user. Please type it again.");
    EXPECT_EQ(msgs.shown()[1].text, "The stored Host Password cannot be read here: it was saved on another computer or "
                                    "by another user. Please type it again.");
    ASSERT_EQ(msgs.inputsShown().size(), 2);
    // The second input asks for the password and must be marked as one, so that what is typed is
    // not shown.
    EXPECT_TRUE(msgs.inputsShown()[1].password);
    EXPECT_EQ(dlg.EditHostPassword->text(), "typed again");
    // OK protects the retyped values with the key now in use, so both can be read again below
    // without another question.
    dlg.OKBtn->click();
    EXPECT_EQ(ReadStoredPassword(*reread(), "EmailSetup", "HostAuth"), "typed again");
    EXPECT_EQ(ReadStoredPassword(*reread(), "EmailSetup", "UserID"), "agent-login");
}

TEST_F(SettingsTest, CancelWritesNothing)
{
    // Puts a known key into the file first, so that the comparison at the end is made against real
    // content that a stray write would change.
    ini.writeString("FaxSetup", "StationID", "kept");
    const QByteArray before = dir.read("PELKW.INI");
    {
        TfmEmailSetup dlg(nullptr, &ini);
        dlg.EditHostName->setText("changed");
        dlg.CancelBtn->click();
    }
    {
        TfmFaxSetup dlg(nullptr, &ini);
        dlg.EditStationID->setText("changed");
        dlg.CancelBtn->click();
    }
    {
        TfmStartup dlg(nullptr, &ini);
        dlg.StartupList->item(0)->setCheckState(Qt::Checked);
        dlg.CancelBtn->click();
    }
    // Compares the whole file byte for byte, so even a rewrite that changed only the layout or the
    // order of keys would fail.
    EXPECT_EQ(dir.read("PELKW.INI"), before);
}

TEST_F(SettingsTest, FileThatCannotBeWrittenKeepsTheDialogOpenWithAMessage)
{
    // The folder doesn't exist. Reading from such a path merely yields defaults, so the dialog
    // opens normally and the failure comes only when OK tries to save.
    config::IniFile missing(dir.file("no such folder/PELKW.INI"));
    TfmEmailSetup dlg(nullptr, &missing);
    dlg.EditHostName->setText("smtp.example.test");
    Closing closing(dlg);
    dlg.OKBtn->click();
    EXPECT_EQ(closing.accepted, 0);
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_TRUE(msgs.lastText().contains("could not be saved")) << msgs.lastText().toStdString();
    // What the user typed must still be there after the failure, ready for another try.
    EXPECT_EQ(dlg.EditHostName->text(), "smtp.example.test");
}

// ---- Fax settings --------------------------------------------------------------------------

TEST_F(SettingsTest, FaxSettingsRoundTrip)
{
    {
        TfmFaxSetup dlg(nullptr, &ini);
        EXPECT_EQ(dlg.windowTitle(), "Fax Setup");
        EXPECT_EQ(dlg.EditDialAttempts->text(), "3");
        EXPECT_EQ(dlg.EditRetryWait->text(), "60");
        EXPECT_EQ(dlg.FaxClass->checkedId(), 0);
        dlg.EditStationID->setText("+1 555 0100");
        dlg.EditHeader->setText("Pat Agent Insurance");
        dlg.EditDialAttempts->setText("5");
        // The blanks around the number are accepted and dropped: 90 is stored, and the second
        // dialog shows "90".
        dlg.EditRetryWait->setText(" 90 ");
        dlg.UseEnhText->setChecked(true);
        // button() takes the id given to the button in its group, not its position. The same id is
        // what checkedId() returns and what is stored under Class.
        dlg.FaxClass->button(3)->click();
        Closing closing(dlg);
        dlg.OKBtn->click();
        EXPECT_EQ(closing.accepted, 1);
    }
    auto again = reread();
    EXPECT_EQ(again->readInteger("FaxSetup", "DialAttempts", 0), 5);
    EXPECT_EQ(again->readInteger("FaxSetup", "RetryWait", 0), 90);
    EXPECT_EQ(again->readInteger("FaxSetup", "Class", 0), 3);
    TfmFaxSetup shown(nullptr, again.get());
    EXPECT_EQ(shown.EditStationID->text(), "+1 555 0100");
    EXPECT_EQ(shown.EditHeader->text(), "Pat Agent Insurance");
    EXPECT_TRUE(shown.UseEnhText->isChecked());
    EXPECT_EQ(shown.FaxClass->checkedId(), 3);
    EXPECT_EQ(shown.EditRetryWait->text(), "90");
}

TEST_F(SettingsTest, FaxNumberWithLettersIsRefusedBeforeAnythingIsWritten)
{
    struct Case
    {
        const char *name;
        const char *attempts;
        const char *wait;
        const char *refused;
    };
    // Each row spoils one of the two number fields and leaves the other valid, so both checks are
    // reached. An empty field is refused like any other text that is no number, and does not fall
    // back to the default.
    const Case cases[] = {
        {"dial attempts", "3x", "60", "'3x' is not a valid integer value"},
        {"retry wait", "3", "one minute", "'one minute' is not a valid integer value"},
        {"empty retry wait", "3", "", "'' is not a valid integer value"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared on each pass, because texts() is compared below with a list of exactly one
        // message.
        msgs.clear();
        TfmFaxSetup dlg(nullptr, &ini);
        dlg.EditStationID->setText("station");
        dlg.EditHeader->setText("header");
        dlg.EditDialAttempts->setText(c.attempts);
        dlg.EditRetryWait->setText(c.wait);
        Closing closing(dlg);
        dlg.OKBtn->click();
        EXPECT_EQ(closing.accepted, 0);
        EXPECT_EQ(msgs.texts(), QStringList{c.refused});
        // The whole section must be missing. The station and header are valid, so finding them
        // stored would mean that writing began before both numbers had been checked. Earlier
        // passes leave nothing behind either, as they were refused too.
        EXPECT_FALSE(reread()->sectionExists("FaxSetup")) << "keys were written before the check";
        EXPECT_EQ(dlg.EditStationID->text(), "station");
        EXPECT_EQ(dlg.EditDialAttempts->text(), c.attempts);
        EXPECT_EQ(dlg.EditRetryWait->text(), c.wait);
    }
}

// ---- Print defaults ------------------------------------------------------------------------

TEST_F(SettingsTest, PrintDefaultsRoundTrip)
{
    const QStringList fonts = {"Arial", "Courier New", "Times New Roman"};
    {
        TfmIniPrintSetup dlg(nullptr, &ini);
        // The lists are filled from fixed names, so the result does not depend on the fonts
        // installed where the test runs.
        dlg.FillFontLists(fonts);
        EXPECT_EQ(dlg.LabelFontList->currentText(), "Arial");
        EXPECT_EQ(dlg.LabelFontSize->value(), 10);
        EXPECT_EQ(dlg.LabelFontSize->minimum(), 4);
        EXPECT_EQ(dlg.LabelFontSize->maximum(), 36);
        dlg.LabelFontList->setCurrentText("Courier New");
        dlg.LabelFontSize->setValue(12);
        dlg.EnvelopeFontList->setCurrentText("Times New Roman");
        dlg.EnvelopeFontSize->setValue(14);
        dlg.OKBtn->click();
    }
    auto again = reread();
    EXPECT_EQ(again->readString("Labels", "FontName"), "Courier New");
    EXPECT_EQ(again->readInteger("Labels", "FontSize", 0), 12);
    EXPECT_EQ(again->readString("Envelopes", "FontName"), "Times New Roman");
    EXPECT_EQ(again->readInteger("Envelopes", "FontSize", 0), 14);
    TfmIniPrintSetup shown(nullptr, again.get());
    shown.FillFontLists(fonts);
    EXPECT_EQ(shown.LabelFontList->currentText(), "Courier New");
    EXPECT_EQ(shown.EnvelopeFontSize->value(), 14);
}

TEST_F(SettingsTest, PrinterWithoutTheStoredFontLeavesTheFontNameAsStored)
{
    TfmIniPrintSetup dlg(nullptr, &ini);
    // Neither name is Arial, the font used when none is stored, so both boxes are left without a
    // choice (index -1).
    dlg.FillFontLists({"Courier New", "DejaVu Sans"});
    EXPECT_EQ(dlg.LabelFontList->currentIndex(), -1);
    EXPECT_EQ(dlg.EnvelopeFontList->currentIndex(), -1);
    dlg.LabelFontSize->setValue(9);
    dlg.OKBtn->click();
    auto again = reread();
    // With no choice in the box, the name must not be written at all; storing the box's empty text
    // would lose the font name in effect.
    EXPECT_FALSE(again->valueExists("Labels", "FontName"));
    EXPECT_FALSE(again->valueExists("Envelopes", "FontName"));
    EXPECT_EQ(again->readInteger("Labels", "FontSize", 0), 9);
    // The sizes are still saved, including the envelope size nobody changed, which is written as
    // its default of 10.
    EXPECT_EQ(again->readInteger("Envelopes", "FontSize", 0), 10);
}

TEST_F(SettingsTest, PrinterFontsOfferTheNamesLayoutsUse)
{
    // Arial is the font the print defaults start from, so a list without it would open both boxes
    // with nothing chosen.
    EXPECT_TRUE(TfmIniPrintSetup::PrinterFonts().contains("Arial"));
}

// ---- Start-up windows ----------------------------------------------------------------------

TEST_F(SettingsTest, StartupSettingsWriteEveryEntrysAutoStart)
{
    // Only the first entry is preset. The dialog must show it ticked, and unticking it must later
    // be stored as false.
    ini.writeBool("ClientWindow", "AutoStart", true);
    {
        TfmStartup dlg(nullptr, &ini);
        EXPECT_EQ(dlg.windowTitle(), "Startup Settings");
        ASSERT_EQ(dlg.StartupList->count(), 8);
        EXPECT_EQ(dlg.StartupList->item(3)->text(), "Activity Reminder");
        EXPECT_EQ(dlg.StartupList->item(0)->checkState(), Qt::Checked);
        dlg.StartupList->item(0)->setCheckState(Qt::Unchecked);
        dlg.StartupList->item(3)->setCheckState(Qt::Checked);
        dlg.SaveBtn->click();
    }
    auto again = reread();
    // In the same order as the dialog's list, so that index i means the same entry in both: item
    // 3, "Activity Reminder", goes with ActivityReminderWindow.
    const QStringList sections = {"ClientWindow",    "ControlCenterWindow", "ContactManagerWindow",
                                  "ActivityReminderWindow", "WordProcessorWindow", "QuickDialWindow",
                                  "AgentNotesWindow", "MassMailingWindow"};
    for (int i = 0; i < sections.size(); ++i) {
        SCOPED_TRACE(sections[i].toStdString());
        // Checked separately, because readBool() below returns false for a missing key as well and
        // would hide an unticked entry that was never written.
        EXPECT_TRUE(again->valueExists(sections[i], "AutoStart"));
        EXPECT_EQ(again->readBool(sections[i], "AutoStart", false), i == 3);
    }
    TfmStartup shown(nullptr, again.get());
    EXPECT_EQ(shown.StartupList->item(3)->checkState(), Qt::Checked);
    EXPECT_EQ(shown.StartupList->item(0)->checkState(), Qt::Unchecked);
}

// ---- About ---------------------------------------------------------------------------------

// Without its picture the box still opens, with no file error in place of it.
TEST_F(SettingsTest, AboutBoxOpensWithoutItsPicture)
{
    TfmAbout dlg(nullptr, dir.path());
    // Starts as the opposite of what is expected, so the test fails if the callback never runs.
    bool pictureShown = true;
    // Set up before exec(), which returns only once the dialog has closed; the callback is what
    // closes it.
    testsupport::whenModal<TfmAbout>([&](TfmAbout *d) {
        // Must be read while the box is open: isVisible() is false for every child once its window
        // is hidden.
        pictureShown = d->Picture->isVisible();
        EXPECT_TRUE(d->ProductNameLabel->isVisible());
        d->OKBtn->click();
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_FALSE(pictureShown);
    EXPECT_EQ(msgs.count(), 0) << msgs.lastText().toStdString();
}

// The build puts the box's picture beside the program, the system folder's default.
TEST_F(SettingsTest, AboutBoxShowsThePictureTheBuildShips)
{
    const QFileInfo shipped(QStringLiteral(PELK_SHIPPED_ABOUT_PICTURE));
    ASSERT_TRUE(shipped.isFile()) << shipped.filePath().toStdString();
    // The dialog is given only a folder and finds the picture by PictureName, so the shipped file
    // has to carry exactly that name.
    EXPECT_EQ(shipped.fileName(), TfmAbout::PictureName);
    TfmAbout dlg(nullptr, shipped.path());
    bool pictureShown = false;
    testsupport::whenModal<TfmAbout>([&](TfmAbout *d) {
        pictureShown = d->Picture->isVisible();
        d->OKBtn->click();
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_TRUE(pictureShown);
    EXPECT_TRUE(dlg.Picture->hasScaledContents());
    EXPECT_EQ(dlg.Picture->pixmap().size(), QSize(400, 250));
    EXPECT_EQ(dlg.ProductNameLabel->text(), "Quorvin");
    EXPECT_TRUE(dlg.VersionLabel->text().contains("built")) << dlg.VersionLabel->text().toStdString();
    EXPECT_EQ(msgs.count(), 0);
}

// ---- Label and envelope styles -------------------------------------------------------------

class StylesTest : public SettingsTest
{
protected:
    // The base part comes first, as it sets the key file. The styles get a System database of
    // their own, in the same temporary folder.
    void SetUp() override
    {
        SettingsTest::SetUp();
        systemDb.create(dir.file("system.abs"), 4096);
        // The tables come from the program's own catalogue, so these tests run against the columns
        // the dialogs really use.
        for (const char *t : {"LABELS", "ENVELOPE"})
            systemDb.createTable(*schema::findTable(schema::DatabaseId::System, t));
        // The rows go in out of part-number order, so a grid that merely kept the order of
        // insertion would be noticed. Their types 1, 0 and 2 cover the three names shown in the
        // grid: Laser, Pinfed and Inkjet.
        addLabel("5160", "Avery", 1, 3, 10);
        addLabel("4013", "Avery", 0, 1, 0);
        addLabel("3000", "Dennison", 2, 2, 7);
        systemDb.execute("INSERT INTO ENVELOPE (Name, Width, Height) VALUES ('Size 10', 9.5, 4.125), "
                         "('Monarch', 7.5, 3.875)");
    }

    // The measurements are the same for every label; only the type and the counts tell the rows
    // apart.
    void addLabel(const char *part, const char *vendor, int type, int across, int down)
    {
        systemDb.execute("INSERT INTO LABELS (PartNumber, VendorName, LabelType, NumberAcross, NumberDown, "
                         "LabelHeight, LabelWidth, HorizPitch, VertPitch) VALUES (:P, :V, :T, :A, :D, 1, 2.625, 2.75, 1)",
                         {{"P", part}, {"V", vendor}, {"T", type}, {"A", across}, {"D", down}});
    }

    db::Database systemDb;
};

TEST_F(StylesTest, StoredLabelStyleIsFoundShownAndStoredAgain)
{
    ini.writeString("Labels", "CurrentStyle", "5160");
    TfmLabelStyles dlg(nullptr, &systemDb, &ini);
    EXPECT_EQ(dlg.windowTitle(), "Label Styles");
    EXPECT_EQ(dlg.SelectedPanel->text(), "Currently Selected Style: 5160 - Avery");
    EXPECT_EQ(dlg.DBlblstyle->field("PartNumber").asString(), "5160");
    EXPECT_EQ(dlg.StyleModel->currentRow(), 2); // in part-number order: 3000, 4013, 5160

    // The computed column names each label type.
    QAbstractItemModel *m = dlg.Grid->model();
    const int col = TfmLabelStyles::FeedTypeColumn;
    EXPECT_EQ(m->headerData(col, Qt::Horizontal).toString(), "Label Type");
    EXPECT_EQ(m->index(0, col).data().toString(), "Inkjet");
    EXPECT_EQ(m->index(1, col).data().toString(), "Pinfed");
    EXPECT_EQ(m->index(2, col).data().toString(), "Laser");
    // The column has no field behind it to store a change in, so it must not offer editing.
    EXPECT_FALSE(m->flags(m->index(0, col)) & Qt::ItemIsEditable);

    // Every column is titled in words, never by its column name.
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c)
        titles << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Part Number", "Vendor Name", "Label Type", "Type Code", "Label Height",
                                   "Label Width", "Number Across", "Number Down", "Top Margin", "Side Margins",
                                   "Carrier Width", "Horizontal Pitch", "Vertical Pitch"}));

    // Moves the grid from 5160 to the first row, 3000. OK then stores the style of the grid's
    // current row, not the one named in the panel.
    dlg.Navigator->click(ui::DBNavigator::First);
    Closing closing(dlg);
    dlg.OKBtn->click();
    EXPECT_EQ(closing.accepted, 1);
    EXPECT_EQ(reread()->readString("Labels", "CurrentStyle"), "3000");
}

TEST_F(StylesTest, LabelStyleThatNoLongerExistsReadsNotSelectedAndOkStoresTheGridsStyle)
{
    // No row has this part number. The panel says so, while the grid stands on its first row,
    // 3000, and that is what OK stores.
    ini.writeString("Labels", "CurrentStyle", "9999");
    TfmLabelStyles dlg(nullptr, &systemDb, &ini);
    EXPECT_EQ(dlg.SelectedPanel->text(), "Style Not Selected");
    dlg.OKBtn->click();
    EXPECT_EQ(reread()->readString("Labels", "CurrentStyle"), "3000");
}

TEST_F(StylesTest, DefaultStylesAreFoundWhenNoneIsStored)
{
    // No style is stored yet. The label dialog picks 4013 although 3000 sorts first, so it looks
    // for a default of its own and does not simply take the first row.
    TfmLabelStyles labels(nullptr, &systemDb, &ini);
    EXPECT_EQ(labels.SelectedPanel->text(), "Currently Selected Style: 4013 - Avery");
    TfmEnvelopestyles envelopes(nullptr, &systemDb, &ini);
    EXPECT_EQ(envelopes.windowTitle(), "Envelope Styles");
    EXPECT_EQ(envelopes.SelectedPanel->text(), "Currently Selected Style Monarch");
    QStringList titles;
    for (int c = 0; c < envelopes.Grid->model()->columnCount(); ++c)
        titles << envelopes.Grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Name", "Width", "Height", "Delivery From Left", "Delivery From Top",
                                   "Return From Left", "Return From Top"}));
}

TEST_F(StylesTest, StyleAddedInTheGridBecomesTheStoredStyle)
{
    TfmEnvelopestyles dlg(nullptr, &systemDb, &ini);
    dlg.Navigator->click(ui::DBNavigator::Insert);
    dlg.DBenvstyle->field("Name").setString("DL");
    dlg.DBenvstyle->field("Width").setFloat(8.66);
    dlg.DBenvstyle->field("Height").setFloat(4.33);
    dlg.OKBtn->click(); // posts the new row first
    EXPECT_EQ(reread()->readString("Envelopes", "CurrentStyle"), "DL");
    EXPECT_EQ(systemDb.scalar("SELECT Width FROM ENVELOPE WHERE Name = 'DL'").toDouble(), 8.66);
}

TEST_F(StylesTest, StyleRowThatCannotBePostedKeepsTheDialogOpen)
{
    TfmEnvelopestyles dlg(nullptr, &systemDb, &ini);
    dlg.Navigator->click(ui::DBNavigator::Insert);
    dlg.DBenvstyle->field("Name").setString("Monarch"); // already there
    Closing closing(dlg);
    // OK has to post the new row before it may store the style. The name is already taken, so the
    // post fails, the error is shown, and neither the key nor the closing follows.
    dlg.OKBtn->click();
    EXPECT_EQ(closing.accepted, 0);
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_FALSE(reread()->valueExists("Envelopes", "CurrentStyle"));
    dlg.CancelBtn->click(); // drops the row
    EXPECT_EQ(systemDb.scalar("SELECT count(*) FROM ENVELOPE").toInt(), 2);
}

TEST_F(StylesTest, NewStyleRowWithoutItsNameIsNeverStored)
{
    // One way of leaving the new row without a usable name, with what OK should make of it.
    struct Case
    {
        const char *name;
        // Does the typing into the newly inserted row; an empty function leaves the row untouched.
        std::function<void(db::Table &)> type;
        bool closes;
        const char *stored; // [Envelopes] CurrentStyle afterwards; nullptr: not written
    };
    const Case cases[] = {
        {"nothing typed: the row is dropped and the grid's style stored", [](db::Table &) {}, true, "Monarch"},
        {"a size but no name: refused", [](db::Table &t) { t.field("Width").setFloat(5); }, false, nullptr},
        {"a name of blanks: refused", [](db::Table &t) { t.field("Name").setString("   "); }, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        msgs.clear();
        // The first case stores Monarch, so the key is removed before each pass; otherwise the
        // check that nothing was written would find the earlier value.
        ini.deleteKey("Envelopes", "CurrentStyle");
        TfmEnvelopestyles dlg(nullptr, &systemDb, &ini);
        dlg.Navigator->click(ui::DBNavigator::Insert);
        c.type(*dlg.DBenvstyle);
        Closing closing(dlg);
        dlg.OKBtn->click();
        EXPECT_EQ(closing.accepted, c.closes ? 1 : 0);
        if (c.stored)
            EXPECT_EQ(reread()->readString("Envelopes", "CurrentStyle"), c.stored);
        else
            EXPECT_FALSE(reread()->valueExists("Envelopes", "CurrentStyle"));
        EXPECT_EQ(msgs.texts(), c.closes ? QStringList() : QStringList{"Field 'Name' must have a value"});
        // A refused row is still being edited. Cancel drops it, so the count below stays at two
        // and the next case starts from the same table.
        if (!c.closes)
            dlg.CancelBtn->click();
        EXPECT_EQ(systemDb.scalar("SELECT count(*) FROM ENVELOPE").toInt(), 2);
    }
}

TEST_F(StylesTest, StyleTableThatCannotBeOpenedShowsTheErrorAndTheDialogOpensEmpty)
{
    // The table is removed before the dialog is built, so the constructor is what meets and
    // reports the error.
    systemDb.execute("DROP TABLE LABELS");
    TfmLabelStyles dlg(nullptr, &systemDb, &ini);
    EXPECT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_EQ(dlg.Grid->model()->rowCount(), 0);
    EXPECT_EQ(dlg.SelectedPanel->text(), "Style Not Selected");
    Closing closing(dlg);
    // With no row to take a style from, OK closes without writing the key, and whatever was stored
    // before would stay as it was.
    dlg.OKBtn->click();
    EXPECT_EQ(closing.accepted, 1);
    EXPECT_FALSE(reread()->valueExists("Labels", "CurrentStyle"));
}

TEST_F(StylesTest, StyleObjectsReadTheirRowOrTheFirstStyleOrZeros)
{
    {
        TLabelStyle s(systemDb, "5160");
        EXPECT_EQ(s.LabelType, 1);
        EXPECT_EQ(s.NumberAcross, 3);
        EXPECT_EQ(s.NumberDown, 10);
        EXPECT_FLOAT_EQ(s.LabelWidth, 2.625f);
        EXPECT_FLOAT_EQ(s.HorizPitch, 2.75f);
    }
    {
        // An unknown name is no error: the object takes the first row in name order instead.
        TLabelStyle s(systemDb, "nope");
        EXPECT_EQ(s.LabelType, 2); // 3000, the first in name order
        EXPECT_EQ(s.NumberAcross, 2);
    }
    {
        TEnvelopeStyle s(systemDb, "Size 10");
        EXPECT_FLOAT_EQ(s.Width, 9.5f);
        EXPECT_FLOAT_EQ(s.Height, 4.125f);
    }
    // With no rows left there is no first style to fall back on either, so the fields stay at
    // zero.
    systemDb.execute("DELETE FROM ENVELOPE");
    TEnvelopeStyle empty(systemDb, "Size 10");
    EXPECT_EQ(empty.Width, 0.0f);
    EXPECT_EQ(empty.DeliveryFromTop, 0.0f);
}

} // namespace
