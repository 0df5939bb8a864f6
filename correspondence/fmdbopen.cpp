/*
 * Shows a sorted list of names and hands back the chosen one as text. The caller fills the list
 * before showing it and reads the choice afterwards; an empty string means no choice.
 */
#include "correspondence/fmdbopen.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/footbuttons.h"

TfmDBOpen::TfmDBOpen(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmDBOpen"));
    setWindowTitle(QStringLiteral("Mass Mailing -"));
    FileNameList = new QListWidget(this);
    // Sorting moves items as they are added, so a row number says nothing about the order of
    // insertion; the choice is therefore returned by name.
    FileNameList->setSortingEnabled(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FileNameList, 1);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    connect(OKBtn, &QPushButton::clicked, this, &TfmDBOpen::OKBtnClick);
    resize(fontMetrics().averageCharWidth() * 44, fontMetrics().lineSpacing() * 18);
}

QString TfmDBOpen::selectedName() const
{
    // An item can be current, holding the keyboard focus, without being selected; only a selected
    // one counts as a choice.
    const QListWidgetItem *item = FileNameList->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void TfmDBOpen::OKBtnClick()
{
    if (!selectedName().isEmpty())
        accept();
}
