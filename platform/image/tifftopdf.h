#pragma once

// A TIFF image (every page of it) turned into a PDF document, in memory: each page becomes a PDF
// page whose size is the image's pixels at the given resolution, so a page scanned at that
// resolution prints at its own size.

#include <vector>

#include <QByteArray>
#include <QImage>
#include <QString>

namespace image {

struct PdfConversion
{
    enum class Outcome {
        Converted,
        ImageUnreadable,  // not a TIFF, damaged, or of a size no page can have
        PdfNotWritten,
    };
    Outcome outcome = Outcome::ImageUnreadable;
    QByteArray pdf;
    int pages = 0;
    QString detail;  // what the image library or the writer said
};

// A `dpi` of 0 or less takes the resolution the file records (300 when it records none).
PdfConversion tiffToPdf(const QByteArray &tiff, int dpi);

// Images (scanned pages) as the pages of one PDF document, each the image's size at `dpi`.
PdfConversion imagesToPdf(const std::vector<QImage> &pages, int dpi);

// An image file's bytes, TIFF (every page) or JPEG, as a PDF document. A `dpi` of 0 or less takes
// the resolution the image itself records, and 300 when it records none.
PdfConversion imageFileToPdf(const QByteArray &bytes, int dpi);

} // namespace image
