/*
 * Decodes image bytes held in memory and paints each picture onto a PDF page of matching physical
 * size. imageFileToPdf looks at the leading bytes and sends TIFF data to tiffToPdf, while other
 * formats are decoded by QImage; both routes end in imagesToPdf. libtiff reads through callbacks
 * over a Source, which also gathers its error texts for the result's detail. A result starts out
 * as ImageUnreadable, so the early returns while decoding only need to fill in the detail.
 */
#include "platform/image/tifftopdf.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <tiffio.h>

namespace image {

namespace {

// A page larger than this (in pixels) is refused rather than allocated: a damaged or hostile
// header can claim any size. 20,000 pixels are 66 inches at 300 dpi.
constexpr uint32_t MaxSide = 20000;

// The handle libtiff passes back to the callbacks: a read position over bytes it does not own. It
// must outlive the TIFF handle opened on it.
struct Source
{
    const QByteArray *bytes = nullptr;
    toff_t offset = 0;
    QString messages;
};

// Hands out at most what is left: with 100 bytes, an offset of 90 and a request for 50, it copies
// 10 and returns 10. libtiff takes the short count as a failed read.
tsize_t readProc(thandle_t h, tdata_t buffer, tsize_t size)
{
    auto *s = static_cast<Source *>(h);
    const toff_t available = toff_t(s->bytes->size()) > s->offset ? toff_t(s->bytes->size()) - s->offset : 0;
    const tsize_t n = tsize_t(std::min<toff_t>(available, toff_t(size)));
    std::memcpy(buffer, s->bytes->constData() + s->offset, size_t(n));
    s->offset += toff_t(n);
    return n;
}

// libtiff asks for a write callback even when the file is opened for reading only.
tsize_t writeProc(thandle_t, tdata_t, tsize_t)
{
    return 0;
}

// toff_t is unsigned, so a step back arrives as a huge number and the addition wraps round to the
// right place: 100 plus -20 gives 80. A target before the start wraps to a value above the size
// and is refused like one past the end, leaving the offset as it was.
toff_t seekProc(thandle_t h, toff_t offset, int whence)
{
    auto *s = static_cast<Source *>(h);
    const toff_t size = toff_t(s->bytes->size());
    toff_t target = offset;
    if (whence == SEEK_CUR)
        target = s->offset + offset;
    else if (whence == SEEK_END)
        target = size + offset;
    if (target > size)
        return toff_t(-1);
    s->offset = target;
    return target;
}

// Nothing to release: the bytes belong to the caller of tiffToPdf and the Source to its stack
// frame.
int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t h)
{
    return toff_t(static_cast<Source *>(h)->bytes->size());
}

// Adds one line per error, its text cut to 511 characters. The non-zero return tells libtiff the
// message is dealt with, so its global handler is not called as well.
int collect(TIFF *, void *user, const char *module, const char *format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    auto *s = static_cast<Source *>(user);
    if (!s->messages.isEmpty())
        s->messages += QLatin1Char('\n');
    s->messages += QString::fromLocal8Bit(module ? module : "") + QStringLiteral(": ") + QString::fromLocal8Bit(text);
    return 1;
}

int ignore(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

} // namespace

PdfConversion tiffToPdf(const QByteArray &tiff, int dpi)
{
    PdfConversion result;
    Source source;
    source.bytes = &tiff;
    // Handlers set through the options apply to this handle alone, so conversions do not share
    // libtiff's global handlers.
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, collect, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignore, nullptr);
    // The "m" in the mode turns memory mapping off, which is why the two mapping callbacks can be
    // null.
    TIFF *tif = TIFFClientOpenExt("document.tif", "rm", &source, readProc, writeProc, seekProc, closeProc, sizeProc,
                                  nullptr, nullptr, options);
    TIFFOpenOptionsFree(options);
    if (!tif) {
        result.detail = source.messages;
        return result;
    }

    if (dpi <= 0) {
        // The resolution the file records, in dots per inch (or per centimetre).
        float resolution = 0;
        // Read while the first page is current, so its horizontal resolution serves the whole
        // document. 118.11 dots per centimetre times 2.54 gives 300; a result outside 10 to 2400
        // is replaced by 300.
        uint16_t unit = RESUNIT_INCH;
        TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
        if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &resolution) && resolution > 0)
            dpi = qRound(unit == RESUNIT_CENTIMETER ? resolution * 2.54f : resolution);
        if (dpi < 10 || dpi > 2400)
            dpi = 300;
    }
    std::vector<QImage> pages;
    do {
        uint32_t width = 0, height = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        // Checked before the allocation and the casts to int. One refused page ends the
        // conversion, with no PDF of the pages before it.
        if (width == 0 || height == 0 || width > MaxSide || height > MaxSide) {
            result.detail = QStringLiteral("A page of %1 by %2 pixels cannot be converted.").arg(width).arg(height);
            TIFFClose(tif);
            return result;
        }
        // libtiff packs red into the low byte of each 32-bit value, which on a little-endian
        // machine is the byte order of RGBA8888. The top-left orientation is asked for because
        // libtiff otherwise puts the bottom row first.
        QImage page(int(width), int(height), QImage::Format_RGBA8888);
        if (page.isNull()
            || !TIFFReadRGBAImageOriented(tif, width, height, reinterpret_cast<uint32_t *>(page.bits()), ORIENTATION_TOPLEFT, 0)) {
            result.detail = source.messages;
            TIFFClose(tif);
            return result;
        }
        // libtiff gives rows of exactly `width` pixels, which is what a 32-bit QImage row holds.
        pages.push_back(page.convertToFormat(QImage::Format_RGB32));
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);

    return imagesToPdf(pages, dpi);
}

PdfConversion imagesToPdf(const std::vector<QImage> &pages, int dpi)
{
    PdfConversion result;
    if (dpi <= 0)
        dpi = 300;
    if (pages.empty()) {
        result.detail = QStringLiteral("There is no page to convert.");
        return result;
    }
    QBuffer out(&result.pdf);
    out.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the painter and then the writer before the PDF bytes are looked
        // at.
        QPdfWriter writer(&out);
        writer.setResolution(dpi);
        QPainter painter;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const QImage &page = pages[i];
            const QPageSize size(QSizeF(double(page.width()) / dpi, double(page.height()) / dpi), QPageSize::Inch);
            // The layout has to be set before the page starts, that is before begin() for the
            // first page and newPage() for later ones. 600 pixels at 300 dpi make it 2 inches
            // wide.
            writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
            if (i == 0) {
                if (!painter.begin(&writer)) {
                    result.outcome = PdfConversion::Outcome::PdfNotWritten;
                    result.detail = QStringLiteral("The PDF writer could not start.");
                    result.pdf.clear();
                    return result;
                }
            } else {
                writer.newPage();
            }
            // The writer's resolution equals dpi, so one painter unit is one image pixel and the
            // picture fills the page without scaling.
            painter.drawImage(QRect(0, 0, page.width(), page.height()), page);
        }
        painter.end();
    }
    if (result.pdf.isEmpty()) {
        result.outcome = PdfConversion::Outcome::PdfNotWritten;
        return result;
    }
    result.outcome = PdfConversion::Outcome::Converted;
    result.pages = int(pages.size());
    return result;
}

PdfConversion imageFileToPdf(const QByteArray &bytes, int dpi)
{
    // TIFF files start "II*" or "MM*" (little- or big-endian).
    if (bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4)))
        return tiffToPdf(bytes, dpi);
    PdfConversion result;
    QImage picture;
    if (!picture.loadFromData(bytes) || picture.width() > int(MaxSide) || picture.height() > int(MaxSide)) {
        result.detail = QStringLiteral("The image cannot be read.");
        return result;
    }
    // Converts dots per metre to dots per inch: 7874 * 0.0254 rounds to 200.
    if (dpi <= 0)
        dpi = picture.dotsPerMeterX() > 0 ? qRound(picture.dotsPerMeterX() * 0.0254) : 300;
    return imagesToPdf({picture.convertToFormat(QImage::Format_RGB32)}, dpi);
}

} // namespace image
