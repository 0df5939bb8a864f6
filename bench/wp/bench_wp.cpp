// Reading and storing a memo of tables nested inside tables, against a memo of the same size
// whose tables stand one after another. Qt lays a nested table out again for every layout of
// the cell around it, which once made 20 levels (under 400 bytes) cost half a minute; tables
// nested deeper than the reader keeps (4 levels) are read as paragraphs. Goal: time linear in
// the size: the nested memo stays within 5x of the flat one at every depth, and the ratio does
// not grow with the depth.

#include <cstdio>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include "platform/wp/document.h"
#include "platform/wp/storage.h"

namespace {

QString nestedMemo(int depth)
{
    QString html = QStringLiteral("<html><body>");
    for (int i = 0; i < depth; ++i)
        html += QStringLiteral("<table border=\"1\"><tr><td>level %1").arg(i);
    for (int i = 0; i < depth; ++i)
        html += QStringLiteral("</td></tr></table>");
    return html + QStringLiteral("</body></html>");
}

// Tables one after another, as long as the nested memo of `depth` levels.
QString flatMemo(int depth)
{
    QString html = QStringLiteral("<html><body>");
    for (int i = 0; i < depth; ++i)
        html += QStringLiteral("<table border=\"1\"><tr><td>level %1</td></tr></table>").arg(i);
    return html + QStringLiteral("</body></html>");
}

// Milliseconds to read the memo into a document made ready for the editor and store it again.
double readAndStoreMs(const QString &memo)
{
    QElapsedTimer timer;
    timer.start();
    QTextDocument doc;
    wp::prepareDocument(doc);
    wp::fromStorage(doc, memo);
    const QString stored = wp::toStorage(doc);
    benchmark::DoNotOptimize(stored.size());
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_NestedTablesAgainstFlat(benchmark::State &state)
{
    const int depth = int(state.range(0));
    const QString nested = nestedMemo(depth);
    const QString flat = flatMemo(depth);
    double nestedMs = 0;
    double flatMs = 0;
    for (auto _ : state) {
        nestedMs += readAndStoreMs(nested);
        flatMs += readAndStoreMs(flat);
    }
    const double n = double(state.iterations());
    state.counters["bytes"] = double(nested.size());
    state.counters["nested_ms"] = nestedMs / n;
    state.counters["flat_ms"] = flatMs / n;
    state.counters["ratio"] = flatMs > 0 ? nestedMs / flatMs : 0;
}
BENCHMARK(BM_NestedTablesAgainstFlat)->Arg(4)->Arg(8)->Arg(20)->Arg(40)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Fonts and the layout's first use are paid once, outside the figures.
    readAndStoreMs(nestedMemo(2));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
