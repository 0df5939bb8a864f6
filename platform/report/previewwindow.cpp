/*
 * Shows a finished report document in a dialog, from which it can be paged, zoomed, printed or
 * saved as a PDF. Preview and paper share one route: setUpPrinter gives a printer the document's
 * page, and printTo paints the pages on it. The preview widget asks for painting through a signal
 * and works on a printer object that the window keeps, while each print job gets its own. Saving
 * bypasses both and hands the document to the PDF writer.
 */
#include "platform/report/previewwindow.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSaveFile>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/ui/messages.h"
#include "platform/ui/savefolder.h"

namespace report {

void setUpPrinter(QPrinter &printer, const Document &document)
{
    // The paper size is in inches as the page is read. QPageSize is given the upright size and the
    // orientation turns it, so 11 x 8.5 is passed as 8.5 x 11 with Landscape.
    const QSizeF paper = document.paperSize;
    const bool landscape = paper.width() > paper.height();
    // Full page mode and zero margins put the origin at the paper's corner, so the printer's own
    // margins do not shift the content.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(landscape ? paper.transposed() : paper, QPageSize::Inch),
                                      landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Inch));
    printer.setDocName(document.title);
}

void printTo(QPrinter &printer, const Document &document, bool screen)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const double dpiX = printer.logicalDpiX();
    const double dpiY = printer.logicalDpiY();
    for (int i = 0; i < document.pageCount(); ++i) {
        // A new page is started only between pages; the painter already stands on the first, and
        // one more call at the end would add a blank sheet.
        if (i > 0)
            printer.newPage();
        paintPage(painter, document.pages.at(i), dpiX, dpiY, screen);
    }
    painter.end();
}

PreviewWindow::PreviewWindow(const Document &document, const PrintOptions &options, QWidget *parent)
    : QDialog(parent), m_document(document), m_options(options)
{
    setWindowTitle(options.previewTitle);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // PDF output lets the preview be laid out without depending on an installed printer. The
    // preview widget uses this object but does not own it.
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    setUpPrinter(*m_printer, document);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tools = new QToolBar(this);
    layout->addWidget(tools);
    m_view = new QPrintPreviewWidget(m_printer.get(), this);
    layout->addWidget(m_view, 1);

    tools->addAction(tr("&First Page"), this, [this] { m_view->setCurrentPage(1); });
    // Pages count from 1, and both steps are clamped so that they stop at the first and last page.
    tools->addAction(tr("&Previous Page"), this, [this] { m_view->setCurrentPage(std::max(1, m_view->currentPage() - 1)); });
    tools->addAction(tr("&Next Page"), this, [this] { m_view->setCurrentPage(std::min(pageCount(), m_view->currentPage() + 1)); });
    tools->addAction(tr("&Last Page"), this, [this] { m_view->setCurrentPage(pageCount()); });
    tools->addSeparator();
    tools->addAction(tr("Zoom &In"), this, &PreviewWindow::zoomIn);
    tools->addAction(tr("Zoom &Out"), this, &PreviewWindow::zoomOut);
    tools->addAction(tr("Fit &Width"), this, [this] { m_view->fitToWidth(); });
    tools->addAction(tr("&Whole Page"), this, [this] { m_view->fitInView(); });
    tools->addSeparator();
    tools->addAction(tr("P&rint..."), this, &PreviewWindow::printDocument);
    tools->addAction(tr("&Save As PDF..."), this, [this] {
        const QString name = QFileDialog::getSaveFileName(this, tr("Save Report As"), ui::saveDialogFolder(),
                                                          tr("Adobe Acrobat (PDF) (*.pdf)"));
        if (name.isEmpty())
            return;
        // The folder is remembered before the file is written, so it is kept even when saving
        // fails.
        ui::rememberSaveFolder(name);
        saveAsPdf(name);
    });
    tools->addSeparator();
    tools->addAction(tr("&Close"), this, &QDialog::accept);
    m_pageLabel = new QLabel(this);
    tools->addWidget(m_pageLabel);

    // The signals must be connected before updatePreview, which requests the painting. The page
    // label must exist by then too, because previewChanged leads to updatePageLabel.
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, &PreviewWindow::paint);
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, &PreviewWindow::updatePageLabel);
    // Custom mode keeps a later resize from refitting the page and replacing this factor. The
    // option is a percentage of at least 1, so 75 becomes 0.75.
    m_view->setZoomMode(QPrintPreviewWidget::CustomZoom);
    m_view->setZoomFactor(std::max(1, options.previewZoom) / 100.0);
    m_view->updatePreview();
    updatePageLabel();
    resize(900, 700);
    if (options.previewMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::paint(QPrinter *printer)
{
    printTo(*printer, m_document, true);
}

int PreviewWindow::currentPage() const
{
    return m_view->currentPage();
}

QString PreviewWindow::pageText() const
{
    return m_pageLabel->text();
}

// Reads the factor from the view rather than a stored number, so zooming after a fit continues
// from the fitted size: 0.734 counts as 73.
int PreviewWindow::zoom() const
{
    return qRound(m_view->zoomFactor() * 100);
}

void PreviewWindow::updatePageLabel()
{
    m_pageLabel->setText(tr("  Page %1 of %2").arg(m_view->currentPage()).arg(pageCount()));
}

void PreviewWindow::zoomIn()
{
    m_view->setZoomMode(QPrintPreviewWidget::CustomZoom);
    m_view->setZoomFactor((zoom() + std::max(1, m_options.previewZoomStep)) / 100.0);
}

void PreviewWindow::zoomOut()
{
    m_view->setZoomMode(QPrintPreviewWidget::CustomZoom);
    // The result stops at 5 percent: from 10 with a step of 25 it would be -15. The step itself is
    // at least 1, so a zero option still zooms.
    m_view->setZoomFactor(std::max(5, zoom() - std::max(1, m_options.previewZoomStep)) / 100.0);
}

void PreviewWindow::printDocument()
{
    QPrinter printer(QPrinter::HighResolution);
    const QString printerName = effectivePrinterName(m_options.printerName);
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    setUpPrinter(printer, m_document);
    // Copies, collation and duplex are set before the dialog opens, which makes them its starting
    // values; what the user changes there stays in the printer.
    printer.setCopyCount(std::max(1, m_options.copies));
    printer.setCollateCopies(m_options.collate);
    printer.setDuplex(m_options.duplex ? QPrinter::DuplexLongSide : QPrinter::DuplexNone);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog can change printer, paper or orientation, so the document's page is applied again
    // before painting. This leaves the chosen copies and duplex alone.
    setUpPrinter(printer, m_document);
    printTo(printer, m_document, false);
}

bool PreviewWindow::saveAsPdf(const QString &fileName)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure at
    // any of the three steps leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !writePdf(m_document, &file) || !file.commit()) {
        file.cancelWriting();
        ui::showError(tr("Unable to write %1").arg(QDir::toNativeSeparators(fileName)), this);
        return false;
    }
    return true;
}

} // namespace report
