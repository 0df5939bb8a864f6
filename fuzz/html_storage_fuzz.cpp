// Fuzz target of the memo-column form: any text read as a stored note must store and read again,
// and be written as RTF and read again, with the same text and the same merge fields.

#include <cstddef>
#include <cstdint>

#include <QTextDocument>

#include "fuzz/roundtrip.h"
#include "platform/wp/storage.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    return fuzz::initialiseGui(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString value = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument doc;
    wp::fromStorage(doc, value);
    fuzz::checkRoundTrips(doc);
    return 0;
}
