#pragma once

// Our own reader of Rich Text Format files: what the editor can show (fonts, sizes, bold,
// italic, underline, strike-out, hidden text, colours, super- and subscript, paragraphs with
// alignment, indents, spacing and tab stops, bullets and numbering, tables, page breaks,
// pictures, the information block, the page size and margins, merge fields and linked pictures).
//
// Files come from other programs and may be damaged or hostile: the reader never fails on
// content. What it does not understand is skipped, never shown as control words; nesting, sizes
// and counts are bounded.

#include <QByteArray>

class QTextCursor;
class QTextDocument;

namespace wp {

// True when the bytes start like an RTF file ("{\rtf", after blanks).
bool looksLikeRtf(const QByteArray &data);

// Replaces the contents of `doc` with the file's text, page setup and information.
// False (and `doc` unchanged) only when the data is not RTF at all.
bool readRtf(const QByteArray &data, QTextDocument &doc);

// Inserts the file's text at the cursor (the current paragraph keeps its own format).
bool insertRtf(const QByteArray &data, QTextCursor &cursor);

} // namespace wp
