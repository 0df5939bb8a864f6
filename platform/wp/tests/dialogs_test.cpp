/*
 * Drives the word processor's dialogs, its ruler and its border painting without running any
 * dialog modally. A test builds a dialog, finds its widgets by object name, sets them as a user
 * would, calls the dialog's methods directly and reads the result back. Where a dialog speaks to
 * the user, a ScriptedMessages object created beforehand takes the message and holds the answer
 * queued for the next question. Dialogs that act on text get an Editor loaded first, and the test
 * then checks both the dialog's state and the editor's text. The spelling tests share a fixture
 * that looks up an installed dictionary and keeps the user dictionary in a temporary directory.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

#include "platform/wp/bordersdialog.h"
#include "platform/wp/bulletsdialog.h"
#include "platform/wp/editor.h"
#include "platform/wp/finddialog.h"
#include "platform/wp/pagesetupdialog.h"
#include "platform/wp/paragraphdialog.h"
#include "platform/wp/printing.h"
#include "platform/wp/ruler.h"
#include "platform/wp/spelldialog.h"
#include "platform/wp/spelling.h"
#include "platform/wp/tabledialog.h"
#include "platform/wp/tabsdialog.h"
#include "testdocs.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

namespace {

// Looks through the whole widget tree below the parent, so the object names given in the dialogs
// are part of what these tests rely on. The check is an EXPECT because gtest's ASSERT macros
// return without a value and cannot be used in a function that returns one; the streamed name
// tells which widget was not found.
template <typename T>
T *child(QObject *parent, const char *name)
{
    T *w = parent->findChild<T *>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

TEST(PageSetupDialog, PaperOrientationAndMarginsComeBackInTwips)
{
    wp::PageSetup start;
    // No widget is set for this flag below, so finding it true at the end shows that the dialog
    // starts from the given setup and does not build a fresh one.
    start.pageNumbersInFooter = true;
    wp::PageSetupDialog dlg(start);
    EXPECT_EQ(child<QComboBox>(&dlg, "paper")->currentText(), "Letter (8.5 x 11 in)");
    child<QComboBox>(&dlg, "paper")->setCurrentIndex(3);   // A4
    // Landscape swaps the sides: upright A4 is 11906 by 16838 twips, so the width comes back as
    // 16838.
    child<QRadioButton>(&dlg, "landscape")->setChecked(true);
    child<QDoubleSpinBox>(&dlg, "leftMargin")->setValue(0.75);
    // 1.999 x 1440 is 2878.56, which rounds to 2879. A spin box with two decimals would have held
    // 2.00 and given 2880, so this also pins the precision of the field.
    child<QDoubleSpinBox>(&dlg, "topMargin")->setValue(1.999);
    const wp::PageSetup s = dlg.pageSetup();
    EXPECT_EQ(s.paperWidth, 16838);
    EXPECT_EQ(s.paperHeight, 11906);
    EXPECT_EQ(s.leftMargin, 1080);
    EXPECT_EQ(s.topMargin, 2879);
    EXPECT_TRUE(s.pageNumbersInFooter);
}

TEST(PageSetupDialog, MarginsThatLeaveNoRoomAreRefused)
{
    testsupport::ScriptedMessages messages;
    wp::PageSetupDialog dlg(wp::PageSetup{});
    // Each margin is possible alone, but 4 + 4 inches leave only half an inch of the 8.5 inch
    // Letter width. The check therefore has to look at the margins together, when the dialog is
    // accepted.
    child<QDoubleSpinBox>(&dlg, "leftMargin")->setValue(4);
    child<QDoubleSpinBox>(&dlg, "rightMargin")->setValue(4);
    dlg.accept();
    // Rejected is also what a dialog reports before it is closed, so the single warning is what
    // shows that accept() got as far as checking and then stopped.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Warning);
}

TEST(ParagraphDialog, ShowsAndGivesBackTheParagraph)
{
    QTextBlockFormat f;
    f.setAlignment(Qt::AlignRight);
    f.setLeftMargin(wp::twipsToLayout(720));
    // A negative first-line indent is a hanging one, so the field has to accept values below zero.
    f.setTextIndent(wp::twipsToLayout(-360));
    f.setTopMargin(wp::twipsToLayout(240));
    f.setLineHeight(wp::twipsToLayout(280), QTextBlockFormat::FixedHeight);
    wp::ParagraphDialog dlg(f);
    EXPECT_EQ(child<QComboBox>(&dlg, "alignment")->currentIndex(), 2);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(&dlg, "leftIndent")->value(), 0.5);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(&dlg, "firstLine")->value(), -0.25);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(&dlg, "spaceBefore")->value(), 12);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(&dlg, "lineSpacingValue")->value(), 14);
    const QTextBlockFormat back = dlg.blockFormat();
    EXPECT_EQ(back.alignment(), Qt::AlignRight);
    EXPECT_EQ(wp::layoutToTwips(back.leftMargin()), 720);
    EXPECT_EQ(wp::layoutToTwips(back.textIndent()), -360);
    EXPECT_EQ(wp::layoutToTwips(back.topMargin()), 240);
    EXPECT_EQ(back.lineHeightType(), QTextBlockFormat::FixedHeight);
    EXPECT_EQ(wp::layoutToTwips(back.lineHeight()), 280);
    // Proportional spacing is a percentage and not a length, so the 200 is compared as it stands,
    // without layoutToTwips.
    child<QComboBox>(&dlg, "lineSpacing")->setCurrentIndex(2);
    EXPECT_EQ(dlg.blockFormat().lineHeight(), 200);
}

TEST(TabsDialog, SetClearAndClearAll)
{
    // The stop at 1440 twips is one inch. The new one at 0.5 inch becomes 720 and is expected
    // first, so the list is kept in order of position and not of entry.
    wp::TabsDialog dlg({QTextOption::Tab(1440, QTextOption::LeftTab)});
    child<QDoubleSpinBox>(&dlg, "position")->setValue(0.5);
    child<QRadioButton>(&dlg, "kindDecimal")->setChecked(true);
    dlg.setStop();
    ASSERT_EQ(dlg.tabStops().size(), 2);
    EXPECT_EQ(dlg.tabStops()[0].position, 720);
    EXPECT_EQ(dlg.tabStops()[0].type, QTextOption::DelimiterTab);
    // clearStop goes by the position field: 1 inch matches the stop at 1440 and leaves the one at
    // 720.
    child<QDoubleSpinBox>(&dlg, "position")->setValue(1);
    dlg.clearStop();
    ASSERT_EQ(dlg.tabStops().size(), 1);
    dlg.clearAll();
    EXPECT_TRUE(dlg.tabStops().isEmpty());
}

TEST(SmallDialogs, BulletsBordersAndTables)
{
    wp::BulletsDialog bullets(QTextListFormat::ListDecimal);
    EXPECT_EQ(bullets.style(), QTextListFormat::ListDecimal);
    // The first row stands for no list at all, which the dialog reports as ListStyleUndefined.
    child<QListWidget>(&bullets, "styles")->setCurrentRow(0);
    EXPECT_EQ(bullets.style(), QTextListFormat::ListStyleUndefined);

    // No border is passed as an empty optional, and the dialog gives one back until the box is
    // ticked.
    wp::BordersDialog none(std::nullopt);
    EXPECT_FALSE(none.border().has_value());
    child<QCheckBox>(&none, "box")->setChecked(true);
    child<QComboBox>(&none, "color")->setCurrentIndex(12);
    ASSERT_TRUE(none.border().has_value());
    EXPECT_EQ(none.border()->color, QColor(0, 0, 255));

    wp::Editor editor;
    wp::TableDialog table;
    child<QSpinBox>(&table, "rows")->setValue(3);
    child<QSpinBox>(&table, "columns")->setValue(4);
    editor.insertTable(table.rows(), table.columns());
    // currentTable is null unless the caret is inside a table, so this also checks that inserting
    // leaves the caret in the new one.
    QTextTable *t = editor.textCursor().currentTable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rows(), 3);
    EXPECT_EQ(t->columns(), 4);
}

TEST(FindDialog, SaysWhenTheTextIsNotThere)
{
    testsupport::ScriptedMessages messages;
    wp::Editor editor;
    editor.loadStorageText("alpha beta alpha");
    wp::FindDialog dlg(&editor, true);
    child<QLineEdit>(&dlg, "findText")->setText("alpha");
    child<QLineEdit>(&dlg, "replaceText")->setText("A");
    EXPECT_TRUE(dlg.findNext());
    EXPECT_EQ(editor.textCursor().selectionStart(), 0);
    // Replaces the match that findNext selected. One "alpha" is left after it, which is why
    // replaceAll then counts 1 and not 2.
    EXPECT_TRUE(dlg.replace());
    EXPECT_EQ(editor.toPlainText(), "A beta alpha");
    EXPECT_EQ(dlg.replaceAll(), 1);
    EXPECT_EQ(messages.lastText(), "1 replacement(s) made.");
    child<QLineEdit>(&dlg, "findText")->setText("gamma");
    EXPECT_FALSE(dlg.findNext());
    EXPECT_EQ(messages.lastText(), "Search text not found.");
}

TEST(Ruler, ClickSetsATabStopOfTheChosenKind)
{
    QWidget window;
    auto *editor = new wp::Editor(&window);
    auto *ruler = new wp::Ruler(editor, &window);
    ruler->setGeometry(0, 0, 700, 24);
    editor->setGeometry(0, 24, 700, 300);
    window.resize(700, 324);
    window.show();
    editor->loadStorageText("x");
    ruler->setTabKind(wp::TabKind::Right);
    // With cycling on, a click that sets a stop moves on to the next kind: the first click sets a
    // right tab, the second a decimal one.
    ruler->setCycleKinds(true);
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(ruler->xAt(1440), 10));
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(ruler->xAt(2880), 10));
    const QList<QTextOption::Tab> tabs = editor->tabStops();
    ASSERT_EQ(tabs.size(), 2);
    // A click lands on a whole pixel, and at 96 dots per inch one pixel is 15 twips, so the stop
    // may be off by about that much.
    EXPECT_NEAR(tabs[0].position, 1440, 20);
    EXPECT_EQ(tabs[0].type, QTextOption::RightTab);
    EXPECT_EQ(tabs[1].type, QTextOption::DelimiterTab);
    editor->setZoom(200);
    EXPECT_NEAR(ruler->twipsAt(ruler->xAt(1440)), 1440, 10);
    // One inch at 96 dots per inch and 200 percent is 192 pixels.
    EXPECT_EQ(ruler->xAt(1440) - ruler->xAt(0), 2 * 96 * 2 / 2);
}

TEST(ParagraphBorders, BoxIsDrawnOnThePage)
{
    QTextDocument doc;
    wptest::startDocument(doc);
    QTextCursor c(&doc);
    QTextBlockFormat boxed;
    // 45 twips are 3 pixels at 96 dots per inch, wide enough for the lines to have pixels of the
    // pure colour.
    wp::setParagraphBorder(boxed, wp::ParagraphBorder{45, QColor(0, 0, 255)});
    c.setBlockFormat(boxed);
    c.insertText("In a box");
    auto copy = wp::printCopy(doc);
    // A Letter page at 96 dots per inch: 8.5 x 96 is 816 and 11 x 96 is 1056. A new QImage holds
    // undefined pixels, so it is filled before painting.
    QImage page(816, 1056, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    wp::paintPage(painter, *copy, 0, 96);
    // The painter must let go of the image before its pixels are read.
    painter.end();
    int blue = 0;
    // Only exact blue counts, so pixels blended at the edge of a line are left out. The threshold
    // asks for clearly drawn lines, not for an exact shape.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixelColor(x, y) == QColor(0, 0, 255))
                ++blue;
    EXPECT_GT(blue, 500);
}

TEST(ParagraphBorders, BordersEndLeavesTheCaretParagraphOut)
{
    wp::Editor editor;
    editor.setParagraphBorder(wp::ParagraphBorder{});
    QTest::keyClicks(&editor, "one");
    // Return carries the border on to the new paragraph, so both have one until endBorder takes it
    // from the paragraph with the caret.
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, "two");
    EXPECT_TRUE(wp::paragraphBorder(editor.document()->findBlockByNumber(1).blockFormat()).has_value());
    editor.endBorder();
    EXPECT_TRUE(wp::paragraphBorder(editor.document()->findBlockByNumber(0).blockFormat()).has_value());
    EXPECT_FALSE(wp::paragraphBorder(editor.document()->findBlockByNumber(1).blockFormat()).has_value());
}

// A fatal failure in SetUp keeps gtest from running the test body, so the tests can use the
// dictionary pair without checking it again.
class Spelling : public testing::Test
{
protected:
    void SetUp() override
    {
        dictionary = wp::SpellChecker::findDictionary(dir.path(), "ENGLISH");
        if (dictionary.first.isEmpty())
            GTEST_FAIL() << "no English dictionary installed (hunspell-en-us)";
    }

    testsupport::TempDir dir;
    std::pair<QString, QString> dictionary;
};

TEST_F(Spelling, DialogChangesIgnoresAndAddsWords)
{
    testsupport::ScriptedMessages messages;
    const QString userDictionary = dir.file("USERDCT.TXT");
    wp::SpellChecker checker(dictionary.first, dictionary.second, userDictionary);
    ASSERT_TRUE(checker.isValid());
    wp::Editor editor;
    // "2nd" is expected to pass without a stop, and the second "Quorvin" checks that an added word
    // is not asked about again.
    editor.loadStorageText("recieve quick brwn fox and Quorvin meet Quorvin 2nd time");
    wp::SpellDialog dlg(&editor, &checker);
    ASSERT_TRUE(dlg.start());
    EXPECT_EQ(dlg.currentWord(), "recieve");
    EXPECT_EQ(dlg.currentSuggestions().value(0), "receive");
    // The best suggestion is offered at once.
    EXPECT_EQ(child<QLineEdit>(&dlg, "changeTo")->text(), "receive");
    dlg.change();
    EXPECT_EQ(dlg.currentWord(), "brwn");
    dlg.ignore();
    EXPECT_EQ(dlg.currentWord(), "Quorvin");
    // The answer must be queued before addWord, which asks its question during the call.
    messages.answerNext(ui::MsgButton::Yes);
    dlg.addWord();
    // Added words are known at once, and the check reports its end.
    EXPECT_EQ(dlg.currentWord(), "");
    EXPECT_EQ(messages.lastText(), "The spelling check is complete.");
    EXPECT_EQ(editor.toPlainText(), "receive quick brwn fox and Quorvin meet Quorvin 2nd time");
    EXPECT_EQ(dir.read("USERDCT.TXT"), "Quorvin\n");

    // The user's dictionary is read by the next checker.
    wp::SpellChecker again(dictionary.first, dictionary.second, userDictionary);
    EXPECT_TRUE(again.isCorrect("Quorvin"));
    EXPECT_FALSE(again.isCorrect("brwn"));
}

TEST_F(Spelling, AddingAsksFirstAndNoKeepsTheWordUnknown)
{
    testsupport::ScriptedMessages messages;
    wp::SpellChecker checker(dictionary.first, dictionary.second, dir.file("USERDCT.TXT"));
    wp::Editor editor;
    editor.loadStorageText("zzxq");
    wp::SpellDialog dlg(&editor, &checker);
    ASSERT_TRUE(dlg.start());
    messages.answerNext(ui::MsgButton::No);
    dlg.addWord();
    EXPECT_EQ(messages.lastText(), "Add \"zzxq\" to the user dictionary?");
    // After a No the check stays on the same word, so the user can still change or ignore it.
    EXPECT_EQ(dlg.currentWord(), "zzxq");
    EXPECT_FALSE(checker.isCorrect("zzxq"));
}

TEST_F(Spelling, ChangeAllAndALockedTextStopTheCheck)
{
    testsupport::ScriptedMessages messages;
    wp::SpellChecker checker(dictionary.first, dictionary.second, dir.file("USERDCT.TXT"));
    wp::Editor editor;
    editor.loadStorageText("recieve and recieve, then recieve");
    wp::SpellDialog dlg(&editor, &checker);
    ASSERT_TRUE(dlg.start());
    child<QLineEdit>(&dlg, "changeTo")->setText("receive");
    dlg.changeAll();
    EXPECT_EQ(editor.toPlainText(), "receive and receive, then receive");

    wp::Editor locked;
    locked.loadStorageText("recieve");
    // The guard refuses every change. start() still succeeds, because looking for words changes
    // nothing; change() is the call that meets the guard.
    locked.setChangeGuard([] { return false; });
    wp::SpellDialog refused(&locked, &checker);
    ASSERT_TRUE(refused.start());
    refused.change();
    EXPECT_EQ(locked.toPlainText(), "recieve");
    EXPECT_EQ(refused.result(), QDialog::Rejected);
}

TEST_F(Spelling, CorrectTextEndsAtOnce)
{
    testsupport::ScriptedMessages messages;
    wp::SpellChecker checker(dictionary.first, dictionary.second, dir.file("USERDCT.TXT"));
    wp::Editor editor;
    editor.loadStorageText("All words here are right.");
    wp::SpellDialog dlg(&editor, &checker);
    // With nothing to correct, start() returns false after reporting the end itself, so a caller
    // has no dialog to show.
    EXPECT_FALSE(dlg.start());
    EXPECT_EQ(messages.lastText(), "The spelling check is complete.");
}

} // namespace
