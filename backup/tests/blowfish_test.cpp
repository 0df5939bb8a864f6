/*
 * Runs TBlowFish against published vectors and against OpenSSL's Blowfish, then probes the edges
 * of its calling convention: padding, empty input, refused keys, continued calls and the 16-bit
 * length. The cipher object takes key, input pointer, output pointer and length as fields, which
 * have to be set before Encrypt or Decrypt. The two helpers wrap that sequence with a fresh object
 * per call, so no key schedule carries over between cases. Tests about the fields themselves drive
 * an object directly and use the helpers as the reference.
 */
#include <random>

#include <gtest/gtest.h>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include "backup/blowunit.h"

using backup::ECryptoKeyError;
using backup::TBlowFish;

namespace {

QByteArray fromHex(const char *hex) { return QByteArray::fromHex(hex); }

QByteArray encryptEcb(const QByteArray &key, const QByteArray &plain)
{
    TBlowFish bf;
    bf.Key = key;
    // Rounds up to whole 8-byte blocks, as Encrypt pads the last one: 13 bytes give (13 + 7) / 8 *
    // 8 = 16, and 16 stays 16. The 0xEE fill makes bytes left unwritten show up as a mismatch.
    QByteArray out((plain.size() + 7) / 8 * 8, '\xEE');
    bf.InputArray = reinterpret_cast<const quint8 *>(plain.constData());
    bf.OutputArray = reinterpret_cast<quint8 *>(out.data());
    bf.InputLength = quint16(plain.size());
    bf.Encrypt(false);
    return out;
}

QByteArray decryptEcb(const QByteArray &key, const QByteArray &cipher)
{
    TBlowFish bf;
    bf.Key = key;
    // No rounding here: callers pass whole blocks, and padding zeros stay in the result.
    QByteArray out(cipher.size(), '\xEE');
    bf.InputArray = reinterpret_cast<const quint8 *>(cipher.constData());
    bf.OutputArray = reinterpret_cast<quint8 *>(out.data());
    bf.InputLength = quint16(cipher.size());
    bf.Decrypt(false);
    return out;
}

} // namespace

// The variable-key-length set of the published vectors: one key cut to 8..24 bytes, one block.
TEST(BlowfishTest, MatchesPublishedVariableKeyVectors)
{
    const QByteArray fullKey = fromHex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
    const QByteArray plain = fromHex("FEDCBA9876543210");
    const char *expected[] = {
        "E87A244E2CC85E82", "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6",
        "9409DA87A90F6BF2", "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F",
        "93142887EE3BE15C", "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8",
        "10851C0E3858DA9F", "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD",
        "05044B62FA52D080",
    };
    for (int len = 8; len <= 24; ++len) {
        SCOPED_TRACE(len);
        const QByteArray key = fullKey.left(len);
        const QByteArray cipher = encryptEcb(key, plain);
        // Index len - 8 runs from 0 to 16 over the 17 entries. toHex gives lower-case digits while
        // the table is in upper case, hence toUpper.
        EXPECT_EQ(cipher.toHex().toUpper(), QByteArray(expected[len - 8]));
        EXPECT_EQ(decryptEcb(key, cipher), plain);
    }
}

TEST(BlowfishTest, MatchesPublishedEightByteKeyVectors)
{
    struct Case { const char *key, *plain, *cipher; };
    const Case cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(encryptEcb(fromHex(c.key), fromHex(c.plain)).toHex().toUpper(), QByteArray(c.cipher));
        EXPECT_EQ(decryptEcb(fromHex(c.key), fromHex(c.cipher)).toHex().toUpper(), QByteArray(c.plain));
    }
}

// Keys longer than the published vectors reach: every length the cipher takes, against OpenSSL's
// own Blowfish on a multi-block buffer.
TEST(BlowfishTest, AgreesWithOpenSslForEveryKeyLength)
{
    // The fixed seed gives the same keys and texts on each run, so a failing length can be
    // reproduced.
    std::mt19937 rng(12345);
    for (int len = TBlowFish::MinKeyLength; len <= TBlowFish::MaxKeyLength; ++len) {
        SCOPED_TRACE(len);
        QByteArray key(len, '\0');
        for (char &c : key)
            c = char(rng());
        QByteArray plain(64, '\0');
        for (char &c : plain)
            c = char(rng());

        BF_KEY reference;
        BF_set_key(&reference, len, reinterpret_cast<const unsigned char *>(key.constData()));
        QByteArray expected(plain.size(), '\0');
        // BF_ecb_encrypt codes a single 8-byte block per call, so 64 bytes take eight calls.
        // Agreement over the whole buffer also shows that TBlowFish codes blocks independently,
        // without chaining.
        for (int pos = 0; pos < plain.size(); pos += 8)
            BF_ecb_encrypt(reinterpret_cast<const unsigned char *>(plain.constData() + pos),
                           reinterpret_cast<unsigned char *>(expected.data() + pos), &reference, BF_ENCRYPT);

        EXPECT_EQ(encryptEcb(key, plain), expected);
        // Decrypts OpenSSL's output, so an error shared by Encrypt and Decrypt cannot cancel
        // itself out.
        EXPECT_EQ(decryptEcb(key, expected), plain);
    }
}

TEST(BlowfishTest, ShortInputIsFilledWithZerosToWholeBlocks)
{
    const QByteArray key = "abcdefgh";
    const QByteArray plain = "0123456789abc";  // 13 bytes
    TBlowFish bf;
    bf.Key = key;
    // Two blocks for the 13 bytes of input, plus 8 guard bytes to catch writing too far.
    QByteArray out(24, '\x55');
    bf.InputArray = reinterpret_cast<const quint8 *>(plain.constData());
    bf.OutputArray = reinterpret_cast<quint8 *>(out.data());
    bf.InputLength = 13;
    bf.Encrypt(false);
    // InputLength is also a result: Encrypt replaces 13 with the padded length.
    EXPECT_EQ(bf.InputLength, 16);
    EXPECT_EQ(out.mid(16), QByteArray(8, '\x55')) << "nothing written past the rounded length";
    EXPECT_EQ(out.left(16), encryptEcb(key, plain + QByteArray(3, '\0')));
    EXPECT_EQ(decryptEcb(key, out.left(16)), plain + QByteArray(3, '\0'));
}

TEST(BlowfishTest, EmptyInputWritesNothing)
{
    TBlowFish bf;
    bf.Key = "abcdefgh";
    quint8 out[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    bf.InputArray = out;
    bf.OutputArray = out;
    bf.InputLength = 0;
    bf.Encrypt(false);
    EXPECT_EQ(bf.InputLength, 0);
    EXPECT_EQ(out[0], 1);
}

TEST(BlowfishTest, RefusedKeysWriteNothingForEncryptAndDecrypt)
{
    // Two lengths below the minimum, the empty key among them, and two above the maximum.
    const QByteArray keys[] = {QByteArray(), QByteArray(7, 'k'), QByteArray(66, 'k'), QByteArray(200, 'k')};
    for (const QByteArray &key : keys) {
        SCOPED_TRACE(key.size());
        for (bool encrypt : {true, false}) {
            TBlowFish bf;
            bf.Key = key;
            const QByteArray plain(16, 'p');
            QByteArray out(16, '\x55');
            bf.InputArray = reinterpret_cast<const quint8 *>(plain.constData());
            bf.OutputArray = reinterpret_cast<quint8 *>(out.data());
            bf.InputLength = 16;
            // A key too long for the cipher is never quietly replaced by the unkeyed tables.
            EXPECT_THROW(encrypt ? bf.Encrypt(false) : bf.Decrypt(false), ECryptoKeyError);
            // The fill is intact, so the key has to be checked before the first block is written.
            EXPECT_EQ(out, QByteArray(16, '\x55'));
        }
    }
}

// A continued call reuses the schedule; it must never run unkeyed or with a stale key.
TEST(BlowfishTest, ContinuedCallsUseTheCurrentKey)
{
    const QByteArray plain(8, 'x');
    TBlowFish bf;
    QByteArray out(8, '\0');
    bf.InputArray = reinterpret_cast<const quint8 *>(plain.constData());
    bf.OutputArray = reinterpret_cast<quint8 *>(out.data());

    bf.Key = "first key";
    bf.InputLength = 8;
    bf.Encrypt(true);  // no schedule yet: built now
    EXPECT_EQ(out, encryptEcb("first key", plain));

    bf.Key = "second key";
    bf.InputLength = 8;
    // Passing true does not pin the old schedule: the object has to notice by itself that Key
    // changed. The pointers were set once, so Encrypt must also leave them where they were.
    bf.Encrypt(true);
    EXPECT_EQ(out, encryptEcb("second key", plain));

    bf.Key = "short";
    bf.InputLength = 8;
    // A valid schedule from the second key still exists here, and the five-byte key must be
    // refused all the same.
    EXPECT_THROW(bf.Encrypt(true), ECryptoKeyError);
}

TEST(BlowfishTest, RefusesInputThatDoesNotFitSixteenBits)
{
    TBlowFish bf;
    bf.Key = "abcdefgh";
    std::vector<quint8> buf(65536);
    bf.InputArray = buf.data();
    bf.OutputArray = buf.data();
    // 65529 would round up to 65536, one more than quint16 holds; 65528 is 8191 whole blocks and
    // the largest length that fits.
    bf.InputLength = 65529;
    EXPECT_THROW(bf.Encrypt(false), std::length_error);
    bf.InputLength = 65528;
    EXPECT_NO_THROW(bf.Encrypt(false));
}
