/*
 * Edits PDF documents by parsing them with qpdf, changing their pages and writing the whole
 * document out again. Bytes go in through open(), a QPDF object lives for the length of one call,
 * and new bytes come out of write(); no state is kept between calls. changed() wraps the edits of
 * a single document this way, while assemble() starts from an empty document and copies pages into
 * it. qpdf's failures in opening, listing pages, editing and writing are rethrown as Error.
 */
#include "platform/pdf/pageops.h"

#include <memory>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace pdf {

Error::Error(const QString &message) : std::runtime_error(message.toStdString()) {}

namespace {

// qpdf reads the caller's bytes in place: `document` must outlive the returned object.
std::unique_ptr<QPDF> open(const QByteArray &document)
{
    if (document.isEmpty())
        throw Error(QStringLiteral("The document is empty."));
    auto q = std::make_unique<QPDF>();
    q->setSuppressWarnings(true);
    try {
        q->processMemoryFile("document", document.constData(), size_t(document.size()));
    } catch (const std::exception &e) {
        throw Error(QStringLiteral("The document is not a readable PDF file: %1").arg(QString::fromUtf8(e.what())));
    }
    return q;
}

QByteArray write(QPDF &q)
{
    try {
        QPDFWriter w(q);
        w.setOutputMemory();
        // Identical input gives identical output, which keeps stored documents comparable.
        w.setDeterministicID(true);
        w.write();
        std::shared_ptr<Buffer> out = w.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char *>(out->getBuffer()), qsizetype(out->getSize()));
    } catch (const std::exception &e) {
        throw Error(QStringLiteral("The PDF document could not be written: %1").arg(QString::fromUtf8(e.what())));
    }
}

// The helpers are handles into `q`, which must outlive them. The vector is a copy of the page
// list: removing a page from the document does not shorten it.
std::vector<QPDFPageObjectHelper> pagesOf(QPDF &q)
{
    try {
        return QPDFPageDocumentHelper(q).getAllPages();
    } catch (const std::exception &e) {
        throw Error(QStringLiteral("The pages of the document cannot be read: %1").arg(QString::fromUtf8(e.what())));
    }
}

void checkPage(const std::vector<QPDFPageObjectHelper> &pages, int page)
{
    if (page < 0 || size_t(page) >= pages.size())
        throw Error(QStringLiteral("The document has no page %1.").arg(page + 1));
}

int normalised(int degrees)
{
    // C++ keeps the sign in a remainder, hence the added 360: -90 gives 270, 450 gives 90 and 360
    // gives 0.
    return ((degrees % 360) + 360) % 360;
}

// Runs a change of qpdf's on a document and writes the result; qpdf's own failures become ours.
template <typename Change>
QByteArray changed(const QByteArray &document, Change change)
{
    auto q = open(document);
    auto pages = pagesOf(*q);
    try {
        change(*q, pages);
    } catch (const Error &) {
        throw;
    } catch (const std::exception &e) {
        throw Error(QString::fromUtf8(e.what()));
    }
    return write(*q);
}

} // namespace

int pageCount(const QByteArray &document)
{
    auto q = open(document);
    return int(pagesOf(*q).size());
}

QByteArray assemble(const QList<PageRange> &ranges)
{
    // The sources are read while the result is written: they live until then.
    std::vector<std::unique_ptr<QPDF>> sources;
    QPDF out;
    out.setSuppressWarnings(true);
    out.emptyPDF();
    QPDFPageDocumentHelper target(out);
    for (const PageRange &range : ranges) {
        // Skipped before its document is opened, so an empty range may carry no bytes at all.
        if (range.count == 0)
            continue;
        sources.push_back(open(range.document));
        const auto pages = pagesOf(*sources.back());
        const int total = int(pages.size());
        // A document of no pages passes with first = 0: it then adds nothing when count is
        // negative and fails the end check when count is positive.
        if (range.first < 0 || (range.first >= total && total > 0) || (total == 0 && range.first > 0))
            throw Error(QStringLiteral("The document has no page %1.").arg(range.first + 1));
        // One past the last page taken: first = 1 and count = 2 give 3, and a document of two
        // pages is refused with a message naming page 3.
        const int end = range.count < 0 ? total : range.first + range.count;
        if (end > total)
            throw Error(QStringLiteral("The document has no page %1.").arg(end));
        try {
            for (int i = range.first; i < end; ++i)
                target.addPage(pages[size_t(i)], false);
        } catch (const std::exception &e) {
            throw Error(QStringLiteral("A page could not be copied: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    return write(out);
}

int rotation(const QByteArray &document, int page)
{
    auto q = open(document);
    auto pages = pagesOf(*q);
    checkPage(pages, page);
    // The lookup climbs to the parent nodes for an inherited value; a page without one yields a
    // null object and so 0.
    QPDFObjectHandle r = pages[size_t(page)].getAttribute("/Rotate", false);
    return r.isInteger() ? normalised(r.getIntValueAsInt()) : 0;
}

QByteArray setRotation(const QByteArray &document, int page, int degrees)
{
    if (degrees % 90 != 0)
        throw Error(QStringLiteral("A page turns only by quarter turns."));
    return changed(document, [&](QPDF &, std::vector<QPDFPageObjectHelper> &pages) {
        checkPage(pages, page);
        // false sets the angle outright instead of adding it to the page's present one.
        pages[size_t(page)].rotatePage(normalised(degrees), false);
    });
}

QByteArray deletePage(const QByteArray &document, int page)
{
    return changed(document, [&](QPDF &q, std::vector<QPDFPageObjectHelper> &pages) {
        checkPage(pages, page);
        QPDFPageDocumentHelper(q).removePage(pages[size_t(page)]);
    });
}

QByteArray movePage(const QByteArray &document, int from, int to)
{
    return changed(document, [&](QPDF &q, std::vector<QPDFPageObjectHelper> &pages) {
        checkPage(pages, from);
        checkPage(pages, to);
        if (from == to)
            return;
        QPDFPageDocumentHelper helper(q);
        QPDFPageObjectHelper moving = pages[size_t(from)];
        helper.removePage(moving);
        // Keeps the vector in step with the document. Moving 1 to 2 among A1 to A4 leaves A1, A3,
        // A4, so the page goes in front of A4; moving 0 to 3 leaves index 3 past the end, so it is
        // appended.
        pages.erase(pages.begin() + from);
        // After the removal, `to` names the page the moving one is to stand in front of, or the
        // end when it is the last place.
        if (size_t(to) < pages.size())
            helper.addPageAt(moving, true, pages[size_t(to)]);
        else
            helper.addPage(moving, false);
    });
}

} // namespace pdf
