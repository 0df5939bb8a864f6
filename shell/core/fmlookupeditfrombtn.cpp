/*
 * Shows the entries of one lookup table in a list box and lets the user add, rename, delete, print
 * or pick one. The tag chooses the list definition, which gives the table, column, captions and
 * upper-case rule; the rows are read when the dialog is next shown. The list box and the table
 * cursor are separate, so an operation on a chosen line first finds its row by the line's text.
 * Changes are written to the table before the line is altered, and a successful one sets
 * ItemsChanged for the caller.
 */
#include "shell/core/fmlookupeditfrombtn.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/report/report.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/core/appcontext.h"
#include "shell/core/listreport.h"
#include "shell/core/lookuplists.h"
#include "shell/core/utils.h"

namespace {

// The table that stands in while no list definition is chosen; its first column is then the one
// shown.
const QString kDefaultTable = QStringLiteral("COMPANY");

} // namespace

TfmLookupEditFromBtn::TfmLookupEditFromBtn(AppContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_db(ctx.dbPELK)
{
    auto *layout = new QVBoxLayout(this);
    ListBox1 = new QListWidget(this);
    layout->addWidget(ListBox1, 1);
    const auto row = ui::addFootButtons(this, layout,
                                        {.captions = {QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete"),
                                                      QStringLiteral("&Close"), QStringLiteral("&Select"), QStringLiteral("&Print")},
                                         .alignment = ui::FootAlignment::Fill,
                                         .firstIsDefault = false});
    AddBtn = row.at(0);
    EditBtn = row.at(1);
    DeleteBtn = row.at(2);
    CloseBtn = row.at(3);
    SelectBtn = row.at(4);
    SelectBtn->setToolTip(QStringLiteral("Close And Select Current Item"));
    PrintBtn = row.at(5);
    // The button stays connected but hidden, so renaming is open only to a caller that shows it.
    EditBtn->hide();
    resize(420, 360);

    // The table is only named here. It is opened by the first load, after setTag has had the
    // chance to name another one.
    DBlookup = std::make_unique<db::Table>(m_db, kDefaultTable);

    connect(AddBtn, &QPushButton::clicked, this, &TfmLookupEditFromBtn::AddBtnClick);
    connect(EditBtn, &QPushButton::clicked, this, &TfmLookupEditFromBtn::EditBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TfmLookupEditFromBtn::DeleteBtnClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TfmLookupEditFromBtn::PrintBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SelectBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { lineClicked(); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { accept(); });

    PrintSettings.showSetupDialog = true;
    PrintSettings.parent = this;

    m_storage = ui::attachPlacement(this, QStringLiteral("LookupFilesWindow"));
    m_storage->activate();
}

TfmLookupEditFromBtn::~TfmLookupEditFromBtn() = default;

// Call it before the dialog is shown. It does not read any rows itself: clearing m_loaded makes
// the next show event do that. A tag without a definition leaves m_list null, with an empty window
// title and the default table.
void TfmLookupEditFromBtn::setTag(int tag)
{
    m_tag = tag;
    m_list = FindLookupList(tag);
    setWindowTitle(m_list ? m_list->caption : QString());
    DBlookup->setTableName(m_list ? m_list->table : kDefaultTable);
    m_loaded = false;
}

// The current line counts only while it is also selected, as the list box can have a current line
// that is not highlighted.
QString TfmLookupEditFromBtn::SelectedItem() const
{
    const QListWidgetItem *item = ListBox1->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

// The document belongs to the last print job: the pointer is null before the first print and is no
// longer valid once another print replaces the job or the dialog is destroyed.
const report::Document *TfmLookupEditFromBtn::printedDocument() const
{
    return m_lastPrint ? &m_lastPrint->document() : nullptr;
}

void TfmLookupEditFromBtn::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog that is hidden and shown again keeps its lines; only a new tag causes another read.
    if (!m_loaded) {
        m_loaded = true;
        loadList();
    }
}

void TfmLookupEditFromBtn::done(int result)
{
    // A dialog that ends with a result does not pass a close event on to its storage.
    if (m_storage)
        m_storage->savePlacement();
    QDialog::done(result);
}

void TfmLookupEditFromBtn::loadList()
{
    ListBox1->clear();
    try {
        if (!DBlookup->isActive()) {
            // The index decides both the order of the lines and the key that locateLine searches
            // by, so the text shown must be the value of that key.
            DBlookup->setIndexName(QStringLiteral("idxPrimaryKey"));
            DBlookup->open();
        }
        // A column name that is not found gives a negative index, which is raised to 0 below, so
        // the first column is shown instead.
        const int column = m_list ? DBlookup->fieldIndex(m_list->column) : 0;
        DBlookup->disableControls();
        int n = 0;
        for (DBlookup->first(); !DBlookup->eof(); DBlookup->next()) {
            ListBox1->addItem(DBlookup->field(std::max(column, 0)).asString());
            // A long list stays responsive while it is read.
            if (++n % 200 == 0)
                QApplication::processEvents();
        }
        DBlookup->enableControls();
        // Reading ends past the last row; the cursor goes back to the first, which matches the
        // line selected below.
        DBlookup->first();
    } catch (const db::Error &e) {
        DBlookup->enableControls();
        ui::showError(e.message(), this);
    }
    if (ListBox1->count() > 0) {
        ListBox1->setCurrentRow(0);
        ListBox1->item(0)->setSelected(true);
    }
}

// Puts the table cursor on the row whose key is the given text. The methods that edit or delete in
// place depend on this, because they act on the cursor's row. A closed table, a missing row and a
// database error all end in the same message and false.
bool TfmLookupEditFromBtn::locateLine(const QString &text)
{
    bool found = false;
    try {
        found = DBlookup->isActive() && DBlookup->findKey({text});
    } catch (const db::Error &) {
        found = false;
    }
    if (!found)
        ui::showError(QStringLiteral("Error Locating Selected Item"), this);
    return found;
}

void TfmLookupEditFromBtn::lineClicked()
{
    const QString text = SelectedItem();
    if (!text.isNull())
        locateLine(text);
}

QString TfmLookupEditFromBtn::entryText(const QString &typed) const
{
    return m_list && m_list->upperCase ? typed.toUpper() : typed;
}

// Blank input is refused by its trimmed form, but the text is stored with the blanks the user
// typed around it. The new line goes to the end of the list box, and takes its place in key order
// at the next load.
void TfmLookupEditFromBtn::AddBtnClick()
{
    QString text;
    if (!ui::inputQuery(QStringLiteral("Add Item"), QString(), text, this))
        return;
    // An entry without text could never be told apart in a pick list; nothing is added.
    if (TrimStr(text).isEmpty())
        return;
    text = entryText(text);
    try {
        const int column = m_list ? DBlookup->fieldIndex(m_list->column) : 0;
        DBlookup->insert();
        DBlookup->field(std::max(column, 0)).setString(text);
        DBlookup->post();
        // Read back from the table, so that the line shows the text as the field holds it and a
        // later search by that text can find the row.
        ListBox1->addItem(DBlookup->field(std::max(column, 0)).asString());
        ItemsChanged = true;
    } catch (const db::Error &e) {
        // A failed post leaves the new row pending; it is dropped so that the table can be used
        // again.
        if (DBlookup->isEditing())
            DBlookup->cancel();
        ui::showError(e.message(), this);
    }
}

void TfmLookupEditFromBtn::EditBtnClick()
{
    QListWidgetItem *item = ListBox1->currentItem();
    // Unlike adding and deleting, renaming needs a list definition, since the methods below read
    // its column without a further test.
    if (!item || !item->isSelected() || !m_list)
        return;
    const QString oldText = item->text();
    QString text = oldText;
    if (!ui::inputQuery(QStringLiteral("Edit Item"), QString(), text, this))
        return;
    // A rename to nothing would blank the entry in every row that uses it.
    if (TrimStr(text).isEmpty())
        return;
    text = entryText(text);
    // A list that names no related columns changes only its own row; one that does has the related
    // tables changed too, after a question.
    if (m_list->renameInto.isEmpty())
        editWithoutCascade(oldText, text);
    else
        renameWithCascade(oldText, text);
}

void TfmLookupEditFromBtn::editWithoutCascade(const QString &oldText, const QString &newText)
{
    if (!locateLine(oldText))
        return;
    try {
        DBlookup->edit();
        DBlookup->field(m_list->column).setString(newText);
        DBlookup->post();
        // Reached only when the post succeeded, so after an error the line still shows the old
        // text that finds its row.
        ListBox1->currentItem()->setText(DBlookup->field(m_list->column).asString());
        ItemsChanged = true;
    } catch (const db::Error &e) {
        if (DBlookup->isEditing())
            DBlookup->cancel();
        ui::showError(e.message(), this);
    }
}

void TfmLookupEditFromBtn::renameWithCascade(const QString &oldText, const QString &newText)
{
    if (!ui::askYesNo(QStringLiteral("All %1 in all related tables will be changed.\r\rAre You Sure?").arg(m_list->listName),
                      this))
        return;
    ui::WaitCursor hourglass;
    bool entryRenamed = false;
    try {
        // The rename works on the database and not through DBlookup, whose view of the rows must
        // therefore be refreshed afterwards.
        entryRenamed = RenameLookupEntry(m_db, *m_list, oldText, newText);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    try {
        DBlookup->refresh();
    } catch (const db::Error &) {
        // The list shows what was done; the next click reads the row again.
    }
    if (!entryRenamed)
        return;
    // The key is now the new text, so the cursor has to be moved there before the stored text is
    // read for the line.
    if (DBlookup->isActive())
        DBlookup->findKey({newText});
    ListBox1->currentItem()->setText(DBlookup->isActive() ? DBlookup->field(m_list->column).asString() : newText);
    ItemsChanged = true;
}

void TfmLookupEditFromBtn::DeleteBtnClick()
{
    QListWidgetItem *item = ListBox1->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString text = item->text();
    // The row is located before any question is asked, so that remove() below deletes the chosen
    // row and not the one the cursor was left on.
    if (!locateLine(text))
        return;
    try {
        // Rows in related tables hold the entry by its text; while one of them uses it, the delete
        // is refused before the user is asked to confirm.
        if (m_list && !LookupEntryUses(m_db, *m_list, text).isEmpty()) {
            ui::showInformation(QStringLiteral("ERROR: Cannot Delete. References to this item\rstill exist in related tables"),
                                this);
            return;
        }
        if (!ui::askYesNo(QStringLiteral("Delete Selected Item?"), this))
            return;
        DBlookup->remove();
        // takeItem only detaches the line and passes its ownership to the caller, hence the
        // delete. It follows remove(), so a failed removal keeps the line.
        delete ListBox1->takeItem(ListBox1->row(item));
        ItemsChanged = true;
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

void TfmLookupEditFromBtn::PrintBtnClick()
{
    const QString title = m_list ? m_list->printTitle : QString();
    const QString column = m_list ? m_list->column : QStringLiteral("Name");
    // A name set on the dialog takes precedence over the one the context supplies.
    QString agency = AgencyName;
    if (agency.isEmpty())
        agency = m_ctx.DBagentName();
    const QDate today = os::today();

    // The settings are copied, so the title filled in here applies to this print alone and the
    // next list gets its own.
    report::PrintOptions options = PrintSettings;
    if (options.title.isEmpty())
        options.title = title;
    // Kept as a member so that the finished document can still be read after this method returns.
    m_lastPrint = std::make_unique<report::PrintJob>(options);
    try {
        // A second table on the same connection walks the rows, which leaves the cursor of
        // DBlookup on its row.
        db::Table rows(m_db, DBlookup->tableName());
        rows.setIndexName(QStringLiteral("idxPrimaryKey"));
        rows.open();
        const qint64 count = rows.recordCount();
        m_lastPrint->run([&](report::Report &r) {
            r.setPageHeader([&](report::Report &page) {
                PrintListPageHeader(page, title, today);
                page.printCenter(agency, (page.leftMargin() + page.marginRight()) / 2);
                page.newLine();
                page.newLine();
                page.setFont(QStringLiteral("Arial"), 10);
                page.setBold(true);
                page.printLeft(QStringLiteral("Name"), page.leftMargin());
                page.newLine();
                page.setBold(false);
            });
            r.status().setInfoText(QStringLiteral("Printing %1...").arg(title));
            r.status().setGaugeMin(0);
            // The gauge runs from 0 to the row count and moves one step per row: with 40 rows, the
            // tenth brings it to 10.
            r.status().setGaugeMax(count);
            for (rows.first(); !rows.eof(); rows.next()) {
                r.printLeft(rows.field(column).asString(), r.leftMargin());
                r.newLine();
                r.status().stepGauge(1);
                // Asked after each row, so a cancel takes effect within the list and not only at
                // its end.
                r.checkCancelled();
            }
        });
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}
