#pragma once

// The client list: a browsing window beside the client screen that lists the clients or the
// dependents in one of nine orders, moves to the nearest person as the user types, and positions
// the client screen on the chosen person.
//
// The client screen opens it from its list button and wires the two callbacks:
//
//   auto *list = new TfmClientList(ctx);
//   list->OnSelect = [this](PersonKey p, bool dependents) { showPerson(p, dependents); };
//   list->OnClosed = [this] { ListBtn->setEnabled(true); ClientListOpen = false; };
//   list->GoToPerson(currentPerson);
//   fmMain->MdiArea->addSubWindow(list)->show();
//
// and calls Refresh whenever it adds, deletes or moves a person.
//
// The window frees itself when closed. It keeps its placement, grid looks and the order of each
// of its two tables under "ClientListWindow".

#include <functional>

#include <QWidget>

#include "clients/personkeys.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace db {
class Database;
class DataSetModel;
class Table;
}
namespace ui {
class FormStorage;
class GridLooks;
}

class AppContext;

class TfmClientList : public QWidget
{
    Q_OBJECT
public:
    // Lists the persons of the context's client data.
    explicit TfmClientList(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmClientList() override;

    // The orders of "Sort By", in the order of its items.
    enum Order { ByClientID, ByCustomerNo, ByName, ByCompany, ByPreferredPhone, BySSN, ByTaxId, BySearchName, BySoundsLike };
    static QStringList OrderCaptions();
    // The index an order selects on CLIENT (dependents: PreferredPhone becomes SSN).
    static QString OrderIndex(Order order, bool dependents);

    // ---- what the client screen wires -----------------------------------------------------
    // "Select": position the client screen on the person (for a dependent list also its
    // dependents tab).
    std::function<void(PersonKey person, bool dependents)> OnSelect;
    // The list has closed (the client screen enables its list button again).
    std::function<void()> OnClosed;

    // ---- controls ---------------------------------------------------------------------------
    QRadioButton *ClientsBtn = nullptr;    // "C&lients"
    QRadioButton *DependentsBtn = nullptr; // "&Dependents"
    QComboBox *SortBy = nullptr;           // "Sort B&y"
    QLineEdit *EditSearch = nullptr;       // "&Search"
    QTableView *DBGrid1 = nullptr;
    QPushButton *SelectBtn = nullptr;      // "S&elect"
    QPushButton *CloseBtn = nullptr;       // "&Close"
    ui::GridLooks *GridLooks = nullptr;

    db::Table &DBclient() { return *m_client; }
    db::Table &DBdepend() { return *m_depend; }
    bool showsDependents() const;
    // The dataset shown.
    db::Table &shown();
    // The field names of the grid's columns, in order.
    QStringList columnFields() const;

    // Reads both tables again (a person added, deleted or moved shows as it is now); the grid
    // stays on its person, or on the next one when that person is gone.
    void Refresh();
    // Puts the list on `person` (a client: DependentID 0; the dependents list also on a
    // dependent); the position stays when there is no such row.
    void GoToPerson(PersonKey person);

    void ShowDependents(bool dependents);
    void SortByChange(int item);
    void EditSearchChange();
    void SelectBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void applyColumns();
    int itemOfIndex(const QString &indexName) const;
    void storeOrders();

    db::Database &m_db;
    db::Table *m_client = nullptr;
    db::Table *m_depend = nullptr;
    db::DataSetModel *m_clientModel = nullptr;
    db::DataSetModel *m_dependModel = nullptr;
    ui::FormStorage *m_storage = nullptr;
    bool m_shownOnce = false;
    bool m_changingOrder = false;
};
