// TIFF pages into PDF pages at a resolution, read back with Qt PDF.

#include <QBuffer>
#include <QFile>
#include <QPdfDocument>

#include <gtest/gtest.h>
#include <tiffio.h>

#include "platform/image/tifftopdf.h"
#include "testsupport/support/tempdir.h"

namespace {

// A TIFF of one page per given size: grey (8-bit) or black and white (1-bit, as faxes are).
QByteArray makeTiff(const QString &path, const QList<QSize> &pages, bool bilevel)
{
    TIFF *tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tif)
        return {};
    for (const QSize &size : pages) {
        // Tags belong to the page being built, and TIFFWriteDirectory below starts the next page
        // without them, so they are set again for each size.
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(size.width()));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(size.height()));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bilevel ? 1 : 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, bilevel ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, bilevel ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(size.height()));
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // A 1-bit row is rounded up to whole bytes: 300 pixels need (300 + 7) / 8 = 38 bytes, the
        // last one half used. Grey takes a byte per pixel.
        const int rowBytes = bilevel ? (size.width() + 7) / 8 : size.width();
        QByteArray row(rowBytes, '\0');
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < rowBytes; ++x)
                row[x] = char((x + y) % 3 == 0 ? 0xff : 0x10);
            TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
        }
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    // Read back only after TIFFClose, which flushes and closes the file.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the same two sizes through both encodings, since LZW grey and fax-coded 1-bit data take
// different decoders in libtiff. The dpi is passed in because makeTiff records no resolution.
TEST(TiffToPdf, EachPageBecomesAPageOfItsSizeAtTheResolution)
{
    testsupport::TempDir dir;
    for (const bool bilevel : {false, true}) {
        SCOPED_TRACE(bilevel ? "black and white" : "grey");
        const QByteArray tiff = makeTiff(dir.file(bilevel ? "fax.tif" : "grey.tif"), {{600, 900}, {300, 150}}, bilevel);
        ASSERT_FALSE(tiff.isEmpty());
        const image::PdfConversion pdf = image::tiffToPdf(tiff, 300);
        ASSERT_EQ(pdf.outcome, image::PdfConversion::Outcome::Converted) << pdf.detail.toStdString();
        EXPECT_EQ(pdf.pages, 2);
        // The document reads from this buffer while it is in use, so the buffer is declared first
        // and destroyed last.
        QBuffer buffer;
        buffer.setData(pdf.pdf);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument doc;
        doc.load(&buffer);
        ASSERT_EQ(doc.status(), QPdfDocument::Status::Ready);
        ASSERT_EQ(doc.pageCount(), 2);
        // 600 x 900 pixels at 300 dpi are 2 x 3 inches: 144 x 216 points.
        EXPECT_NEAR(doc.pagePointSize(0).width(), 144, 1);
        EXPECT_NEAR(doc.pagePointSize(0).height(), 216, 1);
        // 300 x 150 pixels at 300 dpi are 1 x 0.5 inches: 72 x 36 points. A size unlike the first
        // page's shows that the layout is set anew for each page.
        EXPECT_NEAR(doc.pagePointSize(1).width(), 72, 1);
        EXPECT_NEAR(doc.pagePointSize(1).height(), 36, 1);
    }
}

TEST(TiffToPdf, WhatIsNoTiffIsReportedUnreadable)
{
    // The last case has a whole 8-byte header pointing at offset 8, but only one byte of the
    // two-byte entry count found there. Its length is given as 9 because the literal holds NUL
    // bytes.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"a PDF", QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")},
        {"a cut-off header", QByteArray("II*\0\x08\0\0\0\x05", 9)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const image::PdfConversion pdf = image::tiffToPdf(c.bytes, 300);
        EXPECT_EQ(pdf.outcome, image::PdfConversion::Outcome::ImageUnreadable);
        EXPECT_TRUE(pdf.pdf.isEmpty());
    }
}

TEST(ImageFileToPdf, AJpegBecomesOnePageAtItsRecordedResolution)
{
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    // Qt counts in dots per metre: 200 / 0.0254 rounds to 7874. The dpi of 0 passed below makes
    // the conversion use this value; a fallback to 300 would give a page 400 / 300 * 72 = 96
    // points wide, not 144.
    picture.setDotsPerMeterX(qRound(200 / 0.0254));
    picture.setDotsPerMeterY(qRound(200 / 0.0254));
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&out, "JPEG"));
    const image::PdfConversion pdf = image::imageFileToPdf(jpeg, 0);
    ASSERT_EQ(pdf.outcome, image::PdfConversion::Outcome::Converted) << pdf.detail.toStdString();
    ASSERT_TRUE(pdf.pdf.startsWith("%PDF"));
    QBuffer buffer;
    buffer.setData(pdf.pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    ASSERT_EQ(doc.pageCount(), 1);
    // 400 x 200 pixels at 200 dpi: 2 x 1 inches.
    EXPECT_NEAR(doc.pagePointSize(0).width(), 144, 1);
    EXPECT_NEAR(doc.pagePointSize(0).height(), 72, 1);

    EXPECT_EQ(image::imageFileToPdf(QByteArray("not a picture"), 0).outcome, image::PdfConversion::Outcome::ImageUnreadable);
}

// Two pages prove the route taken: the branch for other images hands a single picture to
// imagesToPdf and could report only one.
TEST(ImageFileToPdf, ATiffGoesThroughTheTiffReaderWithEveryPage)
{
    testsupport::TempDir dir;
    const QByteArray tiff = makeTiff(dir.file("two.tif"), {{300, 300}, {300, 300}}, true);
    const image::PdfConversion pdf = image::imageFileToPdf(tiff, 0);
    ASSERT_EQ(pdf.outcome, image::PdfConversion::Outcome::Converted) << pdf.detail.toStdString();
    EXPECT_EQ(pdf.pages, 2);
}

} // namespace
