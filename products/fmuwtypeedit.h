#pragma once

// The dialog of one tracking type (UWTYPES): its code, name, days until the status date and the
// Quick Write letter it merges. The opener sets EditMode (2: change the type named OldTypeID;
// anything else: a new type) and shows it modally; "&Save" stores the type, and a changed code
// is carried to every item of the type in the same transaction.
//
// TfmUWTypeEditQuorvin, the support variant, adds the type's company web address and contact,
// on files whose UWTYPES has those columns.

#include <QDialog>
#include <QString>

#include "platform/db/query.h"
#include "platform/db/table.h"

class AppContext;
class QPushButton;

namespace ui {
class DBComboBox;
class DBEdit;
class FormPanel;
} // namespace ui

class TfmUWTypeEdit : public QDialog
{
    Q_OBJECT

public:
    explicit TfmUWTypeEdit(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmUWTypeEdit() override;

    // ---- inputs set by the opener ----
    int EditMode = 0;   // 2: change the type OldTypeID; otherwise add one
    QString OldTypeID;

    db::Table DBuwtypes; // UWTYPES in key order
    db::Query *qMergeDocuments = nullptr;

    ui::FormPanel *Panel = nullptr;
    ui::DBEdit *db_typeid = nullptr, *db_typename = nullptr, *db_statusdays = nullptr;
    ui::DBComboBox *db_mergedocument = nullptr;
    QPushButton *SaveBtn = nullptr, *CancelBtn = nullptr;

    void SaveBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
    // The row below the last field, for a variant's further fields.
    int nextRow() const { return m_nextRow; }
    void setNextRow(int row) { m_nextRow = row; }
    // Runs before the type is saved (a variant's own preparation of the row).
    virtual void beforeSave() {}

private:
    AppContext &m_ctx;
    int m_nextRow = 0;
    bool m_started = false;
};

class TfmUWTypeEditQuorvin : public TfmUWTypeEdit
{
    Q_OBJECT

public:
    explicit TfmUWTypeEditQuorvin(AppContext &ctx, QWidget *parent = nullptr);

    // The support columns; nullptr where the file's UWTYPES lacks the column.
    ui::DBEdit *db_companyurl = nullptr, *db_contactperson = nullptr, *db_contactphone = nullptr;

protected:
    void beforeSave() override;
};
