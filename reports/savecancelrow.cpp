/*
 * Appends a row with Save and then Cancel, pushed to the end by a stretch; connecting the two
 * returned buttons is left to the caller.
 */
#include "reports/savecancelrow.h"

#include <QBoxLayout>
#include <QPushButton>

std::pair<QPushButton *, QPushButton *> addSaveCancelRow(QWidget *dialog, QBoxLayout *layout)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *save = new QPushButton(QStringLiteral("&Save"), dialog);
    save->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), dialog);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    return {save, cancel};
}
