/*
 * Builds a modal password prompt that the OK button closes only when the caller's checkPassword
 * approves the typed text. The caller has to set that function before showing the dialog.
 */
#include "funddata/passworddlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"

namespace funddata {

TPasswordDlg::TPasswordDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Access Authentication"));
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Enter password:"), this);
    Password = new QLineEdit(this);
    Password->setEchoMode(QLineEdit::Password);
    Label1->setBuddy(Password);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Password);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("OK"), QStringLiteral("Cancel"));
    connect(OKBtn, &QPushButton::clicked, this, &TPasswordDlg::OKBtnClick);
}

void TPasswordDlg::OKBtnClick()
{
    // An unset checkPassword is treated as a wrong password: the test comes first because calling
    // an empty std::function throws.
    if (checkPassword && checkPassword(Password->text())) {
        accept();
        return;
    }
    // However many times it takes: only Cancel leaves without the password.
    ui::showError(QStringLiteral("Invalid Password"), this);
    // The rejected text is removed and the cursor put back, so the next try starts from an empty
    // field.
    Password->clear();
    Password->setFocus();
}

} // namespace funddata
