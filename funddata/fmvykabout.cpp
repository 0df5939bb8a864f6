/*
 * Fills the About box with a product name, the running program's version where it has one, and a
 * single OK button that accepts the dialog.
 */
#include "funddata/fmvykabout.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include "platform/ui/footbuttons.h"

namespace funddata {

TfmVykAbout::TfmVykAbout(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About"));
    auto *layout = new QVBoxLayout(this);
    ProductName = new QLabel(QStringLiteral("Quorvin Software - Vyk Download Manager"), this);
    QFont big = ProductName->font();
    big.setBold(true);
    // Relative to the label's own font, so it follows the desktop's setting: 10 points become
    // 12.5.
    big.setPointSizeF(big.pointSizeF() * 1.25);
    ProductName->setFont(big);
    ProductName->setAlignment(Qt::AlignCenter);
    layout->addWidget(ProductName);
    const QString version = QCoreApplication::applicationVersion();
    Version = new QLabel(version.isEmpty() ? QString() : QStringLiteral("Version %1").arg(version), this);
    Version->setAlignment(Qt::AlignCenter);
    Version->setVisible(!version.isEmpty());
    layout->addWidget(Version);
    layout->addSpacing(8);
    OKBtn = ui::addFootButtons(this, layout, {.captions = {QStringLiteral("&OK")}, .alignment = ui::FootAlignment::Centre, .leading = {}})
                .first();
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    // The dialog takes exactly the layout's size hint, so it cannot be resized and shrinks when
    // the version line is hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace funddata
