#include "shell/fminitializationstartup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/fmmain.h"

TfmInitializationStartup::TfmInitializationStartup(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Setup"));
    lblPrompt = new QLabel(QStringLiteral("Select Your Workstation's Deployment Method"), this);
    lbMethods = new QListWidget(this);
    lbMethods->addItems(DeploymentMethodTexts());
    lbMethods->setSelectionMode(QAbstractItemView::SingleSelection);
    lbMethods->setCurrentRow(0);
    btnSave = new QPushButton(QStringLiteral("&Save"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnSave->setDefault(true);
    connect(btnSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lbMethods, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addWidget(lbMethods);
    layout->addLayout(buttons);
}

int TfmInitializationStartup::selectedMethod() const
{
    return std::max(0, lbMethods->currentRow());
}

void TfmInitializationStartup::setSelectedMethod(int method)
{
    if (method >= 0 && method < lbMethods->count())
        lbMethods->setCurrentRow(method);
}
