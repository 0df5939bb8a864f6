#pragma once

// The "&Save" and "&Cancel" row at the foot of the report editor's dialogs.

#include <utility>

class QBoxLayout;
class QPushButton;
class QWidget;

// Adds the row to `layout` (Save is the default button) and returns the two buttons.
std::pair<QPushButton *, QPushButton *> addSaveCancelRow(QWidget *dialog, QBoxLayout *layout);
