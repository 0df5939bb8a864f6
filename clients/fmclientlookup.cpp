/*
 * Runs a modal pick from an in-memory list of persons. The first show calls BuildQuery, which
 * loads m_list under Restriction in the chosen sort order, resets the grid's model and then
 * applies text already in the search box. Typing only moves the cursor within the loaded rows,
 * while a click on a sort button loads them again. OKBtnClick copies the key of the cursor's row
 * into the result fields and closes the dialog. Restriction is read at each load, so callers set
 * it before showing.
 */
#include "clients/fmclientlookup.h"

#include <QButtonGroup>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "shell/core/appcontext.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/gridlooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"

namespace {

// The values are the grid's column numbers and the subscripts of ColumnTitles. A new column goes
// before colCount and needs a title at the same position and a case in data().
enum Column { colType, colID, colName, colCompany, colPhone, colSSN, colTaxID, colCustomerNo, colDependent, colCount };

const char *const ColumnTitles[colCount] = {"Type",        "ID",    "Name",       "Company",    "Preferred Phone",
                                            "Soc. Sec. #", "TaxID", "CustomerNo", "Dep/Emp ID"};

const QString SortKey = QStringLiteral("EditSortByIndex");

} // namespace

// --- ClientLookupModel ----------------------------------------------------------------------

ClientLookupModel::ClientLookupModel(const ClientLookupList *list, QObject *parent)
    : QAbstractTableModel(parent), m_list(list)
{
}

// The list already holds its new rows when this is called. The reset makes the grid forget its
// cursor and read counts and cells again, so BuildQuery selects a row afterwards.
void ClientLookupModel::reload()
{
    beginResetModel();
    endResetModel();
}

int ClientLookupModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent would ask for the children of a cell, and a flat table has none.
    return parent.isValid() ? 0 : m_list->size();
}

int ClientLookupModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : colCount;
}

QVariant ClientLookupModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_list->size())
        return {};
    const LookupRow &r = m_list->at(index.row());
    // Only the last column of a dependent's row is italic; a row with DependentID 0 keeps the
    // normal font.
    if (role == Qt::FontRole && index.column() == colDependent && r.DependentID > 0) {
        QFont italic;
        italic.setItalic(true);
        return italic;
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case colType: return r.typeText();
    case colID: return r.ClientID;
    case colName: return r.SearchName;
    case colCompany: return r.Company;
    case colPhone: return r.PreferredPhone;
    case colSSN: return r.SSN;
    case colTaxID: return r.TaxId;
    case colCustomerNo: return r.CustomerNo;
    case colDependent: return r.DependentID;
    default: return {};
    }
}

QVariant ClientLookupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < colCount)
        return QString::fromLatin1(ColumnTitles[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// --- TfmClientLookup ------------------------------------------------------------------------

TfmClientLookup::TfmClientLookup(AppContext &ctx, QWidget *parent) : QDialog(parent), m_db(ctx.dbPELK)
{
    setWindowTitle(QStringLiteral("Select "));
    resize(760, 460);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *searchLabel = new QLabel(QStringLiteral("&Search"), this);
    EditSearch = new QLineEdit(this);
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    searchLabel->setBuddy(EditSearch);
    top->addWidget(searchLabel);
    top->addWidget(EditSearch, 1);
    layout->addLayout(top);

    SortBy = new QGroupBox(QStringLiteral("Sort &By"), this);
    auto *sortLayout = new QHBoxLayout(SortBy);
    SortByItems = new QButtonGroup(this);
    const QStringList captions = LookupOrderCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        auto *item = new QRadioButton(captions[i], SortBy);
        // The button's id is its position among the captions, and BuildQuery casts that same
        // number to LookupOrder.
        SortByItems->addButton(item, i);
        sortLayout->addWidget(item);
    }
    layout->addWidget(SortBy);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_model = new ClientLookupModel(&m_list, this);
    DBGrid1->setModel(m_model);
    layout->addWidget(DBGrid1, 1);

    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);

    m_storage = ui::attachPlacement(this, QStringLiteral("ContactLocatorWindow"));
    m_storage->activate();
    GridLooks = ui::attachGridLooks(DBGrid1, m_storage);
    // Restored before the signal is connected, and checking a button from code does not emit
    // idClicked, so no query runs while the dialog is being built.
    setSortIndex(m_storage->readInteger(SortKey, 0));

    connect(EditSearch, &QLineEdit::textChanged, this, [this] { EditSearchChange(); });
    connect(SortByItems, &QButtonGroup::idClicked, this, [this](int id) {
        m_storage->writeInteger(SortKey, id);
        BuildQuery();
    });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { OKBtnClick(); });
}

TfmClientLookup::~TfmClientLookup() = default;

int TfmClientLookup::sortIndex() const
{
    // checkedId() is -1 when no button is checked; that counts as the first order.
    return std::max(0, SortByItems->checkedId());
}

// A number without a button, such as a stored 99 or -1, falls back to the first order. This relies
// on there being at least one caption.
void TfmClientLookup::setSortIndex(int index)
{
    QAbstractButton *item = SortByItems->button(index);
    if (!item)
        item = SortByItems->button(0);
    item->setChecked(true);
}

int TfmClientLookup::currentRow() const
{
    const QModelIndex current = DBGrid1->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TfmClientLookup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_built) {
        // Set before the query because BuildQuery ends in EditSearchChange, which does nothing
        // while the flag is false; a text given in advance would otherwise be skipped.
        m_built = true;
        BuildQuery();
        EditSearch->setFocus();
    }
}

void TfmClientLookup::BuildQuery()
{
    {
        // The inner block ends the wait cursor before the search below, which may open a message
        // box.
        ui::WaitCursor hourglass;
        DBGrid1->setUpdatesEnabled(false);
        try {
            m_list.load(m_db, LookupOrder(sortIndex()), Restriction);
        } catch (...) {
            // A failed load still resets the model to whatever the list now holds and turns
            // painting back on before the error goes to the caller.
            m_model->reload();
            DBGrid1->setUpdatesEnabled(true);
            throw;
        }
        m_model->reload();
        DBGrid1->setUpdatesEnabled(true);
    }
    OKBtn->setEnabled(m_list.size() > 0);
    // The reset has removed the cursor, so it goes to the first row, or to none when the list is
    // empty.
    selectRow(m_list.size() > 0 ? 0 : -1);
    if (!EditSearch->text().isEmpty())
        EditSearchChange();
}

void TfmClientLookup::EditSearchChange()
{
    // A search text the caller sets before showing is applied once the rows are there.
    if (!m_built)
        return;
    const QString text = EditSearch->text();
    // The list judges whether the text suits its current order. Text it rejects brings the
    // message, and the cursor stays.
    if (!m_list.isValidSearch(text)) {
        ui::showError(QStringLiteral("Invalid Search Value"), this);
        return;
    }
    const int row = m_list.find(text);
    // No match leaves the cursor on the last row reached.
    if (row >= 0)
        selectRow(row);
}

void TfmClientLookup::selectRow(int row)
{
    if (row < 0) {
        DBGrid1->setCurrentIndex(QModelIndex());
        return;
    }
    // Keeps the cursor's column while moving between rows. Without a cursor the column is -1,
    // which becomes 0.
    const QModelIndex index = m_model->index(row, std::max(0, DBGrid1->currentIndex().column()));
    DBGrid1->setCurrentIndex(index);
    DBGrid1->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

// Also reached by double-clicking a row. With no row chosen the dialog stays open; otherwise both
// results are set before accept(), since the caller reads them once exec() returns.
void TfmClientLookup::OKBtnClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    ClientID = m_list.at(row).ClientID;
    DependentID = m_list.at(row).DependentID;
    accept();
}
