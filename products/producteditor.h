#pragma once

// What every product editor shares: it edits the Control Center's own row of its product, which
// the Control Center has put into edit state (and, for a new product, inserted with its key
// alone); "&Save" only accepts; the Control Center posts the row, or cancels it (and deletes a new
// one) when the editor closes any other way.
//
//   class TfmAssetsEdit : public TProductEditor
//   {
//   public:
//       explicit TfmAssetsEdit(AppContext &ctx, QWidget *parent = nullptr)
//           : TProductEditor(ctx, QStringLiteral("Other Assets/Liabilities Information"),
//                            QStringLiteral("OAssetEditWindow"), parent) { ... }
//   protected:
//       void bindMaster(db::Table &row) override { ...panel bound to row... }
//   };
//
//   // the Control Center, on "&Open" or after "&New":
//   RunProductEditor(*this, editor, ProductKind::OtherAssets, EditModeOpen);
//
// An editor that stores detail rows of its own at once calls detailRowStored(): from then on
// Cancel is locked and the Control Center rebuilds its list after the editor closes either way.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "platform/ui/datacontrols.h"
#include "products/core/productrules.h"
#include "shell/core/lenttimers.h"

class AppContext;
class NotesEditorFrame;
class QBoxLayout;
class QPushButton;
class QWidget;
class TfmProductE1;

namespace db {
class DataSet;
class Database;
class Table;
}
namespace ui {
class DBLookupComboBox;
class FormPanel;
class FormStorage;
}

inline constexpr int EditModeOpen = 2; // an existing row
inline constexpr int EditModeNew = 3;  // a row the Control Center has just inserted

class TProductEditor : public QDialog
{
    Q_OBJECT
public:
    TProductEditor(AppContext &ctx, const QString &caption, const QString &storageSection, QWidget *parent = nullptr);
    ~TProductEditor() override;

    int EditMode = EditModeOpen;
    // Detail rows were stored or deleted: the product list must be built again.
    bool ListChanged = false;
    // The person whose product it is, as the Control Center shows the person (SearchName).
    QString PersonName;

    // The Control Center's row, in edit state; the editor's controls are bound to it.
    void setMaster(db::Table *row);
    db::Table *master() const { return m_master.data(); }

    // A detail row was stored: Cancel can no longer undo it, so the editor closes only by Save.
    void detailRowStored();

    // Keeps the placement however the editor closes (a dialog's result ends it without a close
    // event).
    void done(int result) override;

    QPushButton *OKBtn = nullptr;     // "&Save"
    QPushButton *CancelBtn = nullptr; // "&Cancel"

protected:
    // Binds the editor's controls to the master row.
    virtual void bindMaster(db::Table &row) = 0;
    // Adds the foot row ("&Save", "&Cancel", then `more`) to `layout`; returns the buttons of
    // `more`, whose work is the editor's.
    QList<QPushButton *> addFootRow(QBoxLayout *layout, const QStringList &more = {});
    // A rich-text notes tab with the word-processing defaults of `section`; its file dialogs start
    // in the user's document folder, its status bar ticks on the main window's `ticker` while the
    // editor is active, and its view settings (tool bar, ruler, status bar, word wrap, zoom) are
    // kept with the editor's placement, under `viewKey` where the editor has more than one.
    NotesEditorFrame *makeNotes(const QString &section, LentTimer ticker, const QString &viewKey = {});
    // Notes not written yet start with the user's word-processing defaults.
    static void applyNotesDefaults(NotesEditorFrame *notes);
    // Whether Cancel asks "Discard Changes?": by default when the row is in edit or has changes.
    virtual bool cancelAsks() const;
    void reject() override;

    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;

private:
    void updateSave();
    QPointer<db::Table> m_master;
    QList<QPair<NotesEditorFrame *, QString>> m_notesViews;
};

// The lists of the editors' coded boxes: a coded field's texts with their stored codes, and the
// payment modes (stored as their texts).
template <std::size_t N>
void SetCodeItems(ui::DBComboBox *combo, const std::array<schema::CodeText, N> &codes)
{
    combo->setItems(schema::textsOf(codes), schema::codesOf(codes));
}
QStringList PaymentModeTexts();
// The modes of an annuity deposit (stored as their texts).
QStringList AnnuityDepositModeTexts();

// Opens `editor` on the Control Center's current row of `kind` (found by the host before): puts
// the row into edit, shows the editor modally, then posts the row and selects the product after
// Save, or cancels it (deleting a new row) otherwise, and rebuilds the list when the editor says
// so. Database errors are shown; true when the product was saved.
bool RunProductEditor(TfmProductE1 &host, TProductEditor &editor, products::ProductKind kind, int mode);

// ---- lookup lists and their buttons (policy, annuity, commission and allocation editors) --------

// One of the client data's short lookup lists (COMPANY, PTYPE, COMAGENT, AIXDESC), opened read
// only in its primary index and owned by `owner`. An error opening it is shown over `owner` (after
// `errorPrefix`); the list then stays empty and the window still opens.
db::Table *OpenLookupList(db::Database &dbPELK, const QString &table, QWidget *owner,
                          const QString &errorPrefix = QString());

// A lookup combo on `field` of the panel's row over `list` (the combo's own text its first list
// field, "<Unassigned>" for an empty value) and its small button beside it, whose click is
// RunLookupButton.
struct LookupControls
{
    ui::DBLookupComboBox *combo = nullptr;
    QPushButton *button = nullptr;
};
LookupControls MakeLookup(AppContext &ctx, ui::FormPanel &panel, db::Table *list, const QString &field,
                          const QStringList &listFields, const QString &hint, int tag,
                          const QString &emptyText = QStringLiteral("<Unassigned>"));

// A lookup button's click: the lookup-list editor of `tag` (1 companies, 2 product types,
// 3 agents, 11 allocation descriptions), shown once; when it closes with OK and an entry chosen,
// the entry goes into `field` of `row` (put into edit when it is not) and the combo shows it at
// once. Entries changed meanwhile are read again into `list` and the combo. Cancel, or OK with
// nothing chosen, changes nothing.
void RunLookupButton(AppContext &ctx, QWidget *parent, int tag, db::Table *list, ui::DBLookupComboBox *combo,
                     db::DataSet *row, const QString &field);

