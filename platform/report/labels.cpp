/*
 * Works out where the cells of a label sheet lie and fills them record by record. printLabels
 * counts cells from 0 in row-major order, beginning at firstCell, and hands the inner rectangle of
 * each to the caller's print function, which may use printLabelLines to fill it.
 */
#include "platform/report/labels.h"

namespace report {

QRectF LabelSheet::cellRect(int row, int column) const
{
    return QRectF(leftSpacing + (column - 1) * horizPitch, topSpacing + (row - 1) * vertPitch, labelWidth, labelHeight);
}

QRectF LabelSheet::textRect(int row, int column) const
{
    return cellRect(row, column).adjusted(border, border, -border, -border);
}

int LabelSheet::firstCell() const
{
    const int rows = std::max(1, down);
    const int columns = std::max(1, across);
    // One value of zero or less makes both count as unset.
    if (startRow <= 0 || startColumn <= 0)
        return 0;
    const int row = std::min(startRow, rows);
    const int column = std::min(startColumn, columns);
    // Row 2, column 3 on a sheet 3 across gives 1 * 3 + 2 = 5.
    return (row - 1) * columns + (column - 1);
}

void printLabelLines(Report &report, const QRectF &area, const QStringList &lines)
{
    const double lineHeight = report.lineHeight();
    double top = area.top();
    for (const QString &line : lines) {
        // The last line has to fit by its height alone, without the leading after it.
        if (top + report.metrics().height() > area.bottom() + 1e-6)
            break;
        report.textAt(report.fitText(line, area.width()), area.left(), top, Align::Left, area);
        top += lineHeight;
    }
}

int printLabels(Report &report, const LabelSheet &sheet, const LabelPrinter &printer)
{
    bool have = printer.first ? printer.first() : false;
    int cell = sheet.firstCell();
    const int columns = std::max(1, sheet.across);
    int printed = 0;
    while (have) {
        if (cell >= sheet.cellsPerPage()) {
            report.newPage();
            cell = 0;
        }
        report.checkCancelled();
        if (printer.before && !printer.before(report)) {
            have = printer.next ? printer.next() : false;
            continue;
        }
        // Reverses firstCell: cell 5 of 3 columns is row 2, column 3.
        const int row = cell / columns + 1;
        const int column = cell % columns + 1;
        report.previewBox(sheet.cellRect(row, column));
        if (printer.print)
            printer.print(report, sheet.textRect(row, column));
        ++printed;
        ++cell;
        have = printer.next ? printer.next() : false;
    }
    return printed;
}

} // namespace report
