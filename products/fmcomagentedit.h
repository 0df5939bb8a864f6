#pragma once

// The agents and representatives ("Agent/Representative Information"): the rows of COMAGENT,
// whose names fill the agent lookups of the product editors and the commission splits, kept
// through a record navigator with a general page and rich-text notes. Renaming an agent here
// changes this row only; the rows that hold the old name keep it.

#include <QDialog>

#include "platform/db/table.h"

class NotesEditorFrame;
class QPushButton;
class QTabWidget;
class QTimer;

namespace ui {
class DBEdit;
class DBLookupComboBox;
class DBNavigator;
class FormPanel;
class FormStorage;
} // namespace ui

class AppContext;

class TfmComAgentEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TfmComAgentEdit(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmComAgentEdit() override;

    db::Table DBcomagent;
    db::Table DBcompany; // the company lookup
    ui::DBNavigator *Navigator = nullptr;
    QTabWidget *Notebook = nullptr;
    ui::FormPanel *PanelGeneral = nullptr;
    NotesEditorFrame *Notes = nullptr;
    ui::DBEdit *db_name = nullptr, *db_zipcode = nullptr, *db_city = nullptr;
    ui::DBLookupComboBox *db_company = nullptr;
    QPushButton *CompanyEditBtn = nullptr;
    QPushButton *CloseBtn = nullptr;
    QTimer *ComagentCommentsSBTimer = nullptr;

    // The lookup-list editor of company names; its chosen entry goes into the row.
    void CompanyEditBtnClick();

protected:
    void done(int result) override;

private:
    // After the navigator's Add: the first page, and the notes with the user's defaults.
    void afterAdd();
    bool postPending();

    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;
};
