/*
 * Shows one product table at a time with the PCRD records of its current row, and remembers the
 * layout between sessions. The constructor only builds the widgets and links the tables; the first
 * showEvent restores the stored values, opens the client names and calls CategoryListChange, which
 * opens the product table and its records. From then on the combo box reloads both tables and the
 * typed number moves the product cursor, which the records follow through the master link.
 * Editing, deleting and the double-click all act on the current rows of these shared tables.
 * closeEvent stores the settings and closes the tables.
 */
#include "products/fmproductcrd.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/gridlooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "products/fmpaymentedit.h"
#include "products/insuredgrid.h"
#include "products/trackingwidgets.h"
#include "shell/core/appcontext.h"
#include "shell/schema/codedvalues.h"

TfmProductCRD *fmProductCRD = nullptr;
// Empty until it is assigned, so ProductGridDblClick tests it before the call; calling an empty
// std::function throws.
std::function<void(int, int, int, int)> TfmProductCRD::ShowProduct;

namespace {

const QString CategoryListIndex = QStringLiteral("CategoryListIndex");
const QString BottomPanelHeight = QStringLiteral("BottomPanel.Height");
const QString TxFilter = QStringLiteral("TxFilter");
const QString ProductTableName = QStringLiteral("ProductTable.TableName");

} // namespace

// DBproduct gets no table name here because the name depends on the category; CategoryListChange
// sets it before the first open.
TfmProductCRD::TfmProductCRD(AppContext &ctx, QWidget *parent)
    : QWidget(parent), DBlclient(ctx.dbPELK, QStringLiteral("LCLIENT")), DBproduct(ctx.dbPELK),
      DBpcrd(ctx.dbPELK, QStringLiteral("PCRD")), m_ctx(ctx)
{
    fmProductCRD = this;
    setObjectName(QStringLiteral("fmProductCRD"));
    setWindowTitle(QStringLiteral("Check Receipts and Disbursements"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    // Needs the layout created above, since it adds its panel through layout(), and comes before
    // the splitter so that the panel stands on top.
    buildTopPanel();

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setChildrenCollapsible(false);
    layout->addWidget(Splitter, 1);

    ProductGrid = new QTableView(Splitter);
    ProductGrid->setObjectName(QStringLiteral("ProductGrid"));
    // The grid gets its name column through insuredOf, so a row is displayed even when its client
    // cannot be found.
    ProductModel = new products::InsuredGridModel(
        &DBproduct, [this](int clientId, int dependentId) { return insuredOf(clientId, dependentId); }, this);
    ProductModel->setGridColumns({{POLICY::Number, QStringLiteral("Number")},
                                  {POLICY::Company, QStringLiteral("Company")},
                                  {POLICY::ProductType, QStringLiteral("Product Type")}},
                                 1);
    connect(ProductModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    products::showInsuredGrid(ProductGrid, ProductModel);
    ProductGrid->setColumnWidth(0, 140);
    ProductGrid->setColumnWidth(2, 200);
    connect(ProductGrid, &QAbstractItemView::doubleClicked, this, &TfmProductCRD::ProductGridDblClick);

    BottomPanel = new QWidget(Splitter);
    auto *bottom = new QVBoxLayout(BottomPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(2);
    TxGrid = new QTableView(BottomPanel);
    TxGrid->setObjectName(QStringLiteral("TxGrid"));
    bottom->addWidget(TxGrid, 1);
    TxModel = new db::DataSetModel(&DBpcrd, this);
    TxModel->setColumns(ReceiptGridColumns(QStringLiteral("Comm. $")));
    connect(TxModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    ShowReceiptGrid(TxGrid, TxModel);
    connect(TxGrid, &QAbstractItemView::doubleClicked, this, [this] { EditRecord(2); });
    ButtonPanel = new products::EqualButtonBar(BottomPanel);
    AddBtn = ButtonPanel->addButton(QStringLiteral("&Add"));
    EditBtn = ButtonPanel->addButton(QStringLiteral("&Edit"));
    DeleteBtn = ButtonPanel->addButton(QStringLiteral("&Delete"));
    bottom->addWidget(ButtonPanel);
    connect(AddBtn, &QPushButton::clicked, this, [this] { EditRecord(1); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { EditRecord(2); });
    connect(DeleteBtn, &QPushButton::clicked, this, &TfmProductCRD::DeleteBtnClick);
    // Extra height goes to the product grid when the window grows; the records' panel keeps the
    // height it was given.
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);

    // The records follow the product: its key, and (by the filter the category sets) its kind.
    DBpcrd.setIndexName(QStringLiteral("idxPrimaryKey"));
    DBpcrd.setMaster(&DBproduct, {PCRD::ClientID, PCRD::DependentID, PCRD::SequenceNo});

    // A default size, set before the placement is attached so that a stored one can replace it.
    resize(900, 560);
    m_storage = ui::attachPlacement(this, QString::fromLatin1(StorageSection));
    ProductLooks = ui::attachGridLooks(ProductGrid, m_storage);
    TxLooks = ui::attachGridLooks(TxGrid, m_storage);
    // The storage may be null, here and in showEvent and closeEvent; the window then works with
    // its defaults and saves nothing. Activation comes after both grids' looks have been attached.
    if (m_storage)
        m_storage->activate();
}

TfmProductCRD::~TfmProductCRD()
{
    // The tables are members and are destroyed before QWidget deletes its child widgets, so the
    // views let go of their models while the tables still exist.
    ProductGrid->setModel(nullptr);
    TxGrid->setModel(nullptr);
    // The pointer is cleared only if it still names this window; one constructed later would have
    // put itself there.
    if (fmProductCRD == this)
        fmProductCRD = nullptr;
}

void TfmProductCRD::buildTopPanel()
{
    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 4, 4, 4);
    CategoryList = new QComboBox(panel);
    CategoryList->setObjectName(QStringLiteral("CategoryList"));
    // The order of the entries matters: kind() derives the product kind from the position in the
    // list.
    for (const schema::CodeText &c : schema::TrackingProductKinds)
        CategoryList->addItem(QString::fromLatin1(c.text.data(), qsizetype(c.text.size())));
    EditNumber = new QLineEdit(panel);
    EditNumber->setObjectName(QStringLiteral("EditNumber"));
    ShowDetail = new QCheckBox(QStringLiteral("&Show Detail"), panel);
    // Checked before toggled is connected below, because BottomPanel does not exist yet at this
    // point.
    ShowDetail->setChecked(true);
    CloseBtn = new QPushButton(QStringLiteral("Close"), panel);

    auto *category = new QLabel(QStringLiteral("C&ategory"), panel);
    category->setBuddy(CategoryList);
    auto *number = new QLabel(QStringLiteral("Acc&ount #"), panel);
    number->setBuddy(EditNumber);
    grid->addWidget(category, 0, 0);
    grid->addWidget(CategoryList, 1, 0);
    grid->addWidget(number, 0, 1);
    grid->addWidget(EditNumber, 1, 1);
    grid->addWidget(ShowDetail, 1, 2);
    grid->addWidget(CloseBtn, 1, 4);
    grid->setColumnStretch(1, 1);
    // Column 3 holds no widget; its stretch keeps the Close button in column 4 at the right edge.
    grid->setColumnStretch(3, 1);
    static_cast<QVBoxLayout *>(layout())->addWidget(panel);

    // Changes before the first show are ignored, as the tables are not to be opened until
    // showEvent has restored the category.
    connect(CategoryList, &QComboBox::currentIndexChanged, this, [this] {
        if (m_shown)
            CategoryListChange();
    });
    connect(EditNumber, &QLineEdit::textChanged, this, &TfmProductCRD::numberChanged);
    connect(ShowDetail, &QCheckBox::toggled, this, [this](bool on) { BottomPanel->setVisible(on); });
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
}

// Kinds count from 1 and list positions from 0: the default index 3 gives kind 4. The entries must
// therefore stay in the order of the kind numbers.
int TfmProductCRD::kind() const
{
    return CategoryList->currentIndex() + 1;
}

// Moves the cursor of DBlclient at each lookup, so no other code here may rely on its current row.
// The two key values follow the idxPrimaryKey index chosen in showEvent; if that open failed, the
// names come out as "Unknown".
QString TfmProductCRD::insuredOf(int clientId, int dependentId)
{
    try {
        if (DBlclient.isActive() && DBlclient.findKey({clientId, dependentId}))
            return DBlclient.field(LCLIENT::SearchName).asString();
    } catch (const db::Error &) {
        // A name that cannot be read is shown as unknown; the grid itself still shows the product.
    }
    return QStringLiteral("Unknown");
}

void TfmProductCRD::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Inside an MDI area the account number gets the focus when the subwindow is about to be
    // activated. showEvent runs at each show, and the unique connection keeps the slot from being
    // attached again.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        connect(sub, &QMdiSubWindow::aboutToActivate, EditNumber, qOverload<>(&QWidget::setFocus), Qt::UniqueConnection);
    // What follows is done at the first show only; showing the window again keeps the category and
    // the position.
    if (m_shown)
        return;
    int category = DefaultCategory;
    if (m_storage) {
        category = m_storage->readInteger(CategoryListIndex, DefaultCategory);
        const int height = m_storage->readInteger(BottomPanelHeight, 0);
        // With a splitter 500 high and a stored 180 the sizes are 320 and 180. With a stored 600
        // the difference would be negative, so the grid is given 1 instead.
        if (height > 0)
            Splitter->setSizes({std::max(1, Splitter->height() - height), height});
    }
    // A stored index can fall outside the list, such as -1 from a combo box with nothing selected.
    if (category < 0 || category >= CategoryList->count())
        category = DefaultCategory;
    {
        // The index is set silently, because the explicit CategoryListChange below does the
        // loading, even when the index did not change.
        const QSignalBlocker quiet(CategoryList);
        CategoryList->setCurrentIndex(category);
    }
    try {
        // A failure here is reported but does not stop the window: the products are still listed,
        // without their names.
        DBlclient.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBlclient.open();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    m_shown = true;
    CategoryListChange();
    EditNumber->setFocus();
}

void TfmProductCRD::changeEvent(QEvent *event)
{
    // ActivationChange arrives both on gaining and on losing activation, hence the test for the
    // active window.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        EditNumber->setFocus();
}

void TfmProductCRD::closeEvent(QCloseEvent *event)
{
    // Saved before the tables close. With index 3 chosen, the filter text is "FileType = 4".
    if (m_storage) {
        m_storage->writeInteger(CategoryListIndex, CategoryList->currentIndex());
        m_storage->writeInteger(BottomPanelHeight, BottomPanel->height());
        m_storage->writeString(TxFilter, QStringLiteral("FileType = %1").arg(kind()));
        m_storage->writeString(ProductTableName, DBproduct.tableName());
    }
    // The records are closed before the product table that is their master.
    DBpcrd.close();
    DBproduct.close();
    DBlclient.close();
    QWidget::closeEvent(event);
}

// Closes the records first, since their master is about to become another table, and reopens them
// once the new one is open. Each product table must offer the ByNumber index and the POLICY field
// names used in this window. An error skips the remaining steps and is shown.
void TfmProductCRD::CategoryListChange()
{
    ui::WaitCursor hourglass;
    const int k = kind();
    try {
        DBpcrd.close();
        DBproduct.setTableName(schema::productTableName(schema::ProductKind(k)));
        DBproduct.setIndexName(QStringLiteral("ByNumber"));
        DBproduct.open();
        DBpcrd.open();
        // The master link compares only the three key numbers and does not tell kinds apart; this
        // filter limits the records to the chosen kind.
        DBpcrd.setFilter(QStringLiteral("FileType = :Kind"), {{QStringLiteral("Kind"), k}});
        if (EditNumber->text().isEmpty())
            DBproduct.first();
        else
            DBproduct.findNearest({EditNumber->text()});
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

void TfmProductCRD::numberChanged(const QString &typed)
{
    // Empty text leaves the cursor alone. EditRecord relies on this: it clears the box afterwards,
    // and the list must stay on the product just worked on.
    if (typed.isEmpty() || !DBproduct.isActive())
        return;
    try {
        DBproduct.findNearest({typed});
    } catch (const db::Error &) {
        // A number that cannot be looked up leaves the list where it is.
    }
}

void TfmProductCRD::EditRecord(int tag)
{
    if (!DBproduct.isActive() || DBproduct.isEmpty()) {
        ui::showWarning(QStringLiteral("Empty Product List"), this);
    } else {
        const ReceiptOwner owner{DBproduct.field(POLICY::ClientID).asInteger(),
                                 DBproduct.field(POLICY::DependentID).asInteger(),
                                 DBproduct.field(POLICY::SequenceNo).asInteger(), kind(),
                                 DBproduct.field(POLICY::Number).asString()};
        // Read through the model, so the heading carries the same name as the grid's current row.
        const QString insured = ProductModel->data(ProductModel->index(ProductModel->currentRow(), ProductModel->insuredColumn()))
                                    .toString();
        EditReceipt(m_ctx, this, DBpcrd, tag, owner, owner.number + QStringLiteral(" - ") + insured);
    }
    // Done after the warning too, leaving the box ready for the next account number.
    EditNumber->clear();
    EditNumber->setFocus();
}

void TfmProductCRD::DeleteBtnClick()
{
    // DBpcrd is limited to the current product, so this also stops a product that simply has no
    // records.
    if (!DBpcrd.isActive() || DBpcrd.isEmpty()) {
        ui::showWarning(QStringLiteral("No records to delete"), this);
        return;
    }
    if (!ui::askYesNo(QStringLiteral("Delete Selected\r\rAre You Sure?"), this))
        return;
    try {
        DBpcrd.remove();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

void TfmProductCRD::ProductGridDblClick()
{
    if (!DBproduct.isActive() || DBproduct.isEmpty() || !ShowProduct)
        return;
    ShowProduct(DBproduct.field(POLICY::ClientID).asInteger(), DBproduct.field(POLICY::DependentID).asInteger(),
                DBproduct.field(POLICY::SequenceNo).asInteger(), kind());
}
