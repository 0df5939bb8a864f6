#pragma once

// The commission split editors of policies (TfmPcommEdit, "Policy Commission Information"),
// annuities (TfmAcommEdit) and stock or fund holdings (TfmScommEdit): one split row of the
// commission list's own table, with the agent at the top and the rates by year on tabs. The split
// can be kept as a named template in the kind's commission library ("&Save" asks) and filled from
// one ("&Library").
//
//   TfmPcommEdit edit(ctx, DBpcomm, this);      // the list's table, in its product's range
//   edit.EditMode = 3;                          // a new split of edit.Key
//   edit.Key = key;
//   if (edit.exec() == QDialog::Accepted) DBpcomm.post(); else DBpcomm.cancel();
//
// The editor only fills the row; the list posts it or cancels it when the editor has closed.

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

#include "products/core/commissionrules.h"

class AppContext;
class QGroupBox;
class QPushButton;
class QTabWidget;

namespace db {
class Table;
}
namespace ui {
class DBCheckBox;
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class FormPanel;
} // namespace ui

class TfmCommLibList;

class TCommEdit : public QDialog
{
    Q_OBJECT
public:
    ~TCommEdit() override;

    int EditMode = 2;     // 3: a new split of Key; 2: the list's current split
    products::ProductKey Key; // the product a new split belongs to (its opener's)

    const products::CommissionFamily &family() const { return m_family; }
    db::Table &split() const { return m_split; }
    db::Table &library() const { return *m_library; }

    ui::DBLookupComboBox *db_agent = nullptr;
    QPushButton *ComAgentEditBtn = nullptr;
    ui::DBEdit *db_agentno = nullptr, *db_split = nullptr;
    QTabWidget *Notebook = nullptr;
    ui::DBCheckBox *db_paid = nullptr, *db_override = nullptr;
    ui::DBDateEdit *db_paiddate = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *HelpBtn = nullptr, *LibraryBtn = nullptr;

    // "&Library": a template of the library into the split.
    void LibraryBtnClick();
    // "&Save": "Save To Library?", then closes with OK.
    void OKBtnClick();
    // The rate edits of a group of years ("C_y": C_y1 ... C_y10plus), for tests and scaling.
    QList<ui::DBEdit *> yearEdits(const QString &prefix) const;

protected:
    TCommEdit(AppContext &ctx, const products::CommissionFamily &family, db::Table &split, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    // Cancel: "Discard Changes?" when the split has changes.
    void reject() override;

private:
    // The group of the eleven rates of `prefix` (1 to 10 and "&Years Past 10").
    QGroupBox *yearGroup(const QString &title, const QString &prefix);
    QWidget *generalPage();
    QWidget *overridePage();
    // A new split of Key, or the current one in edit.
    void startEditing();

    AppContext &m_ctx;
    const products::CommissionFamily &m_family;
    db::Table &m_split;
    db::Table *m_comagent = nullptr;
    db::Table *m_library = nullptr;
    QHash<QString, QList<ui::DBEdit *>> m_years;
    bool m_started = false;
};

class TfmPcommEdit : public TCommEdit
{
    Q_OBJECT
public:
    TfmPcommEdit(AppContext &ctx, db::Table &split, QWidget *parent = nullptr);
};

class TfmAcommEdit : public TCommEdit
{
    Q_OBJECT
public:
    TfmAcommEdit(AppContext &ctx, db::Table &split, QWidget *parent = nullptr);
};

class TfmScommEdit : public TCommEdit
{
    Q_OBJECT
public:
    TfmScommEdit(AppContext &ctx, db::Table &split, QWidget *parent = nullptr);
};
