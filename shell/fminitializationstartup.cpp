/*
 * Asks for the workstation's deployment method with a single-choice list and hands back the row
 * number. A caller may preselect a row, runs the dialog, and reads selectedMethod() after it is
 * accepted; nothing is stored here.
 */
#include "shell/fminitializationstartup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/footbuttons.h"
#include "shell/fmmain.h"

TfmInitializationStartup::TfmInitializationStartup(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Setup"));
    lblPrompt = new QLabel(QStringLiteral("Select Your Workstation's Deployment Method"), this);
    lbMethods = new QListWidget(this);
    lbMethods->addItems(DeploymentMethodTexts());
    lbMethods->setSelectionMode(QAbstractItemView::SingleSelection);
    // Starts with a row selected, so saving at once gives method 0.
    lbMethods->setCurrentRow(0);
    // A double click selects the row and accepts in one step, like Save.
    connect(lbMethods, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addWidget(lbMethods);
    std::tie(btnSave, btnCancel) = ui::addAcceptCancel(this, layout, QStringLiteral("&Save"));
    connect(btnSave, &QPushButton::clicked, this, &QDialog::accept);
}

// With no current row the list reports -1, which is raised to 0, so callers never get a negative
// method.
int TfmInitializationStartup::selectedMethod() const
{
    return std::max(0, lbMethods->currentRow());
}

// A number outside the list is ignored and the present selection stays.
void TfmInitializationStartup::setSelectedMethod(int method)
{
    if (method >= 0 && method < lbMethods->count())
        lbMethods->setCurrentRow(method);
}
