/*
 * Checks the word processing dialogs: the defaults window, the merge field and date pickers, and
 * the document properties. The defaults window stores font, size and margins in an ini section
 * named after its category, and ApplyWPDefaults later reads that section and sets up an editor.
 * Most tests follow this path, writing through the dialog or straight into the file and then
 * looking at the editor. Category has to be set before the dialog is shown, since showing it loads
 * the values.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include "clients/fmmergefields.h"
#include "clients/fmselectdtformat.h"
#include "clients/fmwpprop.h"
#include "clients/fmwpsetup.h"
#include "clients/wpdefaults.h"
#include "platform/config/inifile.h"
#include "platform/os/clock.h"
#include "platform/wp/editor.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

namespace {

// Gives each test its own empty ini file. The directory is declared before ini because members are
// initialised in that order and ini needs the path.
class WPDefaults : public testing::Test
{
protected:
    testsupport::TempDir dir;
    config::IniFile ini{dir.file("PELKW.INI")};
    testsupport::ScriptedMessages messages;
};

// The dialog and ApplyWPDefaults each have their own fallback size for a missing entry, 10 and 8.
// They agree on the margins: 1.0 inch is 1440 twips.
TEST_F(WPDefaults, FreshFileShowsTenPointsButAppliesEight)
{
    TfmWPSetup dlg(nullptr, &ini);
    dlg.Category = "ClientNotes";
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Word Processing Defaults");
    EXPECT_EQ(dlg.CategoryList->currentText(), "ClientNotes");
    EXPECT_EQ(dlg.FontList->currentText(), "Arial");
    EXPECT_EQ(dlg.FontSize->text(), "10");
    // The input mask pads the shown text with blanks, hence the trimming.
    for (QLineEdit *m : {dlg.LM, dlg.RM, dlg.TM, dlg.BM})
        EXPECT_EQ(m->displayText().trimmed(), "1.0");

    wp::Editor editor;
    ApplyWPDefaults(&editor, &ini, "ClientNotes");
    EXPECT_EQ(editor.currentCharFormat().fontFamilies().toStringList(), QStringList{"Arial"});
    EXPECT_EQ(editor.currentCharFormat().fontPointSize(), 8);
    const wp::PageSetup page = editor.pageSetup();
    EXPECT_EQ(page.leftMargin, 1440);
    EXPECT_EQ(page.rightMargin, 1440);
    EXPECT_EQ(page.topMargin, 1440);
    EXPECT_EQ(page.bottomMargin, 1440);
    // Typing after the defaults gets them.
    QTest::keyClicks(&editor, "x");
    QTextCursor c(editor.document());
    // A cursor reports the format of the character before it, so position 1 describes the typed
    // "x".
    c.setPosition(1);
    EXPECT_EQ(c.charFormat().fontPointSize(), 8);
}

// A twip is 1/1440 inch. 0.75 gives exactly 1080, while 1.999 gives 2878.56 and is cut to 2878,
// not rounded up.
TEST_F(WPDefaults, SavedValuesAreAppliedInTwipsTruncated)
{
    TfmWPSetup dlg(nullptr, &ini);
    dlg.Category = "QuickWrite";
    dlg.show();
    // The font has to be installed where the test runs. Otherwise findText() returns -1 and
    // nothing is selected.
    dlg.FontList->setCurrentIndex(dlg.FontList->findText("Times New Roman"));
    dlg.FontSize->setText("12");
    dlg.LM->setText("0.75");
    dlg.RM->setText("1.999");
    dlg.BitBtnOk->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(ini.readString("QuickWrite", "FontName"), "Times New Roman");
    EXPECT_EQ(ini.readString("QuickWrite", "FontSize"), "12");

    wp::Editor editor;
    ApplyWPDefaults(&editor, &ini, "QuickWrite");
    EXPECT_EQ(editor.currentCharFormat().fontFamilies().toStringList(), QStringList{"Times New Roman"});
    EXPECT_EQ(editor.currentCharFormat().fontPointSize(), 12);
    EXPECT_EQ(editor.pageSetup().leftMargin, 1080);
    EXPECT_EQ(editor.pageSetup().rightMargin, 2878);
}

TEST_F(WPDefaults, MarginsOfThreeDecimalsLoseNoTwip)
{
    // Inches as the dialog saves them (blanks fill the mask) and the twips they stand for:
    // truncated where the product has a fraction, exact where it has none.
    struct Case
    {
        const char *inches;
        int twips;
    } cases[] = {
        {"0.7  ", 1008}, {"0.35 ", 504}, {"1.1  ", 1584}, {"2.3  ", 3312}, {"1.999", 2878}, {"0.001", 1}, {"9.999", 14398},
    };
    // The exact cases guard against binary fractions: 2.3 times 1440 comes out just below 3312 in
    // doubles, so plain truncation would lose a twip and give 3311.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.inches);
        ini.writeString("AgentNotes", "TopMargin", c.inches);
        wp::Editor editor;
        ApplyWPDefaults(&editor, &ini, "AgentNotes");
        EXPECT_EQ(editor.pageSetup().topMargin, c.twips);
    }
}

// An empty font size quietly falls back to 8, but an unreadable margin raises an error message.
// Margins are taken in the order left, right, top: left becomes 720, right fails, and top stays at
// 1440 instead of the 360 that 0.25 would give. One message is shown for the whole call.
TEST_F(WPDefaults, BadValues)
{
    ini.writeString("Email", "FontSize", "");
    ini.writeString("Email", "LeftMargin", "0.5");
    ini.writeString("Email", "RightMargin", " .   ");
    ini.writeString("Email", "TopMargin", "0.25");
    wp::Editor editor;
    ApplyWPDefaults(&editor, &ini, "Email");
    EXPECT_EQ(editor.currentCharFormat().fontPointSize(), 8);
    // The margins before the bad one took their values; it and the later ones did not.
    EXPECT_EQ(editor.pageSetup().leftMargin, 720);
    EXPECT_EQ(editor.pageSetup().rightMargin, 1440);
    EXPECT_EQ(editor.pageSetup().topMargin, 1440);
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Error);
    EXPECT_EQ(messages.lastText(), "'.' is not a valid floating point value");
}

TEST_F(WPDefaults, UninstalledFontIsSavedEmptyAndAppliedSo)
{
    ini.writeString("AgentNotes", "FontName", "No Such Font Anywhere");
    TfmWPSetup dlg(nullptr, &ini);
    dlg.Category = "AgentNotes";
    dlg.show();
    // A font name missing from the list selects nothing, so OK stores an empty name over the old
    // one.
    EXPECT_EQ(dlg.FontList->currentIndex(), -1);
    dlg.BitBtnOk->click();
    EXPECT_TRUE(ini.valueExists("AgentNotes", "FontName"));
    // The fallback "x" would come back if the entry were missing, so this tells an empty entry
    // from an absent one. ApplyWPDefaults makes the same distinction and does not fall back to
    // Arial.
    EXPECT_EQ(ini.readString("AgentNotes", "FontName", "x"), "");
    wp::Editor editor;
    ApplyWPDefaults(&editor, &ini, "AgentNotes");
    EXPECT_EQ(editor.currentCharFormat().fontFamilies().toStringList(), QStringList{""});
}

TEST_F(WPDefaults, ChangingTheCategoryWritesOnlyTheNewSection)
{
    ini.writeString("Email", "FontSize", "14");
    TfmWPSetup dlg(nullptr, &ini);
    dlg.Category = "ClientNotes";
    dlg.show();
    // Switching loads the values of the new section and makes it the one that OK writes. The
    // section shown first is not saved on the way, so ClientNotes never appears in the file.
    dlg.CategoryList->setCurrentIndex(dlg.CategoryList->findText("Email"));
    EXPECT_EQ(dlg.Category, "Email");
    EXPECT_EQ(dlg.FontSize->text(), "14");
    dlg.FontSize->setText("9");
    dlg.BitBtnOk->click();
    EXPECT_EQ(ini.readString("Email", "FontSize"), "9");
    EXPECT_FALSE(ini.sectionExists("ClientNotes"));
}

// The list shows no selection for a name it does not hold, but Category keeps the name and still
// decides the section.
TEST_F(WPDefaults, UnknownCategoryIsStillTheSectionReadAndWritten)
{
    TfmWPSetup dlg(nullptr, &ini);
    dlg.Category = "SomethingElse";
    dlg.show();
    EXPECT_EQ(dlg.CategoryList->currentIndex(), -1);
    EXPECT_EQ(dlg.CategoryList->count(), 18);
    dlg.BitBtnCancel->click();
    EXPECT_FALSE(ini.sectionExists("SomethingElse"));
    // Clicking works on the closed dialog too, so one dialog shows both that Cancel writes nothing
    // and that OK does.
    dlg.BitBtnOk->click();
    EXPECT_EQ(ini.readString("SomethingElse", "FontSize"), "10");
}

TEST(MergeFieldPicker, OkNeedsAnEntry)
{
    TfmMergeFields dlg;
    EXPECT_EQ(dlg.windowTitle(), "Merge Fields");
    ASSERT_EQ(dlg.ListBox1->count(), 69);
    dlg.show();
    // Without a selected entry OK must leave the dialog open. After row 41 is chosen, the same
    // click accepts and hands back both the index and the text.
    dlg.OKBtn->click();
    EXPECT_TRUE(dlg.isVisible());
    dlg.ListBox1->setCurrentRow(41);
    dlg.OKBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.FieldIndex, 41);
    EXPECT_EQ(dlg.FieldName, "h:na/p\t");
}

TEST(DateTimePicker, LinesAreTheDateInEighteenForms)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Two seconds before the new year, so the five-second step below crosses into 2025 and would
    // change the lines if they were made again.
    os::FixedClock clock(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)));
    TfmSelectDTFormat dlg;
    dlg.show();
    ASSERT_EQ(dlg.TextListBox1->count(), 18);
    EXPECT_EQ(dlg.TextListBox1->item(0)->text(), "12/31/2024");
    EXPECT_EQ(dlg.TextListBox1->item(12)->text(), "Tuesday, December 31, 2024");
    EXPECT_EQ(dlg.TextListBox1->item(13)->text(), "12/31/2024 - 11:59pm");
    EXPECT_EQ(dlg.TextListBox1->item(17)->text(), "12312024.23:59:58 ");
    // Nothing is selected yet, which must give an empty text and not the first line.
    EXPECT_EQ(dlg.SelectedText(), "");
    dlg.TextListBox1->setCurrentRow(6);
    EXPECT_EQ(dlg.SelectedText(), "31-Dec-2024");
    // The lines stay as they were made when the dialog first showed.
    clock.advanceSecs(5);
    dlg.hide();
    dlg.show();
    EXPECT_EQ(dlg.TextListBox1->item(17)->text(), "12312024.23:59:58 ");
    // The default locale belongs to the whole process, so it is set to C again for tests that run
    // later.
    QLocale::setDefault(QLocale::c());
}

TEST(DocumentProperties, WrittenBackOnOkOnly)
{
    wp::Editor editor;
    editor.setDocumentInfo({"Old title", "Old subject", ""});
    // EditDocumentProperties blocks until the dialog closes. The steps are therefore queued first
    // and run inside the dialog's own event loop, where activeModalWidget() finds it.
    QTimer::singleShot(0, [] {
        auto *dlg = qobject_cast<TfmWPProp *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->Title->text(), "Old title");
        EXPECT_EQ(dlg->Subject->text(), "Old subject");
        dlg->Title->setText("New title");
        dlg->Comment->setText("A comment");
        dlg->OKBtn->click();
    });
    EXPECT_TRUE(TfmWPProp::EditDocumentProperties(&editor));
    // The subject was not edited and must come back unchanged beside the two new values.
    EXPECT_EQ(editor.documentInfo(), (wp::DocumentInfo{"New title", "Old subject", "A comment"}));
    QTimer::singleShot(0, [] {
        auto *dlg = qobject_cast<TfmWPProp *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->Title->setText("Ignored");
        dlg->CancelBtn->click();
    });
    // Cancel returns false and drops the typed title, so the editor keeps the one stored by the
    // first round.
    EXPECT_FALSE(TfmWPProp::EditDocumentProperties(&editor));
    EXPECT_EQ(editor.documentInfo().title, "New title");
}

} // namespace
