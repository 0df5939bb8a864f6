#pragma once

// The batch date of queued letters, labels and envelopes: the date the items wait for in their
// queue. The caller names what is queued ("Batch Labels", the client's name, the document) and
// reads the date after OK.

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

class TfmBatchDate : public QDialog
{
    Q_OBJECT
public:
    explicit TfmBatchDate(QWidget *parent = nullptr);

    // The document-name line and its caption, for queues of items without a document.
    void hideDocumentName();

    QLabel *ClientNameLabel = nullptr;
    QLabel *ClientName = nullptr;
    QLabel *DocumentNameLabel = nullptr;
    QLabel *DocumentName = nullptr;
    QDateEdit *BatchDate = nullptr;     // today when the dialog is made
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
};
