#pragma once

// Label prints: the sheet of the current label style ([Labels] CurrentStyle of the user
// configuration, a row of LABELS in the System database), where on the first sheet printing
// starts, and the report font. Every label print of the program sets itself up here:
//
//   report::PrintJob job(LabelReportOptions(this));
//   PrintLabelReport(ctx, this, job, printer);   // output, sheet and start position, the labels

#include <optional>

#include <QString>

#include "platform/report/labels.h"
#include "platform/report/printjob.h"

class AppContext;
class QWidget;
class TLabelStyle;

struct LabelSetup
{
    report::LabelSheet sheet;
    QString fontName = QStringLiteral("Arial");
    double fontSize = 10;

    void applyFont(report::Report &report) const { report.setFont(fontName, fontSize); }
};

// The sheet of `style` with printing starting at (`startRow`, `startColumn`) of the first page;
// `pageHeight` (inches) decides how many labels a pin-fed strip without a count has on a page.
report::LabelSheet LabelSheetOf(const TLabelStyle &style, int startRow, int startColumn, double pageHeight);

// Reads the current style and asks for the start position. A style name that is not in the
// System database is reported and gives nothing: printing on a sheet of another style would
// waste the user's labels. Database errors are reported too.
std::optional<LabelSetup> SetupLabelSheet(AppContext &ctx, QWidget *owner, double pageHeight = 11);

// One label print: asks for the output (printer, preview or PDF) when the job's options say so,
// sets the sheet up, then prints one label per record of `printer`. SetupCancelled when the user
// cancelled a question or the setup failed (reported).
report::JobResult PrintLabelReport(AppContext &ctx, QWidget *owner, report::PrintJob &job, const report::LabelPrinter &printer);

// The label report's job: "Label Report", asked for in "Output Options" (printer, preview
// "Label Preview" or a PDF file), on a page with no margins of its own (the style places every
// label from the sheet's corner).
report::PrintOptions LabelReportOptions(QWidget *parent);
