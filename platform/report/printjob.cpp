/*
 * Takes one report from its options to its destination. `run()` shows the setup dialog when asked,
 * `begin()` resets the document, reads paper and device from the options and starts the status
 * display, the caller's body prints into the Report, and `end()` closes the last page and sends
 * the result out. Report and sink are created on first use by `report()`, so measuring may come
 * before `begin()`, and both are dropped when a job ends. A cancel travels as a `Cancelled`
 * exception while pages are produced and as a false return while they go out.
 */
#include "platform/report/printjob.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include "platform/report/previewwindow.h"
#include "platform/report/setupdialog.h"
#include "platform/report/sinks.h"
#include "platform/ui/messages.h"

namespace report {

namespace {
// Shared by all jobs and read each time a device is prepared, so it only matters to jobs whose own
// printer name is empty.
QString g_defaultPrinterName;
}

QString defaultPrinterName()
{
    return g_defaultPrinterName;
}

void setDefaultPrinterName(const QString &name)
{
    g_defaultPrinterName = name;
}

QString effectivePrinterName(const QString &optionsPrinterName)
{
    return optionsPrinterName.isEmpty() ? g_defaultPrinterName : optionsPrinterName;
}


QSizeF orientedPaper(const PrintOptions &options)
{
    QSizeF paper = options.paperSize;
    const bool landscape = options.orientation == QPageLayout::Landscape;
    // Swaps the sides only when the shape contradicts the orientation: 8.5 x 11 with Landscape
    // becomes 11 x 8.5, while 11 x 8.5 with Landscape stays as it is.
    if (landscape != (paper.width() > paper.height()))
        paper.transpose();
    return paper;
}

PrintJob::PrintJob(const PrintOptions &options) : m_options(options) {}

PrintJob::~PrintJob()
{
    // A job begun but never ended still has a status display to close.
    if (m_printing)
        abort();
}

bool PrintJob::setup()
{
    SetupDialog dialog(m_options, m_options.parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.apply(m_options);
    // prepareDevice() sets no name when the effective one is empty, so a printer kept from before
    // the dialog would go on using its old name.
    m_printer.reset();
    return true;
}

bool PrintJob::htmlOutput() const
{
    return m_options.destination == Destination::File && m_options.fileFormat == FileFormat::Html;
}

void PrintJob::prepareDevice()
{
    // Without a printer, pageSetup() uses kPdfDpi and leaves the printable area empty, which the
    // Report reads as the whole paper.
    if (m_options.destination != Destination::Printer) {
        m_printer.reset();
        return;
    }
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const QString printerName = effectivePrinterName(m_options.printerName);
    if (!printerName.isEmpty())
        m_printer->setPrinterName(printerName);
    // The layout applies the orientation itself, so the size handed to it must be portrait; a
    // landscape 11 x 8.5 is turned back to 8.5 x 11 first.
    const QSizeF portrait = m_options.paperSize.width() > m_options.paperSize.height()
                                ? m_options.paperSize.transposed() : m_options.paperSize;
    // Full page and zero margins put the origin at the paper's corner. The report's own margins
    // are applied by the Report, not by the printer.
    m_printer->setFullPage(true);
    m_printer->setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Inch), m_options.orientation,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Inch));
    m_printer->setDocName(m_options.title);
    m_printer->setCopyCount(std::max(1, m_options.copies));
    m_printer->setCollateCopies(m_options.collate);
    m_printer->setDuplex(m_options.duplex ? QPrinter::DuplexLongSide : QPrinter::DuplexNone);
}

PageSetup PrintJob::pageSetup()
{
    prepareDevice();
    PageSetup setup;
    setup.paperSize = orientedPaper(m_options);
    setup.leftMargin = m_options.leftMargin;
    setup.topMargin = m_options.topMargin;
    setup.rightMargin = m_options.rightMargin;
    setup.bottomMargin = m_options.bottomMargin;
    double dpi = kPdfDpi;
    if (m_printer && m_printer->isValid()) {
        dpi = m_printer->resolution();
        // What the printer cannot reach at the paper's edges.
        const QMarginsF hw = m_printer->pageLayout().minimumMargins();
        // Margins not given in inches are converted as points: 18 points become 0.25 inch, and
        // with that on both sides an 8.5 inch wide paper keeps 8.0 printable.
        const double k = m_printer->pageLayout().units() == QPageLayout::Inch ? 1.0 : 1.0 / 72.0;
        setup.printableArea = QRectF(hw.left() * k, hw.top() * k,
                                     setup.paperSize.width() - (hw.left() + hw.right()) * k,
                                     setup.paperSize.height() - (hw.top() + hw.bottom()) * k);
    }
    // Replaces only the resolution the report measures with; outputPrinter() still paints at the
    // printer's own.
    if (m_options.resolution > 0)
        dpi = m_options.resolution;
    setup.dpiX = dpi;
    setup.dpiY = dpi;
    return setup;
}

// Creates sink and Report together on first use, since the kind of sink depends on the file format
// at that moment. The Report starts with the silent observer, so measuring before `begin()` shows
// no status.
Report &PrintJob::report()
{
    if (!m_report) {
        if (htmlOutput())
            m_sink = std::make_unique<HtmlSink>(m_options.title);
        else
            m_sink = std::make_unique<DocumentSink>(m_document);
        m_report = std::make_unique<Report>(pageSetup(), *m_sink, m_silent);
        m_report->m_generatingText = m_options.generatingText;
    }
    return *m_report;
}

double PrintJob::dpiX()
{
    return report().dpiX();
}

double PrintJob::dpiY()
{
    return report().dpiY();
}

void PrintJob::refreshPage()
{
    if (!m_report || m_printing)
        return;
    // Margins are left out on purpose of this copy: the caller may have changed them on the report
    // while measuring, and they must survive.
    const PageSetup fresh = pageSetup();
    m_report->m_setup.paperSize = fresh.paperSize;
    m_report->m_setup.printableArea = fresh.printableArea;
    m_report->m_setup.dpiX = fresh.dpiX;
    m_report->m_setup.dpiY = fresh.dpiY;
    m_report->m_generatingText = m_options.generatingText;
}

void PrintJob::startStatus()
{
    // An observer supplied by the caller wins even when showStatus is false. The silent one stays
    // in place when neither applies, so m_status is never null while a job runs.
    m_status = &m_silent;
    if (m_options.status)
        m_status = m_options.status;
    else if (m_options.showStatus) {
        m_ownedStatus = createStatusObserver(m_options.parent);
        m_status = m_ownedStatus.get();
        if (auto *window = dynamic_cast<StatusWindow *>(m_status))
            window->setWindowTitle(m_options.statusTitle);
    }
    m_status->reportStarted(m_options.title);
    if (!m_options.statusText.isEmpty())
        m_status->setInfoText(m_options.statusText);
}

void PrintJob::stopStatus()
{
    if (m_status)
        m_status->reportFinished();
    // The job may own the observer, so it is told of the end before it is destroyed, and the
    // pointer is cleared with it. A second call then does nothing.
    m_ownedStatus.reset();
    m_status = nullptr;
}

Report &PrintJob::begin()
{
    // A job still open is discarded first. That sets m_cancelled, which is why the flag is cleared
    // further down.
    if (m_printing)
        abort();
    m_document = Document {};
    m_document.title = m_options.title;
    m_html.clear();
    m_error.clear();
    m_cancelled = false;
    // The sink was chosen for the other kind of output, so the report goes with it, along with the
    // fonts and tabs set on it.
    if (m_report && htmlOutput() != m_report->isHtml())
        m_report.reset();
    // Keep what the caller set on the report (fonts, margins) but take paper and device from the
    // options as they are now.
    refreshPage();
    Report &r = report();
    m_document.paperSize = r.m_setup.paperSize;
    m_document.printableArea = r.printableArea();
    startStatus();
    r.m_status = m_status;
    m_printing = true;
    try {
        // Starting the first page already runs the caller's page header, which may throw. The job
        // is closed before the exception goes on.
        r.begin();
    } catch (...) {
        abort();
        throw;
    }
    return r;
}

bool PrintJob::printingStep(int page)
{
    // Works on a copy, so the %p in the options is still there for the next page.
    QString text = m_options.printingText;
    m_status->kitStatus(text.replace(QLatin1String("%p"), QString::number(page)), page);
    // Output runs on this thread, so a click on Cancel only arrives if events are handled between
    // pages.
    QApplication::processEvents();
    if (m_status->cancelRequested()) {
        m_cancelled = true;
        return false;
    }
    return true;
}

void PrintJob::fail(const QString &text)
{
    m_error = text;
    ui::showError(text, m_options.parent);
}

bool PrintJob::outputPdf()
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a cancel or
    // an error leaves an existing file untouched.
    QSaveFile file(m_options.fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("Unable to write %1\r%2").arg(QDir::toNativeSeparators(m_options.fileName), file.errorString()));
        return false;
    }
    const bool ok = writePdf(m_document, &file, [this](int page) { return printingStep(page); });
    if (!ok) {
        file.cancelWriting();
        // False stands for a cancel as well as an error, and only the error deserves a message.
        if (!m_cancelled)
            fail(QStringLiteral("Unable to write %1").arg(QDir::toNativeSeparators(m_options.fileName)));
        return false;
    }
    if (!file.commit()) {
        fail(QStringLiteral("Unable to write %1\r%2").arg(QDir::toNativeSeparators(m_options.fileName), file.errorString()));
        return false;
    }
    return true;
}

bool PrintJob::outputHtml()
{
    if (!printingStep(1)) {
        return false;
    }
    QSaveFile file(m_options.fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_html.toUtf8()) < 0 || !file.commit()) {
        file.cancelWriting();
        fail(QStringLiteral("Unable to write %1\r%2").arg(QDir::toNativeSeparators(m_options.fileName), file.errorString()));
        return false;
    }
    return true;
}

bool PrintJob::outputPrinter()
{
    if (!m_printer || !m_printer->isValid()) {
        fail(QStringLiteral("No printer is available"));
        return false;
    }
    QPainter painter;
    if (!painter.begin(m_printer.get())) {
        fail(QStringLiteral("Unable to print to %1").arg(m_printer->printerName()));
        return false;
    }
    const double dpi = m_printer->resolution();
    for (int i = 0; i < m_document.pageCount(); ++i) {
        if (!printingStep(i + 1)) {
            m_printer->abort();
            painter.end();
            return false;
        }
        // The painter's begin() has opened the first sheet, so a document of 3 pages asks for a
        // new one twice.
        if (i > 0)
            m_printer->newPage();
        paintPage(painter, m_document.pages.at(i), dpi, dpi, false);
    }
    painter.end();
    return true;
}

void PrintJob::outputPreview()
{
    // The status window goes before the preview opens.
    stopStatus();
    PreviewWindow preview(m_document, m_options, m_options.parent);
    preview.exec();
}

bool PrintJob::end()
{
    if (!m_printing)
        return false;
    try {
        // Prints the footer of the last page, which is caller code and can throw `Cancelled`.
        m_report->finish();
    } catch (const Cancelled &) {
        abort();
        m_cancelled = true;
        return false;
    }
    // From here the document is complete. A cancel while it goes out returns false without
    // abort(), so the pages stay in m_document.
    m_printing = false;
    // The text must be fetched before the sink is destroyed below, and outputHtml() writes it from
    // m_html.
    if (auto *html = dynamic_cast<HtmlSink *>(m_sink.get()))
        m_html = html->html();
    bool ok = true;
    switch (m_options.destination) {
    case Destination::File:
        ok = m_options.fileFormat == FileFormat::Html ? outputHtml() : outputPdf();
        break;
    case Destination::Printer:
        ok = outputPrinter();
        break;
    case Destination::Preview:
        outputPreview();
        break;
    case Destination::Memory:
        break;
    }
    stopStatus();
    // The next job on this object starts afresh: fonts and tabs of this one are not carried over.
    m_report.reset();
    m_sink.reset();
    return ok;
}

void PrintJob::abort()
{
    m_printing = false;
    m_cancelled = true;
    stopStatus();
    // The Report refers to the sink, so it is destroyed first.
    m_report.reset();
    m_sink.reset();
    m_document.pages.clear();
}

JobResult PrintJob::run(const std::function<void(Report &)> &body)
{
    if (m_options.showSetupDialog && !setup())
        return JobResult::SetupCancelled;
    try {
        Report &r = begin();
        body(r);
    } catch (const Cancelled &) {
        // `begin()` may already have aborted before rethrowing; a second abort() finds nothing
        // left to close.
        abort();
        return JobResult::Cancelled;
    } catch (...) {
        abort();
        throw;
    }
    if (end())
        return JobResult::Done;
    // `begin()` cleared the flag, so it is set here only if the user cancelled this job.
    return m_cancelled ? JobResult::Cancelled : JobResult::Failed;
}

} // namespace report
