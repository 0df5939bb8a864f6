#pragma once

// The status window of a staging run: a heading, the file type and the record number being
// staged, and "&Cancel", which raises a flag the run polls after each line. The flag stays raised
// until the window is made anew. It stays on top, at a fixed size, while the run goes on behind.

#include <QDialog>

class QLabel;
class QPushButton;

namespace funddata {

class TfmDownloadStatus : public QDialog
{
    Q_OBJECT
public:
    explicit TfmDownloadStatus(QWidget *parent = nullptr);

    QLabel *Heading = nullptr;
    QLabel *RecordTypeLabel = nullptr;  // "Record Type:"
    QLabel *RecordType = nullptr;
    QLabel *RecordsLabel = nullptr;     // "Records Processed:"
    QLabel *RecordsProcessed = nullptr;
    QLabel *TrailerError = nullptr;     // "Trailer Error Encountered", hidden
    QPushButton *CancelBtn = nullptr;   // "&Cancel"

    bool Cancelled = false;

protected:
    void reject() override; // Escape and the frame's close button cancel too
};

} // namespace funddata
