#pragma once

// The report preview: the pages of a finished report on screen, with paging, zoom, printing and
// saving as PDF.

#include <QDialog>

#include "platform/report/document.h"
#include "platform/report/printjob.h"

class QLabel;
class QPrinter;
class QPrintPreviewWidget;

namespace report {

class PreviewWindow final : public QDialog
{
    Q_OBJECT
public:
    PreviewWindow(const Document &document, const PrintOptions &options, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    QPrintPreviewWidget *previewWidget() const { return m_view; }
    int currentPage() const;
    int pageCount() const { return m_document.pageCount(); }
    QString pageText() const;
    // Zoom in percent.
    int zoom() const;

    void zoomIn();
    void zoomOut();
    void printDocument();
    // Writes the pages to `fileName` as PDF; false (after a message) when it cannot.
    bool saveAsPdf(const QString &fileName);

private:
    const Document &m_document;
    PrintOptions m_options;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_view = nullptr;
    QLabel *m_pageLabel = nullptr;
    void paint(QPrinter *printer);
    void updatePageLabel();
};

// Paints every page of `document` onto `printer` (which must be set to the document's paper).
void printTo(QPrinter &printer, const Document &document, bool screen);
// A printer set up for the document's paper and orientation, from the paper's edge.
void setUpPrinter(QPrinter &printer, const Document &document);

} // namespace report
