#pragma once

// Label sheets: cells of one size laid out in rows and columns on each page, filled row by row
// from left to right, the first page starting at a chosen cell.

#include <functional>

#include <QRectF>
#include <QStringList>

#include "platform/report/report.h"

namespace report {

struct LabelSheet
{
    int across = 3;
    int down = 10;
    double labelWidth = 2.625;     // inches
    double labelHeight = 1.0;
    double leftSpacing = 0.188;    // from the sheet's left edge to the first column
    double topSpacing = 0.5;       // from the sheet's top edge to the first row
    double horizPitch = 2.75;      // from one column's left edge to the next one's
    double vertPitch = 1.0;
    int startRow = 1;              // first page only; 0 or -1: the first cell
    int startColumn = 1;
    double border = 0.1;           // text keeps this far inside each edge of a label

    // Row and column from 1; inches from the sheet's top-left corner.
    QRectF cellRect(int row, int column) const;
    QRectF textRect(int row, int column) const;
    // The index (row-major, from 0) of the first cell of the first page, with the start
    // position brought inside the sheet.
    int firstCell() const;
    int cellsPerPage() const { return std::max(1, across) * std::max(1, down); }
};

struct LabelPrinter
{
    std::function<bool()> first;                 // go to the first record; false: none
    std::function<bool(Report &)> before;        // false: the record is skipped (same cell, next record)
    std::function<void(Report &, const QRectF &textArea)> print;
    std::function<bool()> next;                  // go to the next record; false: none left
};

// Prints one label per accepted record; returns the number printed. The preview shows each
// label's outline, printed pages do not. Cancel is checked between labels.
int printLabels(Report &report, const LabelSheet &sheet, const LabelPrinter &printer);

// Writes `lines` one per line from the top of `area` in the report's current font, each kept
// inside the area (cut at its right edge, lines below its bottom left out).
void printLabelLines(Report &report, const QRectF &area, const QStringList &lines);

} // namespace report
