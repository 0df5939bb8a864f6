/*
 * Sends a document through RTF and through the memo-column form and stops the process when its
 * text or merge fields come back different. Both trips start from the same original and read into
 * a fresh document, so neither affects the other. initialiseGui has to run first.
 */
#include "fuzz/roundtrip.h"

#include <cstdio>
#include <cstdlib>

#include <QGuiApplication>
#include <QTextDocument>

#include "platform/wp/document.h"
#include "platform/wp/mergefield.h"
#include "platform/wp/rtfreader.h"
#include "platform/wp/rtfwriter.h"
#include "platform/wp/storage.h"

namespace fuzz {

int initialiseGui(int *argc, char ***argv)
{
    // Qt picks its platform plugin while the application is constructed, so this must be set
    // before.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Broken pictures make the image readers complain on every run; the complaints are expected.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // Static, so that the application outlives this call and serves the later runs.
    static QGuiApplication app(*argc, *argv);
    return 0;
}

namespace {

void expectSame(const char *trip, const QTextDocument &original, const QTextDocument &back)
{
    if (wp::plainText(back) == wp::plainText(original) && wp::mergeFields(back) == wp::mergeFields(original))
        return;
    std::fprintf(stderr, "%s changed the note:\n[%s]\n[%s]\n", trip, qPrintable(wp::plainText(original)),
                 qPrintable(wp::plainText(back)));
    std::abort();
}

} // namespace

void checkRoundTrips(const QTextDocument &doc)
{
    QTextDocument written;
    wp::readRtf(wp::writeRtf(doc), written);
    expectSame("RTF", doc, written);
    QTextDocument stored;
    wp::fromStorage(stored, wp::toStorage(doc));
    expectSame("storage", doc, stored);
}

} // namespace fuzz
