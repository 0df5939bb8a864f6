#pragma once

// A text picture of a document's structure, for comparing documents in tests: one line per
// paragraph with its properties, and its runs with their character properties.

#include <QString>

class QTextDocument;

namespace wptest {

QString dumpDocument(const QTextDocument &doc);

} // namespace wptest
