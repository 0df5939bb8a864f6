/*
 * Merges documents from the QWRITE table with a client or dependents, for preview, direct printing
 * or the letter queue. Two table positions carry the state: DBqwrite stands on the chosen
 * document, which m_binding loads into Display, and m_source names the person table whose current
 * row supplies the merge values. Clicks in the two lists move these positions through
 * locateDocument() and locateMember(), and redoMerge() then refreshes the display. Printing and
 * queueing go through the selected members in list order; printing merges in a separate editor,
 * queueing just writes LETTERQ rows.
 */
#include "correspondence/fmquickwrite.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "clients/mergefields.h"
#include "correspondence/fmbatchdate.h"
#include "correspondence/fmmergeprintstatus.h"
#include "correspondence/fmqwedit.h"
#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/db/transaction.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "platform/wp/editor.h"
#include "platform/wp/memobinding.h"
#include "platform/wp/printing.h"
#include "shell/core/appcontext.h"

namespace {

// The bottom bar: six buttons sharing its width, one pixel apart.
class ButtonBar : public QWidget
{
public:
    explicit ButtonBar(QWidget *parent) : QWidget(parent) {}
    QPushButton *add(const QString &caption)
    {
        auto *b = new QPushButton(caption, this);
        m_buttons << b;
        // The buttons are placed by hand without a layout, so the bar has to ask for their height
        // itself.
        setMinimumHeight(b->sizeHint().height());
        return b;
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The empty case avoids a division by zero. A bar 900 pixels wide with six buttons gives
        // steps of 150, with buttons 149 wide at 0, 150, 300 and so on. A remainder of the
        // division stays free at the right end.
        const int w = m_buttons.isEmpty() ? 0 : width() / int(m_buttons.size());
        for (int i = 0; i < m_buttons.size(); ++i)
            m_buttons.at(i)->setGeometry(i * w, 0, w - 1, height());
    }

private:
    QList<QPushButton *> m_buttons;
};

QString previewCaption(bool on)
{
    return on ? QStringLiteral("Pre&view On") : QStringLiteral("Pre&view Off");
}

} // namespace

TfmQuickWrite::TfmQuickWrite(AppContext &ctx, QWidget *parent)
    : QDialog(parent),
      DBqwrite(ctx.dbPELK, QStringLiteral("QWRITE")),
      DBclient(ctx.dbPELK, QStringLiteral("CLIENT")),
      DBdepend(ctx.dbPELK, QStringLiteral("DEPEND")),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmQuickWrite"));
    setWindowTitle(QStringLiteral("Quick Write"));
    resize(900, 620);

    MemberList = new QListWidget(this);
    MemberList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    MemberList->setSortingEnabled(true);
    MemberList->setToolTip(QStringLiteral("Click to select a name and document before printing"));
    DocumentLibrary = new QListWidget(this);
    DocumentLibrary->setSortingEnabled(true);
    DocumentLibrary->setToolTip(QStringLiteral("Select the document to merge "));
    // Puts a caption above a list and makes the list its buddy, so that the Alt key of the caption
    // moves the focus there.
    auto labelled = [this](const QString &caption, QWidget *w) {
        auto *box = new QWidget(this);
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(caption, box);
        label->setBuddy(w);
        l->addWidget(label);
        l->addWidget(w, 1);
        return box;
    };
    auto *left = new QSplitter(Qt::Vertical, this);
    left->addWidget(labelled(QStringLiteral("C&lient/Dependents"), MemberList));
    left->addWidget(labelled(QStringLiteral("Document &Library"), DocumentLibrary));

    Display = new wp::Editor(this);
    Display->setReadOnly(true);
    // The binding connects the editor to a memo field, but gets its table later, in fill(), once
    // DBqwrite is open.
    m_binding = new wp::MemoBinding(Display, this);
    m_binding->setReadOnly(true);
    ZoomOutBtn = new QToolButton(this);
    ZoomOutBtn->setText(QStringLiteral("-"));
    ZoomOutBtn->setToolTip(QStringLiteral("Zoom Out"));
    ZoomInBtn = new QToolButton(this);
    ZoomInBtn->setText(QStringLiteral("+"));
    ZoomInBtn->setToolTip(QStringLiteral("Zoom In"));
    connect(ZoomOutBtn, &QToolButton::clicked, this, [this] { Display->setZoom(Display->zoom() - 5); });
    connect(ZoomInBtn, &QToolButton::clicked, this, [this] { Display->setZoom(Display->zoom() + 5); });
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *zoomLine = new QHBoxLayout;
    zoomLine->addWidget(ZoomOutBtn);
    zoomLine->addWidget(ZoomInBtn);
    zoomLine->addStretch();
    rightLayout->addLayout(zoomLine);
    rightLayout->addWidget(Display, 1);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 1);

    auto *bar = new ButtonBar(this);
    PrintBtn = bar->add(QStringLiteral("&Print"));
    BatchBtn = bar->add(QStringLiteral("&Batch"));
    PreviewBtn = bar->add(previewCaption(false));
    DocumentsBtn = bar->add(QStringLiteral("&Documents"));
    HelpBtn = bar->add(QStringLiteral("&Help"));
    CloseBtn = bar->add(QStringLiteral("&Close"));
    connect(PrintBtn, &QPushButton::clicked, this, &TfmQuickWrite::PrintBtnClick);
    connect(BatchBtn, &QPushButton::clicked, this, &TfmQuickWrite::BatchBtnClick);
    connect(PreviewBtn, &QPushButton::clicked, this, &TfmQuickWrite::PreviewBtnClick);
    connect(DocumentsBtn, &QPushButton::clicked, this, &TfmQuickWrite::DocumentsBtnClick);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { m_ctx.ShowHelpContents(this); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(bar);

    connect(MemberList, &QListWidget::itemClicked, this, &TfmQuickWrite::memberClicked);
    connect(DocumentLibrary, &QListWidget::itemClicked, this, &TfmQuickWrite::documentClicked);
    connect(DocumentLibrary, &QListWidget::itemDoubleClicked, this, &TfmQuickWrite::DocumentsBtnClick);
    // m_source is read anew for each field, so switching members needs no new handler. While it is
    // null, merge fields come out empty.
    Display->setMergeTextHandler([this](const wp::MergeField &field) {
        return m_source ? MergeFieldTextOf(*m_source, msPersonRow, field.number, field.name) : QString();
    });

    m_storage = ui::attachPlacement(this, QStringLiteral("ClientQuickWriteWindow"));
    m_storage->activate();
    // Read after the placement has been activated and the editor exists; 100 applies when no zoom
    // was stored. The destructor writes the value back under the same name.
    Display->setZoom(m_storage->readInteger(QStringLiteral("Zoom"), 100));
}

TfmQuickWrite::~TfmQuickWrite()
{
    m_storage->writeInteger(QStringLiteral("Zoom"), Display->zoom());
    // The binding is a child object and is deleted by the QObject base, after the table members of
    // this class are gone. Unbinding here keeps it from holding on to a destroyed DBqwrite.
    m_binding->bind(nullptr, QString());
}

void TfmQuickWrite::showEvent(QShowEvent *event)
{
    // Filling waits for the first showing and not the constructor, because it uses ClientID, which
    // can be set between the two.
    if (!m_filled)
        fill();
    QDialog::showEvent(event);
    MemberList->setFocus();
}

void TfmQuickWrite::fill()
{
    // Set before the work, so a failed fill is reported once and not tried again at the next
    // showing.
    m_filled = true;
    try {
        // The primary key index is what the later findKey() calls depend on: the name for
        // documents, the client and dependent numbers for people.
        for (db::Table *t : {&DBqwrite, &DBclient, &DBdepend}) {
            t->setIndexName(QStringLiteral("idxPrimaryKey"));
            t->open();
        }
        m_binding->bind(&DBqwrite, QWRITE::Comments);
        FillMemberList(MemberList, m_ctx.dbPELK, ClientID, 0);
        // Makes the first member current for the keyboard without selecting it, so the selection
        // stays as FillMemberList left it.
        if (MemberList->count() > 0)
            MemberList->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        BuildDocumentList();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// The index is a row of the sorted list and not a record position, because the names are sorted as
// they are added. An index outside the new list falls back to row 0: in a list of four, index 4
// selects the first document, and so does -1.
void TfmQuickWrite::BuildDocumentList(int index)
{
    DocumentLibrary->clear();
    QStringList names;
    for (DBqwrite.first(); !DBqwrite.eof(); DBqwrite.next())
        names << DBqwrite.field(QWRITE::Name).asString();
    DocumentLibrary->addItems(names);
    if (DocumentLibrary->count() == 0)
        return;
    DocumentLibrary->setCurrentRow(index >= 0 && index < DocumentLibrary->count() ? index : 0);
    // The loop above left the table at its end, so it has to be moved back to the chosen document
    // before anything reads from it.
    locateDocument();
}

QString TfmQuickWrite::selectedDocument() const
{
    const QListWidgetItem *item = DocumentLibrary->currentItem();
    return item ? item->text() : QString();
}

// Moves DBqwrite to the document selected in the list and loads its text into Display. On false
// nothing was loaded, and the table must not be read as if it stood on the selection.
bool TfmQuickWrite::locateDocument()
{
    const QString name = selectedDocument();
    if (name.isEmpty() || !DBqwrite.findKey({name}))
        return false;
    m_binding->load();
    return true;
}

// Chooses the table by DependentID, where 0 stands for the client. m_source is set before the
// search and stays set when it fails, so on false a caller has to clear it or skip the merge.
bool TfmQuickWrite::locateMember(const MemberKey &key)
{
    if (key.DependentID == 0) {
        m_source = &DBclient;
        return DBclient.findKey({key.ClientID});
    }
    m_source = &DBdepend;
    return DBdepend.findKey({key.ClientID, key.DependentID});
}

// Loads the text of the current DBqwrite row again and then applies the preview state. It follows
// m_preview, so setPreview() has to come first when the state changes.
void TfmQuickWrite::redoMerge()
{
    m_binding->load();
    Display->setShowMergeValues(m_preview);
}

void TfmQuickWrite::memberClicked(QListWidgetItem *item)
{
    // A merge with a row that is not this member's would show another person's data.
    if (!locateMember(memberKeyOf(item))) {
        m_source = nullptr;
        ui::showError(QStringLiteral("Invalid member list object data"), this);
    }
    if (m_preview)
        redoMerge();
}

void TfmQuickWrite::documentClicked(QListWidgetItem *)
{
    if (!locateDocument()) {
        ui::showError(QStringLiteral("ERROR: SELECT - Unable to locate selected document"), this);
        return;
    }
    if (m_preview)
        redoMerge();
    // Brings the cursor back to the top, so a newly chosen document is not shown from the middle.
    QTextCursor start = Display->textCursor();
    start.movePosition(QTextCursor::Start);
    Display->setTextCursor(start);
}

// Changes the flag and the button's caption together; the display itself follows with the next
// redoMerge().
void TfmQuickWrite::setPreview(bool on)
{
    m_preview = on;
    PreviewBtn->setText(previewCaption(on));
}

void TfmQuickWrite::PreviewBtnClick()
{
    if (m_preview) {
        setPreview(false);
        redoMerge();
        return;
    }
    setPreview(true);
    ui::WaitCursor wait;
    const QList<QListWidgetItem *> chosen = selectedInListOrder(MemberList);
    // With several members selected, the preview shows the first one in list order. With none
    // selected, m_source stays as the last click left it.
    if (!chosen.isEmpty() && !locateMember(memberKeyOf(chosen.first())))
        m_source = nullptr;
    redoMerge();
}

void TfmQuickWrite::DocumentsBtnClick()
{
    TfmQWEdit editor(m_ctx, this);
    editor.MergeDatabase = &m_ctx.dbPELK;
    editor.MergeTableName = QStringLiteral("CLIENT");
    // Remembered before the editor opens, to return to the same row of the list afterwards.
    const int index = DocumentLibrary->currentRow();
    if (DocumentLibrary->count() > 0 && index >= 0) {
        QStringList names;
        for (int i = 0; i < DocumentLibrary->count(); ++i)
            names << DocumentLibrary->item(i)->text();
        editor.setDocuments(names, index);
    }
    editor.exec();
    try {
        // The editor may have changed the documents, so the table is refreshed before the list is
        // rebuilt from it.
        DBqwrite.refresh();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    BuildDocumentList(index);
}

void TfmQuickWrite::PrintBtnClick()
{
    if (!wp::choosePrinter(m_printer, this))
        return;
    // At least one copy is printed, even if the printer reports a count of 0.
    const int copies = std::max(1, m_printer.copyCount());
    TfmMergePrintStatus status(this);
    status.show();
    int counter = 1;
    status.setPage(counter);
    MemberList->setFocus();
    setPreview(false);
    redoMerge();
    // Puts the table on the selected document, as the merge editor reads its text straight from
    // that row below. If it cannot be found, the function ends before a print job is started.
    if (!locateDocument()) {
        status.showError(QStringLiteral("Error Printing Page %1").arg(counter));
        QApplication::processEvents();
        return;
    }
    // The letter is merged in an editor of its own, so that the display keeps showing the document.
    wp::Editor merger;
    merger.loadStorageText(DBqwrite.field(QWRITE::Comments).asString());
    merger.setMergeTextHandler([this](const wp::MergeField &field) {
        return m_source ? MergeFieldTextOf(*m_source, msPersonRow, field.number, field.name) : QString();
    });
    QStringList missing;
    wp::DocumentPrintJob job(m_printer, windowTitle());
    // Walks the whole list and skips what is not selected, so the letters come out in the order
    // shown. Events are processed at the top of the loop, which lets a click on Cancel take effect
    // between two letters.
    for (int i = 0; i < MemberList->count(); ++i) {
        QApplication::processEvents();
        if (status.Cancelled)
            break;
        QListWidgetItem *item = MemberList->item(i);
        if (!item->isSelected())
            continue;
        status.setMemberName(item->text());
        QApplication::processEvents();
        if (!locateMember(memberKeyOf(item))) {
            // Never merged with whichever row the table stands on: that is another person's.
            missing << item->text();
            continue;
        }
        std::unique_ptr<QTextDocument> letter = merger.mergedCopy();
        if (!job.add(*letter, copies)) {
            ui::showError(QStringLiteral("The printer could not be started."), this);
            break;
        }
        // The page counter moves for printed letters and not for missing members. Three letters
        // around one missing record count 1, 2, 3.
        status.setPage(counter);
        ++counter;
    }
    job.end();
    status.close();
    // Missing members are gathered and reported once after the job has ended, so a message box
    // does not hold up the remaining letters.
    if (!missing.isEmpty())
        ui::showError(QStringLiteral("No letter printed for these members, their records were not found:\r") + missing.join(QLatin1Char('\r')),
                      this);
}

void TfmQuickWrite::BatchBtnClick()
{
    const QList<QListWidgetItem *> selected = MemberList->selectedItems();
    TfmBatchDate dlg(this);
    if (selected.size() < 2)
        dlg.ClientName->setText(MemberList->currentItem() ? MemberList->currentItem()->text() : QString());
    else
        dlg.ClientName->setText(QStringLiteral("%1 Members Selected").arg(selected.size()));
    dlg.DocumentName->setText(selectedDocument());
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The date is taken once, so all rows of this batch fall on the same day.
    const QDate date = dlg.BatchDate->date();
    ui::WaitCursor wait;
    try {
        db::Table queue(m_ctx.dbPELK, QStringLiteral("LETTERQ"));
        queue.open();
        // Writes one queue row per selected member, in list order. The row holds the keys and the
        // document's name, not the merged text: the letter queue looks both up again when it
        // prints, so later changes to the document or the person show in the letter.
        for (QListWidgetItem *item : selectedInListOrder(MemberList)) {
            const MemberKey key = memberKeyOf(item);
            queue.insert();
            queue.field(LETTERQ::DateToPrint).setDate(date);
            queue.field(LETTERQ::ClientID).setInteger(key.ClientID);
            queue.field(LETTERQ::DependentID).setInteger(key.DependentID);
            queue.field(LETTERQ::LetterName).setString(selectedDocument());
            queue.field(LETTERQ::Status).setInteger(0);
            queue.post();
            QApplication::processEvents();
        }
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}
