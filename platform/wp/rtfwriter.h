#pragma once

// Our own writer of Rich Text Format files, for everything the reader reads back (rtfreader.h).
//
// Merge fields are written as word-processor merge fields, so other programs show them too:
//   {\field{\*\fldinst MERGEFIELD "LastName"{\*\pelkfieldno 3}}{\fldrslt «LastName»}}
// The field number travels in the ignorable destination \pelkfieldno, which other readers skip.
// Linked pictures are INCLUDEPICTURE fields, embedded ones \pict groups (PNG or JPEG).

#include <QByteArray>

class QTextDocument;

namespace wp {

QByteArray writeRtf(const QTextDocument &doc);

} // namespace wp
