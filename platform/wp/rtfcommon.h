#pragma once

// What the RTF reader and writer share: code pages, field instructions and the measures that
// map Qt's lists and tables onto RTF's.

#include <QByteArray>
#include <QString>

namespace wp::rtf {

// Qt indents a list by its level times the document's indent width (40 layout pixels).
constexpr int ListIndentTwips = 600;
// The bullet hangs this far to the left of the text, as word processors write it.
constexpr int BulletHangTwips = 360;
// Space between a cell's border and its text (RTF's \trgaph).
constexpr int CellPaddingTwips = 108;

// Decodes bytes of a code page (1252 when the code page is unknown here).
QString decode(const QByteArray &bytes, int codepage);
// The byte of code page 1252 for a character, or -1 when it has none.
int encode1252(QChar ch);
int codepageForCharset(int charset);
bool codepageSupported(int codepage);

// Line breaks become soft breaks (control characters are text a note may hold: they come escaped);
// halves of broken surrogate pairs are replaced, so a paragraph's text is always valid.
QString cleanText(const QString &text);

struct FieldInstruction
{
    enum Kind { Other, MergeField, IncludePicture, Page, Hyperlink };
    Kind kind = Other;
    QString argument;       // field name, picture path or link address ("#name" for a bookmark)
};
FieldInstruction parseFieldInstruction(const QString &instruction);
// The field-code form of an argument: quoted, with quotes and backslashes escaped.
QString quoteFieldArgument(const QString &argument);

} // namespace wp::rtf
