/*
 * Lets the user pick a category and type a number, moves the cursor of that category's table to
 * the nearest match, and hands back the key of the row it stands on. The category index ties
 * everything together: it selects the table, the grid model and the product kind. The tables
 * belong to the caller and their cursors really move while the dialog is open. Closing goes
 * through done, which detaches the grid, so accept has to read the key before it.
 */
#include "products/fmproductfind.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "shell/core/appcontext.h"

namespace {

const char *const Categories[6] = {"Policy",           "Fixed Annuity", "Stock/Fund",
                                   "Variable Annuity", "Variable Life", "Other Assets/Liabilities"};
// Runs parallel to Categories, so the two must change together. Position and kind differ by more
// than one at the end: index 4 is kind 5, but index 5 is kind 10.
const int Kinds[6] = {1, 2, 3, 4, 5, 10};
const QString CategoryKey = QStringLiteral("CategoryListIndex");

} // namespace

// Gives 0 for an index outside the list, such as the -1 of a combo box without a selection.
int TfmProductFind::kindOfCategory(int index)
{
    return index >= 0 && index < 6 ? Kinds[index] : 0;
}

TfmProductFind::TfmProductFind(AppContext &, const std::array<db::Table *, 6> &tables, QWidget *parent)
    : QDialog(parent), m_tables(tables)
{
    setWindowTitle(QStringLiteral("Find Product"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    CategoryList = new QComboBox(this);
    for (const char *c : Categories)
        CategoryList->addItem(QString::fromLatin1(c));
    CategoryList->setMaxVisibleItems(5);
    Edit1 = new QLineEdit(this);
    Edit1->setMaxLength(20);
    form->addRow(QStringLiteral("&Product Category"), CategoryList);
    form->addRow(QStringLiteral("&Search Value"), Edit1);
    layout->addLayout(form);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    layout->addWidget(DBGrid1, 1);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    resize(720, 460);

    m_storage = ui::attachPlacement(this, QStringLiteral("ProductFindWindow"));
    // The stored index is clamped to the six categories, so 9 becomes 5 and -1 becomes 0. It is
    // set before the signals are connected; the grid is therefore first filled by showEvent and
    // not from the constructor.
    m_storage->activate();
    // Variable annuities until the user chose otherwise.
    CategoryList->setCurrentIndex(qBound(0, m_storage->readInteger(CategoryKey, 3), 5));

    connect(CategoryList, &QComboBox::currentIndexChanged, this, [this] { ShowCategory(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { search(); });
    connect(DBGrid1, &QTableView::doubleClicked, this, &TfmProductFind::accept);
}

db::Table *TfmProductFind::current() const
{
    const int index = CategoryList->currentIndex();
    return index >= 0 && index < 6 ? m_tables[size_t(index)] : nullptr;
}

void TfmProductFind::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the dialog reappears; only the first one loads the category
    // and moves the focus.
    if (m_shown)
        return;
    m_shown = true;
    ShowCategory();
    Edit1->setFocus();
}

void TfmProductFind::ShowCategory()
{
    const int index = CategoryList->currentIndex();
    db::Table *table = current();
    if (!table || !table->isActive()) {
        DBGrid1->setModel(nullptr);
        return;
    }
    // A category gets its model on first use and keeps it for the dialog's lifetime, so switching
    // back and forth only attaches it again.
    if (!m_models[size_t(index)]) {
        auto *model = new db::DataSetModel(table, this);
        // The key first (what OK takes), then what tells the products apart.
        const bool asset = index == 5;
        // The POLICY field names serve all six tables for the number and the key. Only the last
        // two columns differ, where other assets show ownership and asset type.
        model->setColumns({{POLICY::Number, QStringLiteral("Account #")},
                           {POLICY::ClientID, QStringLiteral("Client ID")},
                           {POLICY::DependentID, QStringLiteral("Dep. ID")},
                           {POLICY::SequenceNo, QStringLiteral("Seq #")},
                           {asset ? OASSETS::Ownership : POLICY::Company, asset ? QStringLiteral("Ownership")
                                                                              : QStringLiteral("Company")},
                           {asset ? OASSETS::AssetType : POLICY::ProductType,
                            asset ? QStringLiteral("Asset Type") : QStringLiteral("Product Type")}});
        connect(model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
        m_models[size_t(index)] = model;
    }
    m_models[size_t(index)]->attachView(DBGrid1);
    try {
        if (Edit1->text().isEmpty())
            table->first();
        else
            table->findNearest({Edit1->text()});
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// Clearing the text leaves the cursor where it is; only ShowCategory goes back to the first row
// for an empty value.
void TfmProductFind::search()
{
    db::Table *table = current();
    if (!table || !table->isActive() || Edit1->text().isEmpty())
        return;
    try {
        table->findNearest({Edit1->text()});
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// OK and a double click in the grid both end here. A failed read shows its message and keeps the
// dialog open.
void TfmProductFind::accept()
{
    db::Table *table = current();
    try {
        if (table && table->isActive() && !table->isEmpty()) {
            ClientID = table->field(POLICY::ClientID).asInteger();
            DependentID = table->field(POLICY::DependentID).asInteger();
            SequenceNo = table->field(POLICY::SequenceNo).asInteger();
        }
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    QDialog::accept();
}

// Both accept and reject pass through here, so the chosen category is remembered after Cancel too.
void TfmProductFind::done(int result)
{
    m_storage->writeInteger(CategoryKey, CategoryList->currentIndex());
    // The grid lets go of the Control Center's tables before they change order again.
    DBGrid1->setModel(nullptr);
    QDialog::done(result);
}
