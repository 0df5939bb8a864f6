#pragma once

// A TIFF image (every page of it) turned into a PDF document, in memory: each page becomes a PDF
// page whose size is the image's pixels at the given resolution, so a page scanned at that
// resolution prints at its own size.

#include <QByteArray>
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

PdfConversion tiffToPdf(const QByteArray &tiff, int dpi);

} // namespace image
