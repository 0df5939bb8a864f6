#pragma once

// Documents that exercise every format the editor keeps, for round trips through files and storage.

#include <functional>
#include <vector>

#include <QByteArray>
#include <QColor>

class QTextCursor;
class QTextDocument;

namespace wptest {

struct DocumentCase
{
    const char *name;
    std::function<void(QTextDocument &, QTextCursor &)> build;
};

const std::vector<DocumentCase> &documentCases();
// A document with the editor's default font, ready for merge fields.
void startDocument(QTextDocument &doc);
QByteArray pngBytes(int w, int h, QColor color);

} // namespace wptest
