#pragma once

// "Encrypting Databases": the progress of a change of the data databases' key, file by file in
// percent, with a Cancel button. A cancel is asked of the work at its next progress step; the text
// then says that the work is winding down, because undoing what was done takes a moment.

#include "shell/core/fmprogress.h"

class QPushButton;

class TfmEncryptionProgress : public TfmProgress
{
    Q_OBJECT
public:
    explicit TfmEncryptionProgress(QWidget *owner = nullptr);

    QPushButton *CancelBtn = nullptr;

    // The progress step of the work: sets the bar, keeps the window answering and tells whether
    // the work may go on (false once Cancel was pressed).
    bool Progress(int percent);
    // Before file `index` (counted from 0): the bar back to 0.
    void BeginFile(int index);
    // Escape presses Cancel, as it does in any dialog; the window itself stays until the work ends.
    void reject() override;
    // The file being rewritten; -1 before the first.
    int CurrentFile = -1;
};
