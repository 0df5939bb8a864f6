/*
 * Asks whether to leave the program and remembers the "Don't ask me again" tick in the user
 * settings. The tick is read each time the dialog is shown and written each time it finishes; the
 * answer itself is the dialog's result.
 */
#include "shell/fmexitprogram.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "shell/core/appcontext.h"

TfmExitProgram *fmExitProgram = nullptr;

TfmExitProgram::TfmExitProgram(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    fmExitProgram = this;
    setWindowTitle(QStringLiteral("Exit Program"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    lblQuestion = new QLabel(QStringLiteral("Exit Program Selected. Are you sure?"), this);
    cbExitProgram = new QCheckBox(QStringLiteral("Don't ask me again"), this);
    btnYes = new QPushButton(QStringLiteral("&Yes"), this);
    btnYes->setDefault(true);
    btnNo = new QPushButton(QStringLiteral("&No"), this);
    connect(btnYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnNo, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNo);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblQuestion);
    layout->addWidget(cbExitProgram);
    layout->addLayout(buttons);
}

TfmExitProgram::~TfmExitProgram()
{
    // If a newer dialog has taken over the pointer, destroying this one must leave it alone.
    if (fmExitProgram == this)
        fmExitProgram = nullptr;
}

void TfmExitProgram::showEvent(QShowEvent *event)
{
    // Only the exact text "True" ticks the box; a missing key or "true" leaves it clear.
    if (m_ctx.UserIni)
        cbExitProgram->setChecked(m_ctx.UserIni->readString(QString::fromLatin1(Section),
                                                            QString::fromLatin1(CheckedKey)) == QStringLiteral("True"));
    // The size must be settled first, since centring subtracts half of it: with a screen centre of
    // (959, 519), a 300 by 120 dialog moves to (810, 460).
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

// Both accept() and reject() end here, so the tick is saved after No or Escape too.
void TfmExitProgram::done(int result)
{
    if (m_ctx.UserIni)
        m_ctx.UserIni->writeString(QString::fromLatin1(Section), QString::fromLatin1(CheckedKey),
                                   cbExitProgram->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    QDialog::done(result);
}
