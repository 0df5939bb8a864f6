/*
 * Draws each text on a page of its own with QPdfWriter and reads the texts back through
 * QPdfDocument, both over buffers in memory; the overload with a prefix only builds the texts and
 * leaves the drawing to the other.
 */
#include "testsupport/pdfpages/pdfpages.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfWriter>

namespace testsupport {

QByteArray pdfOfPages(const QStringList &pageTexts)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter and then the writer before the bytes are returned,
        // since the closing part of the PDF is written only when painting ends.
        QPdfWriter writer(&out);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setResolution(72);
        QPainter painter(&writer);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(40);
        painter.setFont(font);
        for (int i = 0; i < pageTexts.size(); ++i) {
            // The writer starts out with a first page, so a new one is needed only between texts.
            if (i > 0)
                writer.newPage();
            // At 72 dots per inch a unit is one point: the text starts one inch from the left,
            // with its baseline two inches down.
            painter.drawText(QPointF(72, 144), pageTexts[i]);
        }
    }
    return bytes;
}

QByteArray pdfOfPages(const QString &prefix, int count)
{
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts << prefix + QString::number(i);
    return pdfOfPages(texts);
}

QStringList pdfPageTexts(const QByteArray &document)
{
    QByteArray copy = document;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    QStringList texts;
    if (doc.status() != QPdfDocument::Status::Ready)
        return texts;
    for (int i = 0; i < doc.pageCount(); ++i)
        texts << doc.getAllText(i).text().trimmed();
    return texts;
}

} // namespace testsupport
