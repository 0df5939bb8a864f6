#pragma once

// The rich-text document model shared by every editor, file format and printout: page setup and
// document information kept with the text, the character properties of our own (hidden text,
// merge fields), and the units the formats count in.
//
// A document is a plain QTextDocument; what Qt has no place for travels as properties of the
// document object, so that any QTextDocument can be stored, printed or merged.

#include <memory>
#include <optional>

#include <QColor>
#include <QList>

#include <QString>
#include <QTextCharFormat>
#include <QTextDocument>

namespace wp {

// Page lengths are kept in twips (1/1440 inch), the unit of the word-processor settings and of RTF.
constexpr int TwipsPerInch = 1440;
// Qt's text layout counts paragraph indents, tab stops and table widths in pixels of a 96-dpi device.
constexpr double LayoutDpi = 96.0;

inline double twipsToLayout(double twips) { return twips * LayoutDpi / TwipsPerInch; }
inline int layoutToTwips(double px) { return int(px * TwipsPerInch / LayoutDpi + (px >= 0 ? 0.5 : -0.5)); }
// Inches to twips, truncated toward zero as the word-processor defaults convert them.
int inchesToTwips(double inches);

struct PageSetup
{
    int paperWidth = 12240;   // US Letter
    int paperHeight = 15840;
    int leftMargin = 1440;
    int rightMargin = 1440;
    int topMargin = 1440;
    int bottomMargin = 1440;
    bool pageNumbersInFooter = false;

    bool landscape() const { return paperWidth > paperHeight; }
    int printableWidth() const;
    int printableHeight() const;
    // Page and margins that can be laid out: a page too small for its margins keeps an inch of text.
    PageSetup sanitized() const;
    // The seven numbers a page setup is kept as: paper width and height, left, right, top and
    // bottom margins (twips), page numbers in the footer (0 or 1).
    QList<int> toNumbers() const;
    static std::optional<PageSetup> fromNumbers(const QList<int> &numbers);
    bool operator==(const PageSetup &) const = default;
};

struct DocumentInfo
{
    QString title;
    QString subject;
    QString comment;
    bool operator==(const DocumentInfo &) const = default;
};

PageSetup pageSetup(const QTextDocument &doc);
void setPageSetup(QTextDocument &doc, const PageSetup &setup);
DocumentInfo documentInfo(const QTextDocument &doc);
void setDocumentInfo(QTextDocument &doc, const DocumentInfo &info);

// Properties of our own in character formats.
enum Property {
    HiddenTextProperty = QTextFormat::UserProperty + 0x10,   // bool: shown marked on screen, never printed
    FieldNumberProperty,                                     // int: merge field number
    FieldNameProperty,                                       // QString: merge field name
};
// Properties of our own in paragraph formats: a box drawn around consecutive paragraphs that
// have the same border.
enum BlockProperty {
    BorderWidthProperty = QTextFormat::UserProperty + 0x20,   // int: pen width in twips
    BorderColorProperty,                                      // QColor
};

// Properties of our own in list formats: the number of a numbered list's first item (10 for a
// list that goes on from an earlier one), kept through files and storage.
enum ListProperty {
    ListStartProperty = QTextFormat::UserProperty + 0x30,   // int, absent when 1
};
int listStart(const QTextListFormat &format);
void setListStart(QTextListFormat &format, int start);

struct ParagraphBorder
{
    int widthTwips = 15;
    QColor color = Qt::black;
    bool operator==(const ParagraphBorder &) const = default;
};
std::optional<ParagraphBorder> paragraphBorder(const QTextBlockFormat &format);
void setParagraphBorder(QTextBlockFormat &format, const std::optional<ParagraphBorder> &border);

// Object type of a merge field in the text (one object replacement character).
constexpr int MergeFieldObjectType = QTextFormat::UserObject + 1;

bool isHidden(const QTextCharFormat &format);

// Embedded pictures are named by a data URL that holds the picture itself, so a copy, a stored
// text or a file carries them without a separate resource store; any other name is the path of
// a linked picture file.
bool isEmbeddedPictureName(const QString &name);
QString embeddedPictureName(const QByteArray &bytes, const QByteArray &mimeType);
// The picture's encoded bytes and MIME type from a data URL; false when it is not one.
bool decodeEmbeddedPictureName(const QString &name, QByteArray &bytes, QByteArray &mimeType);

// Makes `doc` ready for our objects (merge fields); every document that may hold them needs it.
void prepareDocument(QTextDocument &doc);

// A copy of text, formats, pictures, page setup and information.
std::unique_ptr<QTextDocument> copyDocument(const QTextDocument &doc);
// Replaces the contents of `target` with a copy of `source` (target keeps its undo history off).
void copyContents(const QTextDocument &source, QTextDocument &target);

// The text as a plain text file holds it: merge fields as their shown text, pictures left out.
QString plainText(const QTextDocument &doc);

// Words are runs of letters, digits, apostrophes and hyphens.
int wordCount(const QTextDocument &doc);

// Default character format of text that a reader or a new document writes (explicit family and
// size on every fragment keeps stored texts alike whatever the program's default font is).
QTextCharFormat defaultCharFormat(const QString &family = QStringLiteral("Arial"), double pointSize = 10);

} // namespace wp
