#pragma once

// A PDF viewer that can change what it shows: the document is held as bytes, shown one page at a
// time through Qt PDF (drawn on this thread: PDFium is not to be read from two threads), and its pages can be turned, deleted and (in the thumbnail column, by
// dragging) moved; each such change raises the changed flag until the owner resets it. The owner
// takes the changed document back with document(). A read-only viewer shows and moves through
// pages and changes nothing.

#include <QByteArray>
#include <QWidget>

class QBuffer;
class QLabel;
class QListWidget;
class QPdfDocument;
class QScrollArea;

namespace pdf {

class Viewer : public QWidget
{
    Q_OBJECT
public:
    explicit Viewer(QWidget *parent = nullptr);
    ~Viewer() override;

    void setReadOnly(bool readOnly);

    // Shows `document` from its first page; false, and an empty viewer, when it cannot be read.
    // Loading resets the changed flag.
    bool load(const QByteArray &document);
    void clear();
    const QByteArray &document() const { return m_bytes; }

    int pageCount() const;
    int currentPage() const { return m_current; }  // from 0; -1 when empty
    void showPage(int page);

    int rotation(int page) const;
    // Each of these changes the document and raises the changed flag; false when it could not.
    bool setRotation(int page, int degrees);
    bool deletePage(int page);
    bool movePage(int from, int to);

    bool isChanged() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }

    // Zoom in percent of the page's real size.
    int zoomPercent() const;
    void setZoomPercent(int percent);
    void actualSize() { setZoomPercent(100); }
    void fitWidth();
    void fitPage();
    void setThumbnailsVisible(bool visible);
    bool thumbnailsVisible() const;

    // The print dialog, then every page (or the range chosen) on the chosen printer.
    void print();

signals:
    void pageChanged(int page);
    void zoomChanged(int percent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool showDocument(const QByteArray &bytes, int page);
    void renderPage();
    void rebuildThumbnails();
    void thumbnailMoved(int from, int to);

    QByteArray m_bytes;
    QBuffer *m_buffer = nullptr;
    QPdfDocument *m_doc = nullptr;
    QScrollArea *m_view = nullptr;
    QLabel *m_page = nullptr;
    double m_zoom = 1.0;
    QListWidget *m_thumbs = nullptr;
    int m_current = -1;
    bool m_changed = false;
    bool m_readOnly = false;
    bool m_rebuilding = false;
};

} // namespace pdf
