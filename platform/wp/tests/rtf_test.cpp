/*
 * Checks the RTF reader and writer against each other and against RTF text written out in the
 * tests. Round trips build a document, write it, read it into a second one and compare text dumps
 * of both; one suite also passes through the storage form on the way. The tables of foreign input
 * give a source and the text or list summary it must yield, and each row becomes a test of its own
 * through a parameterised suite. The last table holds damaged input, which must still be accepted,
 * show no markup and survive being written and read again.
 */
#include <functional>

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

#include "docdump.h"
#include "testdocs.h"
#include "platform/wp/document.h"
#include "platform/wp/mergefield.h"
#include "platform/wp/rtfreader.h"
#include "platform/wp/rtfwriter.h"
#include "platform/wp/storage.h"

namespace {

using wptest::DocumentCase;
using wptest::startDocument;
using wptest::pngBytes;

// The body is empty because the fixture only ties the parameter type to the suite; the work is in
// the test body.
class RtfRoundTrip : public testing::TestWithParam<DocumentCase>
{
};

TEST_P(RtfRoundTrip, WritingAndReadingBackKeepsTheStructure)
{
    QTextDocument doc;
    startDocument(doc);
    QTextCursor c(&doc);
    GetParam().build(doc, c);
    const QByteArray rtf = wp::writeRtf(doc);
    QTextDocument back;
    // Both documents get the same start, so a difference between the dumps comes from the trip
    // through RTF and not from unequal defaults.
    startDocument(back);
    ASSERT_TRUE(wp::readRtf(rtf, back));
    EXPECT_EQ(wptest::dumpDocument(back).toStdString(), wptest::dumpDocument(doc).toStdString()) << rtf.constData();
    // A second trip changes nothing more: the writer writes what the reader read.
    EXPECT_EQ(wp::writeRtf(back).toStdString(), rtf.toStdString());
}

// The case's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Documents, RtfRoundTrip, testing::ValuesIn(wptest::documentCases()),
                         [](const auto &info) { return std::string(info.param.name); });

// A file read, kept as a note and written again is the file that was read.
class RtfThroughStorage : public testing::TestWithParam<DocumentCase>
{
};

// The path is doc, RTF, read, storage, note, RTF, again. Both comparisons are made against read,
// not doc, so this test judges only what happens after the first reading; RtfRoundTrip covers that
// first step.
TEST_P(RtfThroughStorage, ReadStoredAndWrittenAgainGivesTheSameFile)
{
    QTextDocument doc;
    startDocument(doc);
    QTextCursor c(&doc);
    GetParam().build(doc, c);
    const QByteArray rtf = wp::writeRtf(doc);
    QTextDocument read;
    startDocument(read);
    ASSERT_TRUE(wp::readRtf(rtf, read));
    const QString stored = wp::toStorage(read);
    QTextDocument note;
    startDocument(note);
    wp::fromStorage(note, stored);
    EXPECT_EQ(wptest::dumpDocument(note).toStdString(), wptest::dumpDocument(read).toStdString()) << stored.toStdString();
    QTextDocument again;
    startDocument(again);
    ASSERT_TRUE(wp::readRtf(wp::writeRtf(note), again));
    EXPECT_EQ(wptest::dumpDocument(again).toStdString(), wptest::dumpDocument(read).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Documents, RtfThroughStorage, testing::ValuesIn(wptest::documentCases()),
                         [](const auto &info) { return std::string(info.param.name); });

// The parameterised tests above run under the name Documents/RtfRoundTrip, so this plain test with
// the same suite name forms a separate suite and needs no parameter.
TEST(RtfRoundTrip, EmbeddedPictureKeepsItsPixels)
{
    QTextDocument doc;
    startDocument(doc);
    QTextCursor c(&doc);
    QTextImageFormat img;
    // The picture travels inside the image's name: bytes and type are packed into it here and
    // unpacked by decodeEmbeddedPictureName below.
    img.setName(wp::embeddedPictureName(pngBytes(5, 3, QColor(10, 200, 30)), "image/png"));
    c.insertImage(img);
    QTextDocument back;
    ASSERT_TRUE(wp::readRtf(wp::writeRtf(doc), back));
    QTextCursor first(&back);
    // An image takes up one character, and charFormat() describes the character before the cursor,
    // so the cursor has to step over the picture first.
    first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    const QTextImageFormat read = first.charFormat().toImageFormat();
    QByteArray bytes, mime;
    ASSERT_TRUE(wp::decodeEmbeddedPictureName(read.name(), bytes, mime));
    QImage image;
    ASSERT_TRUE(image.loadFromData(bytes));
    EXPECT_EQ(image.size(), QSize(5, 3));
    // PNG is lossless, so the colour can be compared exactly.
    EXPECT_EQ(image.pixelColor(2, 1), QColor(10, 200, 30));
}

TEST(RtfRoundTrip, PageSetupAndInformationTravelWithTheText)
{
    QTextDocument doc;
    startDocument(doc);
    QTextCursor(&doc).insertText("x");
    wp::PageSetup page;
    // Wider than high, with four different margins, so that swapped sides or a swapped width and
    // height would show.
    page.paperWidth = 15840;
    page.paperHeight = 12240;
    page.leftMargin = 1880;
    page.rightMargin = 1000;
    page.topMargin = 720;
    page.bottomMargin = 2000;
    page.pageNumbersInFooter = true;
    wp::setPageSetup(doc, page);
    // Curly quotes lie outside ASCII and braces are RTF's own group marks, so both must be escaped
    // by the writer and restored by the reader.
    wp::setDocumentInfo(doc, {QString::fromUtf8("Title “one”"), "Subject {x}", "L"});
    QTextDocument back;
    ASSERT_TRUE(wp::readRtf(wp::writeRtf(doc), back));
    EXPECT_EQ(wp::pageSetup(back), page);
    EXPECT_EQ(wp::documentInfo(back), wp::documentInfo(doc));
}

// ---- files written by other programs ----

QString textOf(const QByteArray &rtf)
{
    QTextDocument doc;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return a string.
    EXPECT_TRUE(wp::readRtf(rtf, doc));
    return wp::plainText(doc);
}

// One foreign file: its source and the plain text expected from it, in UTF-8. The \par that ends
// the text adds no line break to the expected value.
struct OutsideCase
{
    const char *name;
    const char *rtf;
    const char *text;
};

const OutsideCase outsideCases[] = {
    {"UnknownControlWordsAreIgnored", R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}\viewkind4\uc1\pard\lang1033\f0\fs20 Hello \frobnicate42 world\par})",
     "Hello world"},
    {"IgnorableDestinationsAreSkipped",
     R"({\rtf1\ansi{\*\generator Riched20 10.0;}{\*\unknowndest with text {nested}}A{\*\bkmkstart x}B{\*\bkmkend x}C\par})", "ABC"},
    {"TablesOfTheHeaderShowNothing",
     R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\froman Times New Roman;}}{\colortbl ;\red255\green0\blue0;}{\stylesheet{\s0 Normal;}{\s1\b heading 1;}}{\info{\author Someone}{\title The title}{\operator x}{\creatim\yr2020\mo1\dy1}}\pard\cf1 Red\par})",
     "Red"},
    {"StarredPictureAlternativesGiveOnePicture",
     R"({\rtf1{\*\shppict{\pict\pngblip\picw1\pich1 89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c4944415408d763f8cfc000000301010018dd8db00000000049454e44ae426082}}{\nonshppict{\pict\wmetafile8 0100}}x\par})",
     "x"},
    {"UnicodeWithFallbacks", R"({\rtf1\ansi\uc1 A\u8364?B{\uc2\u8220\'93\'94C}\u-3913?D\par})", "A\u20acB\u201cC\uf0b7D"},
    {"CodePageOfTheFile", R"({\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\fcharset204 Arial;}}\f0\'cf\'f0\'e8\'e2\'e5\'f2\par})",
     "\u041f\u0440\u0438\u0432\u0435\u0442"},
    {"CodePage1252Bytes", R"({\rtf1\ansi \'80 \'93q\'94 caf\'e9\par})", "\u20ac \u201cq\u201d caf\u00e9"},
    {"OtherFieldsShowTheirResult",
     R"({\rtf1 see {\field{\*\fldinst {HYPERLINK "http://example.com"}}{\fldrslt {\ul the site}}} now\par})", "see the site now"},
    {"HeadersFootersAndNotesAreNotBodyText",
     R"({\rtf1{\header\pard Head\par}{\footer\pard Foot\par}Body{\footnote\pard Note}\par})", "Body"},
    {"ListTextIsMadeNotRead",
     R"({\rtf1{\*\listtable{\list\listid7{\listlevel\levelnfc23{\leveltext\'01\'b7;}}}}{\*\listoverridetable{\listoverride\listid7\ls1}}\pard{\listtext\'b7\tab}\ls1 item\par})",
     "item"},
    {"EscapedCharacters", R"({\rtf1 a\\b\{c\}d\~e\-f\_g\tab h\line i\par})", "a\\b{c}d ef\u2011g\th\ni"},
    {"BinaryDataWithBracesInside", "{\\rtf1 A{\\pict\\pngblip\\bin4 }}{{}B\\par}", "AB"},
    {"NoClosingBrace", R"({\rtf1 unterminated {\b text)", "unterminated text"},
    {"TrailingGarbageAfterTheDocument", R"({\rtf1 doc\par}garbage {\b more})", "doc"},
    {"NestedFieldInInstruction",
     R"({\rtf1 {\field{\*\fldinst IF {\field{\*\fldinst MERGEFIELD X}{\fldrslt y}} = 1 "a" "b"}{\fldrslt shown}}\par})", "shown"},
    {"ControlCharactersInText", "{\\rtf1 a\x01" "b\x7f" "c\\par}", "a b\x7f" "c"},
    {"EscapedControlCharactersAreText", R"({\rtf1 a\'08b\'0cc\u26?d\'1ce\par})", "a\bb\fc\x1a" "d\x1c" "e"},
    {"FontInUtf8", R"({\rtf1\ansi\ansicpg932{\fonttbl{\f0\fcharset128 MS Mincho;}{\f1\fnil\cpg65001 Arial;}}\f1 \'e6\'97\'a5\'e6\'9c\'ac \'c3\'a9\f0 \'93\'fa\par})",
     "\u65e5\u672c \u00e9\u65e5"},
    {"FontCharsetNamingUtf8", R"({\rtf1\ansi\ansicpg932{\fonttbl{\f1\fcharset65001 Arial;}}\f1 \'e2\'82\'ac\par})", "\u20ac"},
    {"FontInMacJapanese", R"({\rtf1\ansi\ansicpg932{\fonttbl{\f0\fcharset78 Osaka;}}\f0 \'93\'fa\'96\'7b\'fd\'fe\'ff\par})",
     "\u65e5\u672c\u00a9\u2122\u2026"},
    {"FontCodePageWinsOverCharset", R"({\rtf1\ansi{\fonttbl{\f0\fcharset128\cpg1251 Arial;}}\f0 \'cf\'f0\par})", "\u041f\u0440"},
};

class RtfFromOutside : public testing::TestWithParam<OutsideCase>
{
};

TEST_P(RtfFromOutside, ShowsTheTextAndNeverTheMarkup)
{
    // Both sides are turned into std::string so that a failure prints readable text.
    EXPECT_EQ(textOf(GetParam().rtf).toStdString(), QString::fromUtf8(GetParam().text).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Files, RtfFromOutside, testing::ValuesIn(outsideCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RtfFromOutside, MergeFieldWithoutNumberTakesNumberZeroAndItsResultFormat)
{
    QTextDocument doc;
    // In a raw string the doubled backslash stays doubled, which is RTF's escape for one
    // backslash, so the field's instruction contains the switch \* MERGEFORMAT. The name must end
    // before that switch.
    ASSERT_TRUE(wp::readRtf(R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier New;}}Dear {\field{\*\fldinst { MERGEFIELD  FirstName \\* MERGEFORMAT }}{\fldrslt {\f1\b\fs28 <<FirstName>>}}},\par})", doc));
    const QList<wp::MergeField> fields = wp::mergeFields(doc);
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(fields[0], (wp::MergeField{0, "FirstName"}));
    // \fs counts half points, so \fs28 is 14 points. The font and bold of the field's result go to
    // the field, while the result's own text is not read as text.
    EXPECT_EQ(wptest::dumpDocument(doc).toStdString(),
              "P[L] \"Dear \"{Arial,12} <field 0 'FirstName'>{Courier New,14,b} \",\"{Arial,12}");
}

TEST(RtfFromOutside, WordListsBecomeBulletsAndNumbers)
{
    QTextDocument doc;
    // \ls names an override, the override names a list, and \ilvl picks the level in it, counted
    // from 0. So \ls2\ilvl1 leads to listid2 and its second level, \levelnfc4, which is lower-case
    // letters. The \listtext groups hold a ready-made marker for readers without list support and
    // must not appear as text.
    ASSERT_TRUE(wp::readRtf(R"({\rtf1{\*\listtable{\list\listid1{\listlevel\levelnfc23}}{\list\listid2{\listlevel\levelnfc0}{\listlevel\levelnfc4}}}{\*\listoverridetable{\listoverride\listid1\ls1}{\listoverride\listid2\ls2}}
\pard{\listtext\'b7\tab}\ls1\li720\fi-360 bullet\par
\pard{\listtext 1.\tab}\ls2\li720\fi-360 one\par
\pard{\listtext a.\tab}\ls2\ilvl1\li1440\fi-360 sub\par})", doc));
    QTextBlock b = doc.begin();
    // Each paragraph's list is asserted before use, since textList() is null for a paragraph
    // outside a list.
    ASSERT_TRUE(b.textList());
    EXPECT_EQ(b.textList()->format().style(), QTextListFormat::ListDisc);
    b = b.next();
    ASSERT_TRUE(b.textList());
    EXPECT_EQ(b.textList()->format().style(), QTextListFormat::ListDecimal);
    b = b.next();
    ASSERT_TRUE(b.textList());
    EXPECT_EQ(b.textList()->format().style(), QTextListFormat::ListLowerAlpha);
    // Qt's indent starts at 1 where \ilvl starts at 0, so level 1 becomes indent 2.
    EXPECT_EQ(b.textList()->format().indent(), 2);
}

// ---- lists: word processors write a list's id after its levels ----

// One line per paragraph: its text and its list as style/level/start, "-" for none.
QString listSummary(const QTextDocument &doc)
{
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextList *list = b.textList();
        // The third number is where the list starts, not the paragraph's own number, so the second
        // item of a list from 10 still shows 10.
        lines << b.text() + ":"
                     + (list ? QString("%1/%2/%3").arg(int(list->format().style())).arg(list->format().indent()).arg(wp::listStart(list->format()))
                             : QString("-"));
    }
    return lines.join(' ');
}

// With the id after the levels, the reader cannot file a level under its list until the list group
// has ended. Without any list definition the marker text decides: "3." gives decimal from 3, "b)"
// lower alpha from 2, "IV." upper roman from 4, and no marker at all gives a disc. The "4." after
// "3." continues the same list, so its summary also says 3.
struct ListCase
{
    const char *name;
    const char *rtf;
    const char *lists;      // listSummary of what is read
};

// Styles: -1 disc, -4 decimal, -5 lower alpha, -7 lower roman, -8 upper roman.
const ListCase listCases[] = {
    {"IdBeforeTheLevels",
     R"({\rtf1{\*\listtable{\list\listid5{\listlevel\levelnfc0\levelstartat1}{\listlevel\levelnfc4}}}{\*\listoverridetable{\listoverride\listid5\ls1}}
\pard{\listtext 1.\tab}\ls1 one\par\pard\ls1\ilvl1 sub\par})",
     "one:-4/1/1 sub:-5/2/1"},
    {"IdAfterTheLevels",
     R"({\rtf1{\*\listtable{\list\listtemplateid99{\listlevel\levelnfc0\levelstartat1{\leveltext\'02\'00.;}{\levelnumbers\'01;}}{\listlevel\levelnfc2}{\listname ;}\listid1234}{\list{\listlevel\levelnfc23}\listid77}}
{\*\listoverridetable{\listoverride\listid1234\listoverridecount0\ls1}{\listoverride\listid77\ls2}}
\pard{\listtext 1.\tab}\ls1\ilvl0 one\par\pard{\listtext i.\tab}\ilvl1\ls1 sub\par\pard\ls2 dot\par})",
     "one:-4/1/1 sub:-7/2/1 dot:-1/1/1"},
    {"StartAtTen",
     R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc0\levelstartat10}\listid3}}{\*\listoverridetable{\listoverride\listid3\ls4}}
\pard{\listtext 10.\tab}\ls4 ten\par\pard{\listtext 11.\tab}\ls4 eleven\par})",
     "ten:-4/1/10 eleven:-4/1/10"},
    {"OlderParagraphNumbering",
     R"({\rtf1\pard{\pntext 10.\tab}{\*\pn\pnlvlbody\pndec\pnstart10\pnindent0{\pntxta .}}\li600\fi-360 ten\par
\pard{\pntext 11.\tab}{\*\pn\pnlvlbody\pndec\pnstart10\pnindent0{\pntxta .}}\li600\fi-360 eleven\par
\pard{\pntext\'b7\tab}{\*\pn\pnlvlblt\pnf1{\pntxtb\'b7}}\li600\fi-360 dot\par})",
     "ten:-4/1/10 eleven:-4/1/10 dot:-1/1/1"},
    {"NumberWithoutAListDefinition",
     R"({\rtf1\pard{\listtext 3.\tab}\ls9 three\par\pard{\listtext 4.\tab}\ls9 four\par\pard{\listtext b)\tab}\ls8 bee\par\pard{\listtext IV.\tab}\ls7 four\par\pard\ls6 dot\par\pard plain\par})",
     "three:-4/1/3 four:-4/1/3 bee:-5/1/2 four:-8/1/4 dot:-1/1/1 plain:-"},
};

class RtfLists : public testing::TestWithParam<ListCase>
{
};

// The second reading is held to the same literal as the first, so a kind, level or start that the
// writer loses shows up even though the first reading was right.
TEST_P(RtfLists, NumbersAndStartsAreReadAndWrittenBack)
{
    QTextDocument doc;
    ASSERT_TRUE(wp::readRtf(GetParam().rtf, doc));
    EXPECT_EQ(listSummary(doc).toStdString(), GetParam().lists);
    QTextDocument written;
    ASSERT_TRUE(wp::readRtf(wp::writeRtf(doc), written));
    EXPECT_EQ(listSummary(written).toStdString(), GetParam().lists);
}

INSTANTIATE_TEST_SUITE_P(Files, RtfLists, testing::ValuesIn(listCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RtfFromOutside, HyperlinkKeepsItsAddress)
{
    QTextDocument doc;
    // The quoted address becomes the link, the tip after \o is left out, and \l, a place inside
    // the document, becomes an address with "#" in front. Underline comes only from the result's
    // own formatting: "the " has it, "site" and "top" do not.
    ASSERT_TRUE(wp::readRtf(R"({\rtf1 see {\field{\*\fldinst {HYPERLINK "http://example.com/x" \\o "tip"}}{\fldrslt {\ul\cf1 the }{\b site}}} or {\field{\*\fldinst HYPERLINK \\l "top"}{\fldrslt top}}\par})", doc));
    EXPECT_EQ(wptest::dumpDocument(doc).toStdString(),
              "P[L] \"see \"{Times New Roman,12} \"the \"{Times New Roman,12,u,href=http://example.com/x} "
              "\"site\"{Times New Roman,12,b,href=http://example.com/x} \" or \"{Times New Roman,12} \"top\"{Times New Roman,12,href=#top}");
    const QByteArray rtf = wp::writeRtf(doc);
    // "the " and "site" differ in format but share one address, so they must be written as one
    // field; a field for each run would give three.
    EXPECT_EQ(rtf.count("HYPERLINK"), 2) << rtf.constData();
}

TEST(RtfFromOutside, DeviceIndependentBitmapBecomesAPicture)
{
    // A 2x1 24-bit bitmap: header of 40 bytes, rows padded to 4 bytes.
    QByteArray dib;
    // Appends the lowest byte first, as the bitmap header requires, whatever the byte order of the
    // machine.
    auto le32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) dib.append(char(v >> (8 * i))); };
    auto le16 = [&](quint16 v) { dib.append(char(v)); dib.append(char(v >> 8)); };
    // In order: header size 40, width 2, height 1, one plane, 24 bits, no compression, 8 bytes of
    // pixels, then four fields left at zero. The row is 2 pixels of 3 bytes, 6 in all, padded to
    // 8. No bitmap file header stands in front, as is usual for \dibitmap.
    le32(40); le32(2); le32(1); le16(1); le16(24); le32(0); le32(8); le32(0); le32(0); le32(0); le32(0);
    // The length is given because the data starts with a zero byte, where an append without it
    // would stop.
    dib.append("\x00\x00\xff\x00\xff\x00\x00\x00", 8);   // red, green (blue-green-red order)
    const QByteArray rtf = "{\\rtf1{\\pict\\dibitmap0\\picw2\\pich1 " + dib.toHex() + "}\\par}";
    QTextDocument doc;
    ASSERT_TRUE(wp::readRtf(rtf, doc));
    QTextCursor first(&doc);
    first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    ASSERT_TRUE(first.charFormat().isImageFormat());
    QByteArray bytes, mime;
    ASSERT_TRUE(wp::decodeEmbeddedPictureName(first.charFormat().toImageFormat().name(), bytes, mime));
    QImage image;
    ASSERT_TRUE(image.loadFromData(bytes));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(Qt::green));
}

TEST(RtfFromOutside, PageFieldInTheFooterMeansPageNumbers)
{
    QTextDocument doc;
    // Paper and margins are in twentieths of a point: 11906 by 16838 is A4 and 1134 is two
    // centimetres. The PAGE field only switches the setting on; its stored result, 3, must not
    // reach the body text.
    ASSERT_TRUE(wp::readRtf(R"({\rtf1\paperw11906\paperh16838\margl1134{\footer\pard\qc{\field{\*\fldinst { PAGE }}{\fldrslt 3}}\par}Body\par})", doc));
    const wp::PageSetup page = wp::pageSetup(doc);
    EXPECT_TRUE(page.pageNumbersInFooter);
    EXPECT_EQ(page.paperWidth, 11906);
    EXPECT_EQ(page.leftMargin, 1134);
    EXPECT_EQ(wp::plainText(doc), "Body");
}

TEST(RtfFromOutside, NotRtfIsRefusedAndLeavesTheDocumentAlone)
{
    QTextDocument doc;
    QTextCursor(&doc).insertText("kept");
    // RTF has to begin the data. Here it comes after other text, so the reader refuses before it
    // has changed the document.
    EXPECT_FALSE(wp::readRtf("plain text {\\rtf1 not at the start}", doc));
    EXPECT_EQ(doc.toPlainText(), "kept");
    // A byte order mark and white space are the exception and may stand in front.
    EXPECT_TRUE(wp::looksLikeRtf("\xEF\xBB\xBF \r\n{\\rtf1}"));
}

TEST(RtfFromOutside, InsertingAFileKeepsTheCurrentParagraph)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centred);
    c.insertText("ab");
    // Puts the cursor between a and b, so the insertion has to split the paragraph.
    c.movePosition(QTextCursor::PreviousCharacter);
    ASSERT_TRUE(wp::insertRtf(R"({\rtf1\pard\qr X\par\pard\qr Y})", c));
    EXPECT_EQ(doc.toPlainText(), "aX\nYb");
    // The first inserted paragraph joins the one the cursor was in and takes its centring in place
    // of \qr. The second keeps its own alignment, and the b after the cursor ends up in it. The
    // mask drops any vertical alignment bits before the comparison.
    EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(doc.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

// ---- damaged and hostile files: each must read without a crash and in bounded time ----

struct HostileCase
{
    const char *name;
    // A function instead of the bytes themselves, so the large inputs are built only when their
    // test runs.
    std::function<QByteArray()> make;
};

const HostileCase hostileCases[] = {
    {"DeepNesting", [] { return "{\\rtf1 " + QByteArray(200000, '{') + "x" + QByteArray(200000, '}') + "}"; }},
    {"DeepNestingNeverClosed", [] { return "{\\rtf1 " + QByteArray(300000, '{'); }},
    {"HugeParameters", [] { return QByteArray("{\\rtf1\\fs99999999999999\\li-99999999999\\paperw0\\paperh-5\\margl99999999999\\u99999999999 x\\uc999999 y\\par}"); }},
    {"BinLongerThanTheFile", [] { return QByteArray("{\\rtf1{\\pict\\pngblip\\bin999999999 abc"); }},
    {"NegativeBin", [] { return QByteArray("{\\rtf1{\\pict\\bin-5 }}x}"); }},
    {"BrokenPictures", [] { return QByteArray("{\\rtf1{\\pict\\pngblip zz0g1}{\\pict\\jpegblip ffd8ffe0}{\\pict\\dibitmap0 28000000ffffff7f}{\\pict\\wmetafile8 0102}{\\pict\\picwgoal2147483647\\pichgoal2147483647\\pngblip 89504e47}\\par}"); }},
    {"ManyCells", [] {
         // Defines 5000 cell edges from 0 to 49990, then fills as many cells in a single row.
         QByteArray t = "{\\rtf1\\trowd";
         for (int i = 0; i < 5000; ++i)
             t += "\\cellx" + QByteArray::number(i * 10);
         for (int i = 0; i < 5000; ++i)
             t += "\\intbl c\\cell";
         return t + "\\row}";
     }},
    {"CellsAndRowsOutOfPlace", [] { return QByteArray("{\\rtf1\\cell\\row\\row\\nestcell\\nestrow x\\cell\\intbl\\par\\row\\cellx-5\\cellx-10\\intbl y\\cell\\row}"); }},
    {"FieldParts WithoutField", [] { return QByteArray("{\\rtf1{\\fldrslt a}{\\*\\fldinst MERGEFIELD x}{\\*\\pelkfieldno 5}{\\fldinst b}\\par}"); }},
    {"TruncatedEscapes", [] { return QByteArray("{\\rtf1 a\\'4"); }},
    {"LongControlWord", [] { return "{\\rtf1\\" + QByteArray(100000, 'a') + "123 x}"; }},
    {"TablesForever", [] { return "{\\rtf1" + QByteArray("{\\fonttbl{\\f1 A;}").repeated(20000) + "}"; }},
    {"UnicodeSurrogateHalves", [] { return QByteArray("{\\rtf1\\u-10179?\\u-10179?x\\u-9216?\\par}"); }},
};

class RtfHostile : public testing::TestWithParam<HostileCase>
{
};

// Damage is no reason to refuse: each input starts with {\rtf1, so readRtf must return true and
// keep what it can.
TEST_P(RtfHostile, ReadsWithoutCrashing)
{
    QTextDocument doc;
    EXPECT_TRUE(wp::readRtf(GetParam().make(), doc));
    const QString text = wp::plainText(doc);
    // None of the inputs contains an escaped backslash, so one in the text could only be markup
    // that leaked through.
    EXPECT_FALSE(text.contains(u'\\'));
    // What was read can be written and read again.
    QTextDocument again;
    EXPECT_TRUE(wp::readRtf(wp::writeRtf(doc), again));
    EXPECT_EQ(wp::plainText(again), text);
}

INSTANTIATE_TEST_SUITE_P(Files, RtfHostile, testing::ValuesIn(hostileCases), [](const auto &info) {
    std::string n = info.param.name;
    // Test names may not contain spaces and one case name has one. std::remove moves the kept
    // characters forward and erase cuts off the rest.
    n.erase(std::remove(n.begin(), n.end(), ' '), n.end());
    return n;
});

} // namespace
