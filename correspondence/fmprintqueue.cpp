/*
 * Shows one print queue (letters, labels or envelopes) in a grid and prints its pending items. One
 * class serves the three kinds: m_kind selects the captions, the columns and the print routine.
 * The grid mirrors m_items row for row, so a grid row is also an index into that list; reread()
 * replaces the list and fillGrid() then rebuilds the rows. The print routines walk a list of their
 * own, claim an item through QueueRun before its output is made and release it when that output
 * fails. After a print command the grid is read again to show the new state.
 */
#include "correspondence/fmprintqueue.h"

#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "clients/mergefields.h"
#include "correspondence/addresslines.h"
#include "correspondence/envelopes.h"
#include "correspondence/fmbatchdate.h"
#include "correspondence/fmdaterange.h"
#include "correspondence/labelsheet.h"
#include "correspondence/printabortdlg.h"
#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/report/labels.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "platform/wp/editor.h"
#include "platform/wp/printing.h"
#include "shell/core/appcontext.h"

namespace {

// What differs between the three windows. The section text is both the object name and the name
// handed to attachPlacement, so the three windows do not share one stored placement.
struct KindLooks
{
    const char *caption;
    const char *section;
    const char *nameTitle;
    const char *printedFormat;
    const char *noun;                 // in the hints: "letter", "label", "envelope"
    // One entry per grid column, in column order: five for letters, which have the extra Document
    // Name column, and four for the other kinds. A column added in the constructor needs an entry
    // here too, since sizeColumns() leaves columns without one alone.
    QList<int> percent;               // column widths, percent of the grid's width
};

KindLooks looksOf(QueueKind kind)
{
    switch (kind) {
    case QueueKind::Letters:
        return {"Letter Queue", "LetterQueueWindow", "Client Name", "MM/d/yyyy - h:mmap", "letter", {12, 8, 25, 30, 21}};
    case QueueKind::Labels:
        return {"Label Queue", "LabelQueueWindow", "Client/Contact Name", "MM/dd/yyyy - h:mmap", "label", {15, 10, 40, 35}};
    case QueueKind::Envelopes:
        // Envelopes leave the switch and take the return below it, so the function returns a value
        // on every path.
        break;
    }
    return {"Envelope Queue", "EnvelopeQueueWindow", "Client/Contact Name", "MM/dd/yyyy - h:mmap", "envelope", {13, 12, 40, 31}};
}

// The batch date takes part in the comparison, so an item whose date was changed no longer matches
// its old copy. EditBtnClick therefore puts the new date into its copy before the grid looks for
// it.
bool sameItem(const QueueItem &a, const QueueItem &b)
{
    return a.DateToPrint == b.DateToPrint && a.UniqueID == b.UniqueID;
}

// Keeps the order of the input. Labels and envelopes are addressed by their position in this
// filtered list, so printed items must be out of it before the count is taken.
QList<QueueItem> pendingOf(const QList<QueueItem> &items)
{
    QList<QueueItem> pending;
    for (const QueueItem &item : items)
        if (item.pending())
            pending << item;
    return pending;
}

// The person rows that letters and envelopes are merged with and addressed to.
struct PersonTables
{
    db::Table client;
    db::Table depend;

    explicit PersonTables(db::Database &dbPELK)
        : client(dbPELK, QStringLiteral("CLIENT")), depend(dbPELK, QStringLiteral("DEPEND"))
    {
        // Both tables are opened on the primary key because find() passes its key values in that
        // order: the client alone, or the client followed by the dependent.
        for (db::Table *t : {&client, &depend}) {
            t->setReadOnly(true);
            t->setIndexName(QStringLiteral("idxPrimaryKey"));
            t->open();
        }
    }

    // The item's row, or nullptr when it is gone.
    db::Table *find(const QueueItem &item)
    {
        // A DependentID of 0 means the client in person. ClientID 12 with DependentID 3 looks up
        // {12, 3} in DEPEND; ClientID 12 with 0 looks up {12} in CLIENT. The returned pointer is
        // one of this struct's own tables, standing on the found row, so a later find() can move
        // it to another person.
        if (item.DependentID != 0)
            return depend.findKey({item.ClientID, item.DependentID}) ? &depend : nullptr;
        return client.findKey({item.ClientID}) ? &client : nullptr;
    }
};

} // namespace

TfmPrintQueue::TfmPrintQueue(AppContext &ctx, QueueKind kind, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_kind(kind)
{
    const KindLooks looks = looksOf(kind);
    const QString noun = QString::fromLatin1(looks.noun);
    setObjectName(QString::fromLatin1(looks.section));
    setWindowTitle(QString::fromLatin1(looks.caption));

    QueueGrid = new QTableWidget(this);
    QStringList titles = {QStringLiteral("Batch Date"), QStringLiteral("Seq #"), QString::fromLatin1(looks.nameTitle)};
    if (kind == QueueKind::Letters)
        titles << QStringLiteral("Document Name");
    titles << QStringLiteral("Date Printed");
    QueueGrid->setColumnCount(int(titles.size()));
    QueueGrid->setHorizontalHeaderLabels(titles);
    QueueGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QueueGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    QueueGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    QueueGrid->verticalHeader()->hide();
    QueueGrid->horizontalHeader()->setStretchLastSection(false);
    QueueGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QueueGrid->viewport()->installEventFilter(this);

    ShowHistory = new QCheckBox(QStringLiteral(" Show &History"), this);
    ShowHistory->setToolTip(QStringLiteral("Display previously printed queue items"));
    connect(ShowHistory, &QCheckBox::toggled, this, [this] { RefreshQueue(); });

    // The order of the captions must match the takeFirst() calls further down, which hand out the
    // buttons from the front. Letters have five captions and the other kinds four; the same test
    // on the kind guards both places, otherwise RangeBtn and AllBtn would be assigned the wrong
    // buttons.
    QStringList captions = {QStringLiteral("&Edit"), QStringLiteral("&Delete")};
    if (kind == QueueKind::Letters)
        captions << QStringLiteral("&Single");
    captions << QStringLiteral("&Range") << QStringLiteral("&All");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(QueueGrid, 1);
    layout->addWidget(ShowHistory);
    QList<QPushButton *> buttons =
        ui::addFootButtons(this, layout, {.captions = captions, .alignment = ui::FootAlignment::Fill, .leading = {}, .firstIsDefault = false});
    EditBtn = buttons.takeFirst();
    DeleteBtn = buttons.takeFirst();
    if (kind == QueueKind::Letters)
        SingleBtn = buttons.takeFirst();
    RangeBtn = buttons.takeFirst();
    AllBtn = buttons.takeFirst();

    switch (kind) {
    case QueueKind::Letters:
        EditBtn->setToolTip(QStringLiteral("Change selected letters batch date"));
        SingleBtn->setToolTip(QStringLiteral("Print selected letter"));
        break;
    case QueueKind::Labels:
        EditBtn->setToolTip(QStringLiteral("Change date to print"));
        break;
    case QueueKind::Envelopes:
        EditBtn->setToolTip(QStringLiteral("Change selected envelope date to print"));
        break;
    }
    DeleteBtn->setToolTip(QStringLiteral("Remove selected %1 from the queue").arg(noun));
    RangeBtn->setToolTip(QStringLiteral("Print %1s by date range").arg(noun));
    AllBtn->setToolTip(QStringLiteral("Print all pending %1s").arg(noun));

    connect(EditBtn, &QPushButton::clicked, this, &TfmPrintQueue::EditBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TfmPrintQueue::DeleteBtnClick);
    // SingleBtn stays null for labels and envelopes.
    if (SingleBtn)
        connect(SingleBtn, &QPushButton::clicked, this, &TfmPrintQueue::SingleBtnClick);
    connect(RangeBtn, &QPushButton::clicked, this, &TfmPrintQueue::RangeBtnClick);
    connect(AllBtn, &QPushButton::clicked, this, &TfmPrintQueue::AllBtnClick);

    // Queued items are printed once: the output goes to a printer or a file, never only to the
    // screen, where a look would count as printed.
    LabelOutput = LabelReportOptions(this);
    LabelOutput.title = QStringLiteral("Quorvin Labels");
    LabelOutput.allowPreview = false;
    LabelOutput.destination = report::Destination::Printer;
    EnvelopeOutput = EnvelopeReportOptions(this);
    EnvelopeOutput.allowPreview = false;
    EnvelopeOutput.destination = report::Destination::Printer;

    // A starting size in terms of the font, about 100 characters by 24 lines. It is set before the
    // stored placement is activated, so that it cannot override that placement.
    resize(fontMetrics().averageCharWidth() * 100, fontMetrics().lineSpacing() * 24);
    if ((m_storage = ui::attachPlacement(this, QString::fromLatin1(looks.section))))
        m_storage->activate();
}

TfmPrintQueue::~TfmPrintQueue() = default;

bool TfmPrintQueue::event(QEvent *event)
{
    // Items queued meanwhile, here or by another user, show whenever the window comes forward.
    if (event->type() == QEvent::Show && !m_opened) {
        // Marks the first showing. Later Show events skip this branch, so the grid is not moved
        // back to today's items when the window is hidden and shown again, and an activation that
        // comes before the first showing reads nothing.
        m_opened = true;
        RefreshQueue();
        goToFirstFromToday();
        // As a child window it is never activated itself: its frame is, within the main window.
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            auto *frame = qobject_cast<QMdiSubWindow *>(w);
            if (frame && frame->mdiArea()) {
                // The frame pointer is compared with the activated window and not dereferenced.
                // Passing this as the context object ends the connection when the queue window is
                // destroyed, although the MDI area lives on.
                connect(frame->mdiArea(), &QMdiArea::subWindowActivated, this, [this, frame](QMdiSubWindow *active) {
                    if (active == frame)
                        RefreshQueue();
                });
                break;
            }
        }
    } else if (event->type() == QEvent::WindowActivate && m_opened) {
        // Covers the case where the queue is a window of its own, outside an MDI area.
        RefreshQueue();
    }
    return QWidget::event(event);
}

bool TfmPrintQueue::eventFilter(QObject *watched, QEvent *event)
{
    // The columns share the grid's width, whatever the window's size.
    if (watched == QueueGrid->viewport() && event->type() == QEvent::Resize)
        sizeColumns();
    return QWidget::eventFilter(watched, event);
}

void TfmPrintQueue::sizeColumns()
{
    const QList<int> percent = looksOf(m_kind).percent;
    const int width = QueueGrid->viewport()->width();
    // Integer division rounds down, so the columns cannot add up to more than the viewport as long
    // as the percentages stay within 100. At a width of 810, 12 percent gives 97 pixels. This
    // matters because the horizontal scroll bar is switched off and a column pushed out of view
    // would be hard to reach.
    for (int c = 0; c < percent.size() && c < QueueGrid->columnCount(); ++c)
        QueueGrid->setColumnWidth(c, width * percent.at(c) / 100);
}

// The pointer leads into m_items and is good until the next reread(). Code that opens a dialog or
// processes events in between must copy the item first, because activating the window again
// refreshes the list. The result is nullptr when the grid has no current row.
const QueueItem *TfmPrintQueue::currentItem() const
{
    const int row = QueueGrid->currentRow();
    return row >= 0 && row < m_items.size() ? &m_items.at(row) : nullptr;
}

void TfmPrintQueue::RefreshQueue()
{
    // A copy is needed, since reread() replaces the list that currentItem() points into.
    std::optional<QueueItem> keep;
    if (const QueueItem *item = currentItem())
        keep = *item;
    reread(keep ? &*keep : nullptr);
}

// keep must not point into m_items, which is overwritten before fillGrid() compares against it. A
// null keep puts the grid on the first row.
void TfmPrintQueue::reread(const QueueItem *keep)
{
    try {
        m_items = ReadQueue(m_ctx.dbPELK, m_kind, !ShowHistory->isChecked());
    } catch (const db::Error &e) {
        // After a failed read the grid is emptied too, so that its rows and m_items still agree.
        m_items.clear();
        ui::showError(e.message(), this);
    }
    fillGrid(keep);
}

void TfmPrintQueue::fillGrid(const QueueItem *keep)
{
    const QString printedFormat = QString::fromLatin1(looksOf(m_kind).printedFormat);
    // The C locale fixes the look of the dates, whatever the regional settings of the machine.
    const QLocale c = QLocale::c();
    QueueGrid->setRowCount(int(m_items.size()));
    int keepRow = -1;
    for (int r = 0; r < m_items.size(); ++r) {
        const QueueItem &item = m_items.at(r);
        QStringList cells = {c.toString(item.DateToPrint, QStringLiteral("MM/dd/yyyy")), QString::number(item.UniqueID),
                             item.PersonName};
        if (m_kind == QueueKind::Letters)
            cells << item.LetterName;
        cells << (item.pending() ? QString() : c.toString(item.DatePrinted, printedFormat));
        for (int col = 0; col < cells.size(); ++col) {
            auto *cell = new QTableWidgetItem(cells.at(col));
            if (col == 1)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the cell and deletes the one that was there before, so
            // refilling does not leak.
            QueueGrid->setItem(r, col, cell);
        }
        // Remembers where the kept item ended up. If it is no longer in the list, for instance
        // after a deletion or once it has printed and history is hidden, keepRow stays -1 and the
        // first row becomes current.
        if (keep && sameItem(item, *keep))
            keepRow = r;
    }
    if (!m_items.isEmpty())
        QueueGrid->setCurrentCell(keepRow >= 0 ? keepRow : 0, 0);
    sizeColumns();
}

void TfmPrintQueue::goToFirstFromToday()
{
    if (m_items.isEmpty())
        return;
    const QDate today = os::today();
    // Starts from the last row, which is the answer when all batch dates have passed. With items
    // for the 3rd, 5th and 9th, today being the 4th selects the 5th, and today being the 10th
    // selects the 9th. Taking the first match relies on the list being in date order.
    int row = int(m_items.size()) - 1;
    for (int r = 0; r < m_items.size(); ++r) {
        if (m_items.at(r).DateToPrint >= today) {
            row = r;
            break;
        }
    }
    QueueGrid->setCurrentCell(row, 0);
}

void TfmPrintQueue::EditBtnClick()
{
    const QueueItem *current = currentItem();
    if (!current)
        return;
    // Copied before the dialog runs: closing it activates this window again, which can refresh
    // m_items and leave the pointer dangling.
    QueueItem item = *current;
    TfmBatchDate dlg(this);
    if (m_kind == QueueKind::Labels)
        dlg.setWindowTitle(QStringLiteral("Batch Labels"));
    else if (m_kind == QueueKind::Envelopes)
        dlg.setWindowTitle(QStringLiteral("Batch Envelopes"));
    dlg.ClientName->setText(item.PersonName);
    if (m_kind == QueueKind::Letters)
        dlg.DocumentName->setText(item.LetterName);
    else
        dlg.hideDocumentName();
    dlg.BatchDate->setDate(item.DateToPrint);
    if (dlg.exec() != QDialog::Accepted)
        return;
    try {
        SetQueueBatchDate(m_ctx.dbPELK, m_kind, item, dlg.BatchDate->date());
        // Reached when the change was stored. After an error the copy keeps its old date, so
        // reread() finds the item at its old place.
        item.DateToPrint = dlg.BatchDate->date();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    // The item moves to its new date's place; the grid follows it there.
    reread(&item);
}

void TfmPrintQueue::DeleteBtnClick()
{
    const QueueItem *current = currentItem();
    if (!current) {
        ui::showWarning(QStringLiteral("No Records To Delete"), this);
        return;
    }
    // Copied for the same reason as in EditBtnClick, as the question below runs an event loop.
    const QueueItem item = *current;
    if (!ui::askYesNo(QStringLiteral("Delete Selected\r\rAre You Sure?"), this))
        return;
    try {
        DeleteQueueItem(m_ctx.dbPELK, m_kind, item);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    RefreshQueue();
}

void TfmPrintQueue::SingleBtnClick()
{
    const QueueItem *current = currentItem();
    if (!current || m_kind != QueueKind::Letters)
        return;
    if (!current->pending()) {
        ui::showInformation(QStringLiteral("This item already printed"), this);
        return;
    }
    // The braces build a separate one-item list, so a refresh during printing cannot pull the item
    // away from the loop.
    printLetters({*current}, true);
    RefreshQueue();
}

void TfmPrintQueue::RangeBtnClick()
{
    TfmDateRange dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    QList<QueueItem> items;
    try {
        // Read from the database and not taken from the grid, which may be showing history and may
        // be older than the latest changes.
        items = ReadQueue(m_ctx.dbPELK, m_kind, true, dlg.range());
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    if (!items.isEmpty())
        printItems(items);
}

void TfmPrintQueue::AllBtnClick()
{
    QList<QueueItem> items;
    try {
        items = ReadQueue(m_ctx.dbPELK, m_kind, true);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    printItems(items);
}

// Common end of the Range and All commands. A database error stops the run, but the refresh still
// follows, so items already marked as printed are shown that way.
void TfmPrintQueue::printItems(const QList<QueueItem> &items)
{
    try {
        switch (m_kind) {
        case QueueKind::Letters:
            printLetters(items, false);
            break;
        case QueueKind::Labels:
            printLabels(items);
            break;
        case QueueKind::Envelopes:
            printEnvelopes(items);
            break;
        }
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    RefreshQueue();
}

void TfmPrintQueue::printLetters(const QList<QueueItem> &items, bool single)
{
    // The printer is chosen before anything is opened or claimed, so cancelling here leaves the
    // queue as it was.
    if (!wp::choosePrinter(m_printer, this))
        return;
    const int copies = std::max(1, m_printer.copyCount());
    db::Table qwrite(m_ctx.dbPELK, QStringLiteral("QWRITE"));
    qwrite.setReadOnly(true);
    qwrite.setIndexName(QStringLiteral("idxPrimaryKey"));
    qwrite.open();
    PersonTables persons(m_ctx.dbPELK);

    // Exists for runs over several items; for a single letter it stays null, which the check at
    // the end of the loop allows for.
    std::unique_ptr<TPrintAbortDlg> abortDlg;
    if (!single) {
        abortDlg = std::make_unique<TPrintAbortDlg>(this);
        abortDlg->setText(QStringLiteral("Printing Letters"));
        abortDlg->show();
    }
    db::Table *person = nullptr;
    wp::Editor merger;
    // The handler holds person by reference and so sees whichever row the loop has just found. It
    // is set once, before the loop, and gives empty text while person is null.
    merger.setMergeTextHandler([&person](const wp::MergeField &field) {
        return person ? MergeFieldTextOf(*person, msPersonRow, field.number, field.name) : QString();
    });
    QueueRun run(m_ctx.dbPELK, QueueKind::Letters);
    wp::DocumentPrintJob job(m_printer, windowTitle());
    // The tests are ordered so that claim() comes last: document first, then person, then the
    // claim. A letter that cannot be merged is thus not claimed and stays pending. The lookups
    // also leave qwrite and person on the rows that the merge below reads.
    for (const QueueItem &item : items) {
        if (item.pending()) {
            // A letter whose document is gone waits in the queue: in a run it is passed over.
            if (!qwrite.findKey({item.LetterName})) {
                if (single)
                    ui::showError(QStringLiteral("Invalid Quick Write Letter Name"), this);
            } else if (!(person = persons.find(item))) {
                ui::showError(item.DependentID != 0 ? QStringLiteral("Error locating dependent/contact")
                                                    : QStringLiteral("Error locating client/contact"),
                              this);
            } else if (!run.claim(item)) {
                if (single)
                    ui::showInformation(QStringLiteral("This item already printed"), this);
            } else {
                merger.loadStorageText(qwrite.field(QWRITE::Comments).asString());
                std::unique_ptr<QTextDocument> letter = merger.mergedCopy();
                if (!job.add(*letter, copies)) {
                    // This letter was claimed but did not reach the printer, so its claim is given
                    // back. Letters added earlier in the run keep theirs.
                    run.release(item);
                    ui::showError(QStringLiteral("The printer could not be started."), this);
                    break;
                }
            }
        }
        // Lets a click on the abort dialog arrive. Aborted is looked at after the item is
        // finished, so a letter is not cut short and the items after it remain unclaimed.
        QApplication::processEvents();
        if (abortDlg && abortDlg->Aborted)
            break;
    }
    job.end();
}

void TfmPrintQueue::printLabels(const QList<QueueItem> &items)
{
    const QList<QueueItem> pending = pendingOf(items);
    if (pending.isEmpty())
        return;
    db::Table lclient(m_ctx.dbPELK, QStringLiteral("LCLIENT"));
    lclient.setReadOnly(true);
    lclient.setIndexName(QStringLiteral("idxPrimaryKey"));
    lclient.open();
    QueueRun run(m_ctx.dbPELK, QueueKind::Labels);
    // The position and the address lines are shared between the callbacks, which are called one
    // after another for a label: before fills the lines, print draws them, next moves on.
    auto index = std::make_shared<int>(0);
    auto lines = std::make_shared<QStringList>();
    report::LabelPrinter printer;
    // Returns to the first item whenever a pass begins. There is one to return to, because an
    // empty list has already been turned away.
    printer.first = [index] {
        *index = 0;
        return true;
    };
    // An item is claimed for the cell it is about to fill; one that another user printed
    // meanwhile, or whose person is gone, leaves the cell to the next item.
    printer.before = [&, index, lines](report::Report &) {
        const QueueItem &item = pending.at(*index);
        lines->clear();
        BuildAddressLines(*lines, lclient, item.ClientID, item.DependentID);
        return !lines->isEmpty() && run.claim(item);
    };
    printer.print = [lines](report::Report &r, const QRectF &area) {
        report::printLabelLines(r, area, *lines);
        QApplication::processEvents();
    };
    // Advances first and then compares. With three items it yields true for positions 1 and 2 and
    // false at 3, so before is not asked for an item past the end.
    printer.next = [index, n = pending.size()] { return ++*index < n; };
    report::PrintJob job(LabelOutput);
    const report::JobResult result = PrintLabelReport(m_ctx, this, job, printer);
    // Pages that never went out leave their items pending for the next run.
    if (result != report::JobResult::Done)
        run.releaseAll();
}

void TfmPrintQueue::printEnvelopes(const QList<QueueItem> &items)
{
    const QList<QueueItem> pending = pendingOf(items);
    if (pending.isEmpty())
        return;
    PersonTables persons(m_ctx.dbPELK);
    QueueRun run(m_ctx.dbPELK, QueueKind::Envelopes);
    QStringList lines;
    // Two callbacks work together through lines: the second prepares item i and says whether it
    // gets an envelope, the first hands over the lines just prepared. Both refer to locals of this
    // function and are meant for the duration of this call.
    const bool done = PrintEnvelopes(
        m_ctx, this, EnvelopeOutput, int(pending.size()), [&lines](int) { return lines; },
        [&](int i) {
            const QueueItem &item = pending.at(i);
            lines.clear();
            if (db::Table *person = persons.find(item))
                BuildAddressLines(lines, *person, item.ClientID, item.DependentID);
            return !lines.isEmpty() && run.claim(item);
        });
    // The claims are given back as a whole, since the result does not tell which envelopes went
    // out.
    if (!done)
        run.releaseAll();
}
