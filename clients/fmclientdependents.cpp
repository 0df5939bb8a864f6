// The client screen's Dependents tab: the client's dependents (employees of a group client) in a
// list that can be sorted, searched and filtered, with Add, Edit, Delete (the purge) and Move; and
// the dependent editor it opens.

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "clients/activityrules.h"
#include "clients/fmclient.h"
#include "clients/fmclientmove.h"
#include "clients/fmclientpurge.h"
#include "clients/fmdependedit.h"
#include "clients/linearclient.h"
#include "fieldnames/clientdata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/ui/gridlooks.h"
#include "platform/ui/messages.h"

namespace {

// The sort box: each entry's order and the column its search looks in.
struct DependentSort
{
    // The box is filled from this table in order, so an entry's position here is also its index in
    // DependSortBox.
    const char *entry;
    // Goes into the SQL as plain text after ORDER BY, so it must be a valid column list. The
    // NOCASE collation keeps "adams" beside "Adams".
    const char *order;
    // Serves both ways of searching: as the column of the LIKE filter, and as the column in which
    // the unfiltered list looks for the text.
    const char *searchColumn;
};
// Entry 0 must remain the ID order. RefreshDependentList and dependentSearchChanged test for sort
// 0 to treat the search as a number, and every other entry is searched as text.
constexpr DependentSort DependentSorts[] = {
    {"By ID", "ClientID, DependentID", "DependentID"},
    {"By First Name, Last Name", "FirstName COLLATE NOCASE, LastName COLLATE NOCASE", "FirstName"},
    {"By LastName, First Name", "LastName COLLATE NOCASE, FirstName COLLATE NOCASE", "LastName"},
    {"By SSN", "SSN", "SSN"},
    {"By Telephone", "PreferredPhone", "PreferredPhone"},
};
// An index into DependentSorts: 1 opens the list by first name, then last name.
constexpr int DependentSortOnOpening = 1;
// The list's columns share its width in these hundredths.
constexpr int DependentColumnShares[] = {6, 25, 17, 17, 17, 18};

// Turns typed text into a "begins with" LIKE pattern in which the user's own wildcards count as
// ordinary characters. For example, 5%_a becomes 5\%\_a% and matches only values that start with
// 5%_a. The query must name the backslash as its ESCAPE character, as RefreshDependentList does.
QString likePattern(const QString &text)
{
    QString escaped = text;
    // The backslash has to be doubled first. Done last, it would also double the backslashes put
    // before % and _, and those would become wildcards again.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return escaped + QLatin1Char('%');
}

} // namespace

// Two datasets stand behind this tab. QueryDepend is the sorted and filtered list in the grid, and
// DBdepend holds the screen's current dependent. The two scrolled handlers at the end keep them on
// the same person through SyncDependent, in both directions.
void TfmClient::buildDependentsTab()
{
    auto *page = new QWidget(Notebook);
    page->setObjectName(QStringLiteral("DependentsPage"));
    auto *layout = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    auto button = [&](const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, page);
        b->setToolTip(hint);
        // In a dialog, Enter presses an auto-default button. With this off, Enter typed in the
        // search box does not set off Add or Edit.
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    DependAddBtn = button(QStringLiteral("Add"), QStringLiteral("Add New Dependent"));
    DependEditBtn = button(QStringLiteral("Edit"), QStringLiteral("Edit Selected Dependent"));
    DependDeleteBtn = button(QStringLiteral("Delete"), QStringLiteral("Delete Selected Dependent"));
    DependMoveBtn = button(QStringLiteral("Move"), QStringLiteral("Move Dependent To Client"));
    DependSearch = new QLineEdit(page);
    DependSearch->setObjectName(QStringLiteral("DependSearch"));
    DependSearch->setToolTip(QStringLiteral("Search - Alt-Down Arrow to clear"));
    DependSearch->setPlaceholderText(QStringLiteral("Search"));
    DependSearch->installEventFilter(this);
    DependSearchClear = new QToolButton(page);
    DependSearchClear->setText(QStringLiteral("x"));
    DependSearchClear->setToolTip(QStringLiteral("Clear"));
    DependSortBox = new QComboBox(page);
    for (const DependentSort &s : DependentSorts)
        DependSortBox->addItem(QString::fromLatin1(s.entry));
    // Set before the signals are connected, and activated fires only on a user's choice, so
    // opening the tab runs no query from here.
    DependSortBox->setCurrentIndex(DependentSortOnOpening);
    DependFiltered = new QCheckBox(QStringLiteral("Filtered"), page);
    bar->addSpacing(12);
    bar->addWidget(DependSearch, 1);
    bar->addWidget(DependSearchClear);
    bar->addWidget(DependSortBox);
    bar->addWidget(DependFiltered);
    layout->addLayout(bar);

    DependGrid = new QTableView(page);
    DependGrid->setObjectName(QStringLiteral("DependGrid"));
    DependGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DependGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DependGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DependGrid->verticalHeader()->hide();
    DependGrid->installEventFilter(this);
    layout->addWidget(DependGrid, 1);
    Notebook->addTab(page, QStringLiteral("&4 Dependents"));

    // The grid gets this model later, on the first successful open in RefreshDependentList. Until
    // this line has run, the null DependModel makes that method return at once.
    DependModel = new db::DataSetModel(&QueryDepend, this);
    connect(DependModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { showError(m); });

    // EditDependent hands the number on as the dialog's EditMode: 3 from the Add button, 2 from
    // DependentEditClick.
    connect(DependAddBtn, &QPushButton::clicked, this, [this] { EditDependent(3); });
    connect(DependEditBtn, &QPushButton::clicked, this, &TfmClient::DependentEditClick);
    connect(DependGrid, &QTableView::doubleClicked, this, &TfmClient::DependentEditClick);
    connect(DependDeleteBtn, &QPushButton::clicked, this, &TfmClient::DependentDeleteClick);
    connect(DependMoveBtn, &QPushButton::clicked, this, &TfmClient::DependentMoveClick);
    connect(DependSearch, &QLineEdit::textChanged, this, &TfmClient::dependentSearchChanged);
    connect(DependSearchClear, &QToolButton::clicked, DependSearch, &QLineEdit::clear);
    connect(DependSortBox, &QComboBox::activated, this, [this] { RefreshDependentList(); });
    connect(DependFiltered, &QCheckBox::toggled, this, [this] { RefreshDependentList(); });
    // The dependent chosen in the list is the screen's dependent: the products panel, the dialler
    // and the activity commands act on it.
    connect(&QueryDepend, &db::DataSet::scrolled, this, [this] {
        // While the flag is set, the list is being moved or reopened by code and not by the user.
        // Following it then would send the two datasets chasing each other.
        if (m_syncingDependent || !QueryDepend.isActive() || QueryDepend.isEmpty())
            return;
        // Target 0 moves DBdepend to the row chosen in the list, and SyncDependent then refreshes
        // the products itself.
        SyncDependent(QueryDepend.field(DEPEND::ClientID).asInteger(), QueryDepend.field(DEPEND::DependentID).asInteger(), 0);
    });
    // The opposite direction: when the screen's dependent changes elsewhere, the list follows. A
    // record under edit is left alone.
    connect(&DBdepend, &db::DataSet::scrolled, this, [this] {
        if (m_syncingDependent || !DBdepend.isActive() || DBdepend.isEditing() || DBdepend.isEmpty())
            return;
        SyncDependent(DBdepend.field(DEPEND::ClientID).asInteger(), DBdepend.field(DEPEND::DependentID).asInteger(), 1);
        // Needed here because SyncDependent refreshes the products only for target 0.
        RefreshProducts();
    });
}

void TfmClient::sizeDependentColumns()
{
    // The shares add up to 100, so the columns fill the visible width. At 500 pixels they come to
    // 30, 125, 85, 85, 85 and 90. Integer division can leave a few pixels over at the right edge.
    const int width = DependGrid->viewport()->width();
    for (int c = 0; c < DependModel->columnCount() && c < int(std::size(DependentColumnShares)); ++c)
        DependGrid->setColumnWidth(c, width * DependentColumnShares[c] / 100);
}

// Rebuilds the list's query from the client, the sort box and the search, reopens it, and puts the
// list back on the screen's dependent. It is called after each change that can affect the list, so
// it must cope with an empty client table and a client under edit.
void TfmClient::RefreshDependentList()
{
    if (!clientOpen() || !DependModel)
        return;
    // The index is -1 when a combo box has no selection. The bound turns that into 0 and keeps the
    // array access in range.
    const int sort = qBound(0, DependSortBox->currentIndex(), int(std::size(DependentSorts)) - 1);
    const DependentSort &order = DependentSorts[sort];
    QString sql = QStringLiteral("SELECT * FROM DEPEND WHERE ClientID = :ClientID");
    QVariantMap params;
    try {
        // While the client is being edited or there is no client record, -1 is bound in place of a
        // client number, so the last client's dependents don't stay in the list.
        params.insert(QStringLiteral("ClientID"),
                      (DBclient.isEditing() || DBclient.isEmpty()) ? -1 : DBclient.field(CLIENT::ClientID).asInteger());
        const QString search = DependSearch->text();
        if (DependFiltered->isChecked() && !search.isEmpty()) {
            if (sort == 0) {
                sql += QStringLiteral(" AND DependentID = :Search");
                // Text that is not a number converts to 0, so the filter then asks for DependentID
                // 0 and does not fall back to the whole list.
                params.insert(QStringLiteral("Search"), search.trimmed().toInt());
            } else {
                // Only the column name, taken from the fixed table above, is written into the SQL.
                // The user's text is bound as a parameter, so quotes in it cannot break the
                // statement.
                sql += QStringLiteral(" AND %1 LIKE :Search ESCAPE '\\'").arg(QLatin1String(order.searchColumn));
                params.insert(QStringLiteral("Search"), likePattern(search));
            }
        }
        sql += QStringLiteral(" ORDER BY ") + QLatin1String(order.order);
        // Reopening the query can move its cursor. The flag stops the scrolled handler from taking
        // that for a choice by the user and moving DBdepend away from the screen's dependent.
        m_syncingDependent = true;
        QueryDepend.setSql(sql);
        QueryDepend.setParams(params);
        QueryDepend.open();
        // True only until the view is attached, so columns and widths are set once and later
        // refreshes keep the widths the user has dragged.
        if (DependGrid->model() != DependModel) {
            DependModel->setColumns({{DEPEND::DependentID, QStringLiteral("ID")},
                                     {DEPEND::SearchName, QStringLiteral("Name")},
                                     {DEPEND::PreferredPhone, QStringLiteral("Telephone")},
                                     {DEPEND::Relationship, QStringLiteral("Relationship")},
                                     {DEPEND::DOB, QStringLiteral("DOB"),
                                      [](const QVariant &v) { return v.toDate().toString(QStringLiteral("M/d/yyyy")); }},
                                     {DEPEND::SSN, QStringLiteral("SSN")}});
            DependModel->attachView(DependGrid);
            sizeDependentColumns();
        }
        // Must be cleared before the SyncDependent call below, which returns at once while the
        // flag is set.
        m_syncingDependent = false;
        // The list stands on the screen's dependent.
        if (DBdepend.isActive() && !DBdepend.isEditing() && !DBdepend.isEmpty())
            SyncDependent(DBdepend.field(DEPEND::ClientID).asInteger(), DBdepend.field(DEPEND::DependentID).asInteger(), 1);
    } catch (const db::Error &e) {
        // An error can leave the block with the flag still set. Without this reset the list and
        // the screen would stop following each other for good.
        m_syncingDependent = false;
        showError(e.message());
    }
    updateEditState();
}

// Moves one dataset to the person the other stands on. Target 0 moves DBdepend to the list's
// choice, and any other target moves the list to the given key. The flag blocks re-entry, so a
// scroll caused by the move does not start a second one.
void TfmClient::SyncDependent(int clientId, int dependentId, int target)
{
    if (m_syncingDependent)
        return;
    m_syncingDependent = true;
    try {
        if (target == 0) {
            // A dependent under edit is not left: the screen then stays on that record though the
            // list has moved.
            if (DBdepend.isActive() && !DBdepend.isEditing() && !DBdepend.isEmpty())
                DBdepend.findKey({clientId, dependentId});
        } else if (QueryDepend.isActive() && !QueryDepend.isEmpty()) {
            QueryDepend.locate({QStringLiteral("ClientID"), QStringLiteral("DependentID")}, {clientId, dependentId},
                               {true, false});
        }
    } catch (const db::Error &e) {
        showError(e.message());
    }
    m_syncingDependent = false;
    // Runs after the flag is cleared, and also when DBdepend could not be moved. With target 1 the
    // caller refreshes the products where that is needed.
    if (target == 0)
        RefreshProducts();
}

// With Filtered checked, each keystroke runs the query again with the new text. Otherwise the list
// keeps all its rows and only the cursor moves to a match. Clearing the text then leaves the
// cursor where it is.
void TfmClient::dependentSearchChanged()
{
    if (DependFiltered->isChecked()) {
        RefreshDependentList();
        return;
    }
    const QString text = DependSearch->text();
    if (text.isEmpty() || !QueryDepend.isActive() || QueryDepend.isEmpty())
        return;
    const int sort = qBound(0, DependSortBox->currentIndex(), int(std::size(DependentSorts)) - 1);
    const QString column = QString::fromLatin1(DependentSorts[sort].searchColumn);
    try {
        if (sort == 0) {
            bool ok = false;
            const int id = text.trimmed().toInt(&ok);
            // Unlike the filter, an unfinished or non-numeric ID such as "12a" is ignored here and
            // the cursor stays put.
            if (ok)
                QueryDepend.locate(column, id);
        } else {
            QueryDepend.locate(column, text, {true, true});
        }
    } catch (const db::Error &e) {
        showError(e.message());
    }
}

// An error while asking counts as empty, so the button handlers stop before they read fields from
// a list that cannot be read.
bool TfmClient::dependentListEmpty()
{
    try {
        return !QueryDepend.isActive() || QueryDepend.isEmpty();
    } catch (const db::Error &) {
        return true;
    }
}

// Opens the editor in the given mode and returns the dialog's result. It returns Rejected without
// opening anything when there is no client, the client is under edit, or DBdepend is closed.
int TfmClient::EditDependent(int mode)
{
    if (!clientOpen() || DBclient.isEditing() || DBclient.isEmpty() || !DBdepend.isActive())
        return QDialog::Rejected;
    TfmDependEdit dlg(m_ctx, *this);
    dlg.setWindowTitle(DBclient.field(CLIENT::EnableGroup).asBoolean() ? QStringLiteral("Employee Information")
                                                                       : QStringLiteral("Dependent Information"));
    dlg.EditMode = mode;
    const int result = dlg.exec();
    try {
        // An edit left open by a cancelled dialog has to be dropped before the refresh, because
        // neither the refresh nor SyncDependent touches DBdepend while it is editing.
        if (result != QDialog::Accepted && DBdepend.isEditing())
            DBdepend.cancel();
    } catch (const db::Error &e) {
        showError(e.message());
    }
    RefreshDependentList();
    return result;
}

void TfmClient::DependentEditClick()
{
    if (dependentListEmpty())
        return;
    // EditDependent takes only a mode and no key, so DBdepend is first put on the row selected in
    // the list.
    SyncDependent(QueryDepend.field(DEPEND::ClientID).asInteger(), QueryDepend.field(DEPEND::DependentID).asInteger(), 0);
    EditDependent(2);
}

void TfmClient::DependentDeleteClick()
{
    if (!clientOpen() || DBclient.isEditing())
        return;
    if (dependentListEmpty()) {
        ui::showWarning(QStringLiteral("No Dependents To Delete"), this);
        return;
    }
    // Key and name are copied before the questions and the purge. The later steps need the key
    // when the list's row may be gone.
    const PersonKey person{DBclient.field(CLIENT::ClientID).asInteger(), QueryDepend.field(DEPEND::DependentID).asInteger()};
    const QString name = QueryDepend.field(DEPEND::SearchName).asString();
    if (!ui::askYesNo(QStringLiteral("Delete selected, are you sure ?"), this, QString(), ui::MsgButton::No))
        return;
    if (!ui::askYesNo(QStringLiteral("Delete Selected. \r\rThis will purge all data for ID: %1-%2  Name: %3\r\rAre You Sure?")
                          .arg(person.ClientID)
                          .arg(person.DependentID)
                          .arg(name),
                      this, QString(), ui::MsgButton::No))
        return;
    SyncDependent(person.ClientID, person.DependentID, 0);
    {
        // The inner block destroys the purge dialog before the datasets are refreshed.
        TfmClientPurge purge(m_ctx.dbPELK, this);
        purge.ClientID = person.ClientID;
        purge.DependentID = person.DependentID;
        purge.exec();
        // The purged dependent's mirror row, should one be left, and no other person's.
        if (purge.Purged) {
            // A failure here is shown with a hint but does not stop the refresh below, since the
            // purge itself is already done.
            try {
                m_ctx.dbPELK.execute(QStringLiteral("DELETE FROM LCLIENT WHERE ClientID = :c AND DependentID = :d"),
                                     {{QStringLiteral("c"), person.ClientID}, {QStringLiteral("d"), person.DependentID}});
            } catch (const db::Error &e) {
                showError(e.message() + QStringLiteral("\r\r") + QString::fromLatin1(LinearClientUpdateHint));
            }
        }
    }
    // Runs whether or not anything was purged. The client is located again before the dependents
    // are reloaded, because RefreshDependentList reads the client number from DBclient's current
    // row.
    try {
        DBclient.refresh();
        LocateClient(person.ClientID);
        DBdepend.refresh();
        refreshClientList();
    } catch (const db::Error &e) {
        showError(e.message());
    }
    RefreshDependentList();
    // Called explicitly because RefreshDependentList syncs with target 1, which leaves the
    // products panel as it was.
    RefreshProducts();
}

void TfmClient::DependentMoveClick()
{
    if (!clientOpen() || DBclient.isEditing() || dependentListEmpty())
        return;
    if (!ui::askYesNo(QStringLiteral("You are about to move the currently selected dependent/employee \rto a new client "
                                     "record.  All products, notes, images, etc.. \rwill also be moved.\r\rAre You Sure?"),
                      this, QString(), ui::MsgButton::No))
        return;
    // Kept so that the screen returns to the client the dependent came from after DBclient is
    // refreshed.
    const int clientId = DBclient.field(CLIENT::ClientID).asInteger();
    {
        // The move takes the new client number itself, when it begins.
        TfmClientMove move(m_ctx.dbPELK, this);
        move.Tag = 1;
        move.SourceClientID = clientId;
        move.SourceDependentID = QueryDepend.field(DEPEND::DependentID).asInteger();
        // The result is not looked at: the refresh below follows a finished move and a cancelled
        // one alike.
        move.exec();
    }
    try {
        DBclient.refresh();
        LocateClient(clientId);
        DBdepend.refresh();
        refreshClientList();
    } catch (const db::Error &e) {
        showError(e.message());
    }
    RefreshDependentList();
}
