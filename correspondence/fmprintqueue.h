#pragma once

// "Letter Queue", "Label Queue" and "Envelope Queue": the items queued under a batch date by the
// Quick Write and member-list windows. The user changes an item's batch date or removes it, and
// prints the pending items one at a time (letters), for a range of batch dates, or all at once.
// Printed items stay in the queue as history, shown with " Show &History".
//
//   main.setToolWindowCommand(main.Letters1, [&main](int) { return new TfmPrintQueue(main, QueueKind::Letters); });

#include <QPrinter>
#include <QWidget>

#include "correspondence/printqueue.h"
#include "platform/report/printjob.h"

class AppContext;
class QCheckBox;
class QPushButton;
class QTableWidget;

namespace ui {
class FormStorage;
}

class TfmPrintQueue : public QWidget
{
    Q_OBJECT
public:
    TfmPrintQueue(AppContext &ctx, QueueKind kind, QWidget *parent = nullptr);
    ~TfmPrintQueue() override;

    QueueKind kind() const { return m_kind; }

    QTableWidget *QueueGrid = nullptr;
    QCheckBox *ShowHistory = nullptr;      // " Show &History"
    QPushButton *EditBtn = nullptr, *DeleteBtn = nullptr, *SingleBtn = nullptr, *RangeBtn = nullptr,
                *AllBtn = nullptr;         // "&Single": letters only

    // Where labels and envelopes go: printer or PDF file, asked unless a caller (a test) decides.
    report::PrintOptions LabelOutput;
    report::PrintOptions EnvelopeOutput;
    // The printer letters go to (the print dialog's choice, copies included).
    QPrinter &printer() { return m_printer; }

    // The items shown, in grid order, and the one the grid stands on (nullptr: none).
    const QList<QueueItem> &items() const { return m_items; }
    const QueueItem *currentItem() const;

    // Reads the queue again (pending items, or all of them with " Show &History"), keeping the
    // grid on the item it stood on when that is still shown.
    void RefreshQueue();

    void EditBtnClick();
    void DeleteBtnClick();
    void SingleBtnClick();
    void RangeBtnClick();
    void AllBtnClick();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext &m_ctx;
    QueueKind m_kind;
    ui::FormStorage *m_storage = nullptr;
    QPrinter m_printer;
    QList<QueueItem> m_items;
    bool m_opened = false;

    void reread(const QueueItem *keep);
    void fillGrid(const QueueItem *keep);
    void goToFirstFromToday();
    void sizeColumns();
    // Prints the pending ones of `items`; the grid is read again afterwards.
    void printItems(const QList<QueueItem> &items);
    void printLetters(const QList<QueueItem> &items, bool single);
    void printLabels(const QList<QueueItem> &items);
    void printEnvelopes(const QList<QueueItem> &items);
};
