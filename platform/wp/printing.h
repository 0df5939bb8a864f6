#pragma once

// Pages: laying a document out on its page setup, the page of a text position, and printing
// (copies, a list of pages, page numbers in the footer) to a printer or a PDF file.
//
// Documents are laid out on a device of a fixed 96 dpi and painted scaled, so that lines and
// page breaks come out alike on every screen, printer and PDF file.

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QList>
#include <QString>

class QPaintDevice;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QRectF;
class QTextDocument;
class QWidget;

namespace wp {

struct PageSetup;

QPaintDevice *layoutDevice();

// Sets `doc` to be laid out in pages of `setup` (text width, page height, margins).
void paginate(QTextDocument &doc, const PageSetup &setup);

// A copy for printing, laid out in pages: merge fields show what they show on screen and hidden
// text is left out.
std::unique_ptr<QTextDocument> printCopy(const QTextDocument &doc);

int pageCount(const QTextDocument &paginated);
// The page (from 1) that holds a text position of a paginated document.
int pageOfPosition(const QTextDocument &paginated, int position);

// Page lists as typed: "1,3,5,8-13". Ranges are inclusive, from 1; nullopt when not a list.
using PageRanges = QList<std::pair<int, int>>;
std::optional<PageRanges> parsePageList(const QString &text);

struct PrintOptions
{
    int copies = 1;
    PageRanges pages;           // empty: every page
    QString title;              // the print job's name
};

// Prints `doc` on its own page setup; pages not in the document are passed over. False with
// `error` when the printer could not be started.
bool printDocument(const QTextDocument &doc, QPrinter &printer, const PrintOptions &options, QString *error = nullptr);
// The same into a PDF file.
bool printToPdf(const QTextDocument &doc, const QString &path, const PrintOptions &options = {}, QString *error = nullptr);

// Several documents in one print job, one after the other, each from a new page and on its own
// page setup: merged letters go out as one job, so that a PDF file holds them all and a shared
// printer keeps them together.
//
//   wp::DocumentPrintJob job(printer, "Quick Write");
//   for (...) job.add(*letter, copies);
//   job.end();
class DocumentPrintJob
{
public:
    DocumentPrintJob(QPrinter &printer, const QString &title);
    ~DocumentPrintJob();
    DocumentPrintJob(const DocumentPrintJob &) = delete;
    DocumentPrintJob &operator=(const DocumentPrintJob &) = delete;

    // Prints `copies` of the document (at least one); false when the printer could not be started.
    bool add(const QTextDocument &doc, int copies = 1);
    // Ends the job (also done by the destructor).
    void end();
    int pagesPrinted() const { return m_pages; }

private:
    QPrinter &m_printer;
    std::unique_ptr<QPainter> m_painter;
    int m_pages = 0;
};

// Draws the boxes of bordered paragraphs of a laid-out document (in its layout's units).
void drawParagraphBorders(QPainter &painter, const QTextDocument &doc, const QRectF &clip);

// The printer dialog of every editor's Print and Printer Setup. Tests install their own chooser
// (a PDF file in place of a printer); none installed: Qt's print dialog.
using PrinterChooser = std::function<bool(QPrinter &printer, QWidget *parent)>;
void setPrinterChooser(PrinterChooser chooser);
bool choosePrinter(QPrinter &printer, QWidget *parent);

// Paints page `page` (from 0) of a paginated copy, the page filling `painter`'s device at
// `dpi`; used by printing and previews.
void paintPage(QPainter &painter, QTextDocument &paginated, int page, double dpi);

} // namespace wp
