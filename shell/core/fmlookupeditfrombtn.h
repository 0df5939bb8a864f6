#pragma once

// The lookup-list editor: one dialog for every short pick list (lookuplists.h), chosen by its Tag.
//
// From a field's lookup button (the design's buttons: "&Select" shown, "&Edit" hidden):
//
//   TfmLookupEditFromBtn dlg(m_ctx, this);            // the window's application context
//   dlg.setTag(1);                                    // companies
//   if (dlg.exec() == QDialog::Accepted && !dlg.SelectedItem().isEmpty())
//       companyEdit->setText(dlg.SelectedItem());
//   if (dlg.ItemsChanged)
//       fillCompanyPickList();
//
// From the main menu: SelectBtn hidden, EditBtn shown, the result ignored. A rename of a company,
// product type, agent or investment class is carried into every row that holds the old text, and
// an entry that rows still use cannot be deleted.

#include <memory>

#include <QDialog>
#include <QString>

#include "platform/report/printjob.h"

class QListWidget;
class QPushButton;

namespace db {
class Database;
class Table;
} // namespace db

struct LookupList;

namespace ui {
class FormStorage;
}

class AppContext;

class TfmLookupEditFromBtn : public QDialog
{
    Q_OBJECT
public:
    // Edits the lookup tables of the context's client data.
    explicit TfmLookupEditFromBtn(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmLookupEditFromBtn() override;

    // The list: 1 companies, 2 product types, 3 agents, 4 investment classes, 9 tags, 10 activity
    // descriptions, 11 allocation descriptions. Set before the dialog is shown.
    void setTag(int tag);
    int tag() const { return m_tag; }

    QListWidget *ListBox1 = nullptr;
    QPushButton *AddBtn = nullptr;     // "&Add"
    QPushButton *EditBtn = nullptr;    // "&Edit": hidden unless the caller shows it
    QPushButton *DeleteBtn = nullptr;  // "&Delete"
    QPushButton *CloseBtn = nullptr;   // "&Close": result Cancel
    QPushButton *SelectBtn = nullptr;  // "&Select": result OK
    QPushButton *PrintBtn = nullptr;   // "&Print"

    // Set when an entry was added, changed or deleted while the dialog was open.
    bool ItemsChanged = false;
    // The selected line; empty when none is selected.
    QString SelectedItem() const;

    // Where "&Print" sends the list (the user picks printer, preview or file unless a caller
    // changes these).
    report::PrintOptions PrintSettings;
    // The agency's name printed under the title; asked of the context when it is empty.
    QString AgencyName;
    // The pages of the last "&Print".
    const report::Document *printedDocument() const;

    // The buttons' work, as a click does it.
    void AddBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    void PrintBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void loadList();
    // Puts DBlookup on the row of `text`; false (and the message) when it is gone.
    bool locateLine(const QString &text);
    void lineClicked();
    void editWithoutCascade(const QString &oldText, const QString &newText);
    void renameWithCascade(const QString &oldText, const QString &newText);
    QString entryText(const QString &typed) const;

    AppContext &m_ctx;
    db::Database &m_db;
    std::unique_ptr<db::Table> DBlookup;
    const LookupList *m_list = nullptr;
    int m_tag = 0;
    bool m_loaded = false;
    std::unique_ptr<report::PrintJob> m_lastPrint;
    ui::FormStorage *m_storage = nullptr;
};
