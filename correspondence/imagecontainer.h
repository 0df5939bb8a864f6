#pragma once

// Opening a document container: a container still holding a TIFF image is turned into a PDF
// document (300 dots per inch) and stored back as one, once, the first time it is opened; then
// the document editor shows it. The conversion happens in memory: no image or PDF file is
// written anywhere on the way.

#include <functional>

#include <QString>

class QWidget;

namespace db {
class DataSet;
}

// The document editor on the container the table stands on; the program's wiring sets it. Unset,
// opening says that the editor is missing (after any conversion, which is kept).
inline std::function<void(db::DataSet &containers, QWidget *parent)> ShowDocumentEditor;

// `containers` stands on the container; `blobField` is its document column (ImageStore).
void OpenImageContainer(db::DataSet &containers, const QString &blobField, QWidget *parent);

// The editor's heading: the kind's label, the description and the time stamp, " - " between.
QString ContainerHeading(db::DataSet &containers);
