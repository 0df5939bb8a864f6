#include "clients/fmmergefields.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "clients/mergefields.h"

TfmMergeFields::TfmMergeFields(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Merge Fields"));
    auto *layout = new QVBoxLayout(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->addItems(MergeFieldNames());
    layout->addWidget(ListBox1);
    auto *buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &TfmMergeFields::okClicked);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(260, 420);
}

void TfmMergeFields::okClicked()
{
    // Without a chosen entry the picker stays open.
    const int row = ListBox1->currentRow();
    if (row < 0 || !ListBox1->currentItem() || !ListBox1->currentItem()->isSelected())
        return;
    FieldIndex = row;
    FieldName = ListBox1->item(row)->text();
    accept();
}
