#pragma once

// Small PDF documents for tests: one page per text, each page showing its text in large letters,
// so that a test can tell pages apart after they were moved, merged or cut out; and the texts read
// back, page by page, through Qt PDF.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

QByteArray pdfOfPages(const QStringList &pageTexts);
// "A1", "A2", ... `count` pages named after `prefix`.
QByteArray pdfOfPages(const QString &prefix, int count);

// The trimmed text of each page; empty when Qt PDF cannot read the document.
QStringList pdfPageTexts(const QByteArray &document);

} // namespace testsupport
