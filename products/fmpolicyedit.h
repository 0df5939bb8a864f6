#pragma once

// The policy editor ("Policy Information"): one insurance policy (a POLICY row) of a client or
// dependent, on the Control Center's own row. Besides the row's fields it keeps two rich-text notes
// (coverage and comments), opens the policy's commission splits, renumbers the policy together
// with its premium payments and receipts, and keeps its document containers. A new policy (not
// stored yet) has no splits or documents to reach, and takes its number by typing; a stored one
// changes its number only through the renumbering button.
//
// Kept under "PolicyEditWindow": the placement, both notes' view settings and the scaling of the
// general and the policy values pages.

#include "products/producteditor.h"

class QTabWidget;
class TContainerGrid;

namespace ui {
class ControlScaling;
class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class FormPanel;
} // namespace ui

class TfmPolicyEdit : public TProductEditor
{
    Q_OBJECT
public:
    explicit TfmPolicyEdit(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmPolicyEdit() override;

    QTabWidget *TNpolicy = nullptr;
    ui::FormPanel *PanelGeneral = nullptr, *PanelMore = nullptr;
    NotesEditorFrame *WPTRiders = nullptr, *WPTComments = nullptr;
    TContainerGrid *Containers = nullptr;

    ui::DBEdit *db_number = nullptr, *db_modalpremium = nullptr, *db_annualpremium = nullptr,
               *db_addlsum = nullptr, *db_currentvalue = nullptr;
    ui::DBDateEdit *db_appdate = nullptr;
    ui::DBComboBox *db_mode = nullptr, *db_status = nullptr, *db_smoker = nullptr, *db_rating = nullptr;
    ui::DBLookupComboBox *db_company = nullptr, *db_producttype = nullptr, *db_agentname = nullptr;
    QPushButton *CompanyEditBtn = nullptr, *ProductEditBtn = nullptr, *AgentLookupBtn = nullptr,
                *RenumberBtn = nullptr, *CommissionBtn = nullptr, *HelpBtn = nullptr;
    ui::ControlScaling *Scaling = nullptr;

    // The annual premium from the modal premium, the additional sum and the mode (on leaving any
    // of them).
    void PremiumExit();
    // The renumbering button: a new number for the policy and its payments and receipts, saved at
    // once.
    void RenumberBtnClick();
    // "C&ommission": the policy's splits.
    void CommissionBtnClick();

protected:
    void bindMaster(db::Table &row) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildGeneral(ui::FormPanel &p);
    void buildValues(ui::FormPanel &p);
    void tabChanged(int index);

    db::Table *m_company = nullptr, *m_ptype = nullptr, *m_comagent = nullptr;
    bool m_shown = false;
};
