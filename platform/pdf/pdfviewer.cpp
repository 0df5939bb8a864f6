/*
 * Shows a PDF held as bytes, one rendered page at a time, beside a thumbnail list that can be
 * hidden. m_bytes is the document itself; m_doc and m_buffer are Qt PDF's reading of it and are
 * replaced together in showDocument. An edit runs m_bytes through a page operation and hands the
 * result to showDocument, which redraws the page and the thumbnails and emits pageChanged.
 * m_current is the page on show, -1 without a document, and m_rebuilding keeps the list's signals
 * from being taken for the user's while the viewer itself changes the list.
 */
#include "platform/pdf/pdfviewer.h"

#include <algorithm>

#include <QAbstractItemModel>
#include <QBuffer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPdfDocument>
#include <QLabel>
#include <QScrollArea>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>

#include "platform/pdf/pageops.h"

namespace pdf {

namespace {

constexpr int ThumbWidth = 90;
constexpr int PageMargin = 6;

} // namespace

Viewer::Viewer(QWidget *parent) : QWidget(parent)
{
    m_buffer = new QBuffer(this);
    m_doc = new QPdfDocument(this);
    m_view = new QScrollArea(this);
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setBackgroundRole(QPalette::Dark);
    m_page = new QLabel(m_view);
    m_page->setMargin(PageMargin);
    m_view->setWidget(m_page);
    m_view->installEventFilter(this);

    m_thumbs = new QListWidget(this);
    m_thumbs->setIconSize(QSize(ThumbWidth, ThumbWidth * 13 / 10));
    m_thumbs->setFixedWidth(ThumbWidth + 40);
    m_thumbs->setSpacing(4);
    m_thumbs->setDragDropMode(QAbstractItemView::InternalMove);
    m_thumbs->setDefaultDropAction(Qt::MoveAction);
    m_thumbs->setVisible(false);
    connect(m_thumbs, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_rebuilding && row >= 0 && row != m_current)
            showPage(row);
    });
    // An item dragged from row 0 to the end of four arrives with row = 4 and stands at 3; one
    // dragged from 3 to the front arrives with 0 and stands at 0.
    connect(m_thumbs->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int, const QModelIndex &, int row) {
                // `row` is the place in front of which the item went, counted before it left.
                thumbnailMoved(start, row > start ? row - 1 : row);
            });

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_thumbs);
    layout->addWidget(m_view, 1);
    // Focus given to the viewer goes to the scroll area, where the event filter sees the page
    // keys.
    setFocusProxy(m_view);
}

Viewer::~Viewer() = default;

void Viewer::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_thumbs->setDragDropMode(readOnly ? QAbstractItemView::NoDragDrop : QAbstractItemView::InternalMove);
}

// Empty bytes count as success and leave the viewer empty; bytes that cannot be loaded empty it
// too but return false. `page` is clamped to the new document, so a caller may pass an index that
// no longer exists.
bool Viewer::showDocument(const QByteArray &bytes, int page)
{
    // Qt PDF reads the document from its device while it draws: each document gets a device of
    // its own, and the old pair goes only after the new one is in place.
    auto *buffer = new QBuffer(this);
    auto *doc = new QPdfDocument(this);
    m_bytes = bytes;
    buffer->setData(m_bytes);
    bool ok = true;
    if (!m_bytes.isEmpty()) {
        buffer->open(QIODevice::ReadOnly);
        doc->load(buffer);
        ok = doc->status() == QPdfDocument::Status::Ready;
        if (!ok) {
            doc->close();
            m_bytes.clear();
        }
    }
    // After the swap the local names hold the old pair. The old document goes before the buffer it
    // reads from, and pageCount() below already asks the new one.
    std::swap(doc, m_doc);
    std::swap(buffer, m_buffer);
    doc->close();
    delete doc;
    delete buffer;
    const int count = pageCount();
    m_current = count > 0 ? std::clamp(page, 0, count - 1) : -1;
    renderPage();
    rebuildThumbnails();
    emit pageChanged(m_current);
    return ok;
}

void Viewer::renderPage()
{
    if (m_current < 0) {
        m_page->clear();
        m_page->resize(0, 0);
        return;
    }
    const QSizeF points = m_doc->pagePointSize(m_current);
    // PDF points are 1/72 inch: a page 612 points wide at 100 percent and 96 dpi becomes 816
    // pixels.
    const QSize size(qRound(points.width() * m_zoom * logicalDpiX() / 72.0), qRound(points.height() * m_zoom * logicalDpiY() / 72.0));
    if (size.isEmpty()) {
        m_page->clear();
        return;
    }
    QImage image = m_doc->render(m_current, size);
    if (image.isNull()) {
        m_page->clear();
        return;
    }
    // Pages without a background of their own are paper, not the window.
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter(&paper).drawImage(0, 0, image);
    m_page->setPixmap(QPixmap::fromImage(paper));
    // The scroll area does not resize its widget, so the label takes its own size from the pixmap
    // and the margin.
    m_page->resize(m_page->sizeHint());
}

bool Viewer::load(const QByteArray &document)
{
    // Lowered before showDocument, so that receivers of pageChanged already find the flag reset.
    m_changed = false;
    return showDocument(document, 0);
}

void Viewer::clear()
{
    m_changed = false;
    showDocument(QByteArray(), 0);
}

int Viewer::pageCount() const
{
    return m_bytes.isEmpty() ? 0 : m_doc->pageCount();
}

void Viewer::showPage(int page)
{
    const int count = pageCount();
    if (count < 1)
        return;
    // The page keys rely on this clamp: they ask for one page past either end without checking.
    m_current = std::clamp(page, 0, count - 1);
    renderPage();
    // Setting the row emits currentRowChanged; the flag keeps the handler from answering it.
    m_rebuilding = true;
    m_thumbs->setCurrentRow(m_current);
    m_rebuilding = false;
    emit pageChanged(m_current);
}

int Viewer::rotation(int page) const
{
    try {
        return pdf::rotation(m_bytes, page);
    } catch (const Error &) {
        return 0;
    }
}

bool Viewer::setRotation(int page, int degrees)
{
    if (m_readOnly)
        return false;
    try {
        // The operation finishes its result before showDocument is called, so when it throws, the
        // bytes and the view are still the old ones.
        showDocument(pdf::setRotation(m_bytes, page, degrees), m_current);
    } catch (const Error &) {
        return false;
    }
    m_changed = true;
    return true;
}

bool Viewer::deletePage(int page)
{
    if (m_readOnly)
        return false;
    try {
        // `page` now names the page that followed the deleted one. Deleting index 3 of four pages
        // leaves 0 to 2, and the clamp in showDocument shows 2.
        QByteArray rest = pdf::deletePage(m_bytes, page);
        // A document without pages is no document: the viewer is empty.
        showDocument(pdf::pageCount(rest) > 0 ? rest : QByteArray(), page);
    } catch (const Error &) {
        return false;
    }
    m_changed = true;
    return true;
}

bool Viewer::movePage(int from, int to)
{
    if (m_readOnly)
        return false;
    try {
        showDocument(pdf::movePage(m_bytes, from, to), to);
    } catch (const Error &) {
        // A drag has already reordered the thumbnails, so a refused move redraws them from the
        // unchanged document.
        showDocument(m_bytes, m_current);
        return false;
    }
    m_changed = true;
    return true;
}

void Viewer::thumbnailMoved(int from, int to)
{
    if (m_rebuilding || from == to)
        return;
    // The list has already moved its item; the document follows, and the list is drawn anew
    // from it (after the drop has finished with the list).
    QMetaObject::invokeMethod(this, [this, from, to] { movePage(from, to); }, Qt::QueuedConnection);
}

void Viewer::rebuildThumbnails()
{
    m_rebuilding = true;
    m_thumbs->clear();
    const int count = pageCount();
    for (int i = 0; i < count; ++i) {
        const QSizeF points = m_doc->pagePointSize(i);
        // Stands for a page that reports no dimensions. Otherwise the width is fixed and the
        // height follows: 612 by 792 points gives 90 by 116.
        QSize size(ThumbWidth, ThumbWidth * 13 / 10);
        if (points.width() > 0 && points.height() > 0)
            size = (points * (double(ThumbWidth) / points.width())).toSize();
        auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(m_doc->render(i, size))), QString::number(i + 1));
        item->setTextAlignment(Qt::AlignHCenter);
        m_thumbs->addItem(item);
    }
    if (m_current >= 0)
        m_thumbs->setCurrentRow(m_current);
    m_rebuilding = false;
}

bool Viewer::eventFilter(QObject *watched, QEvent *event)
{
    // One page is shown at a time: the page keys move between pages.
    if (watched == m_view && event->type() == QEvent::KeyPress && m_current >= 0) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_PageDown || key == Qt::Key_PageUp || key == Qt::Key_Home || key == Qt::Key_End) {
            const int target = key == Qt::Key_PageDown ? m_current + 1
                               : key == Qt::Key_PageUp ? m_current - 1
                               : key == Qt::Key_Home   ? 0
                                                       : pageCount() - 1;
            showPage(target);
            // Consumed, so the scroll area does not also scroll on the same key.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

int Viewer::zoomPercent() const
{
    return qRound(m_zoom * 100);
}

void Viewer::setZoomPercent(int percent)
{
    m_zoom = std::clamp(percent, 1, 800) / 100.0;
    renderPage();
    emit zoomChanged(zoomPercent());
}

void Viewer::fitWidth()
{
    if (m_current < 0)
        return;
    const QSizeF points = m_doc->pagePointSize(m_current);
    const double scale = logicalDpiX() / 72.0;
    // The width of a vertical scroll bar is set aside whether or not one is showing, since a page
    // fitted to the width may be tall enough to need it.
    const int room = m_view->viewport()->width() - 2 * PageMargin - m_view->verticalScrollBar()->sizeHint().width();
    // The percentage is cut down to a whole number so that the page stays within the room: 816
    // pixels at full size in a room of 700 gives 85, about 694 pixels.
    if (points.width() > 0 && room > 0)
        setZoomPercent(int(100.0 * room / (points.width() * scale)));
}

void Viewer::fitPage()
{
    if (m_current < 0)
        return;
    const QSizeF points = m_doc->pagePointSize(m_current);
    const double sx = logicalDpiX() / 72.0, sy = logicalDpiY() / 72.0;
    const int w = m_view->viewport()->width() - 2 * PageMargin, h = m_view->viewport()->height() - 2 * PageMargin;
    // The tighter of the two ratios decides, so that both sides fit.
    if (points.width() > 0 && points.height() > 0 && w > 0 && h > 0)
        setZoomPercent(int(100.0 * std::min(w / (points.width() * sx), h / (points.height() * sy))));
}

void Viewer::setThumbnailsVisible(bool visible)
{
    m_thumbs->setVisible(visible);
}

bool Viewer::thumbnailsVisible() const
{
    return m_thumbs->isVisible();
}

void Viewer::print()
{
    const int count = pageCount();
    if (count < 1)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setFromTo(1, count);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, count);
    if (dialog.exec() != QDialog::Accepted)
        return;
    int first = 0, last = count - 1;
    if (printer.printRange() == QPrinter::PageRange) {
        // The printer counts pages from 1 and m_doc from 0: pages 2 to 4 of five become 1 to 3. A
        // last page before the first is raised to it, so the loop draws at least one page.
        first = std::clamp(printer.fromPage() - 1, 0, count - 1);
        last = std::clamp(printer.toPage() - 1, first, count - 1);
    } else if (printer.printRange() == QPrinter::CurrentPage && m_current >= 0) {
        first = last = m_current;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    for (int i = first; i <= last; ++i) {
        // begin() has already started the first sheet.
        if (i > first)
            printer.newPage();
        const QRect area = painter.viewport();
        QSizeF points = m_doc->pagePointSize(i);
        // The page keeps its proportions and is scaled up or down until it fills the printable
        // area in one direction.
        QSize size = (points * (printer.resolution() / 72.0)).toSize().scaled(area.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(area.topLeft(), size), m_doc->render(i, size));
    }
    painter.end();
}

} // namespace pdf
