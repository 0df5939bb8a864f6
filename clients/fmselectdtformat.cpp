/*
 * Fills a list with the current moment written in a fixed set of patterns and returns the text of
 * the chosen line. The caller gets finished text, so neither the pattern nor the time itself has
 * to be passed on.
 */
#include "clients/fmselectdtformat.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/os/clock.h"
#include "platform/os/datetimeformat.h"
#include "platform/ui/footbuttons.h"

TfmSelectDTFormat::TfmSelectDTFormat(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select Date/Time"));
    auto *layout = new QVBoxLayout(this);
    TextListBox1 = new QListWidget(this);
    TextListBox1->setObjectName(QStringLiteral("TextListBox1"));
    layout->addWidget(TextListBox1);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    // OK is accepted without a chosen line too; SelectedText is then empty. A double click on a
    // line counts as choosing it and pressing OK.
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(TextListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    resize(300, 420);
}

const QStringList &TfmSelectDTFormat::StrHolder1()
{
    // The list is built once and shared by all instances. Its order is the order of the lines. In
    // these patterns mm is the month and nn the minutes.
    static const QStringList patterns = {
        "mm/dd/yyyy", "m/d/yyyy", "m-d-yyyy", "mm-dd-yyyy", "mmm d, yyyy", "mmmm d, yyyy", "dd-mmm-yyyy",
        "mmmm, yyyy", "mmmm, yy", "mmm-yyyy", "mmm-yy", "dd mmmm, yyyy", "dddd, mmmm d, yyyy",
        "mm/dd/yyyy - hh:nnam/pm", "mm/dd/yyyy - h:nnam/pm", "mm/dd/yyyy - hh:nna/p", "mm/dd/yyyy - h:nna/p",
        "mmddyyyy.hh:nn:ss ",
    };
    return patterns;
}

void TfmSelectDTFormat::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The lines are made once, when the dialog is first shown.
    if (m_built)
        return;
    m_built = true;
    // Read once for all lines, so they show the same moment even if a second passes while they are
    // made.
    const QDateTime now = os::now();
    for (const QString &pattern : StrHolder1())
        TextListBox1->addItem(os::formatDateTime(pattern, now));
}

QString TfmSelectDTFormat::SelectedText() const
{
    const QListWidgetItem *item = TextListBox1->currentItem();
    // A current line that is not selected counts as no choice.
    return item && item->isSelected() ? item->text() : QString();
}
