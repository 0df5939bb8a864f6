#pragma once

// The column cells and rules of the holdings statements. Their cells are 1 in wide unless a
// statement says otherwise, and only the values a statement names are cut to fit; a longer
// heading or value runs on past its cell.
//
//   holdings::setCells(r, {{0.5, Align::Left}, {4.5, Align::Left, 1, true}, {6.5, Align::Right}});
//   holdings::printCells(r, {"Company", "IRA Class", "Beneficiary"});
//   holdings::ruleEndingAt(r, 7.5, 0.65, r.yPos());   // a total's rule under the last cell

#include <initializer_list>

#include "platform/report/report.h"

namespace reportcenter::holdings {

// Rules under a line of text sit this far below its baseline.
inline constexpr double kRuleGap = 0.03;

struct Cell
{
    double left;
    report::Align align;
    double width = 1;
    bool cut = false;
};

void setCells(report::Report &r, std::initializer_list<Cell> cells);
// Prints each text into the next cell (an empty text leaves its cell blank).
void printCells(report::Report &r, std::initializer_list<const char *> texts);
// A rule `length` inches long ending at `right`, at height `y`.
void ruleEndingAt(report::Report &r, double right, double length, double y);

} // namespace reportcenter::holdings
