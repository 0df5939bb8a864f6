/*
 * Prints a body header, then the rows one after another, then a body footer, leaving the layout to
 * the callbacks. A cancel is thrown out of the loop, so a guard undoes the header registration.
 */
#include "platform/report/sections.h"

namespace report {

qint64 printSections(Report &report, RowSource &rows, const Sections &sections)
{
    if (rows.count() >= 0 && sections.stepGauge) {
        report.status().setGaugeMin(0);
        report.status().setGaugeMax(rows.count());
        report.status().setGaugeProgress(0);
    }
    if (sections.bodyHeader)
        sections.bodyHeader(report);
    int continuation = 0;
    if (sections.repeatHeader && sections.bodyHeader)
        continuation = report.addContinuationHeader(sections.bodyHeader);
    // Takes the continuation header off when an exception leaves the loop; id 0 means there is
    // nothing to remove.
    struct Remove
    {
        Report &r;
        int id;
        ~Remove()
        {
            if (id)
                r.removeContinuationHeader(id);
        }
    } remove {report, continuation};

    qint64 printed = 0;
    for (bool ok = rows.first(); ok; ok = rows.next()) {
        report.checkCancelled();
        if (!sections.rowBefore || sections.rowBefore(report)) {
            if (sections.keepLines > 0)
                report.ensureLines(sections.keepLines);
            if (sections.row)
                sections.row(report);
            if (sections.rowAfter)
                sections.rowAfter(report);
            ++printed;
        }
        if (sections.stepGauge)
            report.status().stepGauge(1);
    }
    // Removed before the footer, so that a page break in the footer does not repeat the body
    // header.
    if (continuation) {
        report.removeContinuationHeader(continuation);
        remove.id = 0;
    }
    if (sections.bodyFooter)
        sections.bodyFooter(report);
    return printed;
}

} // namespace report
