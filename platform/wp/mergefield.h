#pragma once

// Merge fields: numbered placeholders that stand in the text as one object each. A field shows
// its name until the document is switched to showing values; the values come from a merge-text
// handler that the window supplies (the number and name in, the text out).
//
// Encoding: inside a document a field is one object replacement character whose character
// format has the object type MergeFieldObjectType and carries FieldNumberProperty and
// FieldNameProperty next to the ordinary font properties of the field's text. Stored HTML and RTF
// files carry the same pair (see storage.h and rtfwriter.h).

#include <functional>
#include <memory>

#include <QList>
#include <QString>
#include <QTextCharFormat>

class QTextCursor;
class QTextDocument;

namespace wp {

struct MergeField
{
    int number = 0;
    QString name;
    bool operator==(const MergeField &) const = default;
};

using MergeTextHandler = std::function<QString(const MergeField &field)>;

bool isMergeField(const QTextFormat &format);
MergeField mergeFieldOf(const QTextFormat &format);
// The object format of a field with the font properties of `base`.
QTextCharFormat mergeFieldFormat(const MergeField &field, const QTextCharFormat &base);
// Inserts a field at the cursor with the cursor's character format.
void insertMergeField(QTextCursor &cursor, const MergeField &field);

// The fields of the document in text order.
QList<MergeField> mergeFields(const QTextDocument &doc);
struct MergeFieldAt
{
    int position = 0;
    MergeField field;
};
QList<MergeFieldAt> mergeFieldPositions(const QTextDocument &doc);
// The format of ordinary text with the font properties of a field's format.
QTextCharFormat plainFormatOf(const QTextCharFormat &format);

// What a field shows while names are shown.
QString mergeFieldLabel(const MergeField &field);

// Names or values on screen. Values are asked of the handler once per distinct field when
// `fillMergeValues` runs; switching back to names keeps nothing of them.
void setShowMergeValues(QTextDocument &doc, bool showValues);
bool showsMergeValues(const QTextDocument &doc);
void fillMergeValues(QTextDocument &doc, const MergeTextHandler &handler);
// The text the field shows now.
QString shownFieldText(const QTextDocument &doc, const MergeField &field);

// Replaces every field of `doc` by its text, formatted as the field was. A text's carriage
// returns become line breaks; an empty text leaves nothing behind.
void replaceMergeFields(QTextDocument &doc, const MergeTextHandler &handler);
// A copy of `doc` with every field replaced by its text: what is printed or sent.
std::unique_ptr<QTextDocument> mergedCopy(const QTextDocument &doc, const MergeTextHandler &handler);

namespace detail {
// Registers the field drawing with the document's layout (called by prepareDocument).
void registerMergeFieldHandler(QTextDocument &doc);
// Gives `target` the names-or-values state and the values of `source` (copies of a document).
void copyMergeDisplay(const QTextDocument &source, QTextDocument &target);
}

} // namespace wp
