#pragma once

// The block cipher of backup archives: Blowfish (64-bit blocks, 16 rounds) in electronic-codebook
// mode over byte arrays. The archive format fixes every byte of it, so archives written by older
// copies of the program stay readable.
//
//   TBlowFish bf;
//   bf.Key = "secret key";                 // 8 to 65 bytes, one byte per character
//   bf.InputArray = in; bf.OutputArray = out;
//   bf.InputLength = 13;
//   bf.Encrypt(false);                     // out holds 16 bytes; InputLength reads 16
//
// Encrypt and Decrypt with `continued` false build the key schedule first; with `continued` true
// they reuse the schedule of the last call, which gives the same bytes when the key has not
// changed. A cipher is never run without a key: a refused key throws ECryptoKeyError and nothing
// is written to the output.

#include <array>
#include <memory>
#include <stdexcept>

#include <QByteArray>
#include <QtGlobal>

namespace backup {

enum TSourceType { SourceByteArray };
enum TCipherMode { ECBMode };

class ECryptoKeyError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TCrypto
{
public:
    virtual ~TCrypto();
    TCrypto(const TCrypto &) = delete;
    TCrypto &operator=(const TCrypto &) = delete;

    // Shortest and longest key the cipher takes, in bytes.
    static constexpr int MinKeyLength = 8;
    static constexpr int MaxKeyLength = 65;
    // The largest input of one call: the length after filling up must fit in 16 bits.
    static constexpr int MaxInputLength = 65528;

    QByteArray Key;
    TSourceType InputType = SourceByteArray;
    TCipherMode CipherMode = ECBMode;
    // Bytes of input; after a call, the bytes of output (the input rounded up to whole blocks).
    quint16 InputLength = 0;
    const quint8 *InputArray = nullptr;  // borrowed
    quint8 *OutputArray = nullptr;       // borrowed; room for InputLength rounded up to a block

    void Encrypt(bool continued);
    void Decrypt(bool continued);

    int blockSize() const { return m_blockSize; }

protected:
    explicit TCrypto(int blockSize);

    virtual void EncipherBlock() = 0;   // the work block, in place
    virtual void DecipherBlock() = 0;
    virtual void PrepareKey() = 0;      // key schedule from Key; throws ECryptoKeyError
    virtual void EncryptBuffer();
    virtual void DecryptBuffer();

    // Refuses a key the cipher cannot take.
    void checkKeyLength() const;
    // Overwrites the key and whatever the subclass derived from it.
    void wipeKey();

    quint8 *workBlock() { return m_workBlock.data(); }

private:
    void run(bool continued, bool encrypt);
    void runBlocks(bool encipher);

    int m_blockSize;
    QByteArray m_buffer;                 // the whole input of one call, filled up to blocks
    std::array<quint8, 16> m_workBlock{};
    QByteArray m_preparedKey;            // the key the current schedule was built from
    bool m_prepared = false;
};

class TBlowFish final : public TCrypto
{
public:
    TBlowFish();
    ~TBlowFish() override;

    // The published cipher on one block held as two big-endian words (left = bytes 0-3).
    void encipher(quint32 &left, quint32 &right) const;
    void decipher(quint32 &left, quint32 &right) const;

protected:
    void EncipherBlock() override;
    void DecipherBlock() override;
    void PrepareKey() override;

private:
    struct Tables
    {
        std::array<quint32, 18> P;
        std::array<std::array<quint32, 256>, 4> S;
    };
    void resetTables();
    quint32 F(quint32 x) const;

    std::unique_ptr<Tables> m_tables;
};

} // namespace backup
