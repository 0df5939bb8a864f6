/*
 * Builds the progress window that a long run fills in through its public labels; the Cancel
 * button, Escape and the frame's close button set Cancelled and grey the button but leave the
 * window up, so the code doing the work must read the flag and take the window down itself.
 */
#include "funddata/fmdownloadstatus.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "platform/ui/footbuttons.h"

namespace funddata {

TfmDownloadStatus::TfmDownloadStatus(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Status"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    Heading = new QLabel(this);
    Heading->setAlignment(Qt::AlignCenter);
    Heading->setWordWrap(true);
    Heading->setMinimumWidth(360);
    layout->addWidget(Heading);
    auto *grid = new QGridLayout;
    RecordTypeLabel = new QLabel(QStringLiteral("Record Type:"), this);
    RecordType = new QLabel(this);
    RecordsLabel = new QLabel(QStringLiteral("Records Processed:"), this);
    RecordsProcessed = new QLabel(this);
    grid->addWidget(RecordTypeLabel, 0, 0);
    grid->addWidget(RecordType, 0, 1);
    grid->addWidget(RecordsLabel, 1, 0);
    grid->addWidget(RecordsProcessed, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    TrailerError = new QLabel(QStringLiteral("Trailer Error Encountered"), this);
    TrailerError->hide();
    layout->addWidget(TrailerError);
    CancelBtn = ui::addFootButtons(this, layout, {.captions = {QStringLiteral("&Cancel")},
                                                  .alignment = ui::FootAlignment::Centre, .leading = {}})
                    .first();
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        Cancelled = true;
        CancelBtn->setEnabled(false);
    });
    // The window follows its size hint, so it grows when TrailerError is shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The base reject() is not called, since it would hide the window; QDialog ignores a close request
// when the dialog is still visible afterwards.
void TfmDownloadStatus::reject()
{
    Cancelled = true;
    CancelBtn->setEnabled(false);
}

} // namespace funddata
