/*
 * Presents two database tables, CLIENT and DEPEND, through one grid, each table with its own model
 * and its own current index. The Dependents radio button decides which table shown() returns, and
 * ShowDependents moves the grid to the matching model. The Sort By box holds an Order value that
 * decides the index, the column layout and how search text becomes a key, so the box has to be
 * right before applyColumns runs. Searching and selecting work on the table's current record, not
 * on grid cells. Both index names are written to the form storage at each sort change and again on
 * closing.
 */
#include "clients/fmclientlist.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "shell/core/appcontext.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/gridlooks.h"
#include "platform/ui/messages.h"

namespace {

constexpr int SearchWidth = 40;
const QString ClientIndexKey = QStringLiteral("ClientIndexName");
const QString DependIndexKey = QStringLiteral("DependIndexName");
const QString DefaultIndex = QStringLiteral("ByName");

struct OrderDef
{
    const char *caption;
    const char *index;
};

// Subscripted directly with TfmClientList::Order, so the rows must stay in the enum's sequence:
// ByName is 2, and row 2 is "Name" with index "ByName". The same index names serve both tables.
const OrderDef Orders[] = {
    {"ClientID", "idxPrimaryKey"}, {"CustomerNo", "ByCustomerNo"},         {"Name", "ByName"},
    {"Company", "ByCompany"},      {"PreferredPhone", "ByPreferredPhone"}, {"SSN", "BySSN"},
    {"TaxId", "ByTaxId"},          {"SearchName", "BySearchName"},         {"Sounds Like", "ByNameSound"},
};

// Holds a reference to the field name, not a copy, so the named string has to live as long as the
// table.
struct GridColumn
{
    const QString &field;
    const char *title;
};

// The sequence here is the fallback layout: fields that the chosen order does not lead with follow
// in this sequence.
const GridColumn Columns[] = {
    {CLIENT::ClientID, "ID"},        {CLIENT::DependentID, "Dep. ID"}, {CLIENT::LastName, "Last Name"},    {CLIENT::FirstName, "First Name"},
    {CLIENT::MI, "MI"},              {CLIENT::Company, "Company"},     {CLIENT::SSN, "SSN"},               {CLIENT::PreferredPhone, "Pref. Phone"},
    {CLIENT::CustomerNo, "Customer #"}, {CLIENT::TaxId, "Tax ID"},     {CLIENT::SearchName, "SearchName"},
};

// Keeps the place for the first column that does not lead.
const QString KeepPlace = QStringLiteral("*");

// Gives the fields that move to the left for an order. Each has to occur in Columns too, because
// gridColumns drops a name it finds no title for.
QStringList leadingFields(TfmClientList::Order order, bool dependents)
{
    switch (order) {
    case TfmClientList::ByClientID:
        // With the other leading names taken out, PreferredPhone is the first field left and fills
        // the kept place, so the dependents' columns start ClientID, PreferredPhone, DependentID,
        // SSN.
        return dependents ? QStringList{CLIENT::ClientID, KeepPlace, CLIENT::DependentID, CLIENT::SSN, CLIENT::LastName, CLIENT::FirstName, CLIENT::MI, CLIENT::Company}
                          : QStringList{CLIENT::ClientID, CLIENT::SSN, CLIENT::LastName, CLIENT::FirstName, CLIENT::MI, CLIENT::Company};
    case TfmClientList::ByCustomerNo:
        return dependents ? QStringList{CLIENT::CustomerNo, CLIENT::LastName, CLIENT::FirstName, CLIENT::MI, CLIENT::SSN, CLIENT::Company}
                          : QStringList{CLIENT::CustomerNo, CLIENT::LastName, CLIENT::FirstName, CLIENT::MI, CLIENT::Company, CLIENT::SSN};
    case TfmClientList::ByName:
        return dependents ? QStringList{CLIENT::LastName, CLIENT::FirstName, CLIENT::MI, CLIENT::SSN}
                          : QStringList{CLIENT::LastName, CLIENT::FirstName, CLIENT::MI, CLIENT::Company, CLIENT::SSN};
    case TfmClientList::ByCompany: return {CLIENT::Company};
    // Dependents are sorted by SSN under this order, as OrderIndex arranges, so SSN leads there.
    case TfmClientList::ByPreferredPhone: return dependents ? QStringList{CLIENT::SSN} : QStringList{CLIENT::PreferredPhone};
    case TfmClientList::BySSN: return {CLIENT::SSN};
    case TfmClientList::ByTaxId: return {CLIENT::TaxId};
    case TfmClientList::BySearchName: return {CLIENT::SearchName};
    case TfmClientList::BySoundsLike: return {CLIENT::LastName, CLIENT::FirstName, CLIENT::MI};
    }
    // With nothing leading, gridColumns keeps the plain sequence of Columns.
    return {};
}

// Builds the full column list: the leading fields first, then the remaining ones, each paired with
// its title. Clients get no DependentID column.
QList<db::DataSetModel::Column> gridColumns(TfmClientList::Order order, bool dependents)
{
    QStringList rest;
    for (const GridColumn &c : Columns)
        if (dependents || c.field != CLIENT::DependentID)
            rest << c.field;
    QStringList fields;
    const QStringList leading = leadingFields(order, dependents);
    // All leading names leave rest before any place is filled. In a single pass the kept place
    // after ClientID would take DependentID, which would then appear a second time.
    for (const QString &f : leading)
        if (f != KeepPlace)
            rest.removeOne(f);
    for (const QString &f : leading)
        fields << (f == KeepPlace ? rest.takeFirst() : f);
    fields += rest;
    QList<db::DataSetModel::Column> out;
    for (const QString &f : fields)
        for (const GridColumn &c : Columns)
            if (f == c.field)
                out.append({f, QLatin1String(c.title)});
    return out;
}

} // namespace

QStringList TfmClientList::OrderCaptions()
{
    QStringList out;
    for (const OrderDef &o : Orders)
        out << QLatin1String(o.caption);
    return out;
}

// Dependents asking for ByPreferredPhone get "BySSN". The order is used as a subscript unchecked,
// so callers pass only enum values; SortByChange tests the range first.
QString TfmClientList::OrderIndex(Order order, bool dependents)
{
    if (dependents && order == ByPreferredPhone)
        order = BySSN;
    return QLatin1String(Orders[order].index);
}

TfmClientList::TfmClientList(AppContext &ctx, QWidget *parent) : QWidget(parent), m_db(ctx.dbPELK)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Client List"));
    resize(720, 480);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *which = new QGroupBox(this);
    auto *whichLayout = new QHBoxLayout(which);
    ClientsBtn = new QRadioButton(QStringLiteral("C&lients"), which);
    DependentsBtn = new QRadioButton(QStringLiteral("&Dependents"), which);
    // Checked before the signals are connected, so the initial choice does not run ShowDependents.
    ClientsBtn->setChecked(true);
    whichLayout->addWidget(ClientsBtn);
    whichLayout->addWidget(DependentsBtn);
    top->addWidget(which);

    auto *sortLabel = new QLabel(QStringLiteral("Sort B&y"), this);
    SortBy = new QComboBox(this);
    SortBy->addItems(OrderCaptions());
    sortLabel->setBuddy(SortBy);
    top->addWidget(sortLabel);
    top->addWidget(SortBy);
    auto *searchLabel = new QLabel(QStringLiteral("&Search"), this);
    EditSearch = new QLineEdit(this);
    EditSearch->setMaxLength(SearchWidth);
    searchLabel->setBuddy(EditSearch);
    top->addWidget(searchLabel);
    top->addWidget(EditSearch, 1);
    layout->addLayout(top);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    layout->addWidget(DBGrid1, 1);

    auto *foot = new QHBoxLayout;
    SelectBtn = new QPushButton(QStringLiteral("S&elect"), this);
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    foot->addWidget(SelectBtn, 1);
    foot->addWidget(CloseBtn, 1);
    layout->addLayout(foot);

    // The storage has to exist before the grid looks are attached and before the loop below reads
    // the stored index names.
    m_storage = ui::attachPlacement(this, QStringLiteral("ClientListWindow"));
    m_storage->activate();
    GridLooks = ui::attachGridLooks(DBGrid1, m_storage);
    // This list's menu words its items without accelerators.
    GridLooks->ChangeFont->setText(QStringLiteral("Change Font"));
    GridLooks->ChangeBackgroundColor->setText(QStringLiteral("Change Background Color"));
    GridLooks->ChangeTitleFont->setText(QStringLiteral("Change Title Font"));

    // Both tables read only, each in the order it had when the list was last closed.
    m_client = new db::Table(m_db, QStringLiteral("CLIENT"), this);
    m_depend = new db::Table(m_db, QStringLiteral("DEPEND"), this);
    // The index is chosen before the table is opened. With nothing stored, readString is given
    // ByName as its default.
    for (auto [table, key] : {std::pair{m_client, ClientIndexKey}, std::pair{m_depend, DependIndexKey}}) {
        table->setReadOnly(true);
        const QString stored = m_storage->readString(key, DefaultIndex);
        try {
            table->setIndexName(stored);
        } catch (const db::Error &) {
            table->setIndexName(DefaultIndex); // a stored name this file has no index of
        }
        table->open();
    }
    m_clientModel = new db::DataSetModel(m_client, this);
    m_dependModel = new db::DataSetModel(m_depend, this);
    // The grid starts on the clients; the dependents' model gets the view only when ShowDependents
    // runs.
    m_clientModel->attachView(DBGrid1);

    // One connection covers both buttons: they exclude each other, so choosing Clients unchecks
    // Dependents and arrives here as false.
    connect(DependentsBtn, &QRadioButton::toggled, this, [this](bool on) { ShowDependents(on); });
    // The activated signal comes only from the user's choice. Setting the box from code therefore
    // does not re-enter SortByChange, and such code calls what it needs itself.
    connect(SortBy, &QComboBox::activated, this, [this](int item) { SortByChange(item); });
    connect(EditSearch, &QLineEdit::textChanged, this, [this] { EditSearchChange(); });
    connect(SelectBtn, &QPushButton::clicked, this, [this] { SelectBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { SelectBtnClick(); });
}

TfmClientList::~TfmClientList() = default;

bool TfmClientList::showsDependents() const
{
    return DependentsBtn->isChecked();
}

// Follows the radio button, whose state has already changed when toggled is emitted, so
// ShowDependents gets the new table from here.
db::Table &TfmClientList::shown()
{
    return showsDependents() ? *m_depend : *m_client;
}

QStringList TfmClientList::columnFields() const
{
    QStringList out;
    for (const db::DataSetModel::Column &c : (showsDependents() ? m_dependModel : m_clientModel)->columns())
        out << c.field;
    return out;
}

// The reverse of OrderIndex, ignoring case: "byssn" gives 5. An empty name means the primary key
// and gives 0; an unknown name gives -1, which leaves the Sort By box blank.
int TfmClientList::itemOfIndex(const QString &indexName) const
{
    if (indexName.isEmpty() || indexName == QLatin1String("idxPrimaryKey"))
        return ByClientID;
    for (int i = 0; i < int(std::size(Orders)); ++i)
        if (indexName.compare(QLatin1String(Orders[i].index), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TfmClientList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later shows, such as after minimizing, must not reset the sort box or take the focus again.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    SortBy->setCurrentIndex(itemOfIndex(m_client->indexName()));
    applyColumns();
    EditSearch->setFocus();
}

void TfmClientList::closeEvent(QCloseEvent *event)
{
    storeOrders();
    QWidget::closeEvent(event);
    // A refused close reports nothing. The deletion asked for by WA_DeleteOnClose comes after this
    // handler, so the callback still runs with the window alive.
    if (event->isAccepted() && OnClosed)
        OnClosed();
}

void TfmClientList::storeOrders()
{
    m_storage->writeString(ClientIndexKey, m_client->indexName());
    m_storage->writeString(DependIndexKey, m_depend->indexName());
}

void TfmClientList::ShowDependents(bool dependents)
{
    db::DataSetModel *from = dependents ? m_clientModel : m_dependModel;
    db::DataSetModel *to = dependents ? m_dependModel : m_clientModel;
    // A view does not delete its selection model when it gets another model, so the old one is
    // remembered before the switch and deleted after it.
    QItemSelectionModel *old = DBGrid1->selectionModel();
    // Stops signals of the outgoing model from reaching the grid, which now belongs to the other
    // table.
    disconnect(from, nullptr, DBGrid1, nullptr);
    to->attachView(DBGrid1);
    delete old;
    // The company order is not carried over to the dependents; name order replaces it.
    // SortByChange also stores the order and lays out the columns, hence the early return.
    if (dependents && SortBy->currentIndex() == ByCompany) {
        SortBy->setCurrentIndex(ByName);
        SortByChange(ByName);
        return;
    }
    // The dependents keep whatever order they last had; the box shows it.
    SortBy->setCurrentIndex(itemOfIndex(shown().indexName()));
    applyColumns();
}

// Applies a Sort By item to the table shown and leaves the other table's order alone. Items
// outside 0 to 8, including the -1 of a blank box, are ignored.
void TfmClientList::SortByChange(int item)
{
    if (item < 0 || item >= int(std::size(Orders)))
        return;
    const bool dependents = showsDependents();
    if (dependents && item == ByPreferredPhone) {
        item = BySSN;
        // The box has to show SSN before applyColumns runs, since that method reads the order from
        // the box.
        SortBy->setCurrentIndex(item);
    }
    shown().setIndexName(OrderIndex(Order(item), dependents));
    storeOrders();
    applyColumns();
}

// Lays out the columns for the current order and puts the grid's cursor in column 0 of the model's
// current row. Callers run it after the index or position has changed.
void TfmClientList::applyColumns()
{
    const int item = SortBy->currentIndex();
    // A blank box, left by an index that matches no order, gets the name layout.
    const Order order = item < 0 ? ByName : Order(item);
    db::DataSetModel *model = showsDependents() ? m_dependModel : m_clientModel;
    model->setColumns(gridColumns(order, showsDependents()));
    // The first of the leading columns is the grid's current column.
    const int row = std::max(0, model->currentRow());
    if (model->rowCount() > 0)
        DBGrid1->setCurrentIndex(model->index(row, 0));
}

void TfmClientList::EditSearchChange()
{
    const QString text = EditSearch->text().left(SearchWidth);
    // Clearing the box leaves the list where it is.
    if (text.isEmpty())
        return;
    db::Table &t = shown();
    switch (SortBy->currentIndex()) {
    case ByClientID: {
        bool ok = false;
        // The ID is a number key, so "12a" or a value too large for an int brings the message and
        // the position stays; " 15 " searches for 15.
        const int id = text.trimmed().toInt(&ok);
        if (!ok) {
            ui::showError(QStringLiteral("Invalid Search Value"), this);
            return;
        }
        t.findNearest({id});
        break;
    }
    case ByName: {
        // A comma splits the text into last and first name: "Smith, Jo" searches for "Smith" and
        // "Jo", while "Smith" alone gives only the first key value.
        const int comma = text.indexOf(QLatin1Char(','));
        if (comma < 0)
            t.findNearest({text});
        else
            t.findNearest({text.left(comma), text.mid(comma + 1).trimmed()});
        break;
    }
    case BySoundsLike:
        // This order searches by sound code, so the text is turned into its code before the
        // lookup.
        t.findNearest({SoundexCode(text)});
        break;
    default:
        t.findNearest({text});
        break;
    }
}

void TfmClientList::Refresh()
{
    for (db::Table *t : {m_client, m_depend})
        if (t->isActive())
            t->refresh();
    applyColumns();
}

void TfmClientList::GoToPerson(PersonKey person)
{
    // The client is located even when a dependent is given, so the client list also stands on that
    // person's client. A dependent needs both key parts.
    if (m_client->isActive())
        m_client->locate(CLIENT::ClientID, person.ClientID);
    if (m_depend->isActive() && person.DependentID != 0)
        m_depend->locate({QStringLiteral("ClientID"), QStringLiteral("DependentID")},
                         {person.ClientID, person.DependentID});
    applyColumns();
}

void TfmClientList::SelectBtnClick()
{
    db::Table &t = shown();
    if (!t.isActive() || t.isEmpty())
        return;
    // The key comes from the table's current record and is read before the callback runs. Both
    // tables are read with the same two field names.
    const PersonKey person{t.field(CLIENT::ClientID).asInteger(), t.field(CLIENT::DependentID).asInteger()};
    if (OnSelect)
        OnSelect(person, showsDependents());
}
