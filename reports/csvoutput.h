#pragma once

// The CSV files the reports write for spreadsheet programs: UTF-8 behind a byte-order mark (so
// that names in other scripts read as they are), written aside and put in place whole, so that a
// failure halfway leaves an earlier file as it was.

#include <QString>

namespace reports {

// False, with the reason in `error`, when the file cannot be written.
bool WriteCsvFile(const QString &fileName, const QString &text, QString *error);

} // namespace reports
