#pragma once

// "Report Setup": edits the disclaimer printed at the foot of every statement (Disclaim.txt in the
// program folder). "&Save" writes the file and makes the new lines the Report Center's at once;
// a file that cannot be written says so and leaves the dialog open and the lines unchanged.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace reportcenter {

class TfrmRSetup : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRSetup(QWidget *parent = nullptr);

    QPlainTextEdit *txtDisclaimer = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdCancel = nullptr;

    void cmdSaveClick();

    // The memo's lines as the file gets them (a final line break starts no line of its own).
    QStringList memoLines() const;
};

} // namespace reportcenter
