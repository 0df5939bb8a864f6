#pragma once

// The client picker: the shared modal dialog through which a window asks the user for a client or
// dependent. It lists the persons of LCLIENT in the order chosen under "Sort By", moves to the
// first person whose search column starts with what is typed in "Search", and gives back the
// chosen person's key.
//
//   TfmClientLookup dlg(ctx, this);
//   dlg.EditSearch->setText(contactName);                       // optional
//   dlg.Restriction = {"DependentID = 0 AND ClientID <> :Current", {{"Current", id}}}; // optional
//   if (dlg.exec() == QDialog::Accepted) use(dlg.ClientID, dlg.DependentID);
//
// The window keeps its placement, grid looks and sort choice under "ContactLocatorWindow".

#include <QAbstractTableModel>
#include <QDialog>

#include "clients/personsearch.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace db {
class Database;
}
namespace ui {
class FormStorage;
class GridLooks;
}

// The picker's rows as a grid shows them.
class ClientLookupModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ClientLookupModel(const ClientLookupList *list, QObject *parent = nullptr);
    void reload();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const ClientLookupList *m_list;
};

class AppContext;

class TfmClientLookup : public QDialog
{
    Q_OBJECT
public:
    // Looks up the persons of the context's client data.
    explicit TfmClientLookup(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmClientLookup() override;

    // ---- inputs -------------------------------------------------------------------------
    QLineEdit *EditSearch = nullptr;   // "&Search"
    LookupRestriction Restriction;     // the persons offered; empty: everyone in LCLIENT

    // ---- results (0 until OK) ------------------------------------------------------------
    int ClientID = 0;
    int DependentID = 0;

    // ---- controls --------------------------------------------------------------------------
    QGroupBox *SortBy = nullptr;       // "Sort &By"
    QButtonGroup *SortByItems = nullptr;
    QTableView *DBGrid1 = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    ui::GridLooks *GridLooks = nullptr;

    // The sort choice (an index of LookupOrderCaptions()).
    int sortIndex() const;
    void setSortIndex(int index);
    // The row of the grid's cursor, -1 when there is none.
    int currentRow() const;
    const ClientLookupList &rows() const { return m_list; }

    // Builds and runs the query in the chosen order and moves to the search text.
    void BuildQuery();
    // The search: the first row starting with the text, or "Invalid Search Value".
    void EditSearchChange();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void selectRow(int row);

    db::Database &m_db;
    ClientLookupList m_list;
    ClientLookupModel *m_model = nullptr;
    ui::FormStorage *m_storage = nullptr;
    bool m_built = false;
};
