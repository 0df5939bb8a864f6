/*
 * Converts between QString and Windows-1252 bytes through one table, kHigh, which decoding indexes
 * directly and encoding searches in reverse through byteOf. toWindows1252 and fitsWindows1252
 * share that search, so they agree on which characters have a byte. decodeExternalText picks the
 * decoder: UTF-8 after a byte-order mark, the table otherwise.
 */
#include "platform/os/text1252.h"

namespace os {

namespace {

// Unicode of bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Gives -1 for a character without a byte. U+2019 stands at index 18 of kHigh and gives 0x92;
// U+0080 is in neither the direct ranges nor the table and gives -1.
int byteOf(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

QString fromWindows1252(const QByteArray &bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b));
    }
    return out;
}

QByteArray toWindows1252(const QString &text, bool *lossless)
{
    QByteArray out;
    out.reserve(text.size());
    bool all = true;
    // Works by UTF-16 unit: a character stored as a surrogate pair becomes two question marks.
    for (QChar c : text) {
        const int b = byteOf(c.unicode());
        if (b < 0) {
            all = false;
            out.append('?');
        } else {
            out.append(char(b));
        }
    }
    if (lossless)
        *lossless = all;
    return out;
}

bool fitsWindows1252(const QString &text)
{
    for (QChar c : text) {
        if (byteOf(c.unicode()) < 0)
            return false;
    }
    return true;
}

bool hasUtf8Bom(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF");
}

QString decodeExternalText(const QByteArray &bytes)
{
    if (hasUtf8Bom(bytes))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    return fromWindows1252(bytes);
}

} // namespace os
