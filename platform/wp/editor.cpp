/*
 * Implements a rich-text editing widget over QTextEdit that does its own zooming, painting, scroll
 * ranges and page marks. The text is laid out unzoomed, and scroll bar values count zoomed pixels,
 * so positions are converted whenever they pass between the two. Editing commands and input
 * handlers call beginChange() first, which may refuse the edit and otherwise raises the changed
 * flag. Text changes start a zero-delay timer that renews the marks on hidden text and the caret's
 * place. Page numbers and boundaries come from a paginated copy of the document, rebuilt on demand
 * when the revision differs or the copy was marked stale.
 */
#include "platform/wp/editor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

namespace wp {

namespace {

// Zoom limits and step are in percent; setZoom() clamps to them, so a step from 495 ends at 500.
constexpr int MinZoom = 10;
constexpr int MaxZoom = 500;
constexpr int ZoomStep = 10;
// Largest picture file inserted into a text.
constexpr qint64 MaxPictureFileBytes = 32ll * 1024 * 1024;

} // namespace

// The document is prepared for merge fields and given its layout device and page setup before the
// first updateTextWidth(), which derives the line width from that setup. The signals are connected
// last, so this initial work does not run the handlers.
Editor::Editor(QWidget *parent) : QTextEdit(parent)
{
    QTextDocument *doc = document();
    doc->setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    prepareDocument(*doc);
    // Text is measured on layoutDevice() instead of the widget. Both load methods set the device
    // again after replacing the contents.
    doc->documentLayout()->setPaintDevice(layoutDevice());
    setPageSetup(PageSetup{});
    setAcceptRichText(true);
    setTabChangesFocus(false);
    // A fixed pixel width is needed because updateTextWidth() works out the line width in unzoomed
    // units; wrapping at the widget's edge would ignore the zoom.
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    updateTextWidth();
    setCurrentCharFormat(defaultCharFormat());

    connect(doc, &QTextDocument::contentsChanged, this, &Editor::afterTextChange);
    // Connected after QTextEdit's own handlers, so the zoomed ranges and scroll positions win.
    connect(doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { adjustScrollBars(); });
    // The layout reports changed areas in unzoomed coordinates, so the whole viewport is repainted
    // instead of the reported rectangle.
    connect(doc->documentLayout(), &QAbstractTextDocumentLayout::update, viewport(), [this] { viewport()->update(); });
    // A moved caret is shown at once, whatever phase the blinking was in, and is scrolled into
    // view before its page, line and column are reported.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        m_cursorOn = true;
        ensureCaretVisible();
        refreshCaretPlace();
        viewport()->update();
    });
    connect(this, &QTextEdit::selectionChanged, viewport(), [this] { viewport()->update(); });
    connect(this, &QTextEdit::currentCharFormatChanged, this, [this](const QTextCharFormat &f) {
        // Text typed next to a merge field must not become part of one.
        if (isMergeField(f))
            setCurrentCharFormat(plainFormatOf(f));
    });
}

Editor::~Editor() = default;

// ---- contents ----

QString Editor::storageText() const
{
    return toStorage(*document());
}

// While m_loading is set, beginChange() leaves the changed flag alone and the property setters
// emit nothing. The flag is cleared again at the end, after the caret has moved and the refresh
// has been scheduled, so a freshly loaded text counts as unchanged.
void Editor::loadStorageText(const QString &value)
{
    m_loading = true;
    // Read before the contents are replaced, so the display of merge values can be switched on
    // again for the new text.
    const bool values = showsMergeValues();
    fromStorage(*document(), value);
    document()->documentLayout()->setPaintDevice(layoutDevice());
    if (values)
        setShowMergeValues(true);
    m_loading = false;
    moveCursor(QTextCursor::Start);
    afterTextChange();
    setChanged(false);
    updateTextWidth();
}

bool Editor::loadFile(const QString &path, FileFormat format, QString *error)
{
    m_loading = true;
    const bool ok = wp::loadFile(*document(), path, format, error);
    document()->documentLayout()->setPaintDevice(layoutDevice());
    m_loading = false;
    // After a failed load the caret is not moved and the changed flag keeps its value; the caller
    // learns the reason through error.
    if (ok) {
        moveCursor(QTextCursor::Start);
        afterTextChange();
        setChanged(false);
        updateTextWidth();
    }
    return ok;
}

bool Editor::saveFile(const QString &path, FileFormat format, QString *error) const
{
    return wp::saveFile(*document(), path, format, error);
}

bool Editor::insertFileAtCaret(const QString &path, QString *error)
{
    if (isReadOnly() || !beginChange())
        return false;
    QTextCursor c = textCursor();
    const bool ok = insertFile(c, path, error);
    setTextCursor(c);
    return ok;
}

void Editor::clearAll()
{
    // Read-only state is tested before beginChange(), here and in the other commands, so a
    // read-only editor neither asks the guard nor becomes changed.
    if (isReadOnly() || !beginChange())
        return;
    QTextCursor c(document());
    // The edit block makes the whole clearing one undo step. Removing the text leaves one
    // paragraph that still has its old format, so its block and character formats are reset
    // separately. Page setup and document information stay.
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    c.setBlockFormat(QTextBlockFormat());
    c.setBlockCharFormat(defaultCharFormat());
    c.endEditBlock();
    // Sets the format for the next typed text, which would otherwise be able to carry on from the
    // removed text.
    setCurrentCharFormat(defaultCharFormat());
}

bool Editor::isEmptyText() const
{
    return document()->isEmpty();
}

PageSetup Editor::pageSetup() const
{
    return wp::pageSetup(*document());
}

// Does not go through beginChange(): a new page setup neither asks the guard nor raises the
// changed flag. Owners that must save it have to listen to documentPropertiesChanged. The same
// holds for setDocumentInfo().
void Editor::setPageSetup(const PageSetup &setup)
{
    wp::setPageSetup(*document(), setup);
    // The page setup is a property of the document object and not an edit of its text, so the
    // revision cannot be relied on to show the change; -1 forces a new paginated copy.
    m_shadowRevision = -1;
    updateTextWidth();
    refreshCaretPlace();
    if (!m_loading)
        emit documentPropertiesChanged();
}

DocumentInfo Editor::documentInfo() const
{
    return wp::documentInfo(*document());
}

void Editor::setDocumentInfo(const DocumentInfo &info)
{
    wp::setDocumentInfo(*document(), info);
    if (!m_loading)
        emit documentPropertiesChanged();
}

// ---- changes ----

bool Editor::beginChange()
{
    // With no guard set, every change is allowed. A refusal returns before the flag is touched,
    // and the caller must then leave the text as it is.
    if (m_guard && !m_guard())
        return false;
    // The flag goes up before the edit is made, so listeners of changedChanged still see the old
    // text.
    if (!m_loading)
        setChanged(true);
    return true;
}

// Emits only on a real transition, so repeated typing gives one signal. The flag is the editor's
// own: an undo back to the saved text counts as one more change and does not clear it.
void Editor::setChanged(bool changed)
{
    if (m_changed == changed)
        return;
    m_changed = changed;
    emit changedChanged(changed);
}

// Decides which keys must pass beginChange(). Standard shortcuts are tried first, then keys that
// edit under any modifiers, then printable text. Ctrl+C matches none of these and so reaches
// QTextEdit without marking the text changed, while Ctrl+V matches Paste.
bool Editor::isEditingKey(QKeyEvent *e) const
{
    static const QKeySequence::StandardKey editing[] = {
        QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Delete,
        QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfLine,
        QKeySequence::DeleteCompleteLine, QKeySequence::Backspace, QKeySequence::InsertParagraphSeparator,
        QKeySequence::InsertLineSeparator,
    };
    for (auto key : editing)
        if (e->matches(key))
            return true;
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Tab edits the text because the constructor turned off moving the focus with it.
    case Qt::Key_Tab:
        return true;
    default:
        break;
    }
    const QString text = e->text();
    if (text.isEmpty() || (e->modifiers() & Qt::ControlModifier))
        return false;
    return text.at(0).isPrint() || text.at(0) == u'\t';
}

void Editor::keyPressEvent(QKeyEvent *e)
{
    if (e->modifiers() & Qt::ControlModifier && !(e->modifiers() & (Qt::AltModifier | Qt::ShiftModifier))) {
        switch (e->key()) {
        case Qt::Key_B:
            toggleBold();
            e->accept();
            return;
        case Qt::Key_I:
            toggleItalic();
            e->accept();
            return;
        case Qt::Key_U:
            toggleUnderline();
            e->accept();
            return;
        default:
            break;
        }
    }
    // Switching between insert and overwrite changes no text, so it skips the guard and works in a
    // read-only editor too.
    if (e->key() == Qt::Key_Insert && e->modifiers() == Qt::NoModifier) {
        setOverwriteMode(!overwriteMode());
        emit overwriteModeChanged(overwriteMode());
        e->accept();
        return;
    }
    if (!isReadOnly() && isEditingKey(e)) {
        if (!beginChange()) {
            // A refused key is still accepted, so that it does not travel on to the parent widget.
            e->accept();
            return;
        }
        // QTextEdit gives the paragraph made by Return the format of the one it splits, page break
        // included. Shift+Return only adds a line within the paragraph, so it needs no correction.
        const bool newParagraph = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        QTextEdit::keyPressEvent(e);
        if (newParagraph && !(e->modifiers() & Qt::ShiftModifier)) {
            // A page break stays with the paragraph it was put before; the new one does not repeat it.
            QTextCursor c = textCursor();
            if (c.block().previous().isValid()
                && (c.block().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                && (c.block().previous().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)) {
                // Reached only when both neighbours ask for a break. The caret is in the second
                // one after the split, so that is the one that loses it.
                QTextBlockFormat bf = c.blockFormat();
                bf.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
                c.setBlockFormat(bf);
            }
        }
        return;
    }
    QTextEdit::keyPressEvent(e);
}

void Editor::inputMethodEvent(QInputMethodEvent *e)
{
    // Text still being composed has an empty commit string and passes freely; only committed text
    // counts as a change and asks the guard.
    if (!isReadOnly() && !e->commitString().isEmpty() && !beginChange()) {
        e->accept();
        return;
    }
    QTextEdit::inputMethodEvent(e);
}

bool Editor::canInsertFromMimeData(const QMimeData *source) const
{
    return !isReadOnly() && QTextEdit::canInsertFromMimeData(source);
}

// A paste from the keyboard passes beginChange() in keyPressEvent() and again here, so the guard
// may be asked twice for one action and has to cope with that.
void Editor::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !beginChange())
        return;
    QTextEdit::insertFromMimeData(source);
}

void Editor::dragEnterEvent(QDragEnterEvent *e)
{
    if (isReadOnly()) {
        e->ignore();
        return;
    }
    QTextEdit::dragEnterEvent(e);
}

void Editor::dragMoveEvent(QDragMoveEvent *e)
{
    QTextEdit::dragMoveEvent(e);
}

void Editor::dropEvent(QDropEvent *e)
{
    if (isReadOnly() || !beginChange()) {
        e->ignore();
        return;
    }
    QTextEdit::dropEvent(e);
}

void Editor::afterTextChange()
{
    // Marks the paginated copy stale. Restarting the zero timer folds several changes made in one
    // go into a single refresh, which runs when control returns to the event loop.
    m_shadowRevision = -1;
    // Marks and the caret's place follow the text once the current change is complete.
    m_refresh.start(0, this);
}

// ---- formats ----

void Editor::applyCharFormat(const QTextCharFormat &format)
{
    if (isReadOnly() || !beginChange())
        return;
    mergeCurrentCharFormat(format);
}

// The state is read from the current character format, and its opposite is given to the whole
// selection, so a mixed selection becomes uniform. The new value is set in an otherwise empty
// format, and merging it leaves family, size, colours and the other properties of each fragment as
// they were.
void Editor::toggleCharProperty(const std::function<bool(const QTextCharFormat &)> &isOn,
                                const std::function<void(QTextCharFormat &, bool)> &set)
{
    if (isReadOnly() || !beginChange())
        return;
    QTextCharFormat f;
    set(f, !isOn(currentCharFormat()));
    mergeCurrentCharFormat(f);
}

void Editor::toggleBold()
{
    // Weights from DemiBold up count as bold, so the command turns semi-bold text to normal
    // weight.
    toggleCharProperty([](const QTextCharFormat &f) { return f.fontWeight() >= QFont::DemiBold; },
                       [](QTextCharFormat &f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
}

void Editor::toggleItalic()
{
    toggleCharProperty([](const QTextCharFormat &f) { return f.fontItalic(); },
                       [](QTextCharFormat &f, bool on) { f.setFontItalic(on); });
}

void Editor::toggleUnderline()
{
    toggleCharProperty([](const QTextCharFormat &f) { return f.fontUnderline(); },
                       [](QTextCharFormat &f, bool on) { f.setFontUnderline(on); });
}

void Editor::toggleStrikeOut()
{
    toggleCharProperty([](const QTextCharFormat &f) { return f.fontStrikeOut(); },
                       [](QTextCharFormat &f, bool on) { f.setFontStrikeOut(on); });
}

void Editor::toggleHidden()
{
    toggleCharProperty([](const QTextCharFormat &f) { return wp::isHidden(f); },
                       [](QTextCharFormat &f, bool on) { f.setProperty(HiddenTextProperty, on); });
}

void Editor::toggleSuperscript()
{
    // Superscript and subscript are values of one property: turning one on replaces the other, and
    // turning it off returns to the normal line.
    toggleCharProperty([](const QTextCharFormat &f) { return f.verticalAlignment() == QTextCharFormat::AlignSuperScript; },
                       [](QTextCharFormat &f, bool on) {
                           f.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
                       });
}

void Editor::toggleSubscript()
{
    toggleCharProperty([](const QTextCharFormat &f) { return f.verticalAlignment() == QTextCharFormat::AlignSubScript; },
                       [](QTextCharFormat &f, bool on) {
                           f.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
                       });
}

void Editor::setNormalText()
{
    // Each property is set explicitly to its plain value, since merging a format leaves alone what
    // the format does not mention. Font family, size and colours are therefore kept.
    QTextCharFormat f;
    f.setFontWeight(QFont::Normal);
    f.setFontItalic(false);
    f.setFontUnderline(false);
    f.setFontStrikeOut(false);
    f.setProperty(HiddenTextProperty, false);
    f.setVerticalAlignment(QTextCharFormat::AlignNormal);
    applyCharFormat(f);
}

void Editor::setTextFont(const QString &family)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{family});
    applyCharFormat(f);
}

void Editor::setTextSize(double points)
{
    // Zero and negative sizes are ignored before the guard is asked.
    if (points <= 0)
        return;
    QTextCharFormat f;
    f.setFontPointSize(points);
    applyCharFormat(f);
}

void Editor::setTextForeground(const QColor &color)
{
    QTextCharFormat f;
    f.setForeground(color);
    applyCharFormat(f);
}

void Editor::setTextBackground(const QColor &color)
{
    QTextCharFormat f;
    // An invalid colour means no background. It is written as an explicit NoBrush because a merge
    // cannot take a property away, only overwrite it. setParagraphBackground() does the same.
    if (color.isValid())
        f.setBackground(color);
    else
        f.setBackground(Qt::NoBrush);
    applyCharFormat(f);
}

void Editor::setParagraphBackground(const QColor &color)
{
    QTextBlockFormat f;
    if (color.isValid())
        f.setBackground(color);
    else
        f.setBackground(Qt::NoBrush);
    applyBlockFormat(f);
}

void Editor::setParagraphAlignment(Qt::Alignment alignment)
{
    QTextBlockFormat f;
    f.setAlignment(alignment);
    applyBlockFormat(f);
}

void Editor::applyBlockFormat(const QTextBlockFormat &format)
{
    if (isReadOnly() || !beginChange())
        return;
    // The merge reaches each paragraph touched by the selection, or the caret's paragraph when
    // nothing is selected, and changes only the properties set in format.
    QTextCursor c = textCursor();
    c.mergeBlockFormat(format);
    setTextCursor(c);
}

void Editor::setBullets(QTextListFormat::Style style)
{
    if (isReadOnly() || !beginChange())
        return;
    QTextCursor c = textCursor();
    c.beginEditBlock();
    if (style == QTextListFormat::ListStyleUndefined) {
        // Paragraphs are visited by start position up to the end of the selection, so one that
        // begins exactly where the selection ends is taken out of its list too. Without a
        // selection both ends are the caret and one paragraph is handled.
        const int last = c.selectionEnd();
        for (QTextBlock b = document()->findBlock(c.selectionStart()); b.isValid() && b.position() <= last; b = b.next())
            if (QTextList *list = b.textList())
                list->remove(b);
    } else {
        QTextListFormat lf;
        // The current list's format is taken over, so a change of style keeps its indent and the
        // other list properties, such as the start number. Paragraphs outside any list start at
        // indent 1.
        if (QTextList *list = c.currentList())
            lf = list->format();
        else
            lf.setIndent(1);
        lf.setStyle(style);
        // Creates a new list from the selected paragraphs; items of the old list outside the
        // selection stay there with their old style.
        c.createList(lf);
    }
    c.endEditBlock();
    setTextCursor(c);
}

void Editor::setParagraphBorder(const std::optional<ParagraphBorder> &border)
{
    QTextBlockFormat f;
    wp::setParagraphBorder(f, border);
    applyBlockFormat(f);
}

void Editor::endBorder()
{
    if (isReadOnly() || !beginChange())
        return;
    // Only the caret's paragraph: the box ends with the paragraph before it.
    QTextCursor c = textCursor();
    // Without a selection the merge reaches a single paragraph. The cursor is a copy and is not
    // handed back, so the selection on screen stays.
    c.clearSelection();
    QTextBlockFormat f;
    wp::setParagraphBorder(f, std::nullopt);
    c.mergeBlockFormat(f);
    viewport()->update();
}

// ---- inserting ----

void Editor::insertTextAtCaret(const QString &text)
{
    if (isReadOnly() || !beginChange())
        return;
    QTextCursor c = textCursor();
    // Inserting replaces a selection. plainFormatOf() keeps text typed beside a merge field from
    // taking on the field's format.
    c.insertText(text, plainFormatOf(currentCharFormat()));
    setTextCursor(c);
}

void Editor::insertPageBreak()
{
    if (isReadOnly() || !beginChange())
        return;
    QTextCursor c = textCursor();
    // The paragraph is split at the caret, and the new second part takes the break; it otherwise
    // keeps the paragraph's format, so alignment and indents carry on over the page.
    QTextBlockFormat bf = c.blockFormat();
    bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.insertBlock(bf, plainFormatOf(currentCharFormat()));
    setTextCursor(c);
}

void Editor::insertTable(int rows, int columns)
{
    if (rows < 1 || columns < 1 || isReadOnly() || !beginChange())
        return;
    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setBorderCollapse(true);
    tf.setCellSpacing(0);
    // Cell padding is given in twips: 108 * 96 / 1440 = 7.2 layout pixels.
    tf.setCellPadding(twipsToLayout(108));
    // Columns share the printable width equally, in whole twips. A printable width of 9360 twips
    // and 2 columns give 4680 twips, or 312 layout pixels, for each.
    const int width = pageSetup().sanitized().printableWidth() / columns;
    QList<QTextLength> widths;
    for (int i = 0; i < columns; ++i)
        widths.append(QTextLength(QTextLength::FixedLength, twipsToLayout(width)));
    tf.setColumnWidthConstraints(widths);
    QTextCursor c = textCursor();
    QTextTable *table = c.insertTable(std::min(rows, 500), std::min(columns, 63), tf);
    setTextCursor(table->cellAt(0, 0).firstCursorPosition());
}

// The picture is decoded before beginChange(), so an unreadable or oversized file neither asks the
// guard nor marks the text changed. On failure nothing is inserted and error, if given, holds the
// reason.
bool Editor::insertPicture(const QString &path, bool linked, QString *error)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    QImage image;
    // The size limit concerns only pictures stored inside the text; a linked one adds just its
    // path.
    if (!linked) {
        QFile file(path);
        if (file.size() > MaxPictureFileBytes) {
            if (error)
                *error = QStringLiteral("The picture is too large.");
            return false;
        }
    }
    if (!reader.read(&image)) {
        if (error)
            *error = reader.errorString();
        return false;
    }
    if (isReadOnly() || !beginChange())
        return false;
    QTextImageFormat f;
    if (linked) {
        f.setName(path);
    } else {
        QFile file(path);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        // The type is judged from the content and not from the file name. PNG and JPEG keep their
        // original bytes. If the file could not be opened again, the empty data matches neither
        // type and the picture already decoded is written as PNG.
        QByteArray mime = QMimeDatabase().mimeTypeForData(bytes).name().toLatin1();
        if (mime != "image/png" && mime != "image/jpeg") {
            // Other kinds (bitmaps, metafiles Qt can read) are kept as PNG.
            bytes.clear();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            mime = "image/png";
        }
        f.setName(embeddedPictureName(bytes, mime));
    }
    // Pictures wider than the line are shown at the line's width.
    const double maxWidth = twipsToLayout(pageSetup().sanitized().printableWidth());
    // One picture pixel counts as one layout pixel. The height shrinks in proportion: with a line
    // of 624 pixels, a picture of 1248 x 800 is shown at 624 x 400. Only the shown size changes,
    // not the stored picture.
    QSizeF shown = size.isValid() ? QSizeF(size) : QSizeF(image.size());
    if (shown.width() > maxWidth)
        shown = QSizeF(maxWidth, shown.height() * maxWidth / shown.width());
    f.setWidth(shown.width());
    f.setHeight(shown.height());
    QTextCursor c = textCursor();
    c.insertImage(f);
    setTextCursor(c);
    return true;
}

void Editor::insertMergeField(const MergeField &field)
{
    if (isReadOnly() || !beginChange())
        return;
    QTextCursor c = textCursor();
    // Keeps the new field from inheriting the properties of a neighbouring field.
    c.setCharFormat(plainFormatOf(currentCharFormat()));
    wp::insertMergeField(c, field);
    setTextCursor(c);
    // A new field has to get its value now if values are on display, since the others were filled
    // when the display was switched on.
    if (showsMergeValues())
        fillMergeValues(*document(), m_mergeHandler);
}

// ---- tab stops ----

QList<QTextOption::Tab> Editor::tabStops() const
{
    // Reports the stops of the caret's paragraph in twips, whereas the block format holds them in
    // layout pixels. setTabStops() converts the other way, so callers deal in twips only.
    QList<QTextOption::Tab> out;
    for (const QTextOption::Tab &t : textCursor().blockFormat().tabPositions())
        out.append(QTextOption::Tab(layoutToTwips(t.position), t.type, t.delimiter));
    return out;
}

void Editor::setTabStops(const QList<QTextOption::Tab> &tabs)
{
    QList<QTextOption::Tab> layout;
    // Decimal stops align on a full stop whatever delimiter the caller passed; other kinds carry
    // none.
    for (const QTextOption::Tab &t : tabs)
        layout.append(QTextOption::Tab(twipsToLayout(t.position), t.type, t.type == QTextOption::DelimiterTab ? QChar(u'.') : QChar()));
    std::sort(layout.begin(), layout.end(), [](const auto &a, const auto &b) { return a.position < b.position; });
    QTextBlockFormat f;
    f.setTabPositions(layout);
    // Tab positions are one property, so the merge replaces the entire list in each selected
    // paragraph instead of adding to it.
    applyBlockFormat(f);
}

void Editor::addTabStop(int twips, TabKind kind)
{
    QList<QTextOption::Tab> tabs = tabStops();
    // A stop less than 30 twips from the new one is replaced, which is also how a stop changes its
    // kind. With a stop at 720, adding 745 leaves only 745, while adding 750 leaves both.
    tabs.erase(std::remove_if(tabs.begin(), tabs.end(), [twips](const QTextOption::Tab &t) { return std::abs(t.position - twips) < 30; }),
               tabs.end());
    QTextOption::TabType type = QTextOption::LeftTab;
    switch (kind) {
    case TabKind::Right: type = QTextOption::RightTab; break;
    case TabKind::Center: type = QTextOption::CenterTab; break;
    case TabKind::Decimal: type = QTextOption::DelimiterTab; break;
    default: break;
    }
    tabs.append(QTextOption::Tab(std::max(0, twips), type));
    // The list began as that of the caret's paragraph, so all selected paragraphs end up with its
    // stops plus the new one.
    setTabStops(tabs);
}

void Editor::clearAllTabs()
{
    // An empty list is still a set property, so the merge overwrites the old stops.
    setTabStops({});
}

// ---- merge fields ----

void Editor::setShowMergeValues(bool values)
{
    // Values are filled in before the display is switched, so fields do not appear with outdated
    // ones.
    if (values)
        fillMergeValues(*document(), m_mergeHandler);
    wp::setShowMergeValues(*document(), values);
    // Names and values differ in width and so can break lines differently; the pages have to be
    // worked out again.
    m_shadowRevision = -1;
    viewport()->update();
}

bool Editor::showsMergeValues() const
{
    return wp::showsMergeValues(*document());
}

std::unique_ptr<QTextDocument> Editor::mergedCopy() const
{
    return wp::mergedCopy(*document(), m_mergeHandler);
}

// ---- view ----

void Editor::setZoom(int percent)
{
    // Clamping comes before the comparison, so zooming in at the upper limit does nothing and
    // emits nothing.
    percent = std::clamp(percent, MinZoom, MaxZoom);
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    // The order matters: the line width decides the document's size, the size decides the scroll
    // ranges, and the caret can be scrolled into view only within those ranges.
    updateTextWidth();
    adjustScrollBars();
    ensureCaretVisible();
    viewport()->update();
    emit zoomChanged(m_zoom);
}

void Editor::zoomIn()
{
    setZoom(m_zoom + ZoomStep);
}

void Editor::zoomOut()
{
    setZoom(m_zoom - ZoomStep);
}

void Editor::setViewMode(ViewMode mode)
{
    m_view = mode;
    updateTextWidth();
    viewport()->update();
}

void Editor::setWordWrap(bool on)
{
    m_wordWrap = on;
    updateTextWidth();
}

// Sets the line width in unzoomed pixels. Normal view with word wrap fits the window: a viewport
// 800 wide at 200 % gives 400, and the result is never below 40. Otherwise lines break at the
// printable width of the page, whatever the window's size.
void Editor::updateTextWidth()
{
    const double z = m_zoom / 100.0;
    const double margins = 2 * document()->documentMargin();
    int width;
    if (m_wordWrap && m_view == ViewMode::Normal)
        width = std::max(40, int(viewport()->width() / z));
    else
        width = int(twipsToLayout(pageSetup().sanitized().printableWidth()) + margins);
    // Setting the width lays the text out anew, so an unchanged one is skipped.
    if (lineWrapColumnOrWidth() != width)
        setLineWrapColumnOrWidth(width);
    adjustScrollBars();
}

// Ranges are in zoomed pixels: a text 1000 high at 150 % takes 1500, and in a viewport of 600 the
// range ends at 900. QTextEdit computes its ranges without the zoom, so this has to run after it
// whenever the layout or viewport changes size.
void Editor::adjustScrollBars()
{
    const double z = m_zoom / 100.0;
    const QSizeF size = document()->documentLayout()->documentSize() * z;
    const QSize view = viewport()->size();
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(size.height())) - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(std::max(1, int(20 * z)));
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(size.width())) - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
}

// Maps a viewport point to layout coordinates: the scroll offset, in zoomed pixels, is added
// before dividing by the zoom. fromContent() goes the other way and truncates to whole pixels.
QPointF Editor::toContent(const QPointF &p) const
{
    const double z = m_zoom / 100.0;
    return QPointF((p.x() + horizontalScrollBar()->value()) / z, (p.y() + verticalScrollBar()->value()) / z);
}

QPoint Editor::fromContent(const QPointF &p) const
{
    const double z = m_zoom / 100.0;
    return QPoint(int(p.x() * z) - horizontalScrollBar()->value(), int(p.y() * z) - verticalScrollBar()->value());
}

void Editor::ensureCaretVisible()
{
    const double z = m_zoom / 100.0;
    const QTextCursor c = textCursor();
    const QTextBlock block = c.block();
    const QTextLayout *layout = block.layout();
    if (!layout)
        return;
    const QRectF blockRect = document()->documentLayout()->blockBoundingRect(block);
    const QTextLine line = layout->lineForTextPosition(c.positionInBlock());
    // Without a valid line at the caret, the rectangle of the whole paragraph stands in. Line
    // positions are relative to the paragraph, hence the additions to its top and left.
    double top = blockRect.top();
    double height = blockRect.height();
    double x = blockRect.left();
    if (line.isValid()) {
        top += line.y();
        height = line.height();
        x += line.cursorToX(c.positionInBlock());
    }
    const int y0 = int(top * z);
    const int y1 = int((top + height) * z);
    QScrollBar *v = verticalScrollBar();
    if (y0 < v->value())
        v->setValue(y0);
    else if (y1 > v->value() + viewport()->height())
        v->setValue(y1 - viewport()->height());
    QScrollBar *h = horizontalScrollBar();
    // Sideways scrolling leaves 20 pixels around the caret. With a viewport 400 wide and no
    // scrolling, a caret at 450 is past 396, so the bar goes to 70 and the caret appears at 380.
    const int xs = int(x * z);
    if (xs < h->value())
        h->setValue(std::max(0, xs - 20));
    else if (xs > h->value() + viewport()->width() - 4)
        h->setValue(xs - viewport()->width() + 20);
}

void Editor::paintEvent(QPaintEvent *e)
{
    const double z = m_zoom / 100.0;
    QPainter p(viewport());
    p.fillRect(e->rect(), palette().brush(QPalette::Base));
    // Translation comes before scaling because the scroll values are already zoomed. The clip is
    // mapped the opposite way below, as the layout expects it in unzoomed coordinates.
    p.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    p.scale(z, z);
    const QRectF clip = QRectF(e->rect()).translated(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRectF contentClip(clip.left() / z, clip.top() / z, clip.width() / z, clip.height() / z);

    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = contentClip;
    ctx.palette = palette();
    ctx.palette.setColor(QPalette::Text, palette().color(QPalette::Text));
    // If the condition fails, the context keeps its default position and no caret is drawn. A
    // read-only editor shows one only when text can be selected by keyboard.
    if (hasFocus() && m_cursorOn && (!isReadOnly() || textInteractionFlags() & Qt::TextSelectableByKeyboard))
        ctx.cursorPosition = textCursor().position();
    for (const QTextEdit::ExtraSelection &s : extraSelections())
        ctx.selections.append({s.cursor, s.format});
    if (textCursor().hasSelection()) {
        QAbstractTextDocumentLayout::Selection sel;
        sel.cursor = textCursor();
        sel.format.setBackground(palette().brush(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
        sel.format.setForeground(palette().brush(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText));
        ctx.selections.append(sel);
    }
    document()->documentLayout()->draw(&p, ctx);
    drawParagraphBorders(p, *document(), contentClip);

    // Page boundaries, as the print layout has them.
    if (m_view != ViewMode::Normal) {
        const QTextDocument &pages = shadow();
        const double pageHeight = pages.pageSize().height();
        // A pen of width 0 is cosmetic and stays one pixel wide at any zoom, while the label's
        // font scales with the text.
        p.setPen(QPen(Qt::gray, 0, Qt::DashLine));
        QFont labelFont = font();
        labelFont.setPointSizeF(8);
        p.setFont(labelFont);
        int lastPage = 1;
        for (QTextBlock b = pages.begin(); b.isValid(); b = b.next()) {
            const QTextLayout *layout = b.layout();
            const QRectF rect = pages.documentLayout()->blockBoundingRect(b);
            for (int i = 0; layout && i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                // A line belongs to the page that holds its middle. With pages 1000 high, a line
                // from 990 to 1030 has its middle at 1010 and counts as page 2.
                const int page = int((rect.top() + line.y() + line.height() / 2) / pageHeight) + 1;
                if (page <= lastPage)
                    continue;
                // Recorded before the view mode is considered, so an automatic break that is not
                // drawn is not taken up again at the next line.
                lastPage = page;
                // A manual break can only be at the first line of a paragraph that asks for one.
                const bool manual = i == 0 && (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
                if (m_view == ViewMode::ManualPageBreak && !manual)
                    continue;
                // The same position in the editor's own layout.
                const QTextBlock mine = document()->findBlockByNumber(b.blockNumber());
                if (!mine.isValid() || !mine.layout())
                    continue;
                const QTextLine myLine = mine.layout()->lineForTextPosition(line.textStart());
                const double y = document()->documentLayout()->blockBoundingRect(mine).top() + (myLine.isValid() ? myLine.y() : 0);
                const double width = document()->documentLayout()->documentSize().width();
                p.drawLine(QPointF(0, y), QPointF(width, y));
                if (m_view == ViewMode::PageGap || m_view == ViewMode::Layout || m_view == ViewMode::FullLayout)
                    p.drawText(QRectF(0, y - 14, width - 4, 13), Qt::AlignRight | Qt::AlignBottom, QStringLiteral(" Page ") + QString::number(page));
            }
        }
    }
}

void Editor::resizeEvent(QResizeEvent *e)
{
    QTextEdit::resizeEvent(e);
    // In normal view with word wrap the line width follows the viewport, so it is worked out again
    // at each resize.
    updateTextWidth();
    adjustScrollBars();
}

template <typename MouseEvent, typename Handler>
void Editor::forwardMouse(MouseEvent *e, Handler handler)
{
    if (m_zoom == 100) {
        handler(e);
        return;
    }
    // QTextEdit reads positions as unzoomed: give it the point of the text under the pointer.
    const QPointF content = toContent(e->position());
    // The scroll offset is taken off because QTextEdit adds it again. At 200 %, scrolled by 100, a
    // pointer at 50 is over content position 75; the handler gets -25 and arrives at 75.
    const QPointF local(content.x() - horizontalScrollBar()->value(), content.y() - verticalScrollBar()->value());
    MouseEvent mapped(e->type(), local, e->scenePosition(), e->globalPosition(), e->button(), e->buttons(), e->modifiers(),
                      e->pointingDevice());
    handler(&mapped);
    // The handler saw a copy of the event, so its verdict has to be carried back to the real one.
    e->setAccepted(mapped.isAccepted());
}

void Editor::mousePressEvent(QMouseEvent *e)
{
    forwardMouse(e, [this](QMouseEvent *m) { QTextEdit::mousePressEvent(m); });
}

void Editor::mouseMoveEvent(QMouseEvent *e)
{
    forwardMouse(e, [this](QMouseEvent *m) { QTextEdit::mouseMoveEvent(m); });
}

void Editor::mouseReleaseEvent(QMouseEvent *e)
{
    forwardMouse(e, [this](QMouseEvent *m) { QTextEdit::mouseReleaseEvent(m); });
}

void Editor::mouseDoubleClickEvent(QMouseEvent *e)
{
    forwardMouse(e, [this](QMouseEvent *m) { QTextEdit::mouseDoubleClickEvent(m); });
}

void Editor::contextMenuEvent(QContextMenuEvent *e)
{
    // Shows the menu supplied by the owner. The event is accepted even without one, so QTextEdit's
    // standard menu does not appear.
    if (m_menu)
        m_menu->exec(e->globalPos());
    e->accept();
}

void Editor::wheelEvent(QWheelEvent *e)
{
    // Ctrl with the wheel zooms by one step for each event, whatever the distance turned. The
    // event is consumed even when there is no vertical movement.
    if (e->modifiers() & Qt::ControlModifier) {
        if (e->angleDelta().y() > 0)
            zoomIn();
        else if (e->angleDelta().y() < 0)
            zoomOut();
        e->accept();
        return;
    }
    // Goes past QTextEdit straight to the scroll area, which only moves the scroll bars.
    QAbstractScrollArea::wheelEvent(e);
}

void Editor::focusInEvent(QFocusEvent *e)
{
    QTextEdit::focusInEvent(e);
    m_cursorOn = true;
    // The flash time covers a full on and off cycle, so the caret toggles at half of it: 1000 ms
    // gives 500. At zero or less no timer is started and the caret stays on.
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0)
        m_blink.start(flash / 2, this);
    viewport()->update();
}

void Editor::focusOutEvent(QFocusEvent *e)
{
    QTextEdit::focusOutEvent(e);
    // paintEvent() draws the caret only with focus, so m_cursorOn may stay in either state here.
    m_blink.stop();
    viewport()->update();
}

void Editor::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == m_blink.timerId()) {
        m_cursorOn = !m_cursorOn;
        viewport()->update();
        return;
    }
    if (e->timerId() == m_refresh.timerId()) {
        // The basic timer repeats, so it is stopped to run once per batch of changes. Work on it
        // here waits until the edit is complete, when the fragments can be walked.
        m_refresh.stop();
        refreshHiddenMarks();
        refreshCaretPlace();
        viewport()->update();
        return;
    }
    QTextEdit::timerEvent(e);
}

// Hidden text is marked by extra selections, which change neither the document nor its undo
// history. The whole list is replaced, so extra selections set by other code are lost at the next
// refresh.
void Editor::refreshHiddenMarks()
{
    QList<QTextEdit::ExtraSelection> marks;
    QTextCharFormat mark;
    mark.setUnderlineStyle(QTextCharFormat::DotLine);
    mark.setUnderlineColor(Qt::gray);
    mark.setForeground(Qt::darkGray);
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (!wp::isHidden(it.fragment().charFormat()))
                continue;
            QTextCursor c(document());
            c.setPosition(it.fragment().position());
            c.setPosition(it.fragment().position() + it.fragment().length(), QTextCursor::KeepAnchor);
            marks.append({c, mark});
        }
    }
    setExtraSelections(marks);
}

// Returns the copy laid out in pages, making it only when needed, since copying and paginating
// cover the entire document. The reference is good only until the next rebuild, so it must not be
// kept across a change.
const QTextDocument &Editor::shadow() const
{
    if (!m_shadow || m_shadowRevision != document()->revision()) {
        m_shadow = copyDocument(*document());
        m_shadow->setUndoRedoEnabled(false);
        paginate(*m_shadow, pageSetup());
        m_shadowRevision = document()->revision();
    }
    return *m_shadow;
}

// The caret is located in the paginated copy by paragraph number and position, so the result
// matches the page layout and not the lines in the window. If the paragraph or its layout is not
// found, the default place is returned.
CaretPlace Editor::caretPlace() const
{
    CaretPlace place;
    const QTextCursor c = textCursor();
    const QTextDocument &pages = shadow();
    const QTextBlock block = pages.findBlockByNumber(c.blockNumber());
    if (!block.isValid() || !block.layout())
        return place;
    const int inBlock = c.positionInBlock();
    const QTextLine line = block.layout()->lineForTextPosition(inBlock);
    // Columns count from 1 within the line: position 12 in a line that starts at 10 is column 3.
    if (line.isValid())
        place.column = inBlock - line.textStart() + 1;
    place.page = pageOfPosition(pages, c.position());
    // Count the lines of the caret's page up to the caret's.
    const double pageHeight = pages.pageSize().height();
    int count = 0;
    for (QTextBlock b = pages.begin(); b.isValid(); b = b.next()) {
        const QTextLayout *layout = b.layout();
        const QRectF rect = pages.documentLayout()->blockBoundingRect(b);
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine l = layout->lineAt(i);
            // The same rule of the line's middle as in paintEvent(); a page height of zero counts
            // as a single page instead of being divided by.
            const int page = pageHeight > 0 ? int((rect.top() + l.y() + l.height() / 2) / pageHeight) + 1 : 1;
            if (page == place.page)
                ++count;
            if (b == block && line.isValid() && i == line.lineNumber()) {
                place.line = std::max(1, count);
                return place;
            }
        }
    }
    return place;
}

void Editor::refreshCaretPlace()
{
    // Called on caret moves, text changes and page setup changes. The comparison keeps listeners
    // from being told the same place twice.
    const CaretPlace place = caretPlace();
    if (place == m_place)
        return;
    m_place = place;
    emit caretPlaceChanged(place);
}

int Editor::pageCount() const
{
    return wp::pageCount(shadow());
}

int Editor::wordCount() const
{
    return wp::wordCount(*document());
}

// ---- find and replace ----

bool Editor::findText(const QString &text, QTextDocument::FindFlags flags, bool fromStart)
{
    if (text.isEmpty())
        return false;
    QTextCursor from = textCursor();
    // A backward search from the start means from the end of the text. The search does not wrap
    // around; without a match the selection is left as it was.
    if (fromStart)
        from.movePosition(flags & QTextDocument::FindBackward ? QTextCursor::End : QTextCursor::Start);
    const QTextCursor found = document()->find(text, from, flags);
    if (found.isNull())
        return false;
    setTextCursor(found);
    return true;
}

bool Editor::replaceNext(const QString &text, const QString &with, QTextDocument::FindFlags flags)
{
    QTextCursor c = textCursor();
    const Qt::CaseSensitivity cs = flags & QTextDocument::FindCaseSensitively ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Only a selection that is itself a match is replaced, so the first call usually just finds
    // and selects, and the next one replaces. The result tells whether a further match was found,
    // not whether anything was replaced.
    if (c.hasSelection() && c.selectedText().compare(text, cs) == 0) {
        if (isReadOnly() || !beginChange())
            return false;
        c.insertText(with);
        setTextCursor(c);
    }
    return findText(text, flags);
}

int Editor::replaceAll(const QString &text, const QString &with, QTextDocument::FindFlags flags)
{
    if (text.isEmpty() || isReadOnly())
        return 0;
    // Matches are replaced going forward from the start of the document; a backward flag from the
    // caller is dropped.
    flags &= ~QTextDocument::FindBackward;
    QTextCursor c(document());
    int count = 0;
    QTextCursor edit(document());
    // Groups all replacements into one undo step, even though they are made through the other
    // cursor.
    edit.beginEditBlock();
    while (true) {
        c = document()->find(text, c, flags);
        if (c.isNull())
            break;
        // The guard is asked once, at the first match, so a text without matches is not marked
        // changed. If it refuses, 0 is returned.
        if (count == 0 && !beginChange())
            break;
        // The cursor ends up after the inserted text and the next search starts there. Replacing
        // "a" with "aa" therefore ends, as the new text is not searched again.
        c.insertText(with);
        ++count;
    }
    edit.endEditBlock();
    return count;
}

// ---- printing ----

bool Editor::print(QPrinter &printer, const PrintOptions &options, QString *error) const
{
    // Works on the edited document itself and not on the paginated copy used for the page marks.
    return printDocument(*document(), printer, options, error);
}

} // namespace wp
