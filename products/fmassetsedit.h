#pragma once

// The editors of the two plainest product kinds, on the Control Center's own row: other assets
// and liabilities ("Other Assets/Liabilities Information", OASSETS) and agent appointments
// ("Agent Appointment Information", AGENTAPP). Each has a general page, rich-text notes kept in
// the row's Notes and the product's document containers, which a new product (not stored yet)
// cannot reach.

#include "products/producteditor.h"

class NotesEditorFrame;
class QTabWidget;
class TContainerGrid;

namespace ui {
class ControlScaling;
class DBComboBox;
class DBEdit;
class DBLookupComboBox;
class FormPanel;
} // namespace ui

namespace db {
class Table;
}

// What both editors are made of: the notebook of three pages and the foot row.
class TNotesContainersEditor : public TProductEditor
{
    Q_OBJECT
public:
    QTabWidget *Notebook = nullptr;
    ui::FormPanel *PanelGeneral = nullptr;
    NotesEditorFrame *Notes = nullptr;
    TContainerGrid *Containers = nullptr;

protected:
    TNotesContainersEditor(AppContext &ctx, const QString &caption, const QString &section, const QString &notesTitle,
                           const QString &containersTitle, const QString &notesSection, LentTimer ticker, QWidget *parent);
    void bindMaster(db::Table &row) override;
    // Builds the general page on the row.
    virtual void buildGeneral(ui::FormPanel &panel) = 0;
    virtual schema::ImageKind imageKind() const = 0;
    void showEvent(QShowEvent *event) override;

private:
    QString m_notesTitle, m_containersTitle;
    bool m_shown = false;
};

class TfmAssetsEdit : public TNotesContainersEditor
{
    Q_OBJECT
public:
    explicit TfmAssetsEdit(AppContext &ctx, QWidget *parent = nullptr);

    ui::DBEdit *db_number = nullptr, *db_modal_amount = nullptr, *db_annual_amount = nullptr,
               *db_zipcode = nullptr, *db_city = nullptr, *db_state = nullptr;
    ui::DBComboBox *db_mode = nullptr, *db_status = nullptr;

    // The annual amount from the modal amount and the mode (on leaving either).
    void ModalAmountExit();

protected:
    void buildGeneral(ui::FormPanel &panel) override;
    schema::ImageKind imageKind() const override { return schema::ImageKind::OtherAssets; }
};

class TfmAgentAppEdit : public TNotesContainersEditor
{
    Q_OBJECT
public:
    explicit TfmAgentAppEdit(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmAgentAppEdit() override;

    ui::DBEdit *db_number = nullptr, *db_state = nullptr;
    ui::DBLookupComboBox *db_company = nullptr, *db_producttype = nullptr;
    ui::DBComboBox *db_status = nullptr;
    QPushButton *CompanyEditBtn = nullptr, *ProductEditBtn = nullptr;
    ui::ControlScaling *Scaling = nullptr;

    // The lookup-list editor of companies (1) or contract types (2); its chosen entry goes into
    // the row.
    void CompanyEditBtnClick(int tag);

protected:
    void buildGeneral(ui::FormPanel &panel) override;
    schema::ImageKind imageKind() const override { return schema::ImageKind::AgentAppointment; }

private:
    db::Table *m_company = nullptr;
    db::Table *m_ptype = nullptr;
};
