// Fuzz target of the RTF reader: any bytes must read, write and read again without a fault, and
// what was read must come back with the same text and the same merge fields from our own RTF
// writer and from the memo-column form.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QGuiApplication>
#include <QTextDocument>

#include "fuzz/roundtrip.h"
#include "platform/wp/rtfreader.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    return fuzz::initialiseGui(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The reader only reads what starts like RTF; give every input that start.
    QByteArray bytes("{\\rtf1 ");
    bytes.append(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument doc;
    if (!wp::readRtf(bytes, doc))
        return 0;
    fuzz::checkRoundTrips(doc);
    return 0;
}
