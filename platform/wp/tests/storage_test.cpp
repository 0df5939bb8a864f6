/*
 * Checks how documents are kept as a stored string and as files. A round trip builds a document,
 * passes it through toStorage and fromStorage or through saveFile and loadFile, and compares dumps
 * of both ends. Single tests cover what fromStorage does with input that toStorage did not write,
 * such as plain text, RTF, foreign HTML, very deep tables and an empty value. The rest cover text
 * encoding, error reports, insertion at a cursor, HTML for mail and copies of bulleted documents.
 */
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

#include "docdump.h"
#include "platform/wp/document.h"
#include "platform/wp/mergefield.h"
#include "platform/wp/storage.h"
#include "testdocs.h"
#include "testsupport/support/tempdir.h"

namespace {

class StorageRoundTrip : public testing::TestWithParam<wptest::DocumentCase>
{
};

// The stored string is printed when the dumps differ, which shows whether the writing or the
// reading lost something.
TEST_P(StorageRoundTrip, StoringAndReadingBackKeepsTheStructure)
{
    QTextDocument doc;
    wptest::startDocument(doc);
    QTextCursor c(&doc);
    GetParam().build(doc, c);
    const QString stored = wp::toStorage(doc);
    QTextDocument back;
    wptest::startDocument(back);
    wp::fromStorage(back, stored);
    EXPECT_EQ(wptest::dumpDocument(back).toStdString(), wptest::dumpDocument(doc).toStdString()) << stored.toStdString();
    // Reading a stored value counts as loading, not editing: the document must come out unmodified
    // and with nothing to undo.
    EXPECT_FALSE(back.isModified());
    EXPECT_FALSE(back.isUndoAvailable());
}

INSTANTIATE_TEST_SUITE_P(Documents, StorageRoundTrip, testing::ValuesIn(wptest::documentCases()),
                         [](const auto &info) { return std::string(info.param.name); });

class FileRoundTrip : public testing::TestWithParam<wptest::DocumentCase>
{
};

TEST_P(FileRoundTrip, RtfAndHtmlFilesKeepTheStructure)
{
    testsupport::TempDir dir;
    QTextDocument doc;
    wptest::startDocument(doc);
    QTextCursor c(&doc);
    GetParam().build(doc, c);
    // The upper-case, three-letter ending checks that formatForFileName finds HTML whatever the
    // case. A fresh document is made for each name, so the second format cannot pass on what the
    // first one read.
    for (const QString name : {"letter.rtf", "letter.HTM"}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.file(name);
        QString error;
        ASSERT_TRUE(wp::saveFile(doc, path, wp::formatForFileName(path), &error)) << error.toStdString();
        QTextDocument back;
        wptest::startDocument(back);
        ASSERT_TRUE(wp::loadFile(back, path, wp::formatForFileName(path), &error)) << error.toStdString();
        EXPECT_EQ(wptest::dumpDocument(back).toStdString(), wptest::dumpDocument(doc).toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, FileRoundTrip, testing::ValuesIn(wptest::documentCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Storage, InformationAndPageSetupAreKeptWithTheText)
{
    QTextDocument doc;
    wptest::startDocument(doc);
    QTextCursor(&doc).insertText("note");
    // Angle brackets, the ampersand and quotes all have a meaning in HTML, so each must be escaped
    // when stored and come back unchanged.
    wp::setDocumentInfo(doc, {"A <title> & more", "Subject \"quoted\"", "L"});
    wp::PageSetup page;
    page.leftMargin = 2878;
    page.pageNumbersInFooter = true;
    wp::setPageSetup(doc, page);
    QTextDocument back;
    // The new document gets no setup of its own, so title, margin and footer setting can only come
    // from the stored string.
    wp::fromStorage(back, wp::toStorage(doc));
    EXPECT_EQ(wp::documentInfo(back), wp::documentInfo(doc));
    EXPECT_EQ(wp::pageSetup(back), page);
}

TEST(Storage, InformationIsReadWithoutMakingADocument)
{
    QTextDocument doc;
    wptest::startDocument(doc);
    QTextCursor(&doc).insertText("locked note");
    wp::setDocumentInfo(doc, {"T", "S", "L"});
    // Works on the string alone, with no QTextDocument filled from it. The stored form and RTF
    // both give their information; plain text and an empty value give an empty DocumentInfo
    // instead of an error.
    EXPECT_EQ(wp::storedDocumentInfo(wp::toStorage(doc)), (wp::DocumentInfo{"T", "S", "L"}));
    EXPECT_EQ(wp::storedDocumentInfo(R"({\rtf1{\info{\doccomm L}}x})").comment, "L");
    EXPECT_EQ(wp::storedDocumentInfo("plain <b>text</b> is not locked"), wp::DocumentInfo{});
    EXPECT_EQ(wp::storedDocumentInfo(QString()), wp::DocumentInfo{});
}

TEST(Storage, LinkedPictureIsLoadedFromItsFileWhenReadBack)
{
    testsupport::TempDir dir;
    const QString path = dir.write("logo.png", wptest::pngBytes(6, 4, Qt::green));
    QTextDocument doc;
    wptest::startDocument(doc);
    QTextImageFormat linked;
    // The name is a path on disk, not packed picture data, so the stored value refers to the file
    // and the picture has to be found there again.
    linked.setName(path);
    QTextCursor(&doc).insertImage(linked);
    QTextDocument back;
    wp::fromStorage(back, wp::toStorage(doc));
    // The picture must be found under two keys: the file URL, and below it the bare path that the
    // image format carries as its name.
    const QVariant picture = back.resource(QTextDocument::ImageResource, QUrl::fromLocalFile(path));
    ASSERT_TRUE(picture.isValid());
    const QVariant byName = back.resource(QTextDocument::ImageResource, QUrl(path));
    EXPECT_TRUE(byName.isValid());
}

TEST(Storage, ValueThatIsNotHtmlIsReadAsPlainText)
{
    QTextDocument doc;
    // "<grin>", "&" and "<" would be lost or changed if this were parsed as HTML. The pair \r\n
    // counts as one paragraph break, not two.
    wp::fromStorage(doc, "Called client <grin>\r\nwill call back & 5 < 6");
    EXPECT_EQ(doc.toPlainText(), "Called client <grin>\nwill call back & 5 < 6");
    EXPECT_EQ(wp::documentInfo(doc).comment, "");
}

TEST(Storage, RtfValueIsReadAsRtf)
{
    QTextDocument doc;
    // RTF is recognised by its content, as fromStorage gets no format. The final \par adds no
    // empty paragraph.
    wp::fromStorage(doc, R"({\rtf1\ansi{\info{\doccomm L}}Locked {\b note}\par})");
    EXPECT_EQ(doc.toPlainText(), "Locked note");
    EXPECT_EQ(wp::documentInfo(doc).comment, "L");
}

TEST(Storage, EmptyValueGivesAnEmptyDocumentWithDefaults)
{
    QTextDocument doc;
    // Text and information are put in first to show that an empty value replaces what was there,
    // the page setup included, instead of leaving the document as it was.
    QTextCursor(&doc).insertText("old");
    wp::setDocumentInfo(doc, {"t", "s", "L"});
    wp::fromStorage(doc, QString());
    EXPECT_TRUE(doc.isEmpty());
    EXPECT_EQ(wp::documentInfo(doc), wp::DocumentInfo{});
    EXPECT_EQ(wp::pageSetup(doc), wp::PageSetup{});
}

TEST(Storage, ForeignHtmlAnchorsStayLinks)
{
    QTextDocument doc;
    // The second link has a field-like address, but "x" is no field number, so it must not turn
    // into a merge field, and its text has to stay.
    wp::fromStorage(doc, "<html><body><p>see <a href=\"http://example.com\">site</a> and <a href=\"pelk-field:x/bad\">odd</a></p></body></html>");
    EXPECT_TRUE(wp::mergeFields(doc).isEmpty());
    EXPECT_EQ(doc.toPlainText(), "see site and odd");
}

TEST(Storage, FieldTypedNextToAFieldIsNotAField)
{
    QTextDocument doc;
    wptest::startDocument(doc);
    QTextCursor c(&doc);
    wp::insertMergeField(c, {2, "FirstName"});
    // Text typed after a field may inherit the field's format; it is text, not another field.
    c.insertText("x", c.charFormat());
    QTextDocument back;
    wp::fromStorage(back, wp::toStorage(doc));
    ASSERT_EQ(wp::mergeFields(back).size(), 1);
    // The typed x comes back as plain text behind the field's label and is not drawn into the
    // label.
    EXPECT_EQ(wp::plainText(back), QString::fromUtf8("«FirstName»x"));
}

TEST(Storage, FieldWhoseNameHoldsALineBreakStaysOneField)
{
    // The three breaks are a line feed, a CR LF pair and Unicode's paragraph separator. Inserted
    // into a document as they are, they would split the paragraph and with it the field.
    for (const QString &name : {QString("Street\nCity"), QString("Street\r\nCity"), QString("Street") + QChar::ParagraphSeparator + "City"}) {
        SCOPED_TRACE(name.toStdString());
        QTextDocument doc;
        wptest::startDocument(doc);
        QTextCursor c(&doc);
        c.insertText("to ");
        wp::insertMergeField(c, {4, name});
        c.insertText(" now");
        QTextDocument back;
        wp::fromStorage(back, wp::toStorage(doc));
        // The name has to come back with its exact break, while the paragraph count below shows
        // that the break did not reach the text as a paragraph.
        EXPECT_EQ(wp::mergeFields(back), (QList<wp::MergeField>{{4, name}}));
        EXPECT_EQ(back.blockCount(), 1);
        const QString label = wp::mergeFieldLabel({4, name});
        // The label may show the break as any white space; simplified() reduces it to one space
        // before the comparison.
        EXPECT_EQ(label.simplified(), QString::fromUtf8("«Street City»"));
        EXPECT_EQ(wp::plainText(back), "to " + label + " now");
    }
}

// Returns the largest number of tables around any frame below the given one. Only tables add to
// the depth; other frames are passed through unchanged. From the root at 0, a table counts 1 and a
// table in one of its cells 2. A frame without children returns the depth it was given.
int deepestTable(QTextFrame *frame, int depth = 0)
{
    int deepest = depth;
    for (QTextFrame *child : frame->childFrames()) {
        const int d = depth + (qobject_cast<QTextTable *>(child) ? 1 : 0);
        deepest = std::max(deepest, deepestTable(child, d));
    }
    return deepest;
}

TEST(Storage, TablesNestedTooDeepAreReadAsTheParagraphsOfTheirCells)
{
    // Twenty tables each inside the one before: laid out as they stand, they took half a minute.
    QString html = "<html><body><p>before</p>";
    // Each table stays open inside the second cell of the one before; the next loop closes all
    // twenty from the inside out.
    for (int i = 0; i < 20; ++i)
        html += QString("<table><tr><td>level %1</td><td><b>side %1</b>").arg(i);
    for (int i = 0; i < 20; ++i)
        html += "</td></tr></table>";
    html += "<p>after</p></body></html>";
    QTextDocument doc;
    wptest::startDocument(doc);
    wp::fromStorage(doc, html);
    // Four levels stay tables. The cells of the sixteen below become paragraphs, in the order of
    // the text: level, then side, from the outermost to the innermost.
    EXPECT_EQ(deepestTable(doc.rootFrame()), 4);
    QStringList expected{"before"};
    for (int i = 0; i < 20; ++i)
        expected << QString("level %1").arg(i) << QString("side %1").arg(i);
    expected << "after";
    // Empty paragraphs around the tables are skipped, as only the text and its order are compared.
    QStringList text = wp::plainText(doc).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(text, expected);
    // The cells' formats come along.
    const QTextBlock deep = doc.findBlock(wp::plainText(doc).indexOf("side 15"));
    ASSERT_TRUE(deep.isValid());
    // Table 15 lies below the four that are kept, so its bold text shows that a cell turned into
    // paragraphs keeps its character format. The lookup uses an offset in the plain text as a
    // document position, so it relies on the two running in step.
    EXPECT_GE(deep.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    // What was read is stored and read again as it is.
    QTextDocument back;
    wptest::startDocument(back);
    wp::fromStorage(back, wp::toStorage(doc));
    EXPECT_EQ(wptest::dumpDocument(back).toStdString(), wptest::dumpDocument(doc).toStdString());
}

TEST(Files, PlainTextIsWrittenAsUtf8AndReadAs1252WithoutMark)
{
    testsupport::TempDir dir;
    QTextDocument doc;
    wptest::startDocument(doc);
    QTextCursor c(&doc);
    c.insertText(QString::fromUtf8("Café €"));
    c.insertBlock();
    wp::insertMergeField(c, {3, "LastName"});
    const QString path = dir.file("note.txt");
    ASSERT_TRUE(wp::saveFile(doc, path, wp::FileFormat::PlainText));
    // The file starts with the UTF-8 byte order mark, parts paragraphs with CR LF, writes the
    // field as its label and ends without a line break.
    EXPECT_EQ(dir.read("note.txt"), QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("Café €\r\n«LastName»").toUtf8());

    // There is no mark here, so the bytes are read as code page 1252, where E9 is é and 80 is the
    // euro sign.
    dir.write("old.txt", "caf\xe9 \x80\r\nline");
    QTextDocument old;
    ASSERT_TRUE(wp::loadFile(old, dir.file("old.txt"), wp::FileFormat::PlainText));
    EXPECT_EQ(old.toPlainText(), QString::fromUtf8("café €\r\nline").replace("\r\n", "\n"));
}

TEST(Files, TextFileWithRtfContentIsReadAsPlainTextWhenAskedFor)
{
    testsupport::TempDir dir;
    dir.write("a.txt", "{\\rtf1 x}");
    QTextDocument doc;
    // The format asked for decides, not the content: as plain text the markup is shown as it
    // stands, and as RTF the same file gives only x. The second load replaces the text of the
    // first.
    ASSERT_TRUE(wp::loadFile(doc, dir.file("a.txt"), wp::FileFormat::PlainText));
    EXPECT_EQ(doc.toPlainText(), "{\\rtf1 x}");
    ASSERT_TRUE(wp::loadFile(doc, dir.file("a.txt"), wp::FileFormat::Rtf));
    EXPECT_EQ(doc.toPlainText(), "x");
}

TEST(Files, MissingOrUnwritableFileReportsTheError)
{
    testsupport::TempDir dir;
    QTextDocument doc;
    QString error;
    EXPECT_FALSE(wp::loadFile(doc, dir.file("none.rtf"), wp::FileFormat::Rtf, &error));
    EXPECT_FALSE(error.isEmpty());
    // Cleared so that the second check cannot pass on the message left by the first.
    error.clear();
    // Saving does not create missing folders; it fails and reports.
    EXPECT_FALSE(wp::saveFile(doc, dir.file("no/such/folder/x.rtf"), wp::FileFormat::Rtf, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Files, InsertingAPlainTextFileMakesParagraphs)
{
    testsupport::TempDir dir;
    // CR LF counts as one break and a lone CR as another, so there are three paragraphs. The
    // brackets on either side of the cursor show that the first line joins the text before it and
    // the last line the text after it.
    dir.write("in.txt", "one\r\ntwo\rthree");
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("[]");
    c.movePosition(QTextCursor::PreviousCharacter);
    ASSERT_TRUE(wp::insertFile(c, dir.file("in.txt")));
    EXPECT_EQ(doc.blockCount(), 3);
    EXPECT_EQ(doc.toPlainText(), "[one\ntwo\nthree]");
}

TEST(Export, MailHtmlShowsFieldTextAndLeavesHiddenTextOut)
{
    QTextDocument doc;
    wptest::startDocument(doc);
    QTextCursor c(&doc);
    c.insertText("Hello ");
    wp::insertMergeField(c, {2, "FirstName"});
    QTextCharFormat hidden;
    hidden.setProperty(wp::HiddenTextProperty, true);
    c.insertText(" secret", hidden);
    QTextDocument read;
    // Read back through Qt's own HTML reader, so only the visible text is compared and not the
    // markup. The space before "secret" is hidden too and must not remain at the end.
    read.setHtml(wp::exportHtml(doc));
    EXPECT_EQ(read.toPlainText(), QString::fromUtf8("Hello «FirstName»"));
}

} // namespace

namespace {

TEST(Copies, EmptyBulletedDocumentCopiesWithItsList)
{
    // Qt's own copy of such a document crashes; a note emptied down to its bullet is one.
    QTextDocument doc;
    wptest::startDocument(doc);
    QTextCursor c(&doc);
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListSquare);
    c.createList(lf);
    // The bullet must survive three ways of copying: copyDocument, the stored string, and
    // copyContents into an existing document. Each list is asserted first because textList() is
    // null when the list was lost.
    auto copy = wp::copyDocument(doc);
    ASSERT_TRUE(copy->begin().textList());
    EXPECT_EQ(copy->begin().textList()->format().style(), QTextListFormat::ListSquare);
    QTextDocument back;
    wp::fromStorage(back, wp::toStorage(doc));
    ASSERT_TRUE(back.begin().textList());
    QTextDocument target;
    wp::copyContents(doc, target);
    ASSERT_TRUE(target.begin().textList());
    // The same with text in the bulleted paragraph.
    c.insertText("item");
    QTextDocument filled;
    wp::copyContents(doc, filled);
    ASSERT_TRUE(filled.begin().textList());
    EXPECT_EQ(filled.toPlainText(), "item");
}

} // namespace
