/*
 * Turns one data block into its archived form and back. The encoder deflates first and enciphers
 * last, since enciphered bytes no longer compress; the decoder undoes the steps in the opposite
 * order, steered by the sizes and the flag in the block header. An encoder also holds a decoder
 * with the same key, so that a freshly coded block can be checked at once. Both keep buffers sized
 * for the largest block and reuse them from call to call.
 */
#include "backup/blockcoder.h"

#include <cstring>

#include <zlib.h>

#include "backup/blowunit.h"

namespace backup {

namespace {

QString zlibText(int code, const z_stream &z)
{
    return QStringLiteral("zlib error %1%2").arg(code).arg(z.msg ? QStringLiteral(": ") + QString::fromLatin1(z.msg) : QString());
}

} // namespace

struct BlockEncoder::Zlib
{
    z_stream z{};
    // Set once deflateInit2 has succeeded: it guards deflateEnd, and encode reads it as the switch
    // for compression.
    bool ready = false;
    QByteArray out;
    ~Zlib()
    {
        if (ready)
            deflateEnd(&z);
    }
};

BlockEncoder::BlockEncoder(TCompressData compression, const QByteArray &key) : m_zlib(std::make_unique<Zlib>())
{
    if (compression != CDM_NoCompression) {
        const int level = compression == CDM_QuickCompression ? 1 : 9;
        if (deflateInit2(&m_zlib->z, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw EUB_ZipError(QStringLiteral("Internal error compressing the data"));
        m_zlib->ready = true;
        // Room for the worst case of the largest block lets encode finish with a single deflate
        // call, so a result other than Z_STREAM_END is a real failure.
        m_zlib->out.resize(int(deflateBound(&m_zlib->z, MaxBlockSize)));
    }
    if (!key.isEmpty()) {
        m_cipher = std::make_unique<TBlowFish>();
        m_cipher->Key = key;
        m_checker = std::make_unique<BlockDecoder>(true, key);
    } else {
        m_checker = std::make_unique<BlockDecoder>(false, QByteArray());
    }
    // The 8 spare bytes leave room for filler up to the next cipher block.
    m_work.resize(MaxBlockSize + 8);
}

BlockEncoder::~BlockEncoder() = default;

void BlockEncoder::encode(const char *data, int count, TBlockHeader *header, QByteArray *stored)
{
    const char *bytes = data;
    int length = count;
    header->DataSize = quint32(count);
    header->Compressed = 0;
    header->Reserved = 0;

    if (m_zlib->ready) {
        z_stream &z = m_zlib->z;
        // Resetting keeps zlib's memory and level but starts a new stream, so each block can be
        // inflated without the ones before it.
        if (deflateReset(&z) != Z_OK)
            throw EZlibError(zlibText(Z_STREAM_ERROR, z));
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        z.avail_in = uInt(count);
        z.next_out = reinterpret_cast<Bytef *>(m_zlib->out.data());
        z.avail_out = uInt(m_zlib->out.size());
        const int rc = deflate(&z, Z_FINISH);
        if (rc != Z_STREAM_END)
            throw EZlibError(zlibText(rc, z));
        // A block never grows: compression is kept only when it saves at least one byte.
        if (int(z.total_out) < count) {
            bytes = m_zlib->out.constData();
            length = int(z.total_out);
            header->Compressed = 1;
        }
    }
    // The length before filler: 13 bytes are recorded as 13 though 16 go out when encrypting, and
    // the decoder works out the 16 again.
    header->StoredSize = quint32(length);

    if (!m_cipher) {
        stored->resize(length);
        std::memcpy(stored->data(), bytes, size_t(length));
        return;
    }
    const int rounded = storedLength(quint32(length), true);
    std::memcpy(m_work.data(), bytes, size_t(length));
    std::memset(m_work.data() + length, 0, size_t(rounded - length));
    stored->resize(rounded);
    m_cipher->InputArray = reinterpret_cast<const quint8 *>(m_work.constData());
    m_cipher->OutputArray = reinterpret_cast<quint8 *>(stored->data());
    m_cipher->InputLength = quint16(rounded);
    // False only for the first block; later calls ask the cipher to reuse its key schedule.
    m_cipher->Encrypt(m_keyed);
    m_keyed = true;
}

bool BlockEncoder::verify(const char *data, int count, const TBlockHeader &header, const QByteArray &stored)
{
    QByteArray decoded;
    try {
        // A decoding error counts as a mismatch, so the caller gets false rather than an
        // exception.
        m_checker->decode(header, stored.constData(), &decoded);
    } catch (const std::exception &) {
        return false;
    }
    return decoded.size() == count && std::memcmp(decoded.constData(), data, size_t(count)) == 0;
}

struct BlockDecoder::Zlib
{
    z_stream z{};
    bool ready = false;
    ~Zlib()
    {
        if (ready)
            inflateEnd(&z);
    }
};

BlockDecoder::BlockDecoder(bool encrypted, const QByteArray &key)
    : m_zlib(std::make_unique<Zlib>()), m_encrypted(encrypted)
{
    if (inflateInit2(&m_zlib->z, 15) != Z_OK)
        throw EZlibError(QStringLiteral("zlib could not be started"));
    m_zlib->ready = true;
    if (encrypted) {
        m_cipher = std::make_unique<TBlowFish>();
        m_cipher->Key = key;
    }
    m_plain.resize(MaxBlockSize + 8);
}

BlockDecoder::~BlockDecoder() = default;

void BlockDecoder::decode(const TBlockHeader &header, const char *stored, QByteArray *out)
{
    const char *bytes = stored;
    const int storedSize = int(header.StoredSize);
    if (m_encrypted) {
        // The whole padded length is deciphered, but only StoredSize bytes of it are used below.
        const int rounded = storedLength(header.StoredSize, true);
        m_cipher->InputArray = reinterpret_cast<const quint8 *>(stored);
        m_cipher->OutputArray = reinterpret_cast<quint8 *>(m_plain.data());
        m_cipher->InputLength = quint16(rounded);
        m_cipher->Decrypt(m_keyed);
        m_keyed = true;
        bytes = m_plain.constData();
    }

    const int dataSize = int(header.DataSize);
    if (header.Compressed != 1) {
        // Stored as read: the block carries DataSize file bytes.
        if (storedSize != dataSize)
            throw EUB_ZipError(QStringLiteral("Decompressed block has not the right length"));
        out->resize(dataSize);
        std::memcpy(out->data(), bytes, size_t(dataSize));
        return;
    }

    z_stream &z = m_zlib->z;
    if (inflateReset(&z) != Z_OK)
        throw EZlibError(zlibText(Z_STREAM_ERROR, z));
    // One byte of room past DataSize tells a stream that inflates to more.
    out->resize(dataSize + 1);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes));
    z.avail_in = uInt(storedSize);
    z.next_out = reinterpret_cast<Bytef *>(out->data());
    z.avail_out = uInt(out->size());
    const int rc = inflate(&z, Z_FINISH);
    if (rc == Z_STREAM_END) {
        // With DataSize 100 the room is 101: a stream of 101 bytes can end but fails here, while a
        // longer one fills the room and is caught by the Z_BUF_ERROR test below.
        if (int(z.total_out) != dataSize)
            throw EUB_ZipError(QStringLiteral("Decompressed block has not the right length"));
        out->resize(dataSize);
        return;
    }
    if (rc == Z_BUF_ERROR && z.avail_out == 0)
        throw EUB_ZipError(QStringLiteral("Decompressed block has not the right length"));
    // Z_BUF_ERROR with room left means that the input ran out before the stream ended, so it is
    // reported as damaged data.
    throw EZlibError(zlibText(rc == Z_BUF_ERROR ? Z_DATA_ERROR : rc, z));
}

} // namespace backup
