/*
 * Asks for one date, today unless changed, in a modal form whose two caption values the caller
 * fills in before showing it. The date is read back from the public date field after OK; the
 * dialog itself queues nothing.
 */
#include "correspondence/fmbatchdate.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/os/clock.h"
#include "platform/ui/footbuttons.h"

TfmBatchDate::TfmBatchDate(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmBatchDate"));
    setWindowTitle(QStringLiteral("Batch Letters"));
    ClientName = new QLabel(this);
    DocumentName = new QLabel(this);
    BatchDate = new QDateEdit(this);
    BatchDate->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    BatchDate->setCalendarPopup(true);
    // Fixed to Sunday, as the calendar would otherwise start its weeks by the user's locale.
    BatchDate->calendarWidget()->setFirstDayOfWeek(Qt::Sunday);
    BatchDate->setDate(os::today());

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Client Name"), ClientName);
    form->addRow(QStringLiteral("Document Name"), DocumentName);
    form->addRow(QStringLiteral("Batch &Date"), BatchDate);
    // addRow made the captions itself, so they are fetched back here for the caller to rename or
    // hide.
    ClientNameLabel = qobject_cast<QLabel *>(form->labelForField(ClientName));
    DocumentNameLabel = qobject_cast<QLabel *>(form->labelForField(DocumentName));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(fontMetrics().averageCharWidth() * 48);
}

void TfmBatchDate::hideDocumentName()
{
    DocumentName->hide();
    // labelForField gives null when a row has no label, hence the test.
    if (DocumentNameLabel)
        DocumentNameLabel->hide();
}
