/*
 * Lays out three upper-case text boxes and hands their contents back unchanged through the
 * accessors. It does no searching or checking of its own: OK accepts even when the boxes are
 * empty, so the caller has to cope with empty strings.
 */
#include "clients/fmfindlastname.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "clients/windowsupport.h"
#include "platform/ui/footbuttons.h"

TfmFindLastName::TfmFindLastName(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Find"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    struct Box
    {
        QLineEdit **edit;
        const char *caption;
        int width; // of the column searched
    };
    // Each entry holds the address of a member pointer, so the loop creates the box and stores it
    // in that member at once. The width caps typing, so a last name stops at 25 characters and the
    // initial at 1.
    for (const Box &b : {Box{&EditLastName, "&Last Name", 25}, Box{&EditFirstName, "&First Name", 15},
                         Box{&EditMI, "&Middle Initial", 1}}) {
        *b.edit = new QLineEdit(this);
        (*b.edit)->setMaxLength(b.width);
        setUpperCase(*b.edit);
        auto *label = new QLabel(QString::fromLatin1(b.caption), this);
        label->setBuddy(*b.edit);
        form->addRow(label, *b.edit);
    }
    layout->addLayout(form);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

QString TfmFindLastName::LastName() const
{
    return EditLastName->text();
}

QString TfmFindLastName::FirstName() const
{
    return EditFirstName->text();
}

QString TfmFindLastName::MI() const
{
    return EditMI->text();
}
