#pragma once

// Coding of one data block of an archive: deflate when that makes the block smaller, then
// Blowfish when the run encrypts. Encoder and decoder keep their zlib state and key schedule from
// block to block (the bytes are the same as with a fresh state per block); each belongs to one
// thread at a time.

#include <memory>

#include <QByteArray>

#include "backup/archiveformat.h"
#include "backup/backuptypes.h"

namespace backup {

class TBlowFish;

class BlockEncoder
{
public:
    // `key`: the cipher key bytes, or empty for no encryption.
    BlockEncoder(TCompressData compression, const QByteArray &key);
    ~BlockEncoder();
    BlockEncoder(const BlockEncoder &) = delete;
    BlockEncoder &operator=(const BlockEncoder &) = delete;

    // Codes 1 to 32,768 bytes. `stored` receives exactly the bytes that follow the block header
    // in the archive (rounded up to 8 with zero filler when encrypting).
    void encode(const char *data, int count, TBlockHeader *header, QByteArray *stored);

    // Decodes what encode made and compares it with the data (verification during backup).
    bool verify(const char *data, int count, const TBlockHeader &header, const QByteArray &stored);

private:
    struct Zlib;
    std::unique_ptr<Zlib> m_zlib;
    std::unique_ptr<TBlowFish> m_cipher;
    std::unique_ptr<class BlockDecoder> m_checker;
    bool m_keyed = false;
    QByteArray m_work;
};

class BlockDecoder
{
public:
    // `encrypted`: the archive header's flag; `key` the cipher key bytes.
    BlockDecoder(bool encrypted, const QByteArray &key);
    ~BlockDecoder();
    BlockDecoder(const BlockDecoder &) = delete;
    BlockDecoder &operator=(const BlockDecoder &) = delete;

    // `stored`: the bytes read after the header (storedLength of them). `out` receives DataSize
    // bytes. Throws EUB_ZipError when the inflated length is wrong, EZlibError when zlib refuses
    // the stream.
    void decode(const TBlockHeader &header, const char *stored, QByteArray *out);

private:
    struct Zlib;
    std::unique_ptr<Zlib> m_zlib;
    std::unique_ptr<TBlowFish> m_cipher;
    bool m_encrypted;
    bool m_keyed = false;
    QByteArray m_plain;
};

} // namespace backup
