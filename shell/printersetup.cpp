#include "shell/printersetup.h"

#include <QPrintDialog>
#include <QPrinter>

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
    return dialog.exec() == QDialog::Accepted;
}
