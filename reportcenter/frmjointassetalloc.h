#pragma once

// "Combined Asset Allocation": the asset allocation of a client together with any of the client's
// dependents, their active products pooled into one statement by investment class with one graph.
// The dependents grid lists the dependents of the current client, and follows the client grid
// however it moves (a click, the arrow keys, the quick search).

#include <memory>

#include <QItemSelection>

#include "reportcenter/assetallocationwindow.h"

class QAction;
class QTableView;

namespace db {
class DataSetModel;
class Query;
} // namespace db

namespace reportcenter {

class TfrmJointAssetAlloc : public AssetAllocationWindow
{
    Q_OBJECT
public:
    TfrmJointAssetAlloc(AppContext &ctx, QWidget *owner);
    ~TfrmJointAssetAlloc() override;

    QTableView *dependentGrid = nullptr;
    QPushButton *cmdSelectAllDependents = nullptr;   // "&All Dependents"
    QPushButton *cmdNoDependents = nullptr;          // "&No Dependents"
    QAction *SelectAll1 = nullptr;                   // the dependents grid's "&Select All"

    void clientGridCellClick();
    // Every dependent selected, or none.
    void cmdSelectAllClick();
    void SelectAll1Click() { cmdSelectAllClick(); }
    void cmdNoDependentsClick();

    // The client whose dependents are listed (-1: none).
    int listedClient() const { return m_listedClient; }
    // The dependents chosen, in the order they were selected.
    QList<int> selectedDependents() const;

protected:
    QList<PersonKey> reportedPersons(const QList<PersonKey> &chosen) const override;
    QList<QList<PersonKey>> statements(const QList<PersonKey> &chosen) const override;
    allocation::Status productStatus() const override { return allocation::Status::ActiveOnly; }
    void pageCheck(report::Report &r, BreakPoint where) override;

private:
    std::unique_ptr<db::Query> m_dependents;
    db::DataSetModel *m_dependentModel = nullptr;
    int m_listedClient = -1;
    QList<int> m_selectionOrder;

    int currentClient() const;
    void followClient();
    void loadDependents(int clientId);
    int dependentAt(int row) const;
    void dependentSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
};

} // namespace reportcenter
