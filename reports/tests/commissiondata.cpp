/*
 * Reads a finished PDF back as plain text so that tests can search what a report printed, page by
 * page.
 */
#include "reports/tests/commissiondata.h"

#include <QPdfDocument>

namespace reportstest {

QString pdfText(const QString &file)
{
    QPdfDocument pdf;
    if (pdf.load(file) != QPdfDocument::Error::None)
        return {};
    QStringList pages;
    for (int page = 0; page < pdf.pageCount(); ++page)
        pages << pdf.getAllText(page).text();
    return pages.join(QLatin1Char('\f'));
}

} // namespace reportstest
