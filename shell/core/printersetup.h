#pragma once

// The printer setup: the system's print dialog on the program's printer. The printer chosen there
// is the one the program's reports print to for the rest of the run when they name none.

#include <QString>

class QPrinter;
class QWidget;

// The program's printer (the system's default printer until the user chooses another).
QPrinter &ProgramPrinter();
// Shows the printer setup dialog; true when the user confirmed it.
bool ShowPrinterSetup(QWidget *parent);
