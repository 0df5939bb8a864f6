/*
 * Tests the editor through real key and mouse events and through its own methods. The fixture
 * shows an editor and installs a change guard that counts its calls and answers with allowChanges,
 * so a test can tell which actions ask for permission and what happens when it is refused. Text is
 * put in by typing, by loadStorageText, which counts as no change, or by a cursor on the document
 * where a known font is needed. The layout tests then read line counts, scroll ranges and caret
 * places.
 */
#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "platform/wp/editor.h"
#include "platform/wp/mergefield.h"
#include "testdocs.h"
#include "testsupport/support/tempdir.h"

namespace {

// The editor is shown, activated and focused before any key is sent, and its fixed size gives the
// tests of scrolling and wrapping a known viewport.
class EditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        editor.resize(700, 400);
        editor.show();
        QApplication::setActiveWindow(&editor);
        editor.setFocus();
        editor.setChangeGuard([this] {
            ++guardCalls;
            return allowChanges;
        });
    }

    wp::Editor editor;
    int guardCalls = 0;
    bool allowChanges = true;
};

TEST_F(EditorTest, TypingAsksTheGuardAndMarksTheTextChanged)
{
    QSignalSpy changed(&editor, &wp::Editor::changedChanged);
    QTest::keyClicks(&editor, "Hi");
    EXPECT_EQ(editor.toPlainText(), "Hi");
    // Each key asks the guard, but the changed flag flips only with the first one, so the signal
    // comes once for two letters.
    EXPECT_EQ(guardCalls, 2);
    EXPECT_TRUE(editor.isChanged());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(EditorTest, RefusedChangeLeavesTheTextAlone)
{
    editor.loadStorageText("Locked note");
    // Set only after loading. The eight actions that follow cover keys, paste, formatting and
    // inserting, and each has to ask the guard at least once; one may ask more often, so the count
    // is a lower bound.
    allowChanges = false;
    QTest::keyClicks(&editor, "x");
    QTest::keyClick(&editor, Qt::Key_Delete);
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
    editor.toggleBold();
    editor.insertPageBreak();
    editor.insertMergeField({2, "FirstName"});
    editor.clearAll();
    EXPECT_EQ(editor.toPlainText(), "Locked note");
    EXPECT_FALSE(editor.isChanged());
    EXPECT_GE(guardCalls, 8);
}

TEST_F(EditorTest, MovingTheCaretIsNoChange)
{
    editor.loadStorageText("abc");
    QTest::keyClick(&editor, Qt::Key_Right);
    QTest::keyClick(&editor, Qt::Key_End);
    // Copying and selecting all use the keyboard like typing does, yet must not ask the guard. In
    // a bound editor, asking would begin an edit.
    QTest::keyClick(&editor, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(guardCalls, 0);
    EXPECT_FALSE(editor.isChanged());
}

TEST_F(EditorTest, ReadOnlyEditorTakesNoTyping)
{
    editor.loadStorageText("view only");
    editor.setReadOnly(true);
    QTest::keyClicks(&editor, "x");
    editor.insertTextAtCaret("y");
    EXPECT_EQ(editor.toPlainText(), "view only");
    // Read-only is decided before the guard, so the guard is not asked at all, not even by a
    // direct insertTextAtCaret.
    EXPECT_EQ(guardCalls, 0);
}

TEST_F(EditorTest, ControlKeysToggleBoldItalicUnderlineAndTabInsertsATab)
{
    QTest::keyClick(&editor, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(&editor, "b");
    // Each format is switched off again before the next goes on, so every letter should carry just
    // one of them.
    QTest::keyClick(&editor, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(&editor, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClicks(&editor, "i");
    QTest::keyClick(&editor, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(&editor, Qt::Key_U, Qt::ControlModifier);
    QTest::keyClicks(&editor, "u");
    QTest::keyClick(&editor, Qt::Key_Tab);
    EXPECT_EQ(editor.toPlainText(), "biu\t");
    auto formatAt = [&](int pos) {
        QTextCursor c(editor.document());
        // A cursor's charFormat is that of the character before it, hence pos + 1 to read the
        // character at pos.
        c.setPosition(pos + 1);
        return c.charFormat();
    };
    EXPECT_EQ(formatAt(0).fontWeight(), QFont::Bold);
    EXPECT_FALSE(formatAt(0).fontItalic());
    EXPECT_TRUE(formatAt(1).fontItalic());
    EXPECT_NE(formatAt(1).fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatAt(2).fontUnderline());
    EXPECT_FALSE(formatAt(1).fontUnderline());
}

TEST_F(EditorTest, EnterAfterAPageBreakDoesNotRepeatTheBreak)
{
    QTest::keyClicks(&editor, "one");
    editor.insertPageBreak();
    QTest::keyClicks(&editor, "two");
    // Return copies the block format to the new paragraph, and the page break is part of that
    // format. Without clearing it, "three" would begin a third page.
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, "three");
    const QTextBlock two = editor.document()->findBlockByNumber(1);
    const QTextBlock three = editor.document()->findBlockByNumber(2);
    EXPECT_TRUE(two.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_FALSE(three.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_EQ(editor.pageCount(), 2);
}

TEST_F(EditorTest, CaretPlaceCountsPagesLinesAndColumns)
{
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines << QString("Line %1").arg(i);
    QTextCursor c(editor.document());
    // Every newline starts a new block, so block n holds "Line n".
    c.insertText(lines.join('\n'), wp::defaultCharFormat("Arial", 12));
    // 12-point lines on a page with inch margins: the first page holds fewer than 60.
    QTextCursor at(editor.document());
    at.setPosition(editor.document()->findBlockByNumber(2).position() + 3);
    editor.setTextCursor(at);
    EXPECT_EQ(editor.caretPlace(), (wp::CaretPlace{1, 3, 4}));
    at.setPosition(editor.document()->findBlockByNumber(59).position());
    editor.setTextCursor(at);
    const wp::CaretPlace last = editor.caretPlace();
    EXPECT_EQ(last.page, 2);
    // The exact line depends on the font's metrics, so only a line below the first is asked for.
    EXPECT_GT(last.line, 1);
    EXPECT_EQ(last.column, 1);
    EXPECT_EQ(editor.pageCount(), 2);
}

TEST_F(EditorTest, ZoomScalesTheViewNotTheText)
{
    QTextCursor(editor.document()).insertText(QString("word ").repeated(400), wp::defaultCharFormat("Arial", 12));
    const int lines = editor.document()->begin().layout()->lineCount();
    editor.setZoom(100);
    // The scroll range plus the visible height is the full height of the view, a measure that does
    // not depend on the window. It should double from 100 to 200 percent, give or take a few
    // pixels of rounding.
    const int range100 = editor.verticalScrollBar()->maximum() + editor.viewport()->height();
    QSignalSpy zoomed(&editor, &wp::Editor::zoomChanged);
    editor.setZoom(200);
    EXPECT_EQ(zoomed.count(), 1);
    // Lines break at the page width in layout units, so zooming must not move any break.
    EXPECT_EQ(editor.document()->begin().layout()->lineCount(), lines);
    const int range200 = editor.verticalScrollBar()->maximum() + editor.viewport()->height();
    EXPECT_NEAR(range200, 2 * range100, 4);
    // Values that are too small are raised to the lowest zoom, 10 percent.
    editor.setZoom(1);
    EXPECT_EQ(editor.zoom(), 10);
}

TEST_F(EditorTest, ClickWhenZoomedPutsTheCaretUnderThePointer)
{
    QTextCursor(editor.document()).insertText("abcdefghij klmnopqrst", wp::defaultCharFormat("Arial", 12));
    editor.setZoom(250);
    // With both scroll bars at zero, a point in the viewport is the layout point times 2.5.
    editor.horizontalScrollBar()->setValue(0);
    editor.verticalScrollBar()->setValue(0);
    // Where the layout has the 10th character, the zoomed view shows it 2.5 times as far.
    const QTextLine line = editor.document()->begin().layout()->lineAt(0);
    const QRectF block = editor.document()->documentLayout()->blockBoundingRect(editor.document()->begin());
    // Just left of the middle of the 10th character. A click in a character's left half puts the
    // caret before it, at position 9.
    const double x = block.left() + (line.cursorToX(9) + line.cursorToX(10)) / 2 - 1;
    const double y = block.top() + line.y() + line.height() / 2;
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, QPoint(int(x * 2.5), int(y * 2.5)));
    EXPECT_EQ(editor.textCursor().position(), 9);
}

TEST_F(EditorTest, WordWrapFollowsTheWindowOtherwiseThePage)
{
    QTextCursor(editor.document()).insertText(QString("word ").repeated(200), wp::defaultCharFormat("Arial", 12));
    editor.setWordWrap(false);
    const int pageLines = editor.document()->begin().layout()->lineCount();
    // The window is narrowed while the page still sets the line width. Turning wrapping on then
    // breaks the lines at about 300 pixels, which gives more of them than the page did.
    editor.resize(300, 400);
    editor.setWordWrap(true);
    EXPECT_GT(editor.document()->begin().layout()->lineCount(), pageLines);
}

TEST_F(EditorTest, MergeFieldsShowNamesOrValues)
{
    // The carriage return in the second value checks that a value of several lines shows as a line
    // break, "x\ny".
    editor.setMergeTextHandler([](const wp::MergeField &f) { return f.number == 2 ? QString("Ann") : QString("x\ry"); });
    QTest::keyClicks(&editor, "Dear ");
    editor.insertMergeField({2, "FirstName"});
    QTest::keyClicks(&editor, "!");
    EXPECT_EQ(wp::plainText(*editor.document()), QString::fromUtf8("Dear «FirstName»!"));
    // What was typed after the field is text, not part of the field.
    EXPECT_EQ(wp::mergeFields(*editor.document()).size(), 1);
    editor.setShowMergeValues(true);
    EXPECT_EQ(wp::plainText(*editor.document()), "Dear Ann!");
    editor.insertMergeField({1, "AutoAddress"});
    EXPECT_EQ(wp::plainText(*editor.document()), "Dear Ann!x\ny");
    auto merged = editor.mergedCopy();
    EXPECT_EQ(merged->toPlainText(), "Dear Ann!x\ny");
    // Switching back brings up both names, also that of the field inserted while values were
    // showing, so a field keeps its name whatever it displays.
    editor.setShowMergeValues(false);
    EXPECT_EQ(wp::plainText(*editor.document()), QString::fromUtf8("Dear «FirstName»!«AutoAddress»"));
}

TEST_F(EditorTest, FindAndReplace)
{
    editor.loadStorageText("one two one two ONE");
    EXPECT_TRUE(editor.findText("two", {}, true));
    EXPECT_EQ(editor.textCursor().selectionStart(), 4);
    // Replaces the selected "two" and moves on to the next. As "2" is two characters shorter, that
    // one now starts at 10 and not at 12.
    EXPECT_TRUE(editor.replaceNext("two", "2", {}));
    EXPECT_EQ(editor.toPlainText(), "one 2 one two ONE");
    EXPECT_EQ(editor.textCursor().selectionStart(), 10);
    // Case-sensitive, so "ONE" stays and the count is 2; the search without flags below then finds
    // it.
    EXPECT_EQ(editor.replaceAll("one", "1", QTextDocument::FindCaseSensitively), 2);
    EXPECT_EQ(editor.toPlainText(), "1 2 1 two ONE");
    EXPECT_EQ(editor.replaceAll("one", "1", {}), 1);
    EXPECT_FALSE(editor.findText("absent", {}, true));
    // A single undo takes back the last replaceAll. The search that found nothing left no step of
    // its own.
    editor.undo();
    EXPECT_EQ(editor.toPlainText(), "1 2 1 two ONE");
}

TEST_F(EditorTest, PicturesEmbeddedOrLinked)
{
    testsupport::TempDir dir;
    const QString path = dir.write("pic.png", wptest::pngBytes(20, 10, Qt::blue));
    ASSERT_TRUE(editor.insertPicture(path, false));
    // The flag chooses a link: the picture then keeps the path as its name, while an embedded one
    // gets an internal name.
    ASSERT_TRUE(editor.insertPicture(path, true));
    QString error;
    EXPECT_FALSE(editor.insertPicture(dir.write("bad.png", "not a picture"), false, &error));
    EXPECT_FALSE(error.isEmpty());
    QTextBlock b = editor.document()->begin();
    QStringList names;
    for (auto it = b.begin(); !it.atEnd(); ++it)
        names << it.fragment().charFormat().toImageFormat().name();
    // The two pictures differ in name and so form two fragments. The unreadable file must have
    // added nothing.
    ASSERT_EQ(names.size(), 2);
    EXPECT_TRUE(wp::isEmbeddedPictureName(names[0]));
    EXPECT_EQ(names[1], path);
}

TEST_F(EditorTest, InsertKeyTogglesOverwrite)
{
    editor.loadStorageText("abc");
    QTest::keyClick(&editor, Qt::Key_Insert);
    EXPECT_TRUE(editor.overwriteMode());
    QTest::keyClicks(&editor, "X");
    EXPECT_EQ(editor.toPlainText(), "Xbc");
    QTest::keyClick(&editor, Qt::Key_Insert);
    EXPECT_FALSE(editor.overwriteMode());
}

TEST_F(EditorTest, WordCountAndTabStops)
{
    editor.loadStorageText("It's a well-known - fact, 42 times.");
    // It's, a, well-known, fact, 42 and times: apostrophes and hyphens inside a word do not split
    // it, and the dash standing alone is no word.
    EXPECT_EQ(editor.wordCount(), 6);
    editor.addTabStop(1440, wp::TabKind::Right);
    editor.addTabStop(720, wp::TabKind::Decimal);
    // Only 5 twips from the stop at 1440, so it replaces that stop instead of adding a third.
    editor.addTabStop(1445, wp::TabKind::Center);
    const QList<QTextOption::Tab> tabs = editor.tabStops();
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_EQ(tabs[0].position, 720);
    EXPECT_EQ(tabs[0].type, QTextOption::DelimiterTab);
    EXPECT_EQ(tabs[1].position, 1445);
    EXPECT_EQ(tabs[1].type, QTextOption::CenterTab);
    editor.clearAllTabs();
    EXPECT_TRUE(editor.tabStops().isEmpty());
}

} // namespace
