/*
 * Turns archive headers, directory entries and block headers into fixed byte layouts and back.
 * Fields sit at hand-counted offsets, so the encoder and decoder of a pair must change together,
 * along with their size constant. The decoders read from a bare pointer without checking length or
 * values, the magic included; that is left to the caller.
 */
#include "backup/archiveformat.h"

#include <cstring>

#include <QtEndian>

#include "platform/os/text1252.h"

namespace backup {

namespace {

// Needs a field already filled with zeros, since the bytes after the text are left as they are:
// "ABC" writes 3, A, B, C. The longest text takes 256 bytes.
void putShortString(char *field, const QString &text)
{
    const QByteArray bytes = toShortString(text);
    field[0] = char(quint8(bytes.size()));
    std::memcpy(field + 1, bytes.constData(), size_t(bytes.size()));
}

QString getShortString(const char *field)
{
    // char may be signed; without the cast a length of 200 would read as -56.
    const int len = quint8(field[0]);
    return os::fromWindows1252(QByteArray(field + 1, len));
}

} // namespace

QByteArray toShortString(const QString &text, bool *lossless)
{
    bool fits = true;
    QByteArray bytes = os::toWindows1252(text, &fits);
    if (bytes.size() > MaxShortString) {
        bytes.truncate(MaxShortString);
        fits = false;
    }
    if (lossless)
        *lossless = fits;
    return bytes;
}

QByteArray encodeHeader(const TArchiveHeader &header)
{
    QByteArray out(ArchiveHeaderSize, '\0');
    qToLittleEndian<quint32>(header.Magic, out.data());
    out[4] = char(header.Compressed);
    out[5] = char(header.Encrypted);
    out[6] = char(header.Spanned);
    putShortString(out.data() + 7, header.Comment);
    return out;
}

TArchiveHeader decodeHeader(const char *bytes)
{
    TArchiveHeader h;
    h.Magic = qFromLittleEndian<quint32>(bytes);
    h.Compressed = quint8(bytes[4]);
    h.Encrypted = quint8(bytes[5]);
    h.Spanned = quint8(bytes[6]);
    h.Comment = getShortString(bytes + 7);
    return h;
}

QByteArray encodeEntry(const TArchiveEntry &entry)
{
    QByteArray out(ArchiveEntrySize, '\0');
    // The name takes bytes 0 to 255 and the numbers follow without padding: 256 + 4 + 4 + 4 + 8 +
    // 1 = 277.
    putShortString(out.data(), entry.FileName);
    qToLittleEndian<quint32>(entry.Size, out.data() + 256);
    qToLittleEndian<quint32>(entry.CRC, out.data() + 260);
    qToLittleEndian<quint32>(entry.Attributes, out.data() + 264);
    // The double's bits travel as an integer, so the byte-order conversion can be applied and the
    // value comes back exactly.
    quint64 dateBits;
    std::memcpy(&dateBits, &entry.Date, sizeof dateBits);
    qToLittleEndian<quint64>(dateBits, out.data() + 268);
    out[276] = char(entry.Skip);
    return out;
}

TArchiveEntry decodeEntry(const char *bytes)
{
    TArchiveEntry e;
    e.FileName = getShortString(bytes);
    e.Size = qFromLittleEndian<quint32>(bytes + 256);
    e.CRC = qFromLittleEndian<quint32>(bytes + 260);
    e.Attributes = qFromLittleEndian<quint32>(bytes + 264);
    const quint64 dateBits = qFromLittleEndian<quint64>(bytes + 268);
    std::memcpy(&e.Date, &dateBits, sizeof dateBits);
    e.Skip = quint8(bytes[276]);
    // The archive holds just the low 32 bits: a file of 5,368,709,120 bytes comes back as
    // 1,073,741,824.
    e.FullSize = e.Size;
    return e;
}

// Fills all ten bytes, so the caller's buffer needs no clearing first.
void encodeBlockHeader(const TBlockHeader &header, char *bytes)
{
    qToLittleEndian<quint32>(header.DataSize, bytes);
    qToLittleEndian<quint32>(header.StoredSize, bytes + 4);
    bytes[8] = char(header.Compressed);
    bytes[9] = char(header.Reserved);
}

TBlockHeader decodeBlockHeader(const char *bytes)
{
    TBlockHeader h;
    h.DataSize = qFromLittleEndian<quint32>(bytes);
    h.StoredSize = qFromLittleEndian<quint32>(bytes + 4);
    h.Compressed = quint8(bytes[8]);
    h.Reserved = quint8(bytes[9]);
    return h;
}

} // namespace backup
