/*
 * Runs byte arrays through the line reader and compares the decoded lines with what is expected. A
 * shared helper drains the reader and gathers the per-line flags, and it also checks the line and
 * byte counts on each run. The cases cover line breaks, the 160-character limit, chunk borders,
 * encoding and control characters.
 */
#include <QBuffer>

#include <gtest/gtest.h>

#include "funddata/funddatareader.h"

using funddata::FundDataLineReader;

namespace {

// The optional lists run parallel to the returned lines. Both flags describe the line just
// returned, so they must be fetched before the next call to next().
QStringList readLines(const QByteArray &bytes, QList<bool> *cut = nullptr, QList<bool> *controls = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    FundDataLineReader reader(&buffer);
    QStringList lines;
    QString line;
    while (reader.next(line)) {
        lines << line;
        if (cut)
            cut->append(reader.lastLineCut());
        if (controls)
            controls->append(reader.lastLineHadControlCharacters());
        EXPECT_EQ(reader.lineNumber(), lines.size());
    }
    // Everything counts as read, including line breaks, a byte order mark and the discarded part
    // of a cut line.
    EXPECT_EQ(reader.bytesRead(), bytes.size());
    return lines;
}

} // namespace

TEST(FundDataLineReader, EveryKindOfLineBreak)
{
    struct Case { const char *name; QByteArray bytes; QStringList lines; };
    // A break ends a line and does not open another, so "A\r\nB\r\n" gives two lines, not three.
    const Case cases[] = {
        {"crlf", "A\r\nB\r\n", {"A", "B"}},
        {"lf", "A\nB\n", {"A", "B"}},
        {"cr", "A\rB\r", {"A", "B"}},
        {"mixed", "A\r\nB\nC\rD", {"A", "B", "C", "D"}},
        {"no break at end", "A\r\nB", {"A", "B"}},
        {"empty lines kept", "A\r\n\r\nB\n\nC", {"A", "", "B", "", "C"}},
        {"lf cr is two breaks", "A\n\rB", {"A", "", "B"}},
        {"empty file", "", {}},
        {"only a break", "\r\n", {""}},
        {"bom only", "\xEF\xBB\xBF", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readLines(c.bytes), c.lines);
    }
}

TEST(FundDataLineReader, LongLinesAreCutAt160CharactersAndTheNextLineStaysWhole)
{
    const QByteArray longLine(200, 'x');
    const QByteArray huge(3 * 1024 * 1024, 'y'); // one line far larger than anything held
    QList<bool> cut;
    const QStringList lines = readLines(longLine + "\r\n" + QByteArray(160, 'z') + "\r\n" + huge + "\r\nEND", &cut);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QString(160, u'x'));
    EXPECT_EQ(lines[1], QString(160, u'z'));
    EXPECT_EQ(lines[2], QString(160, u'y'));
    EXPECT_EQ(lines[3], "END");
    // Exactly 160 characters is not a cut; 200 is.
    EXPECT_EQ(cut, (QList<bool>{true, false, true, false}));
}

TEST(FundDataLineReader, CrLfSplitAcrossTheReadChunkIsOneBreak)
{
    // The reader fills 64 KiB at a time: put the CR at the last byte of the first chunk.
    QByteArray bytes(64 * 1024 - 1, 'a');
    // The CR is byte 65536 and the LF opens the next chunk. Taken separately, they would add an
    // empty line between the two.
    bytes += "\r\nNEXT\r\n";
    const QStringList lines = readLines(bytes);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], "NEXT");
}

TEST(FundDataLineReader, Windows1252UnlessAUtf8ByteOrderMarkLeads)
{
    // Byte 0x81 has no Windows-1252 character and passes through as U+0081 instead of being
    // dropped.
    const QStringList ansi = readLines("caf\xE9 \x80 \x93quoted\x94 \x81\r\n");
    EXPECT_EQ(ansi, QStringList{QString::fromUtf8("café € “quoted” \u0081")});

    const QStringList utf8 = readLines("\xEF\xBB\xBF" + QString::fromUtf8("café € ü").toUtf8() + "\r\n");
    EXPECT_EQ(utf8, QStringList{QString::fromUtf8("café € ü")});

    // 160 characters, not 160 bytes, in a UTF-8 file.
    QList<bool> cut;
    const QStringList wide = readLines("\xEF\xBB\xBF" + QString(170, QChar(0x00E9)).toUtf8(), &cut);
    EXPECT_EQ(wide, QStringList{QString(160, QChar(0x00E9))});
    EXPECT_EQ(cut, QList<bool>{true});

    // Without the mark, the same bytes are two Windows-1252 characters each.
    EXPECT_EQ(readLines(QString::fromUtf8("é").toUtf8()), QStringList{QString::fromUtf8("Ã©")});
}

TEST(FundDataLineReader, ControlCharactersBecomeBlanksKeepingPositions)
{
    QList<bool> controls;
    // The length is given because the embedded zero byte would otherwise end the string early.
    const QStringList lines = readLines(QByteArray("AB\0D\tF\r\nplain\r\n\x1A", 16), nullptr, &controls);
    EXPECT_EQ(lines, (QStringList{"AB D F", "plain", " "}));
    EXPECT_EQ(controls, (QList<bool>{true, false, true}));
}
