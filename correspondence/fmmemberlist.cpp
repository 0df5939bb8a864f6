/*
 * Prints labels or envelopes for the household members picked in a list, or puts them into a queue
 * table under a date. Mode and ClientID must be set before the window is first shown, because that
 * is when the list is filled and the address table opened. Print and Batch both refuse an empty
 * selection, then reduce the selected items to client and dependent ids in list order. Print hands
 * those ids to the label or envelope printer, which reads the addresses through DBlclient. Batch
 * asks for a date and stores queue rows in a single transaction.
 */
#include "correspondence/fmmemberlist.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "correspondence/addresslines.h"
#include "correspondence/envelopes.h"
#include "correspondence/fmbatchdate.h"
#include "correspondence/labelsheet.h"
#include "correspondence/memberlabels.h"
#include "correspondence/memberlist.h"
#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/db/transaction.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/core/appcontext.h"
#include "shell/core/printersetup.h"

namespace {

// Keeps the order of the items passed in, so callers sort them with selectedInListOrder first. The
// result is a copy of the ids and no longer depends on the list widget or its selection.
QList<MemberKey> keysOf(const QList<QListWidgetItem *> &items)
{
    QList<MemberKey> keys;
    for (const QListWidgetItem *item : items)
        keys << memberKeyOf(item);
    return keys;
}

} // namespace

TfmMemberList::TfmMemberList(AppContext &ctx, QWidget *parent)
    : QDialog(parent), DBlclient(ctx.dbPELK, QStringLiteral("LCLIENT")), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmMemberList"));
    setWindowTitle(QStringLiteral("Print Labels"));
    LabelOutput = LabelReportOptions(this);
    EnvelopeOutput = EnvelopeReportOptions(this);

    MemberList = new QListWidget(this);
    MemberList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    MemberList->setSortingEnabled(true);
    auto *listLabel = new QLabel(QStringLiteral("&Member List"), this);
    listLabel->setBuddy(MemberList);

    CopiesLabel = new QLabel(QStringLiteral("Print How Many?"), this);
    Copies = new QSpinBox(this);
    // Zero is allowed: printing then returns quietly, and queueing inserts no rows.
    Copies->setRange(0, 999);
    Copies->setValue(1);
    CopiesLabel->setBuddy(Copies);
    auto *copiesLine = new QHBoxLayout;
    copiesLine->addWidget(CopiesLabel);
    copiesLine->addWidget(Copies);
    copiesLine->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addWidget(MemberList, 1);
    layout->addLayout(copiesLine);
    const QList<QPushButton *> buttons = ui::addFootButtons(
        this, layout, {.captions = {QStringLiteral("&Print"), QStringLiteral("&Batch"), QStringLiteral("Close")},
                       .leading = {QStringLiteral("&Setup")}});
    // The buttons come back with the leading ones first and the captions after them, so these
    // indexes must follow any change to either list.
    SetupBtn = buttons.at(0);
    PrintBtn = buttons.at(1);
    BatchBtn = buttons.at(2);
    CloseBtn = buttons.at(3);
    SetupBtn->setToolTip(QStringLiteral("Change Printer/Settings"));
    connect(SetupBtn, &QPushButton::clicked, this, [this] { ShowPrinterSetup(this); });
    connect(PrintBtn, &QPushButton::clicked, this, &TfmMemberList::PrintBtnClick);
    connect(BatchBtn, &QPushButton::clicked, this, &TfmMemberList::BatchBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(fontMetrics().averageCharWidth() * 52, fontMetrics().lineSpacing() * 20);
}

TfmMemberList::~TfmMemberList() = default;

// Filling waits until here because the opener sets Mode and ClientID after construction. The flag
// keeps a later show from reloading the list and losing the user's selection.
void TfmMemberList::showEvent(QShowEvent *event)
{
    if (!m_filled)
        fill();
    QDialog::showEvent(event);
}

void TfmMemberList::fill()
{
    // Set before the tables are read, so a failed load is reported once and not tried again on the
    // next show.
    m_filled = true;
    const bool labels = Mode == Labels;
    CopiesLabel->setVisible(labels);
    Copies->setVisible(labels);
    try {
        // DBlclient stays open after this, since printing reads the address lines from it. If the
        // open throws, the list stays empty and anySelected then stops both Print and Batch.
        DBlclient.open();
        FillMemberList(MemberList, m_ctx.dbPELK, ClientID, 0);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    if (MemberList->count() > 0) {
        MemberList->setCurrentRow(0);
        MemberList->item(0)->setSelected(true);
    }
    MemberList->setFocus();
}

// Shows the message itself, so a caller just returns on false.
bool TfmMemberList::anySelected()
{
    if (!MemberList->selectedItems().isEmpty())
        return true;
    ui::showError(QStringLiteral("No members selected"), this);
    return false;
}

void TfmMemberList::PrintBtnClick()
{
    if (!anySelected())
        return;
    const QList<MemberKey> members = keysOf(selectedInListOrder(MemberList));
    try {
        if (Mode == Labels) {
            // No copies: nothing to print, and no questions about where it would have gone.
            if (Copies->value() == 0)
                return;
            report::PrintJob job(LabelOutput);
            PrintLabelReport(m_ctx, this, job, memberLabelPrinter(DBlclient, members, Copies->value()));
        } else {
            // Envelopes are made one per member, without copies. The callback turns an index into
            // members into that member's address lines, built when asked for.
            PrintEnvelopes(m_ctx, this, EnvelopeOutput, int(members.size()), [this, &members](int i) {
                QStringList lines;
                BuildAddressLines(lines, DBlclient, members.at(i).ClientID, members.at(i).DependentID);
                return lines;
            });
        }
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

void TfmMemberList::BatchBtnClick()
{
    if (!anySelected())
        return;
    const QList<QListWidgetItem *> selected = MemberList->selectedItems();
    TfmBatchDate dlg(this);
    dlg.setWindowTitle(Mode == Labels ? QStringLiteral("Batch Labels") : QStringLiteral("Batch Envelopes"));
    // With two or more members the dialog shows a count, such as "3 Members Selected", in place of
    // a name.
    if (selected.size() < 2)
        dlg.ClientName->setText(MemberList->currentItem() ? MemberList->currentItem()->text() : selected.first()->text());
    else
        dlg.ClientName->setText(QStringLiteral("%1 Members Selected").arg(selected.size()));
    dlg.hideDocumentName();
    if (dlg.exec() != QDialog::Accepted)
        return;
    queue(dlg.BatchDate->date());
}

// Stores one row for each copy of each member: 3 members with 2 copies give 6 label rows, while
// envelopes always count as one copy and give 3.
void TfmMemberList::queue(const QDate &date)
{
    const bool labels = Mode == Labels;
    const int copies = labels ? Copies->value() : 1;
    // Ids and copies are read before the loop, so events handled by processEvents cannot change
    // what this batch contains.
    const QList<MemberKey> members = keysOf(selectedInListOrder(MemberList));
    ui::WaitCursor wait;
    try {
        db::Table queue(m_ctx.dbPELK, labels ? QStringLiteral("LABELQ") : QStringLiteral("ENVELOPQ"));
        queue.open();
        // All of the batch or none of it: a half-queued batch would print some members only.
        db::Transaction tx(m_ctx.dbPELK);
        for (const MemberKey &member : members) {
            for (int copy = 0; copy < copies; ++copy) {
                queue.insert();
                // The LABELQ field names serve for both tables, so ENVELOPQ must match LABELQ in
                // these four fields.
                queue.field(LABELQ::DateToPrint).setDate(date);
                queue.field(LABELQ::ClientID).setInteger(member.ClientID);
                queue.field(LABELQ::DependentID).setInteger(member.DependentID);
                queue.field(LABELQ::Status).setInteger(0);
                queue.post();
                QApplication::processEvents();
            }
        }
        // Reached after the last post has succeeded; a db::Error on the way jumps past it, and the
        // batch is reported but not committed.
        tx.commit();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}
