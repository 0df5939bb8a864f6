/*
 * Lets a print run be cancelled through a flag: the button only sets Aborted, which the run and
 * the report job read, while the job's start and finish show and hide the window.
 */
#include "correspondence/printabortdlg.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/ui/footbuttons.h"

TPrintAbortDlg::TPrintAbortDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintAbortDlg"));
    setWindowTitle(QStringLiteral("Printing"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    TextLabel = new QLabel(this);
    TextLabel->setWordWrap(true);
    TextLabel->setAlignment(Qt::AlignCenter);
    TextLabel->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TextLabel);
    CancelBtn = ui::addFootButtons(this, layout, {.captions = {QStringLiteral("Cancel")}, .alignment = ui::FootAlignment::Centre, .leading = {}}).first();
    connect(CancelBtn, &QPushButton::clicked, this, &TPrintAbortDlg::reject);
}

void TPrintAbortDlg::setText(const QString &text)
{
    TextLabel->setText(text);
}

QString TPrintAbortDlg::text() const
{
    return TextLabel->text();
}

void TPrintAbortDlg::reportStarted(const QString &)
{
    // A window the caller has already shown keeps its place and size.
    if (isVisible())
        return;
    // Sizing comes first because the centring below uses the window's final rectangle.
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
}

void TPrintAbortDlg::reject()
{
    // Stays up until the run ends, so that the run's last words (none, or a message) follow it.
    Aborted = true;
    // QDialog::reject is not called, as it would hide the window; Escape arrives here too.
    CancelBtn->setEnabled(false);
}
