#pragma once

// The word-processor editor every notes window, letter and e-mail uses: a QTextEdit that keeps
// its document on a page setup, shows merge fields, zooms, tells the page, line and column of the
// caret, and asks before each change whether the text may change (so that a data-bound editor can
// start the row's edit first, or refuse a locked note).

#include <functional>
#include <memory>

#include <QBasicTimer>
#include <QTextDocument>
#include <QTextEdit>

#include "platform/wp/document.h"
#include "platform/wp/mergefield.h"
#include "platform/wp/printing.h"
#include "platform/wp/storage.h"

class QMenu;
class QPrinter;

namespace wp {

enum class ViewMode { Normal, Layout, FullLayout, PageGap, ManualPageBreak };
enum class TabKind { Left, Right, Decimal, Center };

struct CaretPlace
{
    int page = 1;
    int line = 1;       // line on its page, from 1
    int column = 1;     // position in its line, from 1
    bool operator==(const CaretPlace &) const = default;
};

class Editor : public QTextEdit
{
    Q_OBJECT

public:
    explicit Editor(QWidget *parent = nullptr);
    ~Editor() override;

    // ---- contents ----
    QString storageText() const;
    // Replaces the text with a stored value; the undo history starts afresh, nothing counts as changed.
    void loadStorageText(const QString &value);
    bool loadFile(const QString &path, FileFormat format, QString *error = nullptr);
    bool saveFile(const QString &path, FileFormat format, QString *error = nullptr) const;
    bool insertFileAtCaret(const QString &path, QString *error = nullptr);
    // Empties the text and its attributes (a change like any other).
    void clearAll();
    bool isEmptyText() const;

    PageSetup pageSetup() const;
    void setPageSetup(const PageSetup &setup);
    DocumentInfo documentInfo() const;
    void setDocumentInfo(const DocumentInfo &info);

    // ---- changes ----
    // Asked before every change of the text; false refuses it (the guard tells the user why).
    void setChangeGuard(std::function<bool()> guard) { m_guard = std::move(guard); }
    // Tells the editor that its text is about to change: asks the guard. Commands call it first.
    bool beginChange();
    // True once the text was changed since it was loaded.
    bool isChanged() const { return m_changed; }
    void setChanged(bool changed);

    // ---- character and paragraph formats (of the selection, or of the text typed next) ----
    void applyCharFormat(const QTextCharFormat &format);
    void toggleBold();
    void toggleItalic();
    void toggleUnderline();
    void toggleStrikeOut();
    void toggleHidden();
    void toggleSuperscript();
    void toggleSubscript();
    // Takes away bold, italic, underline, strike-out, hidden and super/subscript.
    void setNormalText();
    void setTextFont(const QString &family);
    void setTextSize(double points);
    void setTextForeground(const QColor &color);
    void setTextBackground(const QColor &color);
    void setParagraphBackground(const QColor &color);
    void setParagraphAlignment(Qt::Alignment alignment);
    void applyBlockFormat(const QTextBlockFormat &format);
    void setBullets(QTextListFormat::Style style);   // ListStyleUndefined takes them away
    // A box around the selected paragraphs (none: take it away).
    void setParagraphBorder(const std::optional<ParagraphBorder> &border);
    // Ends the box: the caret's paragraph is left out of it.
    void endBorder();

    // ---- inserting ----
    void insertTextAtCaret(const QString &text);
    void insertPageBreak();
    void insertTable(int rows, int columns);
    // A picture from a file, kept in the text or linked by file name; false with `error`.
    bool insertPicture(const QString &path, bool linked, QString *error = nullptr);
    void insertMergeField(const MergeField &field);

    // ---- tab stops of the selected paragraphs, in twips from the left margin ----
    QList<QTextOption::Tab> tabStops() const;
    void setTabStops(const QList<QTextOption::Tab> &tabs);
    void addTabStop(int twips, TabKind kind);
    void clearAllTabs();

    // ---- merge fields ----
    void setMergeTextHandler(MergeTextHandler handler) { m_mergeHandler = std::move(handler); }
    // Values: each field asks the handler for its text. Names: the fields show their names.
    void setShowMergeValues(bool values);
    bool showsMergeValues() const;
    // A copy of the document with every field replaced by its text from the handler.
    std::unique_ptr<QTextDocument> mergedCopy() const;

    // ---- view ----
    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    void zoomIn();
    void zoomOut();
    ViewMode viewMode() const { return m_view; }
    void setViewMode(ViewMode mode);
    // Word wrap at the window's edge; without it lines break where the page's do.
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);

    CaretPlace caretPlace() const;
    int pageCount() const;
    int wordCount() const;

    // ---- find and replace ----
    bool findText(const QString &text, QTextDocument::FindFlags flags, bool fromStart = false);
    // Replaces the selection when it is `text`, then finds the next one.
    bool replaceNext(const QString &text, const QString &with, QTextDocument::FindFlags flags);
    int replaceAll(const QString &text, const QString &with, QTextDocument::FindFlags flags);

    // ---- printing ----
    bool print(QPrinter &printer, const PrintOptions &options, QString *error = nullptr) const;

    // The pop-up menu of the editor (not owned); none: no menu.
    void setContextMenu(QMenu *menu) { m_menu = menu; }

signals:
    void caretPlaceChanged(const wp::CaretPlace &place);
    void changedChanged(bool changed);
    void zoomChanged(int percent);
    void overwriteModeChanged(bool overwrite);
    // The page setup or the document information changed (they are kept with the text).
    void documentPropertiesChanged();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void insertFromMimeData(const QMimeData *source) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void timerEvent(QTimerEvent *e) override;

private:
    bool isEditingKey(QKeyEvent *e) const;
    QPointF toContent(const QPointF &viewportPos) const;
    QPoint fromContent(const QPointF &contentPos) const;
    void adjustScrollBars();
    void updateTextWidth();
    void ensureCaretVisible();
    void afterTextChange();
    void refreshHiddenMarks();
    void refreshCaretPlace();
    const QTextDocument &shadow() const;
    void toggleCharProperty(const std::function<bool(const QTextCharFormat &)> &isOn,
                            const std::function<void(QTextCharFormat &, bool)> &set);
    template <typename MouseEvent, typename Handler>
    void forwardMouse(MouseEvent *e, Handler handler);

    std::function<bool()> m_guard;
    MergeTextHandler m_mergeHandler;
    QMenu *m_menu = nullptr;
    bool m_changed = false;
    bool m_loading = false;
    int m_zoom = 100;
    ViewMode m_view = ViewMode::Normal;
    bool m_wordWrap = false;
    bool m_cursorOn = true;
    QBasicTimer m_blink;
    QBasicTimer m_refresh;
    CaretPlace m_place;
    mutable std::unique_ptr<QTextDocument> m_shadow;
    mutable int m_shadowRevision = -1;
};

} // namespace wp
