/*
 * Builds a small modal-style box from a picture, a fixed version text and an OK button that closes
 * it with the accepted result.
 */
#include "reportcenter/frmabout.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace reportcenter {

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    auto *picture = new QLabel(this);
    // The style's own icon stands in where the desktop theme has no such document icon.
    picture->setPixmap(QIcon::fromTheme(QStringLiteral("x-office-document"), style()->standardIcon(QStyle::SP_FileDialogDetailedView))
                           .pixmap(64, 64));
    picture->setAlignment(Qt::AlignCenter);
    auto *version = new QLabel(QStringLiteral("Version 3.0  Build Date: 1-7-2008"), this);
    version->setAlignment(Qt::AlignCenter);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(version);
    layout->addWidget(buttons);
    // Ties the box to the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace reportcenter
