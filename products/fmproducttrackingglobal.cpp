/*
 * Shows the tracking items of many products in one list, filtered and ordered by the boxes on top,
 * with commands on the item under the cursor. Each change of a box, each timer tick and most
 * commands end in BuildList, which turns choice() into SQL and reopens qTracking; the grid, the
 * commands and the report all read that one query. Commands hold a Busy object while they run,
 * because their modal dialogs keep the event loop, and with it the timer, going. The first show
 * restores the stored choices, fills the filters, builds the list and starts the timer; closing
 * stores the choices and stops it.
 */
#include "products/fmproducttrackingglobal.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/os/clock.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/gridlooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "products/fmproducttrackingedit.h"
#include "products/fmunderwritingnotes.h"
#include "products/fmuwtypelookupedit.h"
#include "products/productlistreport.h"
#include "products/trackingreports.h"
#include "products/trackingwidgets.h"
#include "shell/core/appcontext.h"
#include "shell/schema/codedvalues.h"

// Set by the constructor and cleared by the destructor, so it is null while no window exists.
TfmProductTrackingGlobal *fmProductTrackingGlobal = nullptr;
// Called with client, dependent, sequence number and file type, in that order. While it is unset,
// the Product button does nothing.
std::function<void(int, int, int, int)> TfmProductTrackingGlobal::ShowProduct;

using products::TrackingItemKey;

namespace {

// This entry stands at index 0 of both filter boxes; choice() recognises it by that position, not
// by its text.
const QString NoFilter = QStringLiteral("(No Filter)");
const QString CategoryListIndex = QStringLiteral("CategoryListIndex");
const QString SortOrderListIndex = QStringLiteral("SortOrderListIndex");
const QString HideCompletedKey = QStringLiteral("HideCompleted");

QString text(std::string_view s)
{
    // A string_view need not end in a null character, so its length is passed along.
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

} // namespace

// A command under way: the minute's rebuild waits until the last one is done, then runs once.
class TfmProductTrackingGlobal::Busy
{
public:
    // A count rather than a flag, so that Busy objects may overlap: only the end of the last one
    // releases a waiting rebuild.
    explicit Busy(TfmProductTrackingGlobal &w) : m_w(w) { ++m_w.m_busy; }
    ~Busy()
    {
        // Three ticks during one long dialog set the same flag three times and lead to a single
        // rebuild here. It runs even if the command has already rebuilt the list itself.
        if (--m_w.m_busy == 0 && m_w.m_refreshDue) {
            m_w.m_refreshDue = false;
            m_w.BuildList();
        }
    }

private:
    TfmProductTrackingGlobal &m_w;
};

TfmProductTrackingGlobal::TfmProductTrackingGlobal(AppContext &ctx, QWidget *parent)
    : QWidget(parent), qTracking(ctx.dbPELK), m_ctx(ctx)
{
    fmProductTrackingGlobal = this;
    setObjectName(QStringLiteral("fmProductTrackingGlobal"));
    setWindowTitle(QStringLiteral("Product Tracking"));
    PrintSettings = products::ListPrintOptions(QStringLiteral("Tracking Report"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    // Adds its panel to the layout created above, so it must run after that and before the grid is
    // added, or the panel would not be on top.
    buildTopPanel();

    TrackingList = new QTableView(this);
    TrackingList->setObjectName(QStringLiteral("TrackingList"));
    layout->addWidget(TrackingList, 1);
    // The query has no SQL yet; the grid stays without rows until the first BuildList.
    Model = new products::TrackingGridModel(&qTracking, products::TrackingGridModel::NotesLook::Italic, this);
    Model->setColumns({{LCLIENT::SearchName, QStringLiteral("Name")},
                       {QStringLiteral("Number"), QStringLiteral("Account #")},
                       {QStringLiteral("ProductType"), QStringLiteral("Product Type")},
                       {QStringLiteral("UWTypeDesc"), QStringLiteral("Type-Description")},
                       products::trackingDateColumn(UNDERW::StartDate, QStringLiteral("Start")),
                       products::trackingDateColumn(UNDERW::StatusDate, QStringLiteral("Status")),
                       products::trackingDateColumn(UNDERW::CompleteDate, QStringLiteral("Completed")),
                       {UNDERW::Description, QStringLiteral("Description")},
                       {QStringLiteral("HasNotes")}});
    connect(Model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    products::showTrackingGrid(TrackingList, Model);
    // Seven widths for nine columns: Description and HasNotes get none here.
    const int widths[] = {170, 100, 120, 170, 80, 80, 80};
    for (int c = 0; c < int(std::size(widths)); ++c)
        TrackingList->setColumnWidth(c, widths[c]);
    connect(TrackingList, &QAbstractItemView::doubleClicked, this, &TfmProductTrackingGlobal::EditBtnClick);

    ButtonPanel = new products::EqualButtonBar(this);
    AddBtn = ButtonPanel->addButton(QStringLiteral("&Add"));
    EditBtn = ButtonPanel->addButton(QStringLiteral("&Edit"));
    NotesBtn = ButtonPanel->addButton(QStringLiteral("&Notes"));
    DeleteBtn = ButtonPanel->addButton(QStringLiteral("&Delete"));
    CompleteBtn = ButtonPanel->addButton(QStringLiteral("Co&mplete"), QStringLiteral("Set Completed To Current Date"));
    PrintBtn = ButtonPanel->addButton(QStringLiteral("&Print"));
    TypesBtn = ButtonPanel->addButton(QStringLiteral("&Types"), QStringLiteral("Add/Edit Tracking Types"));
    CloseBtn = ButtonPanel->addButton(QStringLiteral("&Close"));
    layout->addWidget(ButtonPanel);
    connect(AddBtn, &QPushButton::clicked, this, &TfmProductTrackingGlobal::AddBtnClick);
    connect(EditBtn, &QPushButton::clicked, this, &TfmProductTrackingGlobal::EditBtnClick);
    connect(NotesBtn, &QPushButton::clicked, this, &TfmProductTrackingGlobal::NotesBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TfmProductTrackingGlobal::DeleteBtnClick);
    connect(CompleteBtn, &QPushButton::clicked, this, &TfmProductTrackingGlobal::CompleteBtnClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TfmProductTrackingGlobal::PrintBtnClick);
    connect(TypesBtn, &QPushButton::clicked, this, &TfmProductTrackingGlobal::TypesBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);

    // Only prepared here; showEvent starts it after the first list is built.
    RefreshTimer = new QTimer(this);
    RefreshTimer->setInterval(RefreshInterval);
    connect(RefreshTimer, &QTimer::timeout, this, &TfmProductTrackingGlobal::RefreshTimerTimer);

    resize(1000, 560);
    // May be null, which is why later uses test it. It is activated last, when the grid's looks
    // are attached to it too.
    m_storage = ui::attachPlacement(this, QString::fromLatin1(StorageSection));
    Looks = ui::attachGridLooks(TrackingList, m_storage);
    if (m_storage)
        m_storage->activate();
}

TfmProductTrackingGlobal::~TfmProductTrackingGlobal()
{
    // If a second window was created meanwhile, the pointer already belongs to that one and must
    // survive the end of this one.
    if (fmProductTrackingGlobal == this)
        fmProductTrackingGlobal = nullptr;
}

void TfmProductTrackingGlobal::buildTopPanel()
{
    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 4, 4, 4);
    // Puts the caption in row 0 and the control in row 1 of the same column. The buddy link makes
    // the letter after & in the caption jump to the control.
    auto labelled = [&](int column, const QString &caption, QWidget *control) {
        auto *label = new QLabel(caption, panel);
        label->setBuddy(control);
        grid->addWidget(label, 0, column);
        grid->addWidget(control, 1, column);
    };
    CategoryList = new QComboBox(panel);
    CategoryList->setObjectName(QStringLiteral("CategoryList"));
    // The position in this table becomes the category in choice() and is also what closeEvent
    // stores, so reordering the table changes the meaning of stored settings.
    for (const schema::CodeText &c : schema::TrackingProductKinds)
        CategoryList->addItem(text(c.text));
    EditNumber = new QLineEdit(panel);
    EditNumber->setObjectName(QStringLiteral("EditNumber"));
    FilterList = new QComboBox(panel);
    FilterList->setObjectName(QStringLiteral("FilterList"));
    FilterList->addItem(NoFilter);
    AgentList = new QComboBox(panel);
    AgentList->setObjectName(QStringLiteral("AgentList"));
    AgentList->addItem(NoFilter);
    OrderList = new QComboBox(panel);
    OrderList->setObjectName(QStringLiteral("OrderList"));
    OrderList->setToolTip(QStringLiteral("The sort order which you want the list displayed"));
    // Positions count here as well: the index is passed on as the order and stored between
    // sessions.
    for (const char *order : products::TrackingOrders)
        OrderList->addItem(QString::fromLatin1(order));
    HideCompleted = new QCheckBox(QStringLiteral("&Hide Completed"), panel);
    HideCompleted->setChecked(true);
    ProductSBtn = new QToolButton(panel);
    ProductSBtn->setText(QStringLiteral("Product"));
    ProductSBtn->setToolTip(QStringLiteral("Goto Product"));

    labelled(0, QStringLiteral("Categor&y"), CategoryList);
    labelled(1, QStringLiteral("Acco&unt #"), EditNumber);
    labelled(2, QStringLiteral("&Filter By Type"), FilterList);
    labelled(3, QStringLiteral("Filter &By Agent/Rep."), AgentList);
    labelled(4, QStringLiteral("&Order By"), OrderList);
    grid->addWidget(HideCompleted, 1, 5);
    grid->addWidget(ProductSBtn, 1, 6);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);
    // Relies on the constructor having installed a QVBoxLayout; the cast does not check it.
    static_cast<QVBoxLayout *>(layout())->addWidget(panel);

    // Connected only after the boxes have their first entries, so filling them above triggers
    // nothing.
    for (QComboBox *box : {CategoryList, FilterList, AgentList, OrderList})
        connect(box, &QComboBox::currentIndexChanged, this, &TfmProductTrackingGlobal::choiceChanged);
    connect(HideCompleted, &QCheckBox::toggled, this, &TfmProductTrackingGlobal::choiceChanged);
    connect(EditNumber, &QLineEdit::textChanged, this, &TfmProductTrackingGlobal::numberChanged);
    connect(ProductSBtn, &QToolButton::clicked, this, &TfmProductTrackingGlobal::ProductSBtnClick);
}

void TfmProductTrackingGlobal::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // Setting the boxes below fires their change signals. While this is set choiceChanged ignores
    // them, so the list is built once at the end instead of once per box.
    m_loading = true;
    if (m_storage) {
        const int category = m_storage->readInteger(CategoryListIndex, 0);
        const int order = m_storage->readInteger(SortOrderListIndex, 0);
        // A stored index may not fit the list: with five entries, both 7 and -1 fall back to 0.
        CategoryList->setCurrentIndex(category >= 0 && category < CategoryList->count() ? category : 0);
        OrderList->setCurrentIndex(order >= 0 && order < OrderList->count() ? order : 0);
        HideCompleted->setChecked(m_storage->readBool(HideCompletedKey, true));
    }
    // The type and agent filters are not stored, so they start without a filter.
    fillFilters();
    m_loading = false;
    BuildList();
    RefreshTimer->start();
    EditNumber->setFocus();
}

void TfmProductTrackingGlobal::closeEvent(QCloseEvent *event)
{
    // Stopped before the query is closed, since a later tick would open it again through
    // BuildList.
    RefreshTimer->stop();
    if (m_storage) {
        m_storage->writeInteger(CategoryListIndex, CategoryList->currentIndex());
        m_storage->writeInteger(SortOrderListIndex, OrderList->currentIndex());
        m_storage->writeBool(HideCompletedKey, HideCompleted->isChecked());
    }
    qTracking.close();
    QWidget::closeEvent(event);
}

void TfmProductTrackingGlobal::fillFilters()
{
    // The lists as they are now; types added later show the next time the window opens.
    FilterList->clear();
    // Goes in first again after the clear, because index 0 has to mean no filter.
    FilterList->addItem(NoFilter);
    AgentList->clear();
    AgentList->addItem(NoFilter);
    // One block for both lists: if the types cannot be read, the agents are not tried, and the
    // entries added so far remain.
    try {
        db::Query types(m_ctx.dbPELK, QStringLiteral("SELECT TypeID, TypeName FROM UWTYPES ORDER BY TypeID"));
        types.open();
        for (types.first(); !types.eof(); types.next()) {
            const QString id = types.field(UWTYPES::TypeID).asString();
            // The text shown joins code and name, while the code alone is kept as the item's data.
            // Code A1 with name Exam shows as A1-Exam, and choice() gets A1.
            FilterList->addItem(id + QLatin1Char('-') + types.field(UWTYPES::TypeName).asString(), id);
        }
        db::Query agents(m_ctx.dbPELK, QStringLiteral("SELECT Name FROM COMAGENT ORDER BY Name"));
        agents.open();
        for (agents.first(); !agents.eof(); agents.next())
            AgentList->addItem(agents.field(COMAGENT::Name).asString());
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    FilterList->setCurrentIndex(0);
    AgentList->setCurrentIndex(0);
}

// Translates the boxes into the conditions for the query. A filter left at its first entry leaves
// its member at the default.
products::TrackingListChoice TfmProductTrackingGlobal::choice() const
{
    products::TrackingListChoice c;
    c.category = CategoryList->currentIndex();
    if (FilterList->currentIndex() > 0)
        c.typeId = FilterList->currentData().toString();
    if (AgentList->currentIndex() > 0)
        c.agentName = AgentList->currentText();
    c.hideCompleted = HideCompleted->isChecked();
    // An empty box reports -1, which becomes the first order.
    c.order = std::max(0, OrderList->currentIndex());
    return c;
}

// Ignores changes before the first show and while showEvent sets the boxes, when a build would be
// early or repeated.
void TfmProductTrackingGlobal::choiceChanged()
{
    if (!m_loading && m_shown)
        BuildList();
}

// Replaces the rows with those for the present choice. On success the cursor stands on the first
// row; on failure the previous statement is reopened. When the choice yields no statement, the
// list stays as it is.
void TfmProductTrackingGlobal::BuildList()
{
    const std::optional<products::SqlStatement> statement = products::TrackingListQuery(choice());
    if (!statement)
        return;
    ui::WaitCursor hourglass;
    // Statement, parameters and the current item are taken before setSql replaces them, as the way
    // back needs all three.
    const QString oldSql = qTracking.sql();
    const QVariantMap oldParams = qTracking.params();
    const std::optional<TrackingItemKey> here = currentItem();
    try {
        qTracking.setSql(statement->sql);
        qTracking.setParams(statement->params);
        qTracking.open();
        qTracking.first();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        // Back to the list and the row it was on.
        try {
            // Runs after the user has seen the first error, so a second failure here is dropped
            // silently.
            qTracking.setSql(oldSql);
            qTracking.setParams(oldParams);
            // Empty when the very first build failed; then there is no earlier list to go back to.
            if (!oldSql.isEmpty()) {
                qTracking.open();
                if (here)
                    qTracking.locate({UNDERW::ClientID, UNDERW::DependentID, UNDERW::SequenceNo, UNDERW::FileType,
                                      UNDERW::UWType},
                                     here->values());
            }
        } catch (const db::Error &) {
        }
    }
}

void TfmProductTrackingGlobal::RefreshTimerTimer()
{
    // A command is running, perhaps with a dialog open over the current row. Rebuilding now would
    // move the cursor under it, so the tick is only noted and Busy catches up.
    if (m_busy > 0) {
        m_refreshDue = true;
        return;
    }
    BuildList();
}

// Moves the cursor as the account number is typed, without filtering. Each keystroke searches for
// the whole text so far, so 12 can already reach 1204; clearing the box leaves the cursor where it
// is.
void TfmProductTrackingGlobal::numberChanged(const QString &typed)
{
    if (typed.isEmpty() || !qTracking.isActive())
        return;
    db::LocateOptions options;
    options.partialKey = true;
    try {
        qTracking.locate(QStringLiteral("Number"), typed, options);
    } catch (const db::Error &) {
        // Nothing found, nothing moved.
    }
}

// Returns the key as a copy, so it stays usable after the query is reopened. A closed query counts
// as an empty list. The five fields read here must be among the columns the list's statement
// selects.
std::optional<TrackingItemKey> TfmProductTrackingGlobal::currentItem()
{
    if (!qTracking.isActive() || qTracking.isEmpty())
        return std::nullopt;
    return TrackingItemKey{qTracking.field(UNDERW::ClientID).asInteger(), qTracking.field(UNDERW::DependentID).asInteger(),
                           qTracking.field(UNDERW::SequenceNo).asInteger(), qTracking.field(UNDERW::FileType).asInteger(),
                           qTracking.field(UNDERW::UWType).asString()};
}

void TfmProductTrackingGlobal::AddBtnClick()
{
    // Needed even for a plain message, since the timer goes on ticking while the box is open.
    Busy busy(*this);
    ui::showInformation(QStringLiteral("This feature is not available yet\r\rUse Add From Product Control Center"), this);
}

void TfmProductTrackingGlobal::EditBtnClick()
{
    Busy busy(*this);
    const std::optional<TrackingItemKey> item = currentItem();
    if (!item) {
        ui::showWarning(QStringLiteral("No record selected"), this);
        return;
    }
    // Only whether something was saved matters here; the type returned is not used, as the list is
    // read anew.
    if (TfmProductTrackingEdit::EditItem(m_ctx, *item, this))
        BuildList();
}

void TfmProductTrackingGlobal::NotesBtnClick()
{
    Busy busy(*this);
    const std::optional<TrackingItemKey> item = currentItem();
    if (!item) {
        ui::showWarning(QStringLiteral("No records with notes to view/edit, use add first."), this);
        return;
    }
    TfmUnderwritingNotes notes(m_ctx, this);
    // The name and description come from the query's current row, which is still the row of item
    // because Busy holds back the timer's rebuild.
    notes.setWindowTitle(item->uwType + QStringLiteral(" - ") + qTracking.field(LCLIENT::SearchName).asString() +
                         QStringLiteral(" - ") + qTracking.field(UNDERW::Description).asString());
    // The notes window has to be on the item before it is shown; if it is not found, the window
    // never opens.
    if (!notes.findItem(*item)) {
        ui::showError(QStringLiteral("Error Opening Record"), this);
        return;
    }
    if (notes.exec() == mrOk)
        BuildList();
}

void TfmProductTrackingGlobal::DeleteBtnClick()
{
    Busy busy(*this);
    const std::optional<TrackingItemKey> item = currentItem();
    if (!item) {
        ui::showWarning(QStringLiteral("No records to delete."), this);
        return;
    }
    if (!ui::askYesNo(QStringLiteral("Delete Selected, Are You Sure ?"), this))
        return;
    try {
        products::DeleteTrackingItem(m_ctx.dbPELK, *item);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    // Runs after a failure too, so the list shows what the database holds now, for instance when
    // someone else has already removed the item.
    BuildList();
}

void TfmProductTrackingGlobal::CompleteBtnClick()
{
    Busy busy(*this);
    const std::optional<TrackingItemKey> item = currentItem();
    if (!item) {
        ui::showWarning(QStringLiteral("No record selected"), this);
        return;
    }
    if (!ui::askYesNo(QStringLiteral("Complete Selected\r\rAre you sure?"), this))
        return;
    try {
        // Sets the completion through the item's key with today's date, not through the list's
        // query, so the change shows only after the rebuild below.
        products::CompleteTrackingItem(m_ctx.dbPELK, *item, os::today());
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    BuildList();
}

void TfmProductTrackingGlobal::PrintBtnClick()
{
    // The report reads its rows from qTracking itself, so a rebuild during printing would change
    // them midway.
    Busy busy(*this);
    if (!qTracking.isActive())
        return;
    products::TrackingListHeading heading;
    heading.category = CategoryList->currentText();
    heading.filter = FilterList->currentText();
    // Without a type filter the heading carries the first entry's text, whereas the agent's name
    // is left unset when none is chosen.
    heading.order = OrderList->currentText();
    if (AgentList->currentIndex() > 0)
        heading.agentName = AgentList->currentText();
    heading.today = os::today();
    // The job is kept after printing because lastReport() hands out its document. It is stored
    // before the run, so it is there even if printing fails.
    m_lastPrint = std::make_unique<report::PrintJob>(PrintSettings);
    // A parent already given in PrintSettings is kept; this window steps in only when there is
    // none.
    if (!m_lastPrint->options().parent)
        m_lastPrint->options().parent = this;
    try {
        m_lastPrint->run([&](report::Report &r) { products::PrintTrackingList(r, qTracking, heading); });
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

void TfmProductTrackingGlobal::TypesBtnClick()
{
    // Neither the list nor the type filter is refreshed by this command.
    Busy busy(*this);
    TfmUWTypeLookupEdit types(m_ctx, this);
    types.exec();
}

void TfmProductTrackingGlobal::ProductSBtnClick()
{
    const std::optional<TrackingItemKey> item = currentItem();
    // Does nothing, without a message, when the list is empty or no handler is set.
    if (!item || !ShowProduct)
        return;
    ShowProduct(item->clientId, item->dependentId, item->sequenceNo, item->fileType);
}

// Null before the first print. The document belongs to the stored job, so the pointer is valid
// only until the next print or the end of the window.
const report::Document *TfmProductTrackingGlobal::lastReport() const
{
    return m_lastPrint ? &m_lastPrint->document() : nullptr;
}
