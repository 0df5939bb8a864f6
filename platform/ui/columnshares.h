#pragma once

// Columns that keep their share of a grid's width as the grid is resized: each column gets its
// percent of the visible width, less `less` pixels kept free (so that no scroll bar appears for a
// pixel's rounding):
//
//   ui::keepColumnShares(AllocationGrid, {70, 25}, 4);   // description 70 %, percentage 25 %

#include <QList>

class QTableView;

namespace ui {

void keepColumnShares(QTableView *grid, const QList<int> &percents, int less = 0);

} // namespace ui
