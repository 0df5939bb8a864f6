// Fuzz target of the RTF reader: any bytes must read, write and read again without a fault.

#include <cstddef>
#include <cstdint>

#include <QGuiApplication>
#include <QTextDocument>

#include "platform/wp/document.h"
#include "platform/wp/rtfreader.h"
#include "platform/wp/rtfwriter.h"
#include "platform/wp/storage.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Broken pictures make the image readers complain on every run; the complaints are expected.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The reader only reads what starts like RTF; give every input that start.
    QByteArray bytes("{\\rtf1 ");
    bytes.append(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument doc;
    if (!wp::readRtf(bytes, doc))
        return 0;
    const QString text = wp::plainText(doc);
    // What was read must survive our own writer and the memo-column form.
    QTextDocument again;
    wp::readRtf(wp::writeRtf(doc), again);
    QTextDocument stored;
    wp::fromStorage(stored, wp::toStorage(doc));
    (void)text;
    return 0;
}
