#include "shell/frmprintstatus.h"

TfrmPrintStatus *frmPrintStatus = nullptr;

TfrmPrintStatus::TfrmPrintStatus(QWidget *parent) : QDialog(parent)
{
    frmPrintStatus = this;
}

TfrmPrintStatus::~TfrmPrintStatus()
{
    if (frmPrintStatus == this)
        frmPrintStatus = nullptr;
}
