// A 500-page list report to PDF through the report kit, against the same texts drawn straight
// onto a PDF painter (the floor: what the kit adds is layout, measuring and the page list).

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "platform/report/printjob.h"

namespace {

constexpr int kPages = 500;
constexpr int kColumns = 8;

// `column` indexes eight texts without a check, so it must stay below kColumns. The number added
// is row % 97, so texts vary from row to row and repeat after 97 rows: row 100, column 6 gives
// "VIP,GOLD3".
QString cellText(int row, int column)
{
    static const char *const words[] = {"Smith, John", "123 Main Street", "Dayton OH 45402", "(937) 555-0100",
                                        "555-0101", "123-45-6789", "VIP,GOLD", "Bob Agent"};
    return QString::fromLatin1(words[column]) + QString::number(row % 97);
}

void kitReport(const QString &file)
{
    report::PrintOptions o;
    o.destination = report::Destination::File;
    o.fileName = file;
    o.showStatus = false;
    o.orientation = QPageLayout::Landscape;
    report::PrintJob job(o);
    job.run([](report::Report &r) {
        r.setPageHeader([](report::Report &h) {
            h.setFont(QStringLiteral("Arial"), 14);
            h.setBold(true);
            h.printLeft(QStringLiteral("March 5, 2024"), 0.5);
            h.printCenter(QStringLiteral("Client List"), h.pageWidth() / 2);
            h.printRight(QStringLiteral("Page %1").arg(h.pageNumber()), h.pageWidth() - 0.75);
            h.setFont(QStringLiteral("Arial"), 9);
            h.newLines(2);
        });
        // Each width ends 0.05 before the next position (0.5 + 1.7 = 2.2, next column at 2.25), so
        // a change in one array has to be carried into the other.
        const double pos[kColumns] = {0.5, 2.25, 3.8, 5.55, 6.7, 7.7, 8.75, 9.35};
        const double width[kColumns] = {1.7, 1.5, 1.7, 1.1, 0.95, 1, 0.55, 1.25};
        for (int c = 0; c < kColumns; ++c)
            r.setTab(pos[c], report::Align::Left, width[c], 0.05);
        // The page number ends the loop, not a row count, because the kit decides how many rows
        // fit on a page.
        for (int row = 0; r.pageNumber() <= kPages; ++row) {
            for (int c = 0; c < kColumns; ++c)
                r.printTab(cellText(row, c));
            r.newLine();
            if (r.pageNumber() > kPages)
                break;
        }
    });
}

// The same number of pages and texts painted directly, without layout.
void rawReport(const QString &file, int linesPerPage)
{
    QPdfWriter writer(file);
    writer.setResolution(report::kPdfDpi);
    // Without margins the painter's origin is the corner of the paper, so the positions below are
    // inches from that corner times the resolution.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF()));
    QPainter p(&writer);
    QFont font = report::toQFont(report::FontSpec {QStringLiteral("Arial"), 9});
    p.setFont(font);
    int row = 0;
    for (int page = 0; page < kPages; ++page) {
        // The writer starts with its first page open; a newPage before page 0 would leave a blank
        // sheet in front.
        if (page > 0)
            writer.newPage();
        for (int line = 0; line < linesPerPage; ++line, ++row)
            for (int c = 0; c < kColumns; ++c)
                p.drawText(QPointF((0.5 + c * 1.2) * report::kPdfDpi, (1.0 + line * 0.15) * report::kPdfDpi), cellText(row, c));
    }
}

void BM_ReportToPdf500Pages(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString kitFile = dir.filePath(QStringLiteral("kit.pdf"));
    const QString rawFile = dir.filePath(QStringLiteral("raw.pdf"));
    QElapsedTimer raw;
    raw.start();
    // Timed once, outside the measured loop: this one figure is the divisor for the average of the
    // kit's runs.
    rawReport(rawFile, 50);
    const double rawSeconds = raw.nsecsElapsed() / 1e9;
    double kitSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer kit;
        kit.start();
        kitReport(kitFile);
        kitSeconds += kit.nsecsElapsed() / 1e9;
    }
    // Runs that take 6 s together over 3 iterations give 2 s per run and 250 pages per second;
    // with a raw time of 1 s the ratio is 2.
    const double perRun = kitSeconds / double(state.iterations());
    state.counters["pages_per_s"] = kPages / perRun;
    state.counters["raw_pages_per_s"] = kPages / rawSeconds;
    state.counters["kit_time_per_raw_time"] = perRun / rawSeconds;
}
BENCHMARK(BM_ReportToPdf500Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this while the application object is made, so it has to be set before that; no
    // display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
