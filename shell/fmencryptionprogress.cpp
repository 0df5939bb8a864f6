/*
 * Carries a cancel from the user to the running work: the button only records the request, and the
 * work learns of it when Progress() returns false.
 */
#include "shell/fmencryptionprogress.h"

#include <QLayout>
#include <QProgressBar>
#include <QPushButton>

TfmEncryptionProgress::TfmEncryptionProgress(QWidget *owner) : TfmProgress(owner)
{
    // CustomizeWindowHint without a close hint leaves the title bar with no close button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setWindowTitle(QStringLiteral("Encrypting Databases"));
    // Nothing else of the program may be used while the databases are away.
    setWindowModality(Qt::ApplicationModal);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setCursor(Qt::ArrowCursor);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { RequestCancel(); });
    layout()->addWidget(CancelBtn);
    layout()->setAlignment(CancelBtn, Qt::AlignHCenter);
}

bool TfmEncryptionProgress::Progress(int percent)
{
    setPosition(percent);
    if (!CancelRequested())
        return true;
    setStatusText(QStringLiteral("Processing Cancelled by User, please wait..."));
    CancelBtn->setEnabled(false);
    return false;
}

void TfmEncryptionProgress::reject()
{
    // QDialog::reject() is deliberately not called, as it would hide the window during the work.
    // Once Progress() has disabled the button, Escape does nothing.
    if (CancelBtn->isEnabled())
        CancelBtn->click();
}

void TfmEncryptionProgress::BeginFile(int index)
{
    CurrentFile = index;
    setPosition(0);
    CancelRequested();
}
