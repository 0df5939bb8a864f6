#include "clients/fmwpprop.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/wp/editor.h"

TfmWPProp::TfmWPProp(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Document Properties"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    Title = new QLineEdit(this);
    Title->setObjectName(QStringLiteral("Title"));
    Comment = new QLineEdit(this);
    Comment->setObjectName(QStringLiteral("Comment"));
    Subject = new QLineEdit(this);
    Subject->setObjectName(QStringLiteral("Subject"));
    form->addRow(QStringLiteral("Title"), Title);
    form->addRow(QStringLiteral("Comment"), Comment);
    form->addRow(QStringLiteral("Subject"), Subject);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfmWPProp::EditDocumentProperties(wp::Editor *editor, QWidget *parent)
{
    TfmWPProp dlg(parent);
    const wp::DocumentInfo info = editor->documentInfo();
    dlg.Title->setText(info.title);
    dlg.Comment->setText(info.comment);
    dlg.Subject->setText(info.subject);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (!editor->beginChange())
        return false;
    editor->setDocumentInfo({dlg.Title->text(), dlg.Subject->text(), dlg.Comment->text()});
    return true;
}
