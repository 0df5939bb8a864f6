/*
 * Shows how far a print run has come and records the user's wish to stop it. The run pushes page,
 * name and error text in through the setters and has to look at Cancelled itself, because nothing
 * here interrupts it.
 */
#include "correspondence/fmmergeprintstatus.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/footbuttons.h"

TfmMergePrintStatus::TfmMergePrintStatus(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmMergePrintStatus"));
    setWindowTitle(QStringLiteral("Print Status"));
    // There is no close button in the title bar, so the user's way out is Cancel or Esc, and both
    // end in reject.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    PageCount = new QLabel(QStringLiteral("1"), this);
    MemberName = new QLabel(this);
    MemberName->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
    ErrorLine = new QLabel(this);
    ErrorLine->setStyleSheet(QStringLiteral("color: #b00000"));
    ErrorLine->hide();
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Page:"), PageCount);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MemberName);
    layout->addWidget(ErrorLine);
    CancelBtn = ui::addFootButtons(this, layout, {.captions = {QStringLiteral("Cancel")}, .alignment = ui::FootAlignment::Centre, .leading = {}}).first();
    connect(CancelBtn, &QPushButton::clicked, this, &TfmMergePrintStatus::reject);
}

void TfmMergePrintStatus::setPage(int page)
{
    PageCount->setText(QString::number(page));
}

void TfmMergePrintStatus::setMemberName(const QString &name)
{
    MemberName->setText(name);
}

void TfmMergePrintStatus::showError(const QString &text)
{
    ErrorLine->setText(text);
    ErrorLine->show();
}

// Does not call QDialog::reject, so the window stays open after Cancel or Esc.
void TfmMergePrintStatus::reject()
{
    // The run closes the window; Cancel only asks it to stop.
    Cancelled = true;
    // Shows that the request was taken. Neither the button nor the flag is reset here, so a new
    // run needs a new window.
    CancelBtn->setEnabled(false);
}
