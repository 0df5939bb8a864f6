#pragma once

// Small things the person windows share: edits that type in upper case.

class QLineEdit;

// Letters typed into `edit` are made upper case.
void setUpperCase(QLineEdit *edit);
