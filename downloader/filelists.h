#pragma once

// File lists as the control's callers give them and as it hands them back.

#include <QString>
#include <QStringList>

namespace vykhttpdl::filelists {

// True when a caller's list is an XML document: it begins with "<FileList>" or "<?xml".
bool isXmlList(const QString &text);

// The names of a caller's list. XML: the non-empty "name" of each "File" element child of the
// root element, whatever the root's name; a document that does not parse gives none. Otherwise
// the names between ";" separators, empty ones skipped.
QStringList parseRequestedList(const QString &text);

// The document of the names waiting on the service: root "FileList" with one "File" element per
// name, its attributes "name" and "short-name" (the bare file name). "<FileList/>" when empty.
QString buildFileListXml(const QStringList &names);

// "<Error>" + message as XML character data + "</Error>".
QString errorXml(const QString &message);

} // namespace vykhttpdl::filelists
