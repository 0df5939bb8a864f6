#pragma once

// The row of buttons at the foot of the small dialogs: right-aligned, the accepting one first.

class QBoxLayout;
class QDialog;
class QPushButton;
class QString;

// Adds the row to `layout` and fills `accept` and `cancel` (object names OKBtn and CancelBtn
// unless given). Cancel rejects the dialog; what accepting does is the caller's.
void addFootButtons(QDialog *dialog, QBoxLayout *layout, QPushButton *&accept, QPushButton *&cancel,
                    const QString &acceptText, const QString &cancelText);
