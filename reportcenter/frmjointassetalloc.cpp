/*
 * Prints one pooled asset allocation for a client and the dependents picked for that client. The
 * class puts a second grid beside the base window's client grid and overrides the base's hooks for
 * persons, statements and page breaks. Signals of the base's query drive followClient, which has
 * loadDependents refill the second grid; that grid's selection signals keep m_selectionOrder, from
 * which selectedDependents takes its order. m_listedClient ties the grids together: picked
 * dependents count only for the client it names.
 */
#include "reportcenter/frmjointassetalloc.h"

#include <algorithm>

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/query.h"
#include "platform/ui/columnshares.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/core/appcontext.h"

namespace reportcenter {

namespace {

StatementSetup combinedSetup()
{
    StatementSetup s;
    s.title = QStringLiteral("Combined Asset Allocation");
    s.storageSection = QStringLiteral("JntAssetAllocFrm");
    // One client at a time, since the dependents grid holds the dependents of a single client.
    s.multiSelect = false;
    s.hasSelectAll = false;
    s.columnShares = {70, 25};
    return s;
}

} // namespace

TfrmJointAssetAlloc::TfrmJointAssetAlloc(AppContext &ctx, QWidget *owner)
    : AssetAllocationWindow(ctx, owner, combinedSetup(), QStringLiteral("chkAssets"))
{
    setObjectName(QStringLiteral("frmJointAssetAlloc"));

    auto *clients = new QGroupBox(QStringLiteral("Clients to Report On"), this);
    auto *dependents = new QGroupBox(QStringLiteral("Dependents to include in report"), this);
    // The cast is unchecked and relies on the base window being laid out by a QVBoxLayout.
    // Removing the grid from that layout does not delete it; the group box becomes its new parent.
    auto *column = static_cast<QVBoxLayout *>(QWidget::layout());
    column->removeWidget(clientGrid);
    auto *clientsLayout = new QVBoxLayout(clients);
    clientsLayout->addWidget(clientGrid);

    dependentGrid = new QTableView(dependents);
    dependentGrid->setObjectName(QStringLiteral("dependentGrid"));
    dependentGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    dependentGrid->setSelectionMode(QAbstractItemView::MultiSelection);
    dependentGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dependentGrid->verticalHeader()->hide();
    SelectAll1 = new QAction(QStringLiteral("&Select All"), dependentGrid);
    dependentGrid->addAction(SelectAll1);
    // The right-click menu is built from the grid's own actions, so SelectAll1 needs no menu
    // object.
    dependentGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    cmdSelectAllDependents = new QPushButton(QStringLiteral("&All Dependents"), dependents);
    cmdNoDependents = new QPushButton(QStringLiteral("&No Dependents"), dependents);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdSelectAllDependents);
    buttons->addWidget(cmdNoDependents);
    auto *dependentsLayout = new QVBoxLayout(dependents);
    dependentsLayout->addWidget(dependentGrid, 1);
    dependentsLayout->addLayout(buttons);

    auto *grids = new QHBoxLayout;
    grids->addWidget(clients, 1);
    grids->addWidget(dependents, 1);
    column->insertLayout(0, grids, 1);

    m_dependents = std::make_unique<db::Query>(ctx.dbPELK);
    m_dependentModel = new db::DataSetModel(m_dependents.get(), this);
    connect(m_dependentModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    m_dependentModel->setColumns({{LCLIENT::SearchName, QStringLiteral("Name")},
                                  {LCLIENT::DependentID, QStringLiteral("Dependent")}});
    // Attached before the selection model is connected below: a view gets a new selection model
    // along with its model, and a connection to the earlier one would stay silent.
    m_dependentModel->attachView(dependentGrid);
    ui::keepColumnShares(dependentGrid, {58, 38});

    connect(clientGrid, &QTableView::clicked, this, &TfrmJointAssetAlloc::clientGridCellClick);
    // The dependents follow the current client however the grid gets there.
    connect(&gridQuery(), &db::DataSet::scrolled, this, &TfrmJointAssetAlloc::followClient);
    connect(&gridQuery(), &db::DataSet::rowsChanged, this, &TfrmJointAssetAlloc::followClient);
    connect(dependentGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmJointAssetAlloc::dependentSelectionChanged);
    connect(cmdSelectAllDependents, &QPushButton::clicked, this, &TfrmJointAssetAlloc::cmdSelectAllClick);
    connect(SelectAll1, &QAction::triggered, this, &TfrmJointAssetAlloc::SelectAll1Click);
    connect(cmdNoDependents, &QPushButton::clicked, this, &TfrmJointAssetAlloc::cmdNoDependentsClick);

    // No signal announces the client the grid already stands on, so the first list is loaded by
    // hand. Without a client, -1 equals the initial m_listedClient and nothing is read.
    followClient();
    resize(fontMetrics().averageCharWidth() * 100, fontMetrics().lineSpacing() * 36);
}

TfrmJointAssetAlloc::~TfrmJointAssetAlloc()
{
    // The client grid's query outlives this part of the window and may still move as it closes.
    disconnect(&gridQuery(), nullptr, this, nullptr);
}

// Gives -1 for a closed query as well as for one without rows, as neither has a current row to
// read.
int TfrmJointAssetAlloc::currentClient() const
{
    db::Query &grid = gridQuery();
    if (!grid.isActive() || grid.isEmpty())
        return -1;
    return grid.field(LCLIENT::ClientID).asInteger();
}

// The query can signal while the client stays the same. Comparing first keeps the picked
// dependents, which a reload would clear.
void TfrmJointAssetAlloc::followClient()
{
    const int client = currentClient();
    if (client != m_listedClient)
        loadDependents(client);
}

// Reloads even for the client already listed, so a click reads the dependents afresh and drops the
// picks.
void TfrmJointAssetAlloc::clientGridCellClick()
{
    ui::WaitCursor hourglass;
    loadDependents(currentClient());
}

void TfrmJointAssetAlloc::loadDependents(int clientId)
{
    // Dependent numbers have meaning only within one client: left in place, the rank of one
    // client's dependent 2 would pass to the next client's.
    m_selectionOrder.clear();
    // Set before the query runs, so that after a failure followClient does not try again, with the
    // same message, at each signal for this client.
    m_listedClient = clientId;
    try {
        m_dependents->close();
        // DependentID 0 is the client's own key, which reportedPersons adds by itself; the
        // condition keeps it out of this list.
        m_dependents->setSql(QStringLiteral("SELECT * FROM LCLIENT WHERE ClientID = :C AND DependentID > 0 ORDER BY SearchName"));
        m_dependents->setParam(QStringLiteral("C"), clientId);
        m_dependents->open();
    } catch (const std::exception &e) {
        ui::showError(QString::fromUtf8(e.what()), this);
    }
    dependentGrid->clearSelection();
}

int TfrmJointAssetAlloc::dependentAt(int row) const
{
    // Looked up by field, so the order given to setColumns can change without touching this.
    const int column = m_dependentModel->columnOfField(LCLIENT::DependentID);
    return m_dependentModel->index(row, column).data(Qt::EditRole).toInt();
}

// A selected row brings one index per column, so a dependent turns up repeatedly; removeAll and
// the contains test make repeats harmless. Picking 7, then 3, then dropping 7 and picking it again
// leaves 3, 7.
void TfrmJointAssetAlloc::dependentSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    for (const QModelIndex &index : deselected.indexes())
        m_selectionOrder.removeAll(dependentAt(index.row()));
    for (const QModelIndex &index : selected.indexes()) {
        const int dependent = dependentAt(index.row());
        if (!m_selectionOrder.contains(dependent))
            m_selectionOrder << dependent;
    }
}

QList<int> TfrmJointAssetAlloc::selectedDependents() const
{
    QList<int> chosen;
    for (const QModelIndex &index : dependentGrid->selectionModel()->selectedRows())
        chosen << dependentAt(index.row());
    // In the order the user picked them; any the selection gained another way after them.
    std::stable_sort(chosen.begin(), chosen.end(), [this](int a, int b) {
        // A dependent without a recorded place ranks at the list's size, behind the recorded ones.
        // With 7, 3 recorded and 3, 5, 7 selected, the ranks are 1, 2, 0 and the result is 7, 3,
        // 5.
        const auto rank = [this](int d) {
            const qsizetype i = m_selectionOrder.indexOf(d);
            return i < 0 ? m_selectionOrder.size() : i;
        };
        return rank(a) < rank(b);
    });
    return chosen;
}

void TfrmJointAssetAlloc::cmdSelectAllClick()
{
    dependentGrid->selectAll();
}

void TfrmJointAssetAlloc::cmdNoDependentsClick()
{
    dependentGrid->clearSelection();
}

QList<PersonKey> TfrmJointAssetAlloc::reportedPersons(const QList<PersonKey> &chosen) const
{
    QList<PersonKey> persons;
    if (chosen.isEmpty())
        return persons;
    // The client comes first, under dependent 0. Client 12 with dependents 3 and 1 picked in that
    // order gives (12, 0), (12, 3), (12, 1).
    const int client = chosen.first().ClientID;
    persons << PersonKey{client, 0};
    // The dependents listed are those of the client printed: the grid follows the client.
    if (client == m_listedClient)
        for (int dependent : selectedDependents())
            persons << PersonKey{client, dependent};
    return persons;
}

QList<QList<PersonKey>> TfrmJointAssetAlloc::statements(const QList<PersonKey> &chosen) const
{
    const QList<PersonKey> persons = reportedPersons(chosen);
    if (persons.isEmpty())
        return {};
    // One inner list makes one statement with its persons pooled. Without persons there is no
    // statement at all, rather than an empty one.
    return {persons};
}

void TfrmJointAssetAlloc::pageCheck(report::Report &r, BreakPoint where)
{
    // The last argument is true at the two points inside a class, after a row and before the class
    // total, and false before a heading and before the grand total.
    switch (where) {
    case BreakPoint::BeforeClass:
        // A class heading never stands alone at the foot of a page.
        CheckForNewPage(r, 3, false);
        break;
    case BreakPoint::AfterRow:
        CheckForNewPage(r, 1, true);
        break;
    case BreakPoint::BeforeClassTotal:
        // The class total and its share stay on one line.
        CheckForNewPage(r, 2, true);
        break;
    case BreakPoint::BeforeGrandTotal:
        CheckForNewPage(r, 4, false);
        break;
    }
}

} // namespace reportcenter
