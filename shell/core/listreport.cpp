#include "shell/core/listreport.h"

#include <QLocale>

#include "platform/report/report.h"

QString ListReportDate(const QDate &date)
{
    // Month names in English whatever the machine's language: the printed forms are English.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QStringLiteral("MMMM d, yyyy"));
}

void PrintListPageHeader(report::Report &r, const QString &title, const QDate &date)
{
    r.setFont(QStringLiteral("Arial"), 14);
    r.setBold(true);
    r.printLeft(ListReportDate(date), r.leftMargin());
    r.printCenter(title, (r.leftMargin() + r.marginRight()) / 2);
    r.printRight(QStringLiteral("Page %1").arg(r.pageNumber()), r.marginRight());
    r.newLine();
}
