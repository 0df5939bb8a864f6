#pragma once

// The annuity editor ("Annuity Information"): one fixed or indexed annuity (an ANNUITY row) of a
// client or dependent, on the Control Center's own row. Besides the row's fields it keeps the
// annuity's deposits (ADEPOSIT, each stored at once from the deposit dialog), the allocations of an
// indexed annuity (AIXALLOC, adding up to at most 100 percent), a rich-text note, the commission
// splits and the document containers. Once a deposit is stored or deleted the editor closes only
// through Save, so that the deposits and the value they changed stay together.
//
// Kept under "AnnuityEditWindow": the placement, the notes' view, the deposit grid's looks, the
// scaling of the general page and the width of the allocation panel.

#include <QDialog>

#include "products/producteditor.h"

class QLabel;
class QSplitter;
class QTabWidget;
class QTableView;
class TContainerGrid;

namespace db {
class DataSetModel;
}
namespace ui {
class ControlScaling;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class FormPanel;
class GridLooks;
} // namespace ui

// The deposit dialog: one ADEPOSIT row of the annuity editor's table, already in insert or edit.
// "&Save" posts it (an error is shown and the deposit dropped); "&Cancel" drops its changes. A
// double-click on the dialog's background shows the calculator.
class TfmAdepositEdit : public QDialog
{
    Q_OBJECT
public:
    TfmAdepositEdit(db::Table &deposits, QWidget *parent = nullptr);

    ui::DBDateEdit *db_depositdate = nullptr;
    ui::DBEdit *db_amount = nullptr, *db_rate = nullptr;
    ui::DBComboBox *db_mode = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    void OKBtnClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    db::Table &m_deposits;
};

// The allocation dialog ("Indexed Annuity Allocation"): one AIXALLOC row of the annuity editor's
// table, already in insert or edit; its percentage field takes no more than the share left.
class TfmAIXAllocEdit : public QDialog
{
    Q_OBJECT
public:
    TfmAIXAllocEdit(AppContext &ctx, db::Table &allocations, db::Table *descriptions, QWidget *parent = nullptr);

    ui::DBLookupComboBox *db_allocationname = nullptr;
    QPushButton *AllocationDescriptionLookupBtn = nullptr;
    ui::DBEdit *db_allocationpct = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
};

class TfmAnnuityEdit : public TProductEditor
{
    Q_OBJECT
public:
    explicit TfmAnnuityEdit(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmAnnuityEdit() override;

    enum Page { pgGeneral, pgIndexed, pgNotes, pgSurrender, pgDeposits, pgContainers };

    QTabWidget *TNannuity = nullptr;
    ui::FormPanel *PanelGeneral = nullptr;
    NotesEditorFrame *Notes = nullptr;
    TContainerGrid *Containers = nullptr;
    db::Table *DBadeposit = nullptr, *DBaixalloc = nullptr, *DBaixdesc = nullptr;

    ui::DBEdit *db_number = nullptr, *db_currentvalue = nullptr, *db_currentrate = nullptr, *db_owner = nullptr,
               *db_indexpartrate = nullptr;
    ui::DBComboBox *db_subtype = nullptr, *db_status = nullptr, *db_iratype = nullptr;
    ui::DBLookupComboBox *db_company = nullptr, *db_producttype = nullptr, *db_agentname = nullptr;
    QPushButton *CompanyEditBtn = nullptr, *ProductEditBtn = nullptr, *AgentLookupBtn = nullptr, *OwnerBtn = nullptr,
                *CommissionBtn = nullptr, *HelpBtn = nullptr;
    ui::ControlScaling *Scaling = nullptr;

    // Indexed allocations.
    QWidget *PanelAllocationList = nullptr;
    QSplitter *IndexedSplitter = nullptr;
    QTableView *AllocationGrid = nullptr;
    QLabel *LabelAllocationTotal = nullptr;
    QPushButton *AddAllocationBtn = nullptr, *EditAllocationBtn = nullptr, *DeleteAllocationBtn = nullptr;

    // Deposits.
    QTableView *DepositGrid = nullptr;
    QLabel *DepositTotal = nullptr;
    QPushButton *AddDepositBtn = nullptr, *EditDepositBtn = nullptr, *DeleteDepositBtn = nullptr,
                *DepositHelpBtn = nullptr;
    ui::GridLooks *DepositLooks = nullptr;

    void AddAllocationClick();
    void EditAllocationClick();
    void DeleteAllocationClick();
    // The allocations' total (qSumAllocationPct) and the label that shows it.
    double AllocationTotal();
    void ShowAllocationTotal();

    // Add (tag 1) or edit (tag 2) a deposit in the deposit dialog.
    void DepositClick(int tag);
    void DeleteDepositClick();
    // The total of the deposits (the annuity's balance) under the deposit grid.
    void ShowDepositTotal();

    // The person the Control Center shows, as the owner.
    void OwnerBtnClick();
    void CommissionBtnClick();

protected:
    void bindMaster(db::Table &row) override;
    bool cancelAsks() const override;
    void showEvent(QShowEvent *event) override;

private:
    void buildGeneral(ui::FormPanel &p);
    QWidget *buildIndexed(db::Table &row);
    QWidget *buildSurrender(db::Table &row);
    QWidget *buildDeposits();
    // Which tabs open: the indexed one only for a stored indexed annuity, deposits and documents
    // only for a stored annuity.
    void updateTabs();
    void tabChanged(int index);
    products::ProductKey key() const;

    db::Table *m_company = nullptr, *m_ptype = nullptr, *m_comagent = nullptr;
    db::DataSetModel *m_depositModel = nullptr, *m_allocationModel = nullptr;
    bool m_shown = false;
};
