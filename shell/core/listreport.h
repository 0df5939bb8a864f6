#pragma once

// What printed lists drawn from code share: the page header with the date at the left, the title
// in the middle and the page number at the right.

#include <QDate>
#include <QString>

namespace report {
class Report;
}

// The date as the headers of printed lists write it ("January 5, 2024").
QString ListReportDate(const QDate &date);

// One header line in Arial 14 bold: the date at the left margin, `title` centred, "Page " + the
// page number at the right margin. The cursor ends on the next line.
void PrintListPageHeader(report::Report &r, const QString &title, const QDate &date);
