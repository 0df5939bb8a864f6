#pragma once

// The report status window: lives for the whole run, shown while reports are made.

#include <QDialog>

class TfrmPrintStatus : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPrintStatus(QWidget *parent = nullptr);
    ~TfrmPrintStatus() override;
};

extern TfrmPrintStatus *frmPrintStatus;
