#pragma once

// Page operations on whole PDF documents held in memory: count, take page ranges of several
// documents into a new one, rotate, delete and move pages. Every operation leaves its input as
// it was and hands back a new document, so that a caller can store the result or drop it.
// Pages are counted from 0. A document that cannot be read, or a page outside it, throws
// pdf::Error with a message a user can be shown.

#include <stdexcept>

#include <QByteArray>
#include <QList>
#include <QString>

namespace pdf {

class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

int pageCount(const QByteArray &document);

// `count` pages of `document` from `first` on; a count below 0 means to the end.
struct PageRange
{
    QByteArray document;
    int first = 0;
    int count = -1;
};

// The ranges' pages, in the order given, as one document. Empty ranges add nothing; no pages at
// all give a document of no pages.
QByteArray assemble(const QList<PageRange> &ranges);

// The page's rotation in degrees, 0, 90, 180 or 270 (what the page inherits counts).
int rotation(const QByteArray &document, int page);
// `degrees` (a multiple of 90) becomes the page's rotation.
QByteArray setRotation(const QByteArray &document, int page, int degrees);

QByteArray deletePage(const QByteArray &document, int page);
// The page at `from` moves to stand at `to` (indexes as they are after the move).
QByteArray movePage(const QByteArray &document, int from, int to);

} // namespace pdf
