#include "shell/core/printersetup.h"

#include <QPrintDialog>
#include <QPrinter>

#include "platform/report/printjob.h"

QPrinter &ProgramPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

bool ShowPrinterSetup(QWidget *parent)
{
    QPrintDialog dialog(&ProgramPrinter(), parent);
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    // A setup chooses the printer and its paper; pages and copies belong to each report.
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reports that name no printer of their own print to the one chosen here.
    report::setDefaultPrinterName(ProgramPrinter().printerName());
    return true;
}
