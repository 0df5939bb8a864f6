/*
 * Enciphers and deciphers buffers with Blowfish. The caller sets the key, both arrays and the
 * length, then calls Encrypt or Decrypt; both go through run, which builds the key schedule when
 * needed, copies the input into a zero-padded buffer and sends it block by block to the output.
 * The base class handles keys, lengths and buffers, while TBlowFish supplies the schedule and the
 * transform of one block.
 */
#include "backup/blowunit.h"

#include <cstring>

#include <openssl/crypto.h>

#include "backup/blowtables.h"

namespace backup {

namespace {

// The byte order is fixed, so results are the same on every machine: 01 02 03 04 reads as
// 0x01020304.
quint32 readBigEndian(const quint8 *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

void writeBigEndian(quint8 *p, quint32 v)
{
    p[0] = quint8(v >> 24);
    p[1] = quint8(v >> 16);
    p[2] = quint8(v >> 8);
    p[3] = quint8(v);
}

void wipe(QByteArray &bytes)
{
    // OPENSSL_cleanse is not optimised away, as a plain memset before a release may be.
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

} // namespace

TCrypto::TCrypto(int blockSize) : m_blockSize(blockSize) {}

TCrypto::~TCrypto()
{
    wipeKey();
    wipe(m_buffer);
}

void TCrypto::wipeKey()
{
    wipe(Key);
    wipe(m_preparedKey);
    m_prepared = false;
    OPENSSL_cleanse(m_workBlock.data(), m_workBlock.size());
}

void TCrypto::checkKeyLength() const
{
    if (Key.size() < MinKeyLength)
        throw ECryptoKeyError("Encryption key too short (fewer than 8 characters)");
    if (Key.size() > MaxKeyLength)
        throw ECryptoKeyError("Encryption key too long (more than 65 characters)");
}

void TCrypto::Encrypt(bool continued) { run(continued, true); }

void TCrypto::Decrypt(bool continued) { run(continued, false); }

void TCrypto::run(bool continued, bool encrypt)
{
    // The key is checked (and the schedule built) before anything is touched, so a refused key
    // leaves the output as it was. A schedule is reused only for the very key it came from.
    if (!continued || !m_prepared || Key != m_preparedKey) {
        // Cleared first, so that a key refused by PrepareKey does not leave an older schedule
        // marked as usable.
        m_prepared = false;
        wipe(m_preparedKey);
        PrepareKey();
        m_preparedKey = Key;
        m_preparedKey.detach();
        m_prepared = true;
    }

    const int n = InputLength;
    // Rounds up to whole blocks: with 8-byte blocks, 13 gives 20 / 8 * 8 = 16. OutputArray must
    // have room for that many bytes.
    const int rounded = (n + m_blockSize - 1) / m_blockSize * m_blockSize;
    if (rounded > MaxInputLength)
        throw std::length_error("Cipher input longer than 65528 bytes");
    if (n == 0)
        return;
    if (!InputArray || !OutputArray)
        throw std::invalid_argument("Cipher input or output not set");

    // Working from a copy lets input and output be the same memory.
    m_buffer.resize(rounded);
    std::memcpy(m_buffer.data(), InputArray, size_t(n));
    std::memset(m_buffer.data() + n, 0, size_t(rounded - n));
    // runBlocks counts by this padded length; the change stays visible, so the caller must set the
    // length again for each call.
    InputLength = quint16(rounded);
    if (encrypt)
        EncryptBuffer();
    else
        DecryptBuffer();
}

void TCrypto::EncryptBuffer()
{
    runBlocks(true);
}

void TCrypto::DecryptBuffer()
{
    runBlocks(false);
}

// Electronic codebook: every block on its own, through the work block, to the same place.
void TCrypto::runBlocks(bool encipher)
{
    auto *data = reinterpret_cast<quint8 *>(m_buffer.data());
    for (int pos = 0; pos < InputLength; pos += m_blockSize) {
        std::memcpy(workBlock(), data + pos, size_t(m_blockSize));
        encipher ? EncipherBlock() : DecipherBlock();
        std::memcpy(OutputArray + pos, workBlock(), size_t(m_blockSize));
    }
}

TBlowFish::TBlowFish() : TCrypto(8), m_tables(std::make_unique<Tables>())
{
    resetTables();
}

TBlowFish::~TBlowFish()
{
    // The tables are derived from the key: they go with it.
    OPENSSL_cleanse(m_tables.get(), sizeof(Tables));
}

// Key setup alters the tables in place, so each new key has to start from the initial values.
void TBlowFish::resetTables()
{
    std::memcpy(m_tables->P.data(), blowfish_tables::initialP, sizeof(blowfish_tables::initialP));
    for (int i = 0; i < 4; ++i)
        std::memcpy(m_tables->S[i].data(), blowfish_tables::initialS[i], sizeof(blowfish_tables::initialS[i]));
}

quint32 TBlowFish::F(quint32 x) const
{
    const auto &S = m_tables->S;
    return ((S[0][x >> 24] + S[1][(x >> 16) & 0xFF]) ^ S[2][(x >> 8) & 0xFF]) + S[3][x & 0xFF];
}

// Each pass does two of the 16 rounds with the halves trading roles, which saves swapping them;
// the crossed assignment at the end gives the order that decipher expects.
void TBlowFish::encipher(quint32 &left, quint32 &right) const
{
    const auto &P = m_tables->P;
    quint32 l = left, r = right;
    for (int i = 0; i < 16; i += 2) {
        l ^= P[i];
        r ^= F(l);
        r ^= P[i + 1];
        l ^= F(r);
    }
    l ^= P[16];
    r ^= P[17];
    left = r;
    right = l;
}

// The same network with the P entries taken from 17 down to 0, which undoes encipher step by step;
// F itself is never inverted.
void TBlowFish::decipher(quint32 &left, quint32 &right) const
{
    const auto &P = m_tables->P;
    quint32 l = left, r = right;
    for (int i = 17; i > 1; i -= 2) {
        l ^= P[i];
        r ^= F(l);
        r ^= P[i - 1];
        l ^= F(r);
    }
    l ^= P[1];
    r ^= P[0];
    left = r;
    right = l;
}

void TBlowFish::EncipherBlock()
{
    quint32 l = readBigEndian(workBlock()), r = readBigEndian(workBlock() + 4);
    encipher(l, r);
    writeBigEndian(workBlock(), l);
    writeBigEndian(workBlock() + 4, r);
}

void TBlowFish::DecipherBlock()
{
    quint32 l = readBigEndian(workBlock()), r = readBigEndian(workBlock() + 4);
    decipher(l, r);
    writeBigEndian(workBlock(), l);
    writeBigEndian(workBlock() + 4, r);
}

void TBlowFish::PrepareKey()
{
    checkKeyLength();
    resetTables();

    // A private copy of the key, overwritten as soon as it has been mixed in.
    QByteArray key = Key;
    key.detach();
    const auto *k = reinterpret_cast<const quint8 *>(key.constData());
    const int len = int(key.size());
    int j = 0;
    auto &P = m_tables->P;
    // The key bytes repeat until all 18 words are filled, 72 bytes in all, so an 8-byte key goes
    // round nine times.
    for (int i = 0; i < 18; ++i) {
        quint32 word = 0;
        for (int b = 0; b < 4; ++b) {
            word = (word << 8) | k[j];
            j = (j + 1) % len;
        }
        P[i] ^= word;
    }
    wipe(key);

    // Each result feeds the next call, which already uses the entries just replaced, so filling P
    // first and then the boxes in order is part of the cipher: 9 + 4 * 128 = 521 calls.
    quint32 l = 0, r = 0;
    for (int i = 0; i < 18; i += 2) {
        encipher(l, r);
        P[i] = l;
        P[i + 1] = r;
    }
    for (auto &box : m_tables->S) {
        for (int i = 0; i < 256; i += 2) {
            encipher(l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    }
}

} // namespace backup
