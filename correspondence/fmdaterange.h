#pragma once

// "Date Range": two dates, from and through, for the print runs that take a range of batch or
// product dates. The dates may be typed in either order; range() puts them in order.
//
//   TfmDateRange dlg(this);
//   if (dlg.exec() == QDialog::Accepted) print(dlg.range());

#include <QDialog>

#include "correspondence/printqueue.h"

class QDateEdit;
class QPushButton;

class TfmDateRange : public QDialog
{
    Q_OBJECT
public:
    explicit TfmDateRange(QWidget *parent = nullptr);

    // The two dates, the earlier first.
    DateRange range() const;

    QDateEdit *FromDate = nullptr;   // "&From", today when the dialog is made
    QDateEdit *ThruDate = nullptr;   // "&Thru", today when the dialog is made
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
};
