/*
 * Builds the log window of one mail send and appends lines to it. The list widget is the only
 * store: AddLine() writes rows to it and Lines() reads their text back, oldest first.
 */
#include "correspondence/fmemailsendprogress.h"

#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/footbuttons.h"

TfmEmailSendProgress::TfmEmailSendProgress(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmEmailSendProgress"));
    setWindowTitle(QStringLiteral("Sending Electronic Mail Message..."));
    resize(520, 300);
    auto *layout = new QVBoxLayout(this);
    LogBox = new QListWidget(this);
    LogBox->setObjectName(QStringLiteral("LogBox"));
    LogBox->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(LogBox, 1);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    layout->addWidget(ProgressBar);
    ui::FootRow foot;
    foot.captions = {QStringLiteral("&Close")};
    CloseBtn = ui::addFootButtons(this, layout, foot).value(0);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
}

// Trimming comes before the add, so a long log settles at 201 rows: at 200 nothing goes and the
// new line is the 201st, and the next call drops one and adds one. takeItem() hands the row to the
// caller, hence the delete.
void TfmEmailSendProgress::AddLine(const QString &line)
{
    // A box that already holds more than its 200 lines loses the oldest down to 200 first.
    while (LogBox->count() > MaxLines)
        delete LogBox->takeItem(0);
    LogBox->addItem(line);
    LogBox->scrollToBottom();
}

QStringList TfmEmailSendProgress::Lines() const
{
    QStringList out;
    for (int i = 0; i < LogBox->count(); ++i)
        out << LogBox->item(i)->text();
    return out;
}
