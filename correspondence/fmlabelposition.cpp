/*
 * A modal dialog takes a row and a column, and AskStartPosition runs it once for a label style and
 * hands the pair back. Entries the style leaves without a choice are disabled before the dialog is
 * shown, and the values are read only after OK.
 */
#include "correspondence/fmlabelposition.h"

#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/ui/footbuttons.h"
#include "shell/core/printstyles.h"

TfmLabelPosition::TfmLabelPosition(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmLabelPosition"));
    setWindowTitle(QStringLiteral("Label Start Position"));
    setToolTip(QStringLiteral("Change to move the starting row or column label"));
    // Counted from 1; two digits of rows, one of columns. A start beyond the sheet is taken as
    // its last row or column by the sheet itself.
    StartRow = new QSpinBox(this);
    StartRow->setRange(1, 99);
    StartRow->setValue(1);
    StartColumn = new QSpinBox(this);
    StartColumn->setRange(1, 9);
    StartColumn->setValue(1);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Starting Row"), StartRow);
    form->addRow(QStringLiteral("Starting Column"), StartColumn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    OKBtn->setToolTip(QStringLiteral("Accept Row & Column Settings"));
    CancelBtn->setToolTip(QStringLiteral("Sets Row & Column To 1,1"));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

LabelStart AskStartPosition(const TLabelStyle &style, QWidget *owner)
{
    TfmLabelPosition dlg(owner);
    // A count of 0 is treated like 1, so a style without a usable count still gets a plain first
    // column.
    if (style.NumberAcross <= 1)
        dlg.StartColumn->setEnabled(false);
    if (style.LabelType == 0)
        dlg.StartRow->setEnabled(false);
    // Closing the window counts as Cancel. The spin boxes cannot go below 1, so -1 can never be
    // mistaken for an accepted choice.
    if (dlg.exec() != QDialog::Accepted)
        return {-1, -1};
    // A disabled entry keeps its 1.
    return {dlg.StartRow->isEnabled() ? dlg.StartRow->value() : 1,
            dlg.StartColumn->isEnabled() ? dlg.StartColumn->value() : 1};
}
