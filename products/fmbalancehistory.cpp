/*
 * Lists the dated unit values, units and balances of one holding and lets the user add, edit,
 * delete and print them. TfmBalanceHistoryList keeps one table open and narrows it with a range on
 * FileType, Number, Cusip and FundCode, which have to be set before the first show builds the
 * columns and the range. For holdings with sub-accounts, the row chosen in the left grid replaces
 * Cusip and FundCode and moves the range. TfmBalanceHistoryEdit works on that same table: the list
 * puts a row into insert or edit state, the dialog posts it, and the list cancels what was not
 * accepted.
 */
#include "products/fmbalancehistory.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/report/report.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formpanel.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/tableeditor.h"
#include "products/balancehistoryreport.h"
#include "products/core/balancehistory.h"
#include "products/core/productformat.h"
#include "shell/core/appcontext.h"

namespace {

QString pictureText(const QString &picture, const QVariant &value)
{
    return value.isNull() ? QString() : products::FormatNumber(picture, value.toDouble());
}

// The rows of one holding, dated by the three numbers they store.
class BalanceHistoryModel : public db::DataSetModel
{
public:
    // The numbering must follow the order in setColumns, where cDate is 0 and hYear, hMonth and
    // hDay are 4 to 6. The list hides those last three; they exist so that data can read the parts
    // of the date.
    enum Column { cDate, cUnitValue, cUnits, cBalance, hYear, hMonth, hDay };
    using db::DataSetModel::DataSetModel;

    void setup(const products::BalanceHistoryLayout &layout)
    {
        // The formats are copied so that the lambdas own their text. The layout that showEvent
        // passes is a local there and is gone when the grid paints later.
        const QString unitValue = layout.unitValueFormat;
        const QString units = layout.unitsFormat;
        setColumns({{PRBALHST::YearNo, QStringLiteral("Balance Date")},
                    {PRBALHST::UnitValue, QStringLiteral("Unit Value"),
                     [unitValue](const QVariant &v) { return pictureText(unitValue, v); }},
                    {PRBALHST::Units, QStringLiteral("Units"), [units](const QVariant &v) { return pictureText(units, v); }},
                    {PRBALHST::Balance, QStringLiteral("Balance")},
                    {PRBALHST::YearNo, {}},
                    {PRBALHST::MonthNo, {}},
                    {PRBALHST::DayNo, {}}});
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return db::DataSetModel::flags(index) & ~Qt::ItemIsEditable;
    }

    // The date column is mapped to YearNo, so the base class would show a bare year there. This
    // builds the text from the three hidden columns instead: 2024, 3 and 15 give the text for 15
    // March 2024. Roles other than display and alignment get nothing, which keeps the raw year out
    // of them.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (index.column() != cDate)
            return db::DataSetModel::data(index, role);
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        // A row being added has no date yet.
        if (dataSet() && dataSet()->state() == db::DataSet::State::Insert && index.row() == rowCount() - 1)
            return {};
        auto number = [&](int column) {
            return db::DataSetModel::data(this->index(index.row(), column), Qt::EditRole).toInt();
        };
        return products::ListDateText(products::BalanceDate(number(hYear), number(hMonth), number(hDay)));
    }
};

} // namespace

// ---- the edit dialog --------------------------------------------------------------------------

TfmBalanceHistoryEdit::TfmBalanceHistoryEdit(db::Table *row, QWidget *parent) : QDialog(parent), m_row(row)
{
    setWindowTitle(QStringLiteral("Balance History - "));
    auto *layout = new QVBoxLayout(this);
    auto &p = *new ui::FormPanel(row, 1, this);
    int r = 0;
    // Not bound to a field, as the date is stored as three numbers: showEvent loads it and
    // SaveBtnClick writes it back.
    BalanceDateEdit = new QDateEdit(&p);
    BalanceDateEdit->setCalendarPopup(true);
    BalanceDateEdit->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    p.put(r++, 0, QStringLiteral("Balance Date"), {BalanceDateEdit}, ui::FormCell::aligned(Qt::AlignLeft));
    db_unitvalue = p.addEdit(r++, 0, {QStringLiteral("Unit Value"), PRBALHST::UnitValue, 16});
    db_units = p.addEdit(r++, 0, {QStringLiteral("Units"), PRBALHST::Units, 16});
    db_balance = p.newEdit({{}, PRBALHST::Balance, 16});
    db_balance->setToolTip(QStringLiteral("Press Insert to calculate balance"));
    db_balance->installEventFilter(this);
    CalcBtn = new QPushButton(QStringLiteral("..."), &p);
    CalcBtn->setToolTip(QStringLiteral("Click To Calculate Balance"));
    // Push buttons in a QDialog are auto-default, so without this Enter could trigger the
    // calculation.
    CalcBtn->setAutoDefault(false);
    CalcBtn->setFixedWidth(CalcBtn->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    p.put(r++, 0, QStringLiteral("Balance"), {db_balance, CalcBtn}, ui::FormCell::packed());
    p.finish(r);
    layout->addWidget(&p, 1);
    std::tie(SaveBtn, CancelBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("&Save"), QStringLiteral("&Cancel"));
    connect(SaveBtn, &QPushButton::clicked, this, &TfmBalanceHistoryEdit::SaveBtnClick);
    connect(CalcBtn, &QPushButton::clicked, this, &TfmBalanceHistoryEdit::CalcBtnClick);
    resize(360, sizeHint().height());
}

// Runs its setup on the first show, when EditMode is known, and completes the caption begun in the
// constructor. Mode 2 loads the date stored in the row, falling back to today when the three
// numbers form no valid date; other modes start with today.
void TfmBalanceHistoryEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    setWindowTitle(QStringLiteral("Balance History - ") + (EditMode == 2 ? QStringLiteral("Edit") : QStringLiteral("Add")));
    QDate date = os::today();
    if (EditMode == 2 && m_row) {
        const QDate stored = products::BalanceDate(m_row->field(PRBALHST::YearNo).asInteger(),
                                                   m_row->field(PRBALHST::MonthNo).asInteger(),
                                                   m_row->field(PRBALHST::DayNo).asInteger());
        if (stored.isValid())
            date = stored;
    }
    BalanceDateEdit->setDate(date);
}

bool TfmBalanceHistoryEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == db_balance && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Insert) {
        // Returning true after the calculation swallows the key, so the edit control does not act
        // on Insert as well.
        CalcBtnClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Typed units and unit value are committed to the row first, since the calculation reads the row
// and not the controls. If the commit fails, nothing is calculated.
void TfmBalanceHistoryEdit::CalcBtnClick()
{
    if (!m_row || !ui::commitDataControls(this, m_row))
        return;
    try {
        if (!db_balance->link()->startEdit())
            return;
        // Declared outside the inner try, so that unreadable units still lead to the assignment
        // below, with the default-constructed amount.
        db::Currency balance;
        try {
            balance = products::BalanceFromUnits(m_row->field(PRBALHST::Units).asFloat(),
                                                 m_row->field(PRBALHST::UnitValue).asFloat());
        } catch (const db::Error &) {
            // Units or a unit value that is no number: nothing to calculate.
        }
        m_row->field(PRBALHST::Balance).setCurrency(balance);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// Commits the controls, adds the date from the calendar and posts. The dialog is accepted only
// after post succeeds, and AddEditClick relies on that: after any other ending it cancels the
// pending edit.
void TfmBalanceHistoryEdit::SaveBtnClick()
{
    if (!m_row || !ui::commitDataControls(this, m_row))
        return;
    const QDate date = BalanceDateEdit->date();
    BalanceYear = date.year();
    BalanceMonth = date.month();
    BalanceDay = date.day();
    try {
        if (!m_row->isEditing())
            m_row->edit();
        m_row->field(PRBALHST::YearNo).setInteger(BalanceYear);
        m_row->field(PRBALHST::MonthNo).setInteger(BalanceMonth);
        m_row->field(PRBALHST::DayNo).setInteger(BalanceDay);
        // A second entry for the same date raises DuplicateKeyError. Its handler stands before the
        // one for db::Error because the first matching handler wins.
        m_row->post();
    } catch (const db::DuplicateKeyError &) {
        // What was typed stays, so that the user can pick another date or cancel.
        ui::showError(QStringLiteral("This holding already has a balance history entry dated %1.")
                          .arg(products::ListDateText(date)),
                      this);
        return;
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    accept();
}

// ---- the list ---------------------------------------------------------------------------------

TfmBalanceHistoryList::TfmBalanceHistoryList(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Balance History"));
    PrintSettings = products::BalanceHistoryPrintOptions();
    auto *layout = new QVBoxLayout(this);
    Splitter = new QSplitter(Qt::Horizontal, this);
    PanelLeft = new QWidget(Splitter);
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    auto *left = new QVBoxLayout(PanelLeft);
    left->setContentsMargins(0, 0, 0, 0);
    SubaccountGrid = new QTableView(PanelLeft);
    SubaccountGrid->setObjectName(QStringLiteral("SubaccountGrid"));
    left->addWidget(SubaccountGrid);
    BalanceHistoryGrid = new QTableView(Splitter);
    BalanceHistoryGrid->setObjectName(QStringLiteral("BalanceHistoryGrid"));
    for (QTableView *grid : {SubaccountGrid, BalanceHistoryGrid}) {
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->horizontalHeader()->setStretchLastSection(true);
    }
    // Extra width goes to the history grid, as the left pane keeps a stretch factor of 0.
    Splitter->setStretchFactor(1, 1);
    layout->addWidget(Splitter, 1);
    const QList<QPushButton *> buttons =
        ui::addFootButtons(this, layout,
                           {.captions = {QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete"),
                                         QStringLiteral("&Print"), QStringLiteral("&Close")},
                            .leading = {},
                            .firstIsDefault = false});
    AddBtn = buttons[0];
    EditBtn = buttons[1];
    DeleteBtn = buttons[2];
    PrintBtn = buttons[3];
    CloseBtn = buttons[4];
    // 3 means add and 2 means edit, both for AddEditClick and for EditMode in the dialog; a
    // double-click counts as edit.
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddEditClick(3); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { AddEditClick(2); });
    connect(BalanceHistoryGrid, &QTableView::doubleClicked, this, [this] { AddEditClick(2); });
    connect(DeleteBtn, &QPushButton::clicked, this, &TfmBalanceHistoryList::DeleteBtnClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TfmBalanceHistoryList::PrintBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 420);

    DBbalhist = new db::Table(ctx.dbPELK, QStringLiteral("PRBALHST"), this);
    QSubaccounts = new db::Query(ctx.dbPELK, QString(), this);
    HistoryModel = new BalanceHistoryModel(DBbalhist, this);
    SubaccountModel = new db::DataSetModel(QSubaccounts, this);
    for (db::DataSetModel *m : {HistoryModel, SubaccountModel})
        connect(m, &db::DataSetModel::errorOccurred, this, [this](const QString &text) { ui::showError(text, this); });
    try {
        // showRange depends on this index, against whose key fields its four values are matched in
        // order. If opening fails the table stays inactive, which showRange and the add, edit,
        // delete and print handlers test before they use it.
        DBbalhist->setIndexName(QStringLiteral("idxPrimaryKey"));
        DBbalhist->open();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    // A new row belongs to the holding (or sub-account) shown, dated today until the dialog says.
    DBbalhist->onNewRecord = [this](db::DataSet &row) {
        // Runs on insert and reads the members at that moment, so it follows the selected
        // sub-account. FileType, Number, CUSIP and FundCode must equal the values showRange uses,
        // or the new row would fall outside the list.
        const QDate today = os::today();
        row.field(PRBALHST::FileType).setInteger(FileType);
        row.field(PRBALHST::Number).setString(Number);
        row.field(PRBALHST::CUSIP).setString(Cusip);
        row.field(PRBALHST::FundCode).setString(FundCode);
        row.field(PRBALHST::ClientID).setInteger(ClientID);
        row.field(PRBALHST::DependentID).setInteger(DependentID);
        row.field(PRBALHST::SequenceNo).setInteger(SequenceNo);
        row.field(PRBALHST::YearNo).setInteger(today.year());
        row.field(PRBALHST::MonthNo).setInteger(today.month());
        row.field(PRBALHST::DayNo).setInteger(today.day());
    };
    m_storage = ui::attachPlacement(this, QStringLiteral("BalanceHistoryListWindow"));
    if (m_storage)
        m_storage->activate();
}

// Accepting, rejecting and closing the dialog end here. QDialog::done hides the window, so it has
// to come last: afterwards PanelLeft would no longer count as visible and its width would not be
// saved.
void TfmBalanceHistoryList::done(int result)
{
    if (DBbalhist->isActive() && DBbalhist->isEditing())
        DBbalhist->cancel();
    if (m_storage) {
        // Skipped while the pane is hidden, so that a holding without sub-accounts does not
        // overwrite the saved width.
        if (PanelLeft->isVisible())
            m_storage->writeInteger(QStringLiteral("PanelLeft.Width"), PanelLeft->width());
        m_storage->savePlacement();
    }
    QDialog::done(result);
}

// The grids and models are children of the dialog and are deleted after this body. Detaching them
// first means the grids do not depend on the order of deletion.
TfmBalanceHistoryList::~TfmBalanceHistoryList()
{
    BalanceHistoryGrid->setModel(nullptr);
    SubaccountGrid->setModel(nullptr);
}

// Null until something was printed. The document is reached through the last print job, which the
// next print replaces, so the pointer should not be kept across prints.
const report::Document *TfmBalanceHistoryList::lastReport() const
{
    return m_lastPrint ? &m_lastPrint->document() : nullptr;
}

// Sets up, on the first show, what depends on FileType and the holding's key. The caption uses
// Cusip and FundCode as they stand at this point, before subaccountChanged overwrites them.
void TfmBalanceHistoryList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    const std::optional<products::BalanceHistoryLayout> layout = products::BalanceHistoryLayoutOf(FileType);
    // A FileType without a layout gets that of type 3. The argument of value_or is evaluated even
    // when it is not needed, so type 3 must keep having a layout.
    const products::BalanceHistoryLayout shown = layout.value_or(*products::BalanceHistoryLayoutOf(3));
    static_cast<BalanceHistoryModel *>(HistoryModel)->setup(shown);
    HistoryModel->attachView(BalanceHistoryGrid);
    // Hiding comes after attachView, because the view has no columns until it has a model.
    for (int c = BalanceHistoryModel::hYear; c < HistoryModel->columnCount(); ++c)
        BalanceHistoryGrid->setColumnHidden(c, true);
    setWindowTitle(products::BalanceHistoryCaption(FileType, Number, Cusip, FundCode));
    PanelLeft->setVisible(shown.subAccounts);
    const int width = m_storage ? m_storage->readInteger(QStringLiteral("PanelLeft.Width"), 240) : 240;
    // With a splitter of 640 and a saved width of 240 the sizes are 240 and 400. With a splitter
    // of 400 the history side would get 160 and is raised to 200.
    if (shown.subAccounts)
        Splitter->setSizes({width, std::max(200, Splitter->width() - width)});
    try {
        if (shown.subAccounts) {
            // Type 5 reads VLIFESA, other types with sub-accounts VANNSA. The table name is one of
            // these two literals and goes in through arg, since SQL parameters stand for values
            // and not for tables; the holding's number is a parameter.
            const QString table = FileType == 5 ? QStringLiteral("VLIFESA") : QStringLiteral("VANNSA");
            // The grid lists them in key order, so that the same account always shows alike.
            QSubaccounts->setSql(QStringLiteral("SELECT Number, CUSIP, FundCode, ProductType, IClass FROM %1 "
                                                "WHERE Number = :Number ORDER BY CUSIP, FundCode")
                                     .arg(table));
            QSubaccounts->setParam(QStringLiteral("Number"), Number);
            QSubaccounts->open();
            SubaccountModel->setColumns({{VANNSA::ProductType, QStringLiteral("ProductType")},
                                         {VANNSA::CUSIP, QStringLiteral("CUSIP")},
                                         {VANNSA::FundCode, QStringLiteral("Fund #")},
                                         {VANNSA::IClass, QStringLiteral("IClass")}});
            SubaccountModel->attachView(SubaccountGrid);
            // Connected after open, so opening the query does not move the range; the direct call
            // below then shows the first sub-account.
            connect(QSubaccounts, &db::DataSet::scrolled, this, &TfmBalanceHistoryList::subaccountChanged);
            subaccountChanged();
        } else {
            showRange();
        }
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// Moves the history to the sub-account selected on the left. A pending edit is posted first,
// because moving the range leaves its row behind; if it cannot be posted, the range stays.
void TfmBalanceHistoryList::subaccountChanged()
{
    if (!QSubaccounts->isActive() || !ui::postPendingEdit(*DBbalhist, this))
        return;
    // An account without sub-accounts shows the rows kept without a CUSIP or fund code.
    const bool any = !QSubaccounts->isEmpty();
    Cusip = any ? QSubaccounts->field(VANNSA::CUSIP).asString() : QString();
    FundCode = any ? QSubaccounts->field(VANNSA::FundCode).asString() : QString();
    try {
        showRange();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// Both ends are the same four values, so only rows equal in all of them remain: 5, "A1" and two
// empty strings show the rows of A1 kept without a CUSIP and fund code. Errors pass to the two
// callers, which catch them.
void TfmBalanceHistoryList::showRange()
{
    if (!DBbalhist->isActive())
        return;
    if (DBbalhist->hasRange())
        DBbalhist->cancelRange();
    DBbalhist->setRange({FileType, Number, Cusip, FundCode}, {FileType, Number, Cusip, FundCode});
}

// Puts the table into insert or edit state and runs the dialog on that row. An insert triggers
// onNewRecord, so the key fields are filled before the dialog opens.
void TfmBalanceHistoryList::AddEditClick(int mode)
{
    if (!DBbalhist->isActive())
        return;
    try {
        // "&Edit" on an empty list starts a new row, as "&Add" does.
        if (mode == 3 || DBbalhist->isEmpty())
            DBbalhist->insert();
        else
            DBbalhist->edit();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    TfmBalanceHistoryEdit dlg(DBbalhist, this);
    // Must be set before exec, because the dialog reads it on its first show for the caption and
    // the date.
    dlg.EditMode = mode;
    if (dlg.exec() != QDialog::Accepted) {
        // Leaving without a save keeps the row in its edit state; cancel drops a new row or
        // restores the old values.
        try {
            if (DBbalhist->isEditing())
                DBbalhist->cancel();
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
        }
    }
}

void TfmBalanceHistoryList::DeleteBtnClick()
{
    if (!DBbalhist->isActive() || DBbalhist->isEmpty())
        return;
    if (!ui::askYesNo(QStringLiteral("Delete Selected!\r\rAre You Sure?"), this))
        return;
    try {
        DBbalhist->remove();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// Prints the rows in the current range. Pending changes are posted first, so that the report
// agrees with the stored rows.
void TfmBalanceHistoryList::PrintBtnClick()
{
    if (!DBbalhist->isActive() || !ui::postPendingEdit(*DBbalhist, this))
        return;
    products::BalanceHistoryHeading heading;
    heading.date = os::today();
    std::vector<products::BalanceHistoryLine> lines;
    try {
        // The heading comes from the selected sub-account when there is one, which names it even
        // if it has no history; otherwise from the current history row. With neither, just the
        // date is filled.
        if (PanelLeft->isVisible() && QSubaccounts->isActive() && !QSubaccounts->isEmpty()) {
            heading.number = QSubaccounts->field(VANNSA::Number).asString();
            heading.cusip = QSubaccounts->field(VANNSA::CUSIP).asString();
            heading.fundCode = QSubaccounts->field(VANNSA::FundCode).asString();
        } else if (!DBbalhist->isEmpty()) {
            heading.number = DBbalhist->field(PRBALHST::Number).asString();
            heading.cusip = DBbalhist->field(PRBALHST::CUSIP).asString();
            heading.fundCode = DBbalhist->field(PRBALHST::FundCode).asString();
        }
        // The walk moves the table's current row, so the place is remembered and the controls are
        // switched off meanwhile. The jump back comes before enableControls, so the grid does not
        // follow the steps in between.
        const db::Bookmark here = DBbalhist->bookmark();
        DBbalhist->disableControls();
        for (DBbalhist->first(); !DBbalhist->eof(); DBbalhist->next())
            lines.push_back({products::BalanceDate(DBbalhist->field(PRBALHST::YearNo).asInteger(),
                                                   DBbalhist->field(PRBALHST::MonthNo).asInteger(),
                                                   DBbalhist->field(PRBALHST::DayNo).asInteger()),
                             DBbalhist->field(PRBALHST::UnitValue).asFloat(), DBbalhist->field(PRBALHST::Units).asFloat(),
                             DBbalhist->field(PRBALHST::Balance).asCurrency()});
        if (here.isValid())
            DBbalhist->gotoBookmark(here);
        DBbalhist->enableControls();
    } catch (const db::Error &e) {
        DBbalhist->enableControls();
        ui::showError(e.message(), this);
        return;
    }
    m_lastPrint = std::make_unique<report::PrintJob>(PrintSettings);
    if (!m_lastPrint->options().parent)
        m_lastPrint->options().parent = this;
    // The lambda refers to the local heading and lines, so it can be used only while this method
    // runs.
    m_lastPrint->run([&](report::Report &r) { products::PrintBalanceHistory(r, heading, lines); });
}
