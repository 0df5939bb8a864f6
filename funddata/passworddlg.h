#pragma once

// "Access Authentication": asks for the download manager's access password until it is typed
// right or the user cancels.

#include <functional>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace funddata {

class TPasswordDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TPasswordDlg(QWidget *parent = nullptr);

    // Set by the caller: true when the typed text is the password.
    std::function<bool(const QString &typed)> checkPassword;

    QLabel *Label1;
    QLineEdit *Password;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    void OKBtnClick();
};

} // namespace funddata
