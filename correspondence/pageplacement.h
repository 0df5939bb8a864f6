#pragma once

// Where new pages (scanned or imported) go in a container's document: at the end, in front of
// the current page, over the current page and those after it, or in place of the whole document.
// The modes' numbers are those of the editor's menu items.

#include <QByteArray>

enum class PlacementMode { Append = 0, Insert = 1, Overwrite = 2, Overlay = 3 };

// The document that results from placing `newPages` (a PDF of N pages) into `shown` (a PDF of P
// pages, or empty) with page `current` (from 1) the current one. An empty document becomes the
// new pages whatever the mode. Overlay puts the new pages in place of as many pages from the
// current one on; what lies beyond the old document's end is simply added. Throws pdf::Error
// when either document cannot be read.
QByteArray PlacePages(const QByteArray &shown, int current, const QByteArray &newPages, PlacementMode mode);
