/*
 * Turns a list of column cells into the report's tab stops, fills those stops with texts in order,
 * and draws rules placed by their right end.
 */
#include "reportcenter/holdingscells.h"

namespace reportcenter::holdings {

void setCells(report::Report &r, std::initializer_list<Cell> cells)
{
    // Stops left from an earlier row layout would otherwise mix with the new ones.
    r.clearTabs();
    for (const Cell &c : cells) {
        report::TabStop tab;
        tab.pos = c.left;
        tab.align = c.align;
        tab.width = c.width;
        tab.cut = c.cut;
        r.setTab(tab);
    }
}

void printCells(report::Report &r, std::initializer_list<const char *> texts)
{
    for (const char *text : texts)
        r.printTab(QString::fromLatin1(text));
}

void ruleEndingAt(report::Report &r, double right, double length, double y)
{
    // With right 7.5 and length 0.65 the rule runs from 6.85 to 7.5.
    r.rule(right - length, right, y);
}

} // namespace reportcenter::holdings
