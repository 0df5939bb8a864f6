#pragma once

// The program's name as the platform layer uses it: the root of its registry keys
// ("Software\<name>"), the folder under the user's configuration and data folders that holds its
// registry store, its secret key and its crash reports, and the name of its single-instance lock.
// The program sets it once, as the application's name, before anything that uses it runs:
//
//   QCoreApplication::setApplicationName(QStringLiteral("Pelkw7"));
//
// The test main gives the same name; its home folder is a private one.

#include <QString>

namespace os {

// The application's name; the program file's name when none was set.
QString programName();
// "Software\" followed by programName(): the key under which the program keeps its registry
// values.
QString registryRoot();

} // namespace os
