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
#include <QPointer>
#include <QString>

#include "platform/ui/datacontrols.h"
#include "products/core/productrules.h"

class AppContext;
class QBoxLayout;
class QPushButton;
class TfmProductE1;

namespace db {
class Table;
}
namespace ui {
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
    // Adds the foot row ("&Save", "&Cancel") to `layout`.
    void addFootRow(QBoxLayout *layout);
    // Whether Cancel asks "Discard Changes?": by default when the row is in edit or has changes.
    virtual bool cancelAsks() const;
    void reject() override;

    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;

private:
    void updateSave();
    QPointer<db::Table> m_master;
};

// The lists of the editors' coded boxes: a coded field's texts with their stored codes, and the
// payment modes (stored as their texts).
template <std::size_t N>
void SetCodeItems(ui::DBComboBox *combo, const std::array<schema::CodeText, N> &codes)
{
    combo->setItems(schema::textsOf(codes), schema::codesOf(codes));
}
QStringList PaymentModeTexts();

// Opens `editor` on the Control Center's current row of `kind` (found by the host before): puts
// the row into edit, shows the editor modally, then posts the row and selects the product after
// Save, or cancels it (deleting a new row) otherwise, and rebuilds the list when the editor says
// so. Database errors are shown; true when the product was saved.
bool RunProductEditor(TfmProductE1 &host, TProductEditor &editor, products::ProductKind kind, int mode);
