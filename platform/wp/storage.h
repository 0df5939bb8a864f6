#pragma once

// Rich text in memo columns and in files.
//
// Memo columns hold HTML (Qt's rich-text HTML) with what HTML has no place for added by us:
//   - merge fields are anchors <a href="pelk-field:NUMBER/NAME;FLAGS">«NAME»</a> (NAME
//     percent-encoded; FLAGS say whether the field's own text was underlined or coloured, which
//     the anchor would otherwise imply); the anchor's text is the field's label, once per field;
//   - the page setup, the subject and the comment are <meta name="pelk-..."> entries in the head
//     (the title is the HTML title);
//   - tab stops and hidden text, per paragraph, are a JSON table in <meta name="pelk-blocks">
//     whose rows the paragraphs name through Qt's -qt-user-state;
//   - embedded pictures are data URLs in <img src>, linked pictures their file path.
// A column value that is not HTML is read as plain text, and one that starts as RTF as RTF.

#include <QString>

#include "platform/wp/document.h"

class QTextCursor;
class QTextDocument;

namespace wp {

QString toStorage(const QTextDocument &doc);
// Replaces the contents of `doc` with the stored value (the undo history starts afresh).
void fromStorage(QTextDocument &doc, const QString &value);

// The title, subject and comment a stored value keeps, read without showing it (a note's lock is
// its comment "L").
DocumentInfo storedDocumentInfo(const QString &value);

enum class FileFormat { Rtf, Html, PlainText };

// The format a file is written in by its extension: .TXT plain text, .HTM and .HTML HTML, any
// other rich text (the editor's own format).
FileFormat formatForFileName(const QString &path);

// Writes the document; false with `error` filled when the file cannot be written.
bool saveFile(const QTextDocument &doc, const QString &path, FileFormat format, QString *error = nullptr);
// Reads a file; RTF and HTML files are recognised by their content unless `format` is PlainText.
bool loadFile(QTextDocument &doc, const QString &path, FileFormat format, QString *error = nullptr);
// Inserts a file's text at the cursor (format recognised by content).
bool insertFile(QTextCursor &cursor, const QString &path, QString *error = nullptr);

// HTML for readers outside the program (e-mail): fields as the text they show, hidden text left out.
QString exportHtml(const QTextDocument &doc);

// Text of a plain text file from outside: UTF-8 after a byte-order mark, else Windows-1252.
QString decodeTextFile(const QByteArray &bytes);

} // namespace wp
