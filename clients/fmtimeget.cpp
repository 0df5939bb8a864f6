/*
 * Lets the user pick a start time and a duration with one drag over a list of five-minute entries.
 * The caller fills the Pick fields before exec(); showEvent puts the date and time into the
 * caption, and OKBtnClick replaces the time and duration from the selected rows before accepting.
 * The column grid is recomputed on show and on each resize.
 */
#include "clients/fmtimeget.h"

#include <algorithm>

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "clients/activityrules.h"
#include "platform/os/datetimeformat.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "shell/core/appcontext.h"

namespace {
constexpr int VisibleColumns = 4;
}

TfmTimeGet::TfmTimeGet(AppContext &, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmTimeGet"));
    resize(440, 420);
    auto *layout = new QVBoxLayout(this);

    ListBoxTime = new QListWidget(this);
    ListBoxTime->setObjectName(QStringLiteral("ListBoxTime"));
    ListBoxTime->setToolTip(QStringLiteral("Click and drag to set duration"));
    // Four columns side by side, the list running down each and on into the next.
    ListBoxTime->setFlow(QListView::TopToBottom);
    ListBoxTime->setWrapping(true);
    ListBoxTime->setResizeMode(QListView::Adjust);
    ListBoxTime->setUniformItemSizes(true);
    ListBoxTime->setSelectionMode(QAbstractItemView::ContiguousSelection);
    ListBoxTime->addItems(TimePickerEntries());
    layout->addWidget(ListBoxTime, 1);

    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    // Drops the button's connections to this dialog, so that a click reaches accept() only through
    // OKBtnClick, after the pick is stored.
    disconnect(OKBtn, nullptr, this, nullptr);
    connect(OKBtn, &QPushButton::clicked, this, &TfmTimeGet::OKBtnClick);
    connect(ListBoxTime, &QListWidget::itemDoubleClicked, this, &TfmTimeGet::OKBtnClick);

    ui::attachPlacement(this, QStringLiteral("TimeRangeSelectionWindow"))->activate();
}

void TfmTimeGet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QString caption = os::formatDateTime(QStringLiteral("mmm d,yyyy"), QDateTime(PickDate, QTime(0, 0)));
    if (PickTime.isValid())
        caption += QStringLiteral(" - ") + os::formatDateTime(QStringLiteral("h:mm am/pm"), QDateTime(PickDate, PickTime));
    setWindowTitle(caption);
    // The focus starts on the morning's usual first hour, with nothing picked yet.
    ListBoxTime->clearSelection();
    // NoUpdate moves the current row without selecting it, so OK pressed straight away still finds
    // no selection.
    ListBoxTime->setCurrentRow(TimePickerFirstFocus, QItemSelectionModel::NoUpdate);
    ListBoxTime->scrollToItem(ListBoxTime->item(TimePickerFirstFocus), QAbstractItemView::PositionAtTop);
    ListBoxTime->setFocus();
    layoutColumns();
}

void TfmTimeGet::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutColumns();
}

void TfmTimeGet::layoutColumns()
{
    // A viewport 402 pixels wide gives (402 - 2) / 4 = 100 a column; under 162 the floor of 40
    // holds.
    const int width = std::max(40, (ListBoxTime->viewport()->width() - 2) / VisibleColumns);
    ListBoxTime->setGridSize(QSize(width, ListBoxTime->fontMetrics().height() + 4));
}

void TfmTimeGet::OKBtnClick()
{
    QList<int> rows;
    for (const QListWidgetItem *item : ListBoxTime->selectedItems())
        rows << ListBoxTime->row(item);
    if (!rows.isEmpty()) {
        // The selection comes in no promised order; sorted, the topmost row is the start whichever
        // way the user dragged.
        std::sort(rows.begin(), rows.end());
        PickTime = TimePickerEntryTime(ListBoxTime->item(rows.first())->text());
        // Three rows give 10 minutes, a single row gives 0.
        PickDuration = int(rows.size() - 1) * 5;
    }
    accept();
}
