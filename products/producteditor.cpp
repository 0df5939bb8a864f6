/*
 * Opens a product row in a modal editor and either posts it or takes it back. RunProductEditor
 * puts the row into edit, hands it to the editor through setMaster, and after exec() does the
 * posting, cancelling or deleting itself; the editor only accepts or rejects. The Save button
 * follows the row's edit state, and a disabled Cancel button is also the mark that rejecting is no
 * longer possible. The lookup functions at the end fill a coded field from a list that can be
 * edited on the way.
 */
#include "products/producteditor.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "clients/noteseditorframe.h"
#include "clients/wpdefaults.h"
#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formpanel.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/wp/memobinding.h"
#include "products/core/productcommands.h"
#include "products/fmproducte1.h"
#include "shell/core/appcontext.h"
#include "shell/core/fmlookupeditfrombtn.h"

TProductEditor::TProductEditor(AppContext &ctx, const QString &caption, const QString &storageSection, QWidget *parent)
    : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(caption);
    m_storage = ui::attachPlacement(this, storageSection);
}

TProductEditor::~TProductEditor() = default;

QList<QPushButton *> TProductEditor::addFootRow(QBoxLayout *layout, const QStringList &more)
{
    // The buttons are taken in the order of the captions, so Save and Cancel must stay the first
    // two; what is left in the row belongs to `more`.
    QList<QPushButton *> row =
        ui::addFootButtons(this, layout, {.captions = QStringList{QStringLiteral("&Save"), QStringLiteral("&Cancel")} + more});
    OKBtn = row.takeFirst();
    CancelBtn = row.takeFirst();
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    OKBtn->setToolTip(QStringLiteral("Save Changes & Close"));
    CancelBtn->setToolTip(QStringLiteral("Cancel Changes & Close"));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    updateSave();
    return row;
}

NotesEditorFrame *TProductEditor::makeNotes(const QString &section, LentTimer ticker, const QString &viewKey)
{
    auto *notes = new NotesEditorFrame(this);
    notes->Section = section;
    notes->useEditorPageStyle();
    notes->UserIni = m_ctx.UserIni.get();
    notes->ProgramFolder = m_ctx.ProgramFolder();
    if (m_ctx.UserIni)
        notes->DocumentFolder = m_ctx.UserIni->readString(QStringLiteral("Directories"), QStringLiteral("Document"));
    // The status bar is filled at once, then follows the caret and ticks while the editor is active.
    notes->showCaretPlace();
    notes->tick();
    BorrowTimer(this, ticker, [notes] { notes->tick(); });
    notes->restoreView(m_storage, viewKey);
    // Remembered with its key so that done() saves the view under the same key it was restored
    // from.
    m_notesViews.append({notes, viewKey});
    return notes;
}

void TProductEditor::applyNotesDefaults(NotesEditorFrame *notes)
{
    // Only a null field gets the defaults, so stored notes keep their own formatting. The notes
    // must already be bound to their row when this is called.
    if (notes->Binding->isFieldNull())
        ApplyWPDefaults(notes->WPRichText, notes->UserIni, notes->Section);
}

void TProductEditor::setMaster(db::Table *row)
{
    // Without this the former row's state changes would go on switching the Save button.
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = row;
    if (row) {
        connect(row, &db::DataSet::stateChanged, this, &TProductEditor::updateSave);
        bindMaster(*row);
    }
    updateSave();
}

void TProductEditor::updateSave()
{
    // The button is still null when setMaster runs before addFootRow; addFootRow calls this
    // itself, so either order ends with the right state.
    if (OKBtn)
        OKBtn->setEnabled(m_master && m_master->isEditing());
}

void TProductEditor::detailRowStored()
{
    ListChanged = true;
    if (CancelBtn)
        CancelBtn->setEnabled(false);
}

bool TProductEditor::cancelAsks() const
{
    return m_master && (m_master->isEditing() || m_master->isModified());
}

// Escape and the window's close box also end up here, so the lock set by detailRowStored holds for
// them as well as for the Cancel button.
void TProductEditor::reject()
{
    // Once a detail row is stored the product must be saved with it.
    if (CancelBtn && !CancelBtn->isEnabled())
        return;
    if (cancelAsks() && !ui::askYesNo(QStringLiteral("Discard Changes?"), this))
        return;
    QDialog::reject();
}

namespace {

template <std::size_t N>
QStringList textsOfModes(const std::array<std::string_view, N> &modes)
{
    QStringList out;
    for (std::string_view m : modes)
        out << QString::fromLatin1(m.data(), qsizetype(m.size()));
    // The size is passed along because a string_view need not end in a null character.
    return out;
}

} // namespace

QStringList PaymentModeTexts()
{
    return textsOfModes(schema::PaymentModes);
}

QStringList AnnuityDepositModeTexts()
{
    return textsOfModes(schema::AnnuityDepositModes);
}

void TProductEditor::done(int result)
{
    // Saved here because accept and reject both end in done(), whereas accepting sends no close
    // event.
    if (m_storage) {
        m_storage->savePlacement();
        for (const auto &[notes, viewKey] : m_notesViews)
            notes->saveView(m_storage, viewKey);
    }
    QDialog::done(result);
}

bool RunProductEditor(TfmProductE1 &host, TProductEditor &editor, products::ProductKind kind, int mode)
{
    db::Table &table = host.productTable(kind);
    // The key is read before the editor can change the row, so a discarded new product is deleted
    // under the key it was opened with.
    const products::ProductKey key{table.field(POLICY::ClientID).asInteger(), table.field(POLICY::DependentID).asInteger(),
                                   kind, table.field(POLICY::SequenceNo).asInteger()};
    try {
        table.edit();
        editor.EditMode = mode;
        editor.setMaster(&table);
        editor.PersonName = host.DBlclient.field(LCLIENT::SearchName).asString();
        editor.setWindowTitle(editor.windowTitle() + QStringLiteral(" - ") + editor.PersonName);
    } catch (const db::Error &e) {
        ui::showError(e.message(), &host);
        // The error may have come after edit() succeeded, for example while binding the controls,
        // so the row is taken out of edit again.
        if (table.isEditing())
            table.cancel();
        return false;
    }
    const bool saved = editor.exec() == QDialog::Accepted;
    // Detached before the row is posted or cancelled, so those state changes no longer reach the
    // editor.
    editor.setMaster(nullptr);
    try {
        if (saved) {
            table.post();
            // The host takes its key from the posted row, and the rebuild and the selection that
            // follow work with it.
            host.ClientID = table.field(POLICY::ClientID).asInteger();
            host.DependentID = table.field(POLICY::DependentID).asInteger();
            host.SequenceNo = table.field(POLICY::SequenceNo).asInteger();
            host.RebuildProductList();
            host.SelectProduct(host.SequenceNo, kind);
            return true;
        }
        if (table.isEditing())
            table.cancel();
        // Cancelling only drops the edits; the new row itself was inserted earlier and has to be
        // deleted. The delete goes through the database, so the open table is refreshed before the
        // list is rebuilt.
        if (mode == EditModeNew) {
            products::DeleteProduct(table.database(), key);
            table.refresh();
        }
        if (editor.ListChanged || mode == EditModeNew)
            host.RebuildProductList();
    } catch (const db::Error &e) {
        ui::showError(e.message(), &host);
    }
    return false;
}

db::Table *OpenLookupList(db::Database &dbPELK, const QString &table, QWidget *owner, const QString &errorPrefix)
{
    auto *list = new db::Table(dbPELK, table, owner);
    try {
        // The read-only state and the index are chosen while the table is still closed.
        list->setReadOnly(true);
        list->setIndexName(QStringLiteral("idxPrimaryKey"));
        list->open();
    } catch (const db::Error &e) {
        ui::showError(errorPrefix + e.message(), owner);
    }
    // Returned even when opening failed, so callers get a table that is not null but may be
    // closed.
    return list;
}

LookupControls MakeLookup(AppContext &ctx, ui::FormPanel &panel, db::Table *list, const QString &field,
                          const QStringList &listFields, const QString &hint, int tag, const QString &emptyText)
{
    LookupControls out;
    out.combo = panel.bound(new ui::DBLookupComboBox(&panel), field);
    // first() needs at least one entry in listFields.
    out.combo->setLookup(list, listFields.first(), listFields, emptyText);
    out.button = new QPushButton(QStringLiteral("..."), &panel);
    out.button->setToolTip(hint);
    out.button->setFixedWidth(out.button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    // The row is taken once, here, and not at the click: the panel must have its dataset by now,
    // or the button will have no row to write to. `ctx` is captured by reference and must outlive
    // the button.
    db::DataSet *row = panel.dataSet();
    ui::DBLookupComboBox *combo = out.combo;
    QObject::connect(out.button, &QPushButton::clicked, out.button, [&ctx, combo, tag, list, row, field] {
        RunLookupButton(ctx, combo->window(), tag, list, combo, row, field);
    });
    return out;
}

void RunLookupButton(AppContext &ctx, QWidget *parent, int tag, db::Table *list, ui::DBLookupComboBox *combo,
                     db::DataSet *row, const QString &field)
{
    TfmLookupEditFromBtn dlg(ctx, parent);
    dlg.setTag(tag);
    const bool chosen = dlg.exec() == QDialog::Accepted && !dlg.SelectedItem().isEmpty();
    try {
        // Done before the check for a choice, since entries may have been changed even when the
        // dialog was cancelled, and a newly added entry must be in the combo's list before the
        // field is set to it.
        if (dlg.ItemsChanged && list) {
            list->refresh();
            if (combo)
                combo->reloadList();
        }
        // An inactive dataset has no current row to take the entry.
        if (!chosen || !row || !row->isActive())
            return;
        if (!row->isEditing())
            row->edit();
        row->field(field).setString(dlg.SelectedItem());
    } catch (const db::Error &e) {
        ui::showError(e.message(), parent);
    }
}
