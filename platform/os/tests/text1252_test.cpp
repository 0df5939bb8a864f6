/*
 * Checks the conversion between Windows-1252 bytes and QString both ways, and the decoding of
 * outside text. Each test that reads the lossless flag first sets it to the opposite of the
 * expected result, so a flag left unwritten fails.
 */
#include <gtest/gtest.h>

#include "platform/os/text1252.h"

TEST(Windows1252, EveryByteSurvivesDecodeAndEncode)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    bool lossless = false;
    EXPECT_EQ(os::toWindows1252(os::fromWindows1252(all), &lossless), all);
    EXPECT_TRUE(lossless);
}

TEST(Windows1252, HighRangeMapsToItsOwnCharacters)
{
    // Byte 0x81 has no printable character and maps to the control code of the same number;
    // without that it could not survive the round trip.
    struct
    {
        unsigned char byte;
        char16_t unicode;
    } cases[] = {{0x80, 0x20AC}, {0x93, 0x201C}, {0x9F, 0x0178}, {0x81, 0x0081}, {0xE9, 0x00E9}, {0x41, 'A'}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.byte));
        const QString s = os::fromWindows1252(QByteArray(1, char(c.byte)));
        ASSERT_EQ(s.size(), 1);
        EXPECT_EQ(s.at(0).unicode(), c.unicode);
    }
}

TEST(Windows1252, CharacterWithoutAByteBecomesQuestionMark)
{
    bool lossless = true;
    EXPECT_EQ(os::toWindows1252(QString::fromUtf8("aΩb"), &lossless), QByteArray("a?b"));
    EXPECT_FALSE(lossless);
    EXPECT_FALSE(os::fitsWindows1252(QString::fromUtf8("Ω")));
    EXPECT_TRUE(os::fitsWindows1252(QString::fromUtf8("José €")));
}

TEST(Windows1252, ExternalTextIsUtf8OnlyAfterByteOrderMark)
{
    EXPECT_EQ(os::decodeExternalText("\xEF\xBB\xBFJos\xC3\xA9"), QString::fromUtf8("José"));
    // Without the mark the same bytes are Windows-1252.
    EXPECT_EQ(os::decodeExternalText("Jos\xC3\xA9"), QString::fromUtf8("JosÃ©"));
    EXPECT_EQ(os::decodeExternalText(""), QString());
}
