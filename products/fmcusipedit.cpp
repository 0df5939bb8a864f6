/*
 * Searches, edits and picks rows of the CUSIP table and hands the picked CUSIP and fund code back
 * in Cusip and FundCode. A caller can fill that pair beforehand to open on its row, and it changes
 * only when a row is selected. The index of the "Search By" box stands for the same order in
 * CusipOrders, setOrder and columnsFor. Changing the order, searching, selecting and closing each
 * post a row in edit first and stop if that is refused.
 */
#include "products/fmcusipedit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/tableeditor.h"
#include "products/core/cusiplist.h"
#include "shell/core/appcontext.h"

namespace {

db::DataSetModel::Column col(const QString &field, const char *title)
{
    return {field, QString::fromLatin1(title)};
}

// The grid's columns with the fields of `order` leading, in the order of its index.
QList<db::DataSetModel::Column> columnsFor(int order)
{
    // Only the first four columns change places, and the last four are the same in each order.
    // Order 0 has no test of its own: it takes the last branch, CUSIP and fund number first.
    const auto cusip = col(CUSIP::CUSIP, "CUSIP");
    const auto fund = col(CUSIP::FundCode, "Fund #");
    const auto mgmt = col(CUSIP::MgmtName, "Management Name");
    const auto name = col(CUSIP::FundName, "Fund Name");
    QList<db::DataSetModel::Column> out;
    if (order == 1)
        out = {mgmt, name, cusip, fund};
    else if (order == 2)
        out = {name, mgmt, cusip, fund};
    else
        out = {cusip, fund, mgmt, name};
    out += {col(CUSIP::Type, "Type"), col(CUSIP::ProdCode, "Product Code"), col(CUSIP::SysID, "System ID"),
            col(CUSIP::MgmtCode, "Mgmt. Code")};
    return out;
}

} // namespace

TfmCusipEdit::TfmCusipEdit(AppContext &ctx, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("CUSIP Editor"));
    auto *layout = new QVBoxLayout(this);

    auto *search = new QHBoxLayout;
    SearchBy = new QComboBox(this);
    SearchBy->setObjectName(QStringLiteral("SearchBy"));
    // The items are added in the order of CusipOrders, and their index is used directly as the
    // order's index, so this box must not be sorted or given extra entries.
    for (const products::CusipOrder &order : products::CusipOrders())
        SearchBy->addItem(order.fields.join(QLatin1Char(';')));
    SearchFor = new QLineEdit(this);
    SearchFor->setObjectName(QStringLiteral("SearchFor"));
    auto *byLabel = new QLabel(QStringLiteral("Search &By"), this);
    byLabel->setBuddy(SearchBy);
    auto *forLabel = new QLabel(QStringLiteral("Search &For"), this);
    forLabel->setBuddy(SearchFor);
    search->addWidget(byLabel);
    search->addWidget(SearchBy);
    search->addSpacing(12);
    search->addWidget(forLabel);
    search->addWidget(SearchFor, 1);
    layout->addLayout(search);

    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double-click picks the row; typing into a cell edits it in place.
    Grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                          | QAbstractItemView::SelectedClicked);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 6);
    layout->addWidget(Grid, 1);

    auto *foot = new QHBoxLayout;
    Navigator = new ui::DBNavigator(this);
    const char *hints[ui::DBNavigator::ButtonCount] = {"First", "Prior", "Next", "Last",   "Add",
                                                       "Delete", "Edit", "Save", "Cancel", "Refresh"};
    // Hints and buttons are matched by position alone, so the texts have to follow the navigator's
    // Button values.
    for (int i = 0; i < ui::DBNavigator::ButtonCount; ++i)
        Navigator->button(ui::DBNavigator::Button(i))->setToolTip(QString::fromLatin1(hints[i]));
    foot->addWidget(Navigator, 0, Qt::AlignBottom);
    foot->addStretch(1);
    // "&Select" over "&Close" in a narrow panel, each half its height and its whole width.
    auto *panel = new QWidget(this);
    auto *stack = new QVBoxLayout(panel);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    SelectBtn = new QPushButton(QStringLiteral("&Select"), panel);
    CloseBtn = new QPushButton(QStringLiteral("&Close"), panel);
    for (QPushButton *b : {SelectBtn, CloseBtn}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Push buttons in a dialog are auto-default, and Enter in the search field would press one
        // of them and end the dialog.
        b->setAutoDefault(false);
        stack->addWidget(b, 1);
    }
    panel->setFixedWidth(SelectBtn->fontMetrics().horizontalAdvance(QStringLiteral("Select")) + 48);
    foot->addWidget(panel);
    layout->addLayout(foot);
    connect(SelectBtn, &QPushButton::clicked, this, &TfmCusipEdit::SelectBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid, &QTableView::doubleClicked, this, &TfmCusipEdit::SelectBtnClick);
    resize(900, 480);

    DBcusip = new db::Table(ctx.dbPELK, QStringLiteral("CUSIP"), this);
    Model = new ui::EditorGridModel(DBcusip, this);
    connect(Model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    try {
        // Order 0 matches the entry the box shows at the start, and it is set before the table
        // opens.
        setOrder(0);
        DBcusip->open();
        Model->setColumns(columnsFor(0));
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        // Also reached when the table opened but a later step failed. Closing it makes isActive
        // false, which the handlers test before they touch the table.
        DBcusip->close();
    }
    Model->attachView(Grid);
    sizeColumns();
    Navigator->setDataSet(DBcusip);
    // Both signals come from the user's actions only. Clearing the search field in SearchByChange
    // therefore does not start a search for an empty text.
    connect(SearchBy, &QComboBox::activated, this, &TfmCusipEdit::SearchByChange);
    connect(SearchFor, &QLineEdit::textEdited, this, &TfmCusipEdit::SearchForChange);

    m_storage = ui::attachPlacement(this, QStringLiteral("CusipEditWindow"));
    if (m_storage)
        m_storage->activate();
}

void TfmCusipEdit::sizeColumns()
{
    // Each column as wide as its title or the text its field usually holds, whichever is wider.
    const QFontMetrics fm = Grid->fontMetrics();
    const QHash<QString, int> chars = {{CUSIP::CUSIP, 11},   {CUSIP::FundCode, 8},  {CUSIP::MgmtName, 28},
                                       {CUSIP::FundName, 28}, {CUSIP::Type, 10},     {CUSIP::ProdCode, 14},
                                       {CUSIP::SysID, 4},     {CUSIP::MgmtCode, 4}};
    const QList<db::DataSetModel::Column> columns = Model->columns();
    for (int c = 0; c < columns.size(); ++c) {
        // Counts three quarters of the width of an "M" per character: with an "M" 12 pixels wide,
        // the 11 characters of a CUSIP get 12 * 11 * 3 / 4 = 99 pixels. A field missing from the
        // table above counts as 10 characters.
        const int text = fm.horizontalAdvance(QLatin1Char('M')) * chars.value(columns[c].field, 10) * 3 / 4;
        const int title = Grid->horizontalHeader()->fontMetrics().horizontalAdvance(columns[c].title) + 16;
        Grid->setColumnWidth(c, std::max(text, title));
    }
}

// The grid, the table and the model are all children of the dialog and are destroyed one after
// another once this body has run. Detached here, the grid no longer refers to a model that is
// going away.
TfmCusipEdit::~TfmCusipEdit()
{
    Grid->setModel(nullptr);
}

// The index must be a valid position in CusipOrders, as at() does not accept any other;
// SearchByChange checks it before calling.
void TfmCusipEdit::setOrder(int index)
{
    const products::CusipOrder &order = products::CusipOrders().at(index);
    DBcusip->setIndexName(order.indexName);
    // The search ignores letter case, so the order does too: a CUSIP typed in capitals finds
    // the one a fund-data file wrote in small letters.
    QList<db::SortField> sort;
    // The sort takes the order's fields in their own sequence, so the first of them is the one a
    // typed text is compared with.
    for (const QString &field : order.fields)
        sort.append({field, false, true});
    DBcusip->sortBy(sort);
}

void TfmCusipEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Marks the first show, so that showing the dialog again does not pull the user back from a
    // row chosen since.
    m_shown = true;
    if (Cusip.isEmpty() || !DBcusip->isActive())
        return;
    try {
        // Order 0 is still in force at the first show, and its leading fields are this pair. A
        // pair that is not found gives no message.
        DBcusip->findKey({Cusip, FundCode});
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

void TfmCusipEdit::SearchByChange(int index)
{
    if (index < 0 || index >= products::CusipOrders().size())
        return;
    // The old text was meant for another field, so it goes before the order changes.
    SearchFor->clear();
    if (!DBcusip->isActive())
        return;
    if (!ui::postPendingEdit(*DBcusip, this))
        return;
    // Holds back painting while rows and columns change separately, so the new order is not drawn
    // under the old headings. Updates are switched on again after the catch, and so after an error
    // too.
    Grid->setUpdatesEnabled(false);
    try {
        setOrder(index);
        Model->setColumns(columnsFor(index));
        sizeColumns();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    Grid->setUpdatesEnabled(true);
}

void TfmCusipEdit::SearchForChange(const QString &text)
{
    if (!DBcusip->isActive() || !ui::postPendingEdit(*DBcusip, this))
        return;
    try {
        // One value is given, so it is compared with the first field of the current order: the
        // management name in order 1, the fund name in order 2.
        DBcusip->findNearest({text});
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

void TfmCusipEdit::SelectBtnClick()
{
    if (!DBcusip->isActive() || !ui::postPendingEdit(*DBcusip, this))
        return;
    // An empty list has nothing to pick: the caller's pair must not be emptied by it.
    if (DBcusip->isEmpty())
        return;
    // The pair is read after the pending edit is posted, so it is what was stored, and before
    // accept, because done closes the table.
    Cusip = DBcusip->field(CUSIP::CUSIP).asString();
    FundCode = DBcusip->field(CUSIP::FundCode).asString();
    accept();
}

// Select, Close, Escape and the window's own close box all end here, so this one check covers
// them. Leaving without a selection stores a row in edit as well; it does not drop it.
void TfmCusipEdit::done(int result)
{
    // What was typed into a row is stored before the window goes; a refused row keeps it open.
    if (DBcusip->isActive()) {
        if (!ui::postPendingEdit(*DBcusip, this))
            return;
        // The constructor is the only place here that opens the table, so a dialog serves for one
        // run: shown again, it would find the table closed and its handlers would do nothing.
        DBcusip->close();
    }
    if (m_storage)
        m_storage->savePlacement();
    QDialog::done(result);
}
