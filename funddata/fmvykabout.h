#pragma once

// The download manager's About box.

#include <QDialog>

class QLabel;
class QPushButton;

namespace funddata {

class TfmVykAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfmVykAbout(QWidget *parent = nullptr);

    QLabel *ProductName = nullptr;
    QLabel *Version = nullptr;
    QPushButton *OKBtn = nullptr;
};

} // namespace funddata
