// The bytes of archives, built by hand: what any reader of the format relies on.

#include <cstring>
#include <iterator>

#include <zlib.h>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <QtEndian>

#include "backup/archiveformat.h"
#include "backup/archivestream.h"
#include "backup/blockcoder.h"
#include "backup/ubackpro.h"
#include "enginefixture.h"
#include "faultyfiles.h"

using namespace backup;
using backuptest::EngineFixture;
using backuptest::randomBytes;

namespace {

// Multi-byte numbers in the archive are little-endian whatever the host: 0x7ABBCCDD becomes DD CC
// BB 7A. The fixed four bytes matter, since the tests below reach fields by offset.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

// The double's bit pattern is copied into an integer with memcpy, because reading it through a
// cast pointer would break the aliasing rules. It then goes through the same little-endian
// conversion as the other numbers.
QByteArray le64double(double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    QByteArray b(8, '\0');
    qToLittleEndian<quint64>(bits, b.data());
    return b;
}

// A length byte, the text, then zeros up to the fixed field width. The text has to fit in field -
// 1 bytes, and its length in one byte: a 256-byte field holds at most 255 characters.
QByteArray shortString(const QByteArray &text, int field)
{
    QByteArray b(field, '\0');
    b[0] = char(text.size());
    std::memcpy(b.data() + 1, text.constData(), size_t(text.size()));
    return b;
}

// 263 bytes in all: the magic number at 0, the flags for compressed, encrypted and spanned at 4, 5
// and 6, and the comment field from 7. The tests below use these offsets directly, so a change
// here must be followed there.
QByteArray headerBytes(bool compressed, bool encrypted, bool spanned, const QByteArray &comment = {})
{
    return le32(0x7ABBCCDD) + QByteArray(1, char(compressed)) + QByteArray(1, char(encrypted))
           + QByteArray(1, char(spanned)) + shortString(comment, 256);
}

// 6 May 2024 07:08:10, local time, as the archive's day count.
const double sampleDate = 45418.0 + 25690000.0 / 86400000.0;

// 277 bytes: name at 0, size at 256, checksum at 260, attributes at 264, date at 268 and a closing
// zero at 276. The checksum is left 0, which stands for "no checksum"; entryFor fills it in.
QByteArray entryBytes(const QByteArray &name, quint32 size, quint32 attributes = 0x20, double date = sampleDate)
{
    return shortString(name, 256) + le32(size) + le32(0) + le32(attributes) + le64double(date) + QByteArray(1, '\0');
}

// The entry this program writes for a file of these bytes: its checksum filled in.
QByteArray entryFor(const QByteArray &name, const QByteArray &data)
{
    // The checksum is the zlib CRC-32 of the file's original bytes, not of what is stored, so the
    // entry is the same for plain, compressed and encrypted runs. Offset 260 is the 256-byte name
    // plus the 4-byte size.
    QByteArray e = entryBytes(name, quint32(data.size()));
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
    qToLittleEndian<quint32>(crc, e.data() + 260);
    return e;
}

// 10 bytes: the length of the data once decoded, the length stored, the compressed flag and a
// zero. With both lengths 0 it is ten zero bytes, the end mark that follows each file's last
// block.
QByteArray blockHeader(quint32 dataSize, quint32 storedSize, bool compressed)
{
    return le32(dataSize) + le32(storedSize) + QByteArray(1, char(compressed)) + QByteArray(1, '\0');
}

// An archive is a whole number of 32768-byte units. 554 bytes grow to 32768 and 33343 to 65536,
// while a length already on the boundary gets no extra unit.
QByteArray padToUnit(QByteArray bytes)
{
    const int rest = bytes.size() % 32768;
    if (rest)
        bytes += QByteArray(32768 - rest, '\0');
    return bytes;
}

class ArchiveFormatTest : public EngineFixture
{
protected:
    // Backs up the files given (relative names below the temporary folder) into out/arch.bak.
    QByteArray backupOf(const QStringList &files, TCompressData compression = CDM_NoCompression,
                        const QString &key = {}, int threads = 1)
    {
        // Each call uses a fresh engine and the same archive name, so the bytes have to be read
        // back before the next run writes its own archive.
        TUBackPro engine;
        configure(engine);
        for (const QString &f : files)
            engine.IncludeNames << path(f);
        engine.CompressData = compression;
        // An empty key means an unencrypted archive, so callers choose encryption just by passing
        // a key.
        engine.EncryptData = !key.isEmpty();
        engine.EncryptKey = key;
        engine.WorkerThreads = threads;
        engine.KeepArchiveFlags = true;  // so that later runs see the same attributes
        // EXPECT and not ASSERT: the ASSERT macros return without a value and so cannot be used in
        // a function that returns one. After a failed run the caller still gets whatever the read
        // gives.
        EXPECT_EQ(engine.Backup(), 0);
        return read("out/arch.bak");
    }
};

} // namespace

TEST_F(ArchiveFormatTest, EmptyFileGivesHeaderOneEntryEndBlockAndZeroFiller)
{
    // An empty file has no data block, only the end block. The CRC-32 of no bytes is 0, so plain
    // entryBytes matches without entryFor. The sum is 263 + 4 + 277 + 10 = 554 bytes, and the rest
    // of the unit is zeros.
    makeFile("src/empty.dat", {});
    const QByteArray archive = backupOf({"src/empty.dat"});
    const QByteArray expected =
        padToUnit(headerBytes(false, false, false) + le32(1) + entryBytes("C:\\src\\empty.dat", 0) + QByteArray(10, '\0'));
    ASSERT_EQ(archive.size(), 32768);
    EXPECT_EQ(archive.toHex(), expected.toHex());
}

TEST_F(ArchiveFormatTest, FileOfOneBlockAndOneByteGivesTwoBlocks)
{
    // One byte more than a block holds, so the second block carries a single byte. With its
    // headers the archive comes to 33343 bytes and is padded to two units.
    const QByteArray data = randomBytes(32769, 7);
    makeFile("src/f.bin", data);
    const QByteArray archive = backupOf({"src/f.bin"});
    const QByteArray expected = padToUnit(headerBytes(false, false, false) + le32(1)
                                          + entryFor("C:\\src\\f.bin", data) + blockHeader(32768, 32768, false)
                                          + data.left(32768) + blockHeader(1, 1, false) + data.right(1)
                                          + QByteArray(10, '\0'));
    EXPECT_EQ(archive, expected);
}

// Files read several blocks at a time and an archive written several units at a time: the blocks
// still follow each other as if read one by one, and the archive ends at its unit boundary.
TEST_F(ArchiveFormatTest, StoredFilesOfManyBlocksFollowEachOtherBlockByBlock)
{
    // The sizes cover whole blocks only, no data, a short tail after several blocks, a longer run
    // and a single byte: 3, 0, 5, 10 and 1 blocks. Together they fill 17 units.
    const int sizes[] = {3 * 32768, 0, 4 * 32768 + 5, 9 * 32768 + 100, 1};
    QStringList files;
    // Entries and data are gathered apart because the directory lists all the files before the
    // first block of any of them.
    QByteArray entries;
    QByteArray data;
    for (int i = 0; i < int(std::size(sizes)); ++i) {
        const QByteArray bytes = randomBytes(sizes[i], 20 + i);
        const QString name = QStringLiteral("src/f%1.bin").arg(i);
        makeFile(name, bytes);
        files << name;
        entries += entryFor("C:\\src\\f" + QByteArray::number(i) + ".bin", bytes);
        // An empty file skips this loop and adds only its end block, which keeps the data in step
        // with the directory.
        for (int at = 0; at < bytes.size(); at += 32768) {
            const QByteArray block = bytes.mid(at, 32768);
            data += blockHeader(quint32(block.size()), quint32(block.size()), false) + block;
        }
        data += QByteArray(10, '\0');
    }
    const QByteArray archive = backupOf(files);
    const QByteArray expected = padToUnit(headerBytes(false, false, false) + le32(quint32(files.size())) + entries + data);
    ASSERT_EQ(archive.size(), expected.size());
    EXPECT_TRUE(archive == expected);
}

TEST_F(ArchiveFormatTest, BlockThatDoesNotCompressIsStoredAsRead)
{
    // Random bytes do not shrink under zlib, so the block is kept raw with its own flag clear and
    // both lengths 1000. The archive header still says compressed: that flag tells of the run, the
    // one in the block header tells how to decode the block.
    const QByteArray data = randomBytes(1000, 8);
    makeFile("src/r.bin", data);
    const QByteArray archive = backupOf({"src/r.bin"}, CDM_MaxCompression);
    const QByteArray expected = padToUnit(headerBytes(true, false, false) + le32(1) + entryFor("C:\\src\\r.bin", data)
                                          + blockHeader(1000, 1000, false) + data + QByteArray(10, '\0'));
    EXPECT_EQ(archive, expected);
}

TEST_F(ArchiveFormatTest, CompressedBlockIsOneZlibStreamAtTheRunsLevel)
{
    // 15 characters repeated 200 times make 3000 bytes, well inside one block, so the whole file
    // is expected as a single zlib stream.
    const QByteArray data = QByteArray("policy premium ").repeated(200);
    makeFile("src/t.txt", data);
    for (auto [mode, level] : {std::pair{CDM_QuickCompression, 1}, std::pair{CDM_MaxCompression, 9}}) {
        SCOPED_TRACE(level);
        QByteArray zipped(int(compressBound(uLong(data.size()))), '\0');
        // compress2 takes the buffer's capacity in this variable and leaves the length used there,
        // which is why the buffer is cut to it afterwards.
        uLongf zippedSize = uLongf(zipped.size());
        ASSERT_EQ(compress2(reinterpret_cast<Bytef *>(zipped.data()), &zippedSize,
                            reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()), level),
                  Z_OK);
        zipped.resize(int(zippedSize));
        const QByteArray archive = backupOf({"src/t.txt"}, mode);
        const QByteArray expected =
            padToUnit(headerBytes(true, false, false) + le32(1) + entryFor("C:\\src\\t.txt", data)
                      + blockHeader(quint32(data.size()), quint32(zipped.size()), true) + zipped + QByteArray(10, '\0'));
        EXPECT_EQ(archive, expected);
    }
}

TEST_F(ArchiveFormatTest, EncryptedBlockIsPaddedWithZerosToEightBytes)
{
    // 13 bytes are no multiple of Blowfish's 8-byte block, so three zeros bring them to 16.
    const QByteArray data = randomBytes(13, 9);
    makeFile("src/k.bin", data);
    const QByteArray key = "password1";
    const QByteArray archive = backupOf({"src/k.bin"}, CDM_NoCompression, QString::fromLatin1(key));

    // The expected cipher text is made with OpenSSL directly: the key's own bytes without any
    // derivation, and each 8-byte group encrypted alone, with no chaining between them.
    BF_KEY bf;
    BF_set_key(&bf, key.size(), reinterpret_cast<const unsigned char *>(key.constData()));
    const QByteArray plain = data + QByteArray(3, '\0');
    QByteArray cipher(16, '\0');
    for (int i = 0; i < 16; i += 8)
        BF_ecb_encrypt(reinterpret_cast<const unsigned char *>(plain.constData() + i),
                       reinterpret_cast<unsigned char *>(cipher.data() + i), &bf, BF_ENCRYPT);

    // The block header stays in the clear and the next header follows the 16 bytes directly.
    const QByteArray expected = padToUnit(headerBytes(false, true, false) + le32(1) + entryFor("C:\\src\\k.bin", data)
                                          + blockHeader(13, 13, false) + cipher + QByteArray(10, '\0'));
    EXPECT_EQ(archive, expected);
}

TEST_F(ArchiveFormatTest, CommentAndNamesAreWindows1252CutAt255)
{
    // The name holds a character outside ASCII that is one byte, 0xE9, in Windows-1252. In UTF-8
    // it would take two, and both the length byte and the text checked below would differ.
    makeFile("src/caf\u00e9.txt", "x");
    TUBackPro engine;
    configure(engine);
    engine.IncludeNames << path("src/caf\u00e9.txt");
    engine.Comment = QString(300, u'c');
    engine.Comment[0] = QChar(0x20AC);  // the euro sign, 0x80 in Windows-1252
    ASSERT_EQ(engine.Backup(), 0);
    const QByteArray archive = read("out/arch.bak");
    // Offset 7 is the comment's length byte, right after the magic number and the three flags. Of
    // the 300 characters 255 are kept: the euro sign at 8 and 254 letters from 9 to 262.
    EXPECT_EQ(quint8(archive[7]), 255);
    EXPECT_EQ(quint8(archive[8]), 0x80);
    EXPECT_EQ(archive.mid(9, 254), QByteArray(254, 'c'));
    // The first entry starts at 267, after the 263-byte header and the 4-byte file count. The name
    // has 15 characters, so with its length byte it takes 16 bytes.
    EXPECT_EQ(archive.mid(267, 16), shortString("C:\\src\\caf\xe9.txt", 16));
}

TEST_F(ArchiveFormatTest, SameFilesGiveSameBytesWhateverTheThreadCount)
{
    for (const auto &f : backuptest::sampleTree(11, 400000))
        makeFile(f.relative, f.bytes);
    const QStringList masks{"src/*.* /S"};
    // Runs the same job with the given number of workers. Compression and encryption are both on,
    // so blocks take differing times to code, and any that were written out of turn would show up
    // in the bytes.
    auto run = [&](int threads) {
        TUBackPro engine;
        configure(engine);
        engine.IncludeNames << path("src/*.* /S");
        engine.BackupHiddenSysFiles = true;
        engine.CompressData = CDM_MaxCompression;
        engine.EncryptData = true;
        engine.EncryptKey = "a good long key";
        engine.WorkerThreads = threads;
        // Without this a run could change the files' attributes, and the next run's directory
        // would differ for a reason that has nothing to do with threads.
        engine.KeepArchiveFlags = true;
        EXPECT_EQ(engine.Backup(), 0);
        return read("out/arch.bak");
    };
    // The run with one worker is the reference. It is held in memory because the later runs write
    // to the same archive name.
    const QByteArray single = run(1);
    EXPECT_EQ(run(4), single);
    EXPECT_EQ(run(8), single);
}

TEST_F(ArchiveFormatTest, SpannedPartsEndAtTheFirstUnitPastTheLimit)
{
    const QByteArray data = randomBytes(300000, 12);
    makeFile("src/big.bin", data);
    // The one-file archive is 300654 bytes padded to ten units, 327680 bytes. The spanned run
    // below must give the same units, only divided among its parts.
    const QByteArray single = backupOf({"src/big.bin"});

    TUBackPro engine;
    configure(engine, "two");
    engine.IncludeNames << path("src/big.bin");
    engine.SpanDisks = true;
    // Three units are 98304 bytes, still under the limit, so a fourth is written and the part ends
    // at 131072. The ten units split 4, 4 and 2, which asks for disks 2 and 3.
    engine.MaxSplitSize = 100000;
    QList<int> asked;
    engine.OnNextDisk = [&](int disk, TReaction &r) {
        asked << disk;
        r = AW_IGNORE;
    };
    ASSERT_EQ(engine.Backup(), 0);
    EXPECT_EQ(asked, (QList<int>{2, 3}));
    EXPECT_EQ(QFileInfo(path("out/two.001")).size(), 131072);
    EXPECT_EQ(QFileInfo(path("out/two.002")).size(), 131072);
    EXPECT_FALSE(exists("out/two.004"));
    QByteArray joined = read("out/two.001") + read("out/two.002") + read("out/two.003");
    ASSERT_EQ(joined.size(), single.size());
    // Offset 6 is the spanned flag, the one byte that may differ from the one-file archive. All
    // the parts stay in one folder here, so the first part's entry has its checksum as well.
    EXPECT_EQ(joined[6], '\1') << "the header says spanned";
    joined[6] = '\0';
    EXPECT_EQ(joined, single) << "the parts together are the one-file archive";
}

// A disk that fills up in the middle of a unit keeps the piece it took; the whole unit goes to the
// next disk, and a reader drops the piece.
TEST_F(ArchiveFormatTest, DiskFullInTheMiddleOfAUnitContinuesOnTheNextDisk)
{
    const QByteArray data = randomBytes(100000, 13);
    makeFile("src/big.bin", data);
    const QByteArray single = backupOf({"src/big.bin"});

    backuptest::FaultyFiles faulty;
    // The first part takes one whole unit and 17232 bytes of the second before the disk is full.
    faulty.limitFile("out/full.001", 50000);
    // The folder must be there beforehand, as QFile::rename does not create it and the first part
    // could not be moved away.
    QDir().mkpath(path("disk1"));
    TUBackPro engine;
    configure(engine, "full");
    engine.setFileLayer(&faulty);
    engine.IncludeNames << path("src/big.bin");
    engine.SpanDisks = true;
    int prompts = 0;
    engine.OnNextDisk = [&](int disk, TReaction &r) {
        ++prompts;
        EXPECT_EQ(disk, 2);
        // At the first prompt the full part is left where it is, so the engine finds the old disk
        // still in and has to ask again. Moving the file away at the second prompt plays the
        // change of disk.
        if (prompts == 2)  // the user changes the disk only at the second prompt
            QFile::rename(path("out/full.001"), path("disk1/full.001"));
        r = AW_IGNORE;
    };
    ASSERT_EQ(engine.Backup(), 0);
    EXPECT_EQ(prompts, 2) << "the first disk was still in: asked again";
    const QByteArray part1 = read("disk1/full.001");
    const QByteArray part2 = read("out/full.002");
    ASSERT_EQ(part1.size(), 50000);
    // Only the first part's whole unit counts. Its last 17232 bytes appear again at the start of
    // part 2, so joining the files as they are would hold them twice.
    QByteArray joined = part1.left(32768) + part2;
    joined[6] = '\0';
    // The directory's checksum is known only after the data; the first disk is out by then, so
    // its entry says "no checksum".
    QByteArray withoutChecksum = single;
    // 263 bytes of header, 4 of file count and 260 into the first entry give offset 527, where the
    // checksum lies.
    std::memset(withoutChecksum.data() + 263 + 4 + 260, 0, 4);
    EXPECT_EQ(joined, withoutChecksum);
    EXPECT_EQ(part1.mid(32768), part2.left(50000 - 32768)) << "the piece is the start of the unit written again";

    // Both disks in one folder: the reader goes on to part 2 without a prompt.
    QFile::rename(path("disk1/full.001"), path("out/full.001"));
    // With the source gone, the comparison at the end can only succeed on bytes that came out of
    // the archive.
    QFile::remove(path("src/big.bin"));
    TUBackPro reader;
    configure(reader, "full");
    reader.SpanDisks = true;
    reader.IncludeNames << "C:\\src\\big.bin";
    // A prompt is recorded as a failure, and the abort answer then ends the run, where another
    // answer might have it ask again.
    reader.OnNextDisk = [&](int, TReaction &r) {
        ADD_FAILURE() << "no prompt expected";
        r = AW_ABORT;
    };
    ASSERT_EQ(reader.Restore(), 0);
    EXPECT_EQ(read("src/big.bin"), data);
}

TEST_F(ArchiveFormatTest, DiskFullWithoutSpanningIsCodeTwo)
{
    makeFile("src/big.bin", randomBytes(100000, 14));
    backuptest::FaultyFiles faulty;
    // The archive is written under this temporary name in the target folder, so the limit has to
    // be set on it and not on arch.bak. The four units needed do not fit in 40000 bytes.
    faulty.limitFile("out/.arch.bak.pelkbackup", 40000);
    TUBackPro engine;
    configure(engine);
    engine.setFileLayer(&faulty);
    engine.IncludeNames << path("src/big.bin");
    engine.LogFileMode = LFM_CreateNew;
    engine.LogFileName = path("run.log");
    EXPECT_EQ(engine.Backup(), 2);
    EXPECT_EQ(logLines("run.log").last(), "Backup aborted due to Error due to a full disk");
    // The final name must not appear after a failed run, or a broken archive could pass for a
    // finished one.
    EXPECT_FALSE(exists("out/arch.bak"));
    EXPECT_FALSE(exists("out/.arch.bak.pelkbackup")) << "the piece of the failed archive is removed";
}

// The stream on its own: units, parts and the reader's errors.
namespace {

// Stands in for the engine, so that a test can set each answer the stream asks its owner for and
// read the byte counts back. By default it does not span, aborts at a disk change and uses the
// real file layer.
class StubOwner : public ArchiveStreamOwner
{
public:
    bool span = false;
    TReaction fileReadReaction = AW_RETRY;
    std::function<TReaction(int)> ask = [](int) { return AW_ABORT; };
    FileLayer *files = &realFileLayer();
    qint64 written = 0, readBytes = 0;
    bool streamSpansDisks() const override { return span; }
    bool streamErasesTarget() const override { return false; }
    TReaction streamFileReadReaction() const override { return fileReadReaction; }
    TReaction streamAskForDisk(int diskNo) override { return ask(diskNo); }
    void streamEraseTargetFolder(const QString &, const QStringList &) override {}
    void streamCountWritten(qint64 bytes) override { written += bytes; }
    void streamCountRead(qint64 bytes) override { readBytes += bytes; }
    // The stream reaches files through this reference, so a test can put in a FaultyFiles, which
    // must outlive the stream.
    FileLayer &streamFiles() override { return *files; }
};

} // namespace

TEST_F(ArchiveFormatTest, StreamCountsFillerAsWrittenAndReadsAcrossParts)
{
    StubOwner owner;
    owner.span = true;
    owner.ask = [](int) { return AW_IGNORE; };
    const QByteArray data = randomBytes(70000, 15);
    {
        // The limit of 1 ends every part after its first unit. 70000 bytes need three units, which
        // gives parts 001 to 003; the number takes the place of the name's own extension.
        TArchiveStream out(owner, 1, TArchiveStream::Writing, path("s/parts.xyz"));
        out.Write(data.constData(), data.size());
        out.Close();
    }
    // The 28304 bytes of filler in the last unit count as written. The reading side below counts
    // just the 70000 bytes that were asked for.
    EXPECT_EQ(owner.written, 3 * 32768);
    EXPECT_TRUE(exists("s/parts.001"));
    EXPECT_TRUE(exists("s/parts.003"));
    EXPECT_FALSE(exists("s/parts.xyz"));

    TArchiveStream in(owner, 0, TArchiveStream::Reading, path("s/parts.xyz"));
    QByteArray back(70000, '\0');
    in.Read(back.data(), back.size());
    EXPECT_EQ(back, data);
    EXPECT_EQ(owner.readBytes, 70000);
}

TEST_F(ArchiveFormatTest, StreamReaderErrors)
{
    StubOwner owner;
    m_dir.write("short.bin", QByteArray(100, 'x'));
    // The constructor stands outside the try block because opening a short file succeeds. The
    // error comes with the first Read, even though the 10 bytes wanted are there: the stream
    // fetches whole units.
    TArchiveStream in(owner, 0, TArchiveStream::Reading, path("short.bin"));
    char buf[10];
    try {
        in.Read(buf, 10);
        FAIL() << "a file shorter than a unit cannot be read";
    } catch (const EUB_BackupReadError &e) {
        EXPECT_EQ(e.message(), "Early end of file detected");
    }
    try {
        // A missing file, unlike a short one, is reported by the constructor, so no Read is needed
        // to raise the error.
        TArchiveStream missing(owner, 0, TArchiveStream::Reading, path("none.bin"));
        FAIL();
    } catch (const EUB_CreateStreamError &e) {
        EXPECT_EQ(e.message(), "Backup file could not be created/accessed");
    }
}

// The answers to a disk change, writing and reading, and what each failure raises.
TEST_F(ArchiveFormatTest, StreamDiskChangeAnswersAndFailures)
{
    // Exactly two units: with the limit of 1 used below they fill two parts without filler, so
    // there is one disk change and each prompt has to be for disk 2.
    const QByteArray data = randomBytes(2 * 32768, 16);
    enum Outcome { Done, Aborted, CannotCreate, ReadFails };
    struct Case
    {
        const char *name;
        bool writing;
        QList<TReaction> answers;   // given in turn for disk 2; the last one repeats
        // What the stream does when a part cannot be opened after a prompt: AW_ABORT raises the
        // create error, AW_RETRY asks for the disk again.
        TReaction fileReadReaction;
        int failOpens;              // opens of part 2 that fail (-1: all)
        bool part2Missing;          // reading: part 2 appears at the second prompt
        Outcome outcome;
        int prompts;
    };
    // Writing prompts before every new part, so even a smooth run has one prompt. Reading first
    // tries the next part by itself. In the case of two failed opens, the silent try fails, the
    // first prompt's try fails, and the second prompt succeeds: two prompts.
    const Case cases[] = {
        {"write: abort", true, {AW_ABORT}, AW_RETRY, 0, false, Aborted, 1},
        {"write: retry asks again", true, {AW_RETRY, AW_IGNORE}, AW_RETRY, 0, false, Done, 2},
        {"write: part cannot be made, abort setting", true, {AW_IGNORE}, AW_ABORT, -1, false, CannotCreate, 1},
        {"write: part cannot be made once, asked again", true, {AW_IGNORE}, AW_RETRY, 1, false, Done, 2},
        {"read: next part there, no prompt", false, {AW_ABORT}, AW_RETRY, 0, false, Done, 0},
        {"read: part missing, asked until it comes", false, {AW_IGNORE}, AW_RETRY, 0, true, Done, 2},
        {"read: part missing, abort", false, {AW_ABORT}, AW_RETRY, 0, true, Aborted, 1},
        {"read: part cannot be opened, abort setting", false, {AW_IGNORE}, AW_ABORT, -1, false, CannotCreate, 1},
        {"read: part cannot be opened twice, asked again", false, {AW_IGNORE}, AW_RETRY, 2, false, Done, 2},
        {"read: a read that fails", false, {AW_ABORT}, AW_RETRY, 0, false, ReadFails, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Parts left by the case before could be found by this one, so that a part meant to be
        // missing would be there.
        QDir(path("s")).removeRecursively();
        if (!c.writing) {
            // Reading cases need sound parts first. They are made with a separate owner on the
            // real file layer, so the faults set up below touch only the stream under test.
            StubOwner maker;
            maker.span = true;
            maker.ask = [](int) { return AW_IGNORE; };
            TArchiveStream out(maker, 1, TArchiveStream::Writing, path("s/p"));
            out.Write(data.constData(), data.size());
            out.Close();
            ASSERT_TRUE(exists("s/p.002"));
            if (c.part2Missing)
                QFile::rename(path("s/p.002"), path("p.002.away"));
        }

        backuptest::FaultyFiles faulty;
        if (c.failOpens != 0)
            faulty.failOpen("s/p.002", c.failOpens);
        // Offset 100 lies in the first unit, so the read fails before any disk change and no
        // prompt is expected.
        if (c.outcome == ReadFails)
            faulty.failReadAt("s/p.001", 100);
        StubOwner owner;
        owner.span = true;
        owner.files = &faulty;
        owner.fileReadReaction = c.fileReadReaction;
        int prompts = 0;
        owner.ask = [&](int disk) {
            EXPECT_EQ(disk, 2);
            ++prompts;
            if (c.part2Missing && prompts == 2)
                QFile::rename(path("p.002.away"), path("s/p.002"));
            // Past the end of the list the last answer is given again: with retry and ignore
            // listed, the first prompt gets retry and every later one ignore.
            return c.answers.value(prompts - 1, c.answers.last());
        };

        Outcome outcome = Done;
        QString message;
        try {
            if (c.writing) {
                TArchiveStream out(owner, 1, TArchiveStream::Writing, path("s/p"));
                out.Write(data.constData(), data.size());
                out.Close();
            } else {
                TArchiveStream in(owner, 0, TArchiveStream::Reading, path("s/p"));
                QByteArray back(data.size(), '\0');
                in.Read(back.data(), back.size());
                EXPECT_EQ(back, data);
            }
        } catch (const EUB_UserAbortion &e) {
            outcome = Aborted;
            message = e.message();
        } catch (const EUB_CreateStreamError &e) {
            outcome = CannotCreate;
            message = e.message();
        } catch (const EUB_BackupReadError &e) {
            outcome = ReadFails;
            message = e.message();
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(prompts, c.prompts);
        const char *expected = c.outcome == Aborted        ? "Terminated by user during disk change"
                               : c.outcome == CannotCreate ? "Backup file could not be created/accessed"
                               : c.outcome == ReadFails    ? "File I/O error during read of backup archive"
                                                           : "";
        EXPECT_EQ(message, QString::fromLatin1(expected));
        // Both units are full, so the joined parts equal the data with no filler to cut off. Runs
        // that failed are not compared, as they may have left only part of it.
        if (c.writing && outcome == Done) {
            EXPECT_EQ(read("s/p.001") + read("s/p.002"), data);
        }
        // In the case that aborts, part 2 is never moved back. QFile::rename does not overwrite,
        // so a leftover here would block a later case's rename.
        QFile::remove(path("p.002.away"));
    }
}

namespace {

// An archive written by hand: header, directory and raw data blocks as given.
QByteArray handArchive(const QList<QByteArray> &names, const QByteArray &data, bool encrypted = false)
{
    // Each entry claims a size of 1 byte and has no checksum, whatever the data holds, so a test
    // built on this sees the errors of the blocks themselves and not a checksum mismatch.
    QByteArray a = headerBytes(false, encrypted, false) + le32(quint32(names.size()));
    for (const QByteArray &n : names)
        a += entryBytes(n, 1);
    return padToUnit(a + data);
}

} // namespace

TEST_F(ArchiveFormatTest, ReaderErrorsGiveTheirCodesAndTexts)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int commentCode;
        int restoreCode;
        const char *logged;  // a line the restore log holds
    };
    // The short file is less than one unit. The block header claims 40000 bytes where a block
    // holds at most 32768. The last case promises 200 entries, 55400 bytes, but the archive's only
    // unit has 32501 left after the file count, so reading runs off its end.
    const Case cases[] = {
        {"short file", QByteArray(100, '\0'), 9, 9, "Error during read of a backup archive"},
        {"bad magic", padToUnit(QByteArray(263, 'M')), 8, 8,
         "Error because backup archive contained no valid header and is probably no or a damaged archive"},
        {"damaged block header", handArchive({"C:\\r\\a.txt"}, blockHeader(40000, 1, false) + "A"), 0, 9,
         "Error (Blockheader damaged) occured during restore of C:\\r\\a.txt"},
        {"directory cut short", padToUnit(headerBytes(false, false, false) + le32(200)), 0, 9,
         "Error during read of a backup archive"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_dir.write("out/arch.bak", c.bytes);
        TUBackPro engine;
        configure(engine);
        QString comment;
        // A comment code of 0 marks archives whose header is sound: their damage lies further on,
        // and the comment is not asked for.
        if (c.commentCode) {
            EXPECT_EQ(engine.RetrieveComment(comment), c.commentCode);
        }
        // A new log for each case, so that a line from the case before cannot satisfy the check.
        engine.LogFileMode = LFM_CreateNew;
        engine.LogFileName = path("restore.log");
        engine.RedirectRestore = true;
        engine.RestoreTo = path("r");
        engine.IncludeNames << "C:\\r\\a.txt";
        EXPECT_EQ(engine.Restore(), c.restoreCode);
        EXPECT_TRUE(logLines("restore.log").contains(QString::fromLatin1(c.logged))) << logLines("restore.log").join('\n').toStdString();
    }
}

TEST_F(ArchiveFormatTest, BlockThatInflatesToTheWrongLengthFailsOnlyItsFile)
{
    QByteArray zipped(100, '\0');
    uLongf zippedSize = 100;
    const QByteArray text = "aaaaaaaaaaaaaaaaaaaa";  // 20 bytes
    ASSERT_EQ(compress2(reinterpret_cast<Bytef *>(zipped.data()), &zippedSize,
                        reinterpret_cast<const Bytef *>(text.constData()), uLong(text.size()), 9),
              Z_OK);
    // Cut to the real length, as the block header's stored size must be right for the reader to
    // find the second file after the bad block. Only the decoded length is wrong, 19 for 20.
    zipped.resize(int(zippedSize));
    // The first file's header claims 19 bytes; the second file is sound.
    const QByteArray data = blockHeader(19, quint32(zipped.size()), true) + zipped + QByteArray(10, '\0')
                            + blockHeader(1, 1, false) + "B" + QByteArray(10, '\0');
    m_dir.write("out/arch.bak", handArchive({"C:\\r\\a.txt", "C:\\r\\b.txt"}, data));
    m_dir.write("r/a.txt", "old");

    TUBackPro engine;
    configure(engine);
    engine.LogFileMode = LFM_CreateNew;
    engine.LogFileName = path("restore.log");
    engine.RedirectRestore = true;
    engine.RestoreTo = path("restored");
    engine.IncludeNames << "C:\\r\\a.txt" << "C:\\r\\b.txt";
    // Code 3 is the result when one file fails and the run still goes on to the end, unlike the
    // damaged block header above, which gives 9.
    EXPECT_EQ(engine.Restore(), 3);
    const QStringList log = logLines("restore.log");
    EXPECT_TRUE(log.contains("Error (Decompressed block has not the right length) occured during restore of C:\\r\\a.txt"));
    EXPECT_FALSE(exists("restored/r/a.txt")) << "nothing half-decoded is left";
    EXPECT_EQ(read("restored/r/b.txt"), "B") << "the next file is restored";
}

// "Verify during backup" decodes every stored block again; a block that does not come back to the
// file's bytes must be caught.
TEST(BlockCoderTest, VerificationCatchesAStoredBlockThatDoesNotDecodeBack)
{
    // 4000 bytes of repeated text and 700 random ones: the whole shrinks when compressed, yet the
    // stored block keeps a part that does not.
    const QByteArray data = QByteArray("premium ").repeated(500) + randomBytes(700, 3);
    for (TCompressData mode : {CDM_NoCompression, CDM_QuickCompression, CDM_MaxCompression}) {
        for (const QByteArray &key : {QByteArray(), QByteArray("eight ch")}) {
            // The trace number tells the cases apart: the mode times ten, plus 1 when there is no
            // key.
            SCOPED_TRACE(int(mode) * 10 + int(key.isEmpty()));
            BlockEncoder encoder(mode, key);
            TBlockHeader header;
            QByteArray stored;
            encoder.encode(data.constData(), int(data.size()), &header, &stored);
            EXPECT_TRUE(encoder.verify(data.constData(), int(data.size()), header, stored));
            QByteArray damaged = stored;
            // One flipped bit in the middle of the block is certain to hit real content. The zeros
            // that pad an encrypted block lie at its end, where a change might not alter the
            // decoded data.
            damaged[int(damaged.size() / 2)] = char(damaged[int(damaged.size() / 2)] ^ 1);
            EXPECT_FALSE(encoder.verify(data.constData(), int(data.size()), header, damaged));

            // Decoding with a separate decoder shows that the block can be read from the header,
            // the stored bytes and the key alone, without any state of the encoder.
            BlockDecoder decoder(!key.isEmpty(), key);
            QByteArray back;
            decoder.decode(header, stored.constData(), &back);
            EXPECT_EQ(back, data);
        }
    }
}
