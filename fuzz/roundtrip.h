#pragma once

// What the rich-text fuzz targets share: the application they need and the round trips every
// document read must survive.

class QTextDocument;

namespace fuzz {

// Makes the offscreen application the text layout needs; returns 0 as libFuzzer expects.
int initialiseGui(int *argc, char ***argv);

// Writes the document as RTF and as a stored note and reads each back; a change of the text or
// of the merge fields aborts (the fault the fuzzer reports).
void checkRoundTrips(const QTextDocument &doc);

} // namespace fuzz
