#pragma once

// "Label Start Position": where on the first sheet a label print begins, so that a sheet partly
// used before can be used up. A sheet of one label across has no column to choose and a pin-fed
// strip no row.

#include <QDialog>

class QPushButton;
class QSpinBox;
class TLabelStyle;

class TfmLabelPosition : public QDialog
{
    Q_OBJECT
public:
    explicit TfmLabelPosition(QWidget *parent = nullptr);

    QSpinBox *StartRow = nullptr;      // "Starting Row"
    QSpinBox *StartColumn = nullptr;   // "Starting Column"
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
};

struct LabelStart
{
    int row = 1;
    int column = 1;
};

// Asks where printing begins on the first sheet of `style`. Cancel gives (-1, -1): the first
// label of the sheet.
LabelStart AskStartPosition(const TLabelStyle &style, QWidget *owner);
