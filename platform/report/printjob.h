#pragma once

// One report run: where it goes (printer, preview, PDF or HTML file, or only memory), its page
// (paper, orientation, margins, copies, job title) and its status window. The report is
// produced into pages first and sent out by `end()`; a cancel at any point discards everything
// (a file being written is not created).
//
//   report::PrintOptions o;
//   o.title = "Client List";
//   o.orientation = QPageLayout::Landscape;
//   o.showSetupDialog = true;                 // printer, preview or file, chosen by the user
//   report::PrintJob job(o);
//   job.run([&](report::Report &r) { ... });
//
// Callers that drive the document themselves call `begin()`, print, then `end()` or `abort()`.

#include <functional>
#include <memory>

#include <QPageLayout>
#include <QSizeF>
#include <QString>

#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/status.h"

class QPrinter;
class QWidget;

namespace report {

enum class Destination { Printer, Preview, File, Memory };

// The printer a report prints to when its options name none: the one the user chose in the
// program's printer setup, for the rest of the run. Empty: the system's default printer.
QString defaultPrinterName();
void setDefaultPrinterName(const QString &name);
// The printer a report with these options prints to (empty: the system's default).
QString effectivePrinterName(const QString &optionsPrinterName);
enum class FileFormat { Pdf, Html };
enum class JobResult { Done, Cancelled, SetupCancelled, Failed };

struct PrintOptions
{
    QString title;                                   // the print job's title
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QSizeF paperSize {8.5, 11};                      // inches, portrait (US Letter)
    double leftMargin = 0.5;
    double topMargin = 0.5;
    double rightMargin = 0.5;
    double bottomMargin = 0.5;
    int copies = 1;
    bool collate = true;
    bool duplex = false;                             // both sides of the sheet (long edge)
    Destination destination = Destination::Preview;
    FileFormat fileFormat = FileFormat::Pdf;
    QString fileName;                                // for Destination::File
    QString printerName;                             // empty: the default printer
    double resolution = 0;                           // pixels per inch; 0: the device's own
    bool showSetupDialog = false;                    // ask for destination, file and copies first
    bool allowPreview = true;                        // false: the setup dialog offers printer and file only
    QString setupTitle = QStringLiteral("Report Setup");
    QString statusTitle = QStringLiteral("Report Status");
    QString previewTitle = QStringLiteral("Report Preview");
    QString generatingText = QStringLiteral("Generating page %p");
    QString printingText = QStringLiteral("Printing page %p");
    QString statusText;                              // first information text of the status window
    int previewZoom = 100;                           // percent
    int previewZoomStep = 10;
    bool previewMaximized = true;
    StatusObserver *status = nullptr;                // not owned; null: one from the status factory
    bool showStatus = true;                          // false: no status window at all
    QWidget *parent = nullptr;
};

class PrintJob
{
public:
    explicit PrintJob(const PrintOptions &options = {});
    ~PrintJob();

    PrintJob(const PrintJob &) = delete;
    PrintJob &operator=(const PrintJob &) = delete;

    PrintOptions &options() { return m_options; }
    const PrintOptions &options() const { return m_options; }

    // Shows the setup dialog (destination, file, copies, printer); false when cancelled.
    bool setup();

    // The page the report prints on. Before `begin()` it serves measuring (fonts, resolution);
    // orientation and paper are taken from the options again when the document begins.
    Report &report();
    double dpiX();
    double dpiY();
    // Takes paper, orientation and device from the options again for a report not yet begun
    // (after the orientation was changed while measuring).
    void refreshPage();

    Report &begin();
    // Finishes the document and sends it to its destination. False when the user cancelled
    // while it went out, or when it failed (the error was shown; see errorText()).
    bool end();
    // Discards the document.
    void abort();
    bool isPrinting() const { return m_printing; }

    // setup (when asked for), begin, body, end. A `Cancelled` thrown by the body (or by the kit
    // on the user's cancel) discards the job; any other exception discards it and propagates.
    JobResult run(const std::function<void(Report &)> &body);

    // The pages produced (after `end()` or `abort()` they stay readable until the next begin).
    const Document &document() const { return m_document; }
    // The HTML text of a job whose file format is HTML.
    QString html() const { return m_html; }
    QString errorText() const { return m_error; }
    bool wasCancelled() const { return m_cancelled; }

private:
    PrintOptions m_options;
    Document m_document;
    std::unique_ptr<Sink> m_sink;
    std::unique_ptr<Report> m_report;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<StatusObserver> m_ownedStatus;
    StatusObserver m_silent;
    StatusObserver *m_status = nullptr;
    QString m_html;
    QString m_error;
    bool m_printing = false;
    bool m_cancelled = false;

    bool htmlOutput() const;
    PageSetup pageSetup();
    void prepareDevice();
    void startStatus();
    void stopStatus();
    bool outputPdf();
    bool outputHtml();
    bool outputPrinter();
    void outputPreview();
    bool printingStep(int page);
    void fail(const QString &text);
};

// The paper size in inches in the given orientation.
QSizeF orientedPaper(const PrintOptions &options);

} // namespace report
