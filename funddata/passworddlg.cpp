#include "funddata/passworddlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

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
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Password);
    layout->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &TPasswordDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TPasswordDlg::OKBtnClick()
{
    if (checkPassword && checkPassword(Password->text())) {
        accept();
        return;
    }
    // However many times it takes: only Cancel leaves without the password.
    ui::showError(QStringLiteral("Invalid Password"), this);
    Password->clear();
    Password->setFocus();
}

} // namespace funddata
