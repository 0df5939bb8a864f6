/*
 * Builds the foot row shared by small dialogs and wires Cancel to reject; the accepting button is
 * left unconnected, so the caller must connect it. The dialog owns both buttons through their
 * parent.
 */
#include "clients/dialogbuttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

void addFootButtons(QDialog *dialog, QBoxLayout *layout, QPushButton *&accept, QPushButton *&cancel,
                    const QString &acceptText, const QString &cancelText)
{
    auto *row = new QHBoxLayout;
    accept = new QPushButton(acceptText, dialog);
    accept->setObjectName(QStringLiteral("OKBtn"));
    cancel = new QPushButton(cancelText, dialog);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    row->addStretch();
    row->addWidget(accept);
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}
