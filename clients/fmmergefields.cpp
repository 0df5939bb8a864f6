/*
 * Lists the names from MergeFieldNames and, on OK, copies the chosen position and text into public
 * members for the caller to read.
 */
#include "clients/fmmergefields.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "clients/mergefields.h"
#include "platform/ui/footbuttons.h"

TfmMergeFields::TfmMergeFields(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Merge Fields"));
    auto *layout = new QVBoxLayout(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->addItems(MergeFieldNames());
    layout->addWidget(ListBox1);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    connect(OKBtn, &QPushButton::clicked, this, &TfmMergeFields::okClicked);
    resize(260, 420);
}

void TfmMergeFields::okClicked()
{
    // Without a chosen entry the picker stays open.
    const int row = ListBox1->currentRow();
    // A list can have a current row that is not selected, so both are tested.
    if (row < 0 || !ListBox1->currentItem() || !ListBox1->currentItem()->isSelected())
        return;
    // The index counts from zero, so the first name gives 0, and it follows the order of
    // MergeFieldNames.
    FieldIndex = row;
    FieldName = ListBox1->item(row)->text();
    accept();
}
