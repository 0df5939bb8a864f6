/*
 * Builds a small dialog with one text field for page ranges and an OK button that accepts it. The
 * text in Pages is neither parsed nor checked here, so whoever reads it must expect free input.
 */
#include "correspondence/fmprintselection.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/footbuttons.h"

TfmPrintSelection::TfmPrintSelection(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPrintSelection"));
    setWindowTitle(QStringLiteral("Print Selection"));
    Pages = new QLineEdit(QStringLiteral("1-99"), this);
    auto *label = new QLabel(QStringLiteral("Pages: (like '1,3,5,8-13')"), this);
    label->setBuddy(Pages);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(Pages);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}
