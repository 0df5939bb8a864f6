/*
 * Opens one database file at a time and shows the rows of one of its tables in a grid with a
 * navigator. Control runs from file to table to order: openFile fills the table list, openTable
 * opens a table and fills its orders, and OrderComboChange and SearchEditChange work on the open
 * table. closeTable drops a row in edit, so changing the file or table, or closing the window,
 * first calls ui::postPendingEdit and stops when that returns false. m_filling keeps list changes
 * made by code from being taken for the user's choice.
 */
#include "shell/fmtableview.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/config/inifile.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/os/paths.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/tableeditor.h"
#include "platform/ui/waitcursor.h"
#include "shell/admincontrols.h"
#include "shell/core/appcontext.h"

namespace {

const char *const kSection = "TableViewerWindow";
const QString kFileKey = QStringLiteral("DatabaseName");
const QString kNoIndex = QStringLiteral("No Index");
// openTable looks for an index of exactly this name to choose the first order.
const QString kPrimary = QStringLiteral("idxPrimaryKey");

} // namespace

TfmTableView::TfmTableView(AppContext &ctx, QWidget *parent)
    : QWidget(parent), Keys(KnownDatabaseKeys(ctx)), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Table Viewer"));

    DatabaseEdit = new QLineEdit(this);
    BrowseBtn = new QToolButton(this);
    BrowseBtn->setText(QStringLiteral("..."));
    auto *databaseLabel = new QLabel(QStringLiteral("Database"), this);
    databaseLabel->setBuddy(DatabaseEdit);
    TableCombo = new QComboBox(this);
    auto *tableLabel = new QLabel(QStringLiteral("&Table Name"), this);
    tableLabel->setBuddy(TableCombo);
    OrderCombo = new QComboBox(this);
    // An order names its index's fields ("ClientID;DependentID;SequenceNo"): room for them.
    OrderCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    OrderCombo->setMinimumContentsLength(30);
    TableCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    TableCombo->setMinimumContentsLength(12);
    auto *orderLabel = new QLabel(QStringLiteral("Sort/Search &Order"), this);
    orderLabel->setBuddy(OrderCombo);
    SearchEdit = new QLineEdit(this);
    auto *searchLabel = new QLabel(QStringLiteral("&Search"), this);
    searchLabel->setBuddy(SearchEdit);
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CloseBtn->setToolTip(QStringLiteral("Close This Window"));

    auto *top = new QGridLayout;
    top->addWidget(databaseLabel, 0, 0);
    auto *file = new QHBoxLayout;
    file->addWidget(DatabaseEdit, 1);
    file->addWidget(BrowseBtn);
    top->addLayout(file, 0, 1, 1, 3);
    top->addWidget(tableLabel, 1, 0);
    top->addWidget(TableCombo, 1, 1);
    top->addWidget(orderLabel, 1, 2);
    top->addWidget(OrderCombo, 1, 3);
    top->addWidget(searchLabel, 2, 0);
    top->addWidget(SearchEdit, 2, 1, 1, 2);
    top->addWidget(CloseBtn, 2, 3, Qt::AlignRight);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(3, 1);

    Grid = new QTableView(this);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Navigator = new ui::DBNavigator(this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Grid, 1);
    layout->addWidget(Navigator, 0, Qt::AlignLeft);
    resize(720, 480);

    // Made without a table name; openTable sets one each time, so the model and navigator can stay
    // attached to this one object for the life of the window.
    DBtable = new db::Table(dbTblViewer, QString(), this);
    TableModel = new ui::EditorGridModel(DBtable, this);
    TableModel->setEditThroughNavigator(true);
    connect(TableModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    TableModel->attachView(Grid);
    Navigator->setDataSet(DBtable);

    connect(BrowseBtn, &QToolButton::clicked, this, &TfmTableView::BrowseBtnClick);
    connect(DatabaseEdit, &QLineEdit::returnPressed, this, [this] { ChooseFile(DatabaseEdit->text()); });
    // clear(), addItems() and setCurrentIndex() can send this signal too, so code that refills a
    // list raises m_filling around them.
    connect(TableCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            TableComboChange();
    });
    connect(OrderCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            OrderComboChange();
    });
    connect(SearchEdit, &QLineEdit::textChanged, this, &TfmTableView::SearchEditChange);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);

    // The placement belongs to the frame the main window puts the viewer in (placeFrame); this
    // storage keeps the file.
    m_storage = ui::attachPlacement(this, QString::fromLatin1(kSection));
    QString stored = m_storage->readString(kFileKey);
    // A remembered file that is gone gives way to the configured one. The replacement is not
    // stored here, only in ChooseFile, so a file that is away for the moment is tried again next
    // time.
    if (stored.isEmpty() || !QFileInfo(stored).isFile())
        stored = ConfiguredDataFile(m_ctx);
    openFile(stored);
}

TfmTableView::~TfmTableView()
{
    // The order matters: the grid lets go of the model, the model goes before the table it reads,
    // and the table before its connection. Left to Qt, these children would be deleted only in the
    // QWidget destructor, after the members of this class are gone.
    Grid->setModel(nullptr);
    delete TableModel;
    TableModel = nullptr;
    delete DBtable;
    DBtable = nullptr;
}

// Cancels a row in edit without asking, so a caller that wants the row kept must post it first.
// The table list is left as it is; only the orders, which belong to the closed table, are emptied.
void TfmTableView::closeTable()
{
    if (DBtable->isActive() && DBtable->isEditing())
        DBtable->cancel();
    DBtable->close();
    m_filling = true;
    OrderCombo->clear();
    m_filling = false;
}

// Leaves the file open with its table names listed and the first one current, but opens no table:
// that is left to ChooseFile, or to showEvent the first time.
void TfmTableView::openFile(const QString &fileName)
{
    closeTable();
    dbTblViewer.close();
    m_filling = true;
    TableCombo->clear();
    m_filling = false;
    DatabaseEdit->setText(QDir::toNativeSeparators(fileName));
    if (fileName.isEmpty())
        return;
    try {
        ui::WaitCursor hourglass;
        OpenDatabaseFile(dbTblViewer, fileName, Keys);
        QStringList names = dbTblViewer.tableNames();
        names.sort(Qt::CaseInsensitive);
        m_filling = true;
        TableCombo->addItems(names);
        TableCombo->setCurrentIndex(names.isEmpty() ? -1 : 0);
        m_filling = false;
    } catch (const db::Error &e) {
        // The table list is still empty here when the open or the reading of names failed, so the
        // viewer ends with no file rather than a half-open one.
        dbTblViewer.close();
        ui::showError(e.message(), this);
    }
}

void TfmTableView::ChooseFile(const QString &fileName)
{
    // A row in edit is saved before its file goes; when it cannot be, the file stays with it.
    if (!ui::postPendingEdit(*DBtable, this)) {
        // The box may already hold the name just typed; it goes back to the file that is still
        // open.
        DatabaseEdit->setText(QDir::toNativeSeparators(dbTblViewer.fileName()));
        return;
    }
    QString file = fileName.trimmed();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        file = ConfiguredDataFile(m_ctx);
    openFile(file);
    // Only a file that did open is remembered, so a failed choice does not come back at the next
    // start.
    if (m_storage && dbTblViewer.isOpen())
        m_storage->writeString(kFileKey, file);
    // Before the first show the table is left closed, and showEvent opens it.
    if (m_shown && TableCombo->count() > 0)
        openTable(TableCombo->currentText());
}

void TfmTableView::BrowseBtnClick()
{
    QFileDialog dlg(this, QStringLiteral("Open Database "), QFileInfo(DatabaseEdit->text()).absolutePath(),
                    QStringLiteral("ABS Databases (*.abs *.ABS)"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    ChooseFile(dlg.selectedFiles().first());
}

void TfmTableView::openTable(const QString &table)
{
    closeTable();
    if (table.isEmpty() || !dbTblViewer.isOpen())
        return;
    try {
        ui::WaitCursor hourglass;
        DBtable->setTableName(dbTblViewer.checkedTableName(table));
        // A table of a file made elsewhere may have no primary index: it is shown as its rows were
        // added.
        bool primary = false;
        for (const db::IndexInfo &i : dbTblViewer.indexes(DBtable->tableName()))
            primary = primary || i.name == kPrimary;
        // Set before open(), so that the first rows shown are already in this order.
        DBtable->setIndexName(primary ? kPrimary : QString());
        DBtable->open();
        fillOrders();
    } catch (const db::Error &e) {
        // Also reached when fillOrders fails after a good open(), so that no table stays open
        // without its list of orders.
        DBtable->close();
        ui::showError(e.message(), this);
    }
}

// Each entry shows the index's fields and carries its name as data: an index idxPrimaryKey on
// ClientID and DependentID shows as "ClientID;DependentID" and hands "idxPrimaryKey" to
// OrderComboChange. "No Index" carries an empty name.
void TfmTableView::fillOrders()
{
    m_filling = true;
    OrderCombo->clear();
    OrderCombo->addItem(kNoIndex, QString());
    for (const db::IndexInfo &i : DBtable->indexes())
        OrderCombo->addItem(i.fields.join(QLatin1Char(';')), i.name);
    // findData gives -1 for a name that is not in the list, and row 0, "No Index", is then shown.
    const int current = OrderCombo->findData(DBtable->indexName());
    OrderCombo->setCurrentIndex(current < 0 ? 0 : current);
    m_filling = false;
}

void TfmTableView::TableComboChange()
{
    // A row in edit is saved before its table goes; when it cannot be, the table stays with it.
    if (!ui::postPendingEdit(*DBtable, this)) {
        m_filling = true;
        // Matched without regard to case. The flag is needed, as setting the row back would
        // otherwise call this method again and try to post the same row a second time.
        TableCombo->setCurrentIndex(TableCombo->findText(DBtable->tableName(), Qt::MatchFixedString));
        m_filling = false;
        return;
    }
    openTable(TableCombo->currentText());
}

void TfmTableView::OrderComboChange()
{
    // The row is -1 while the list is empty, and there is then no index name to take.
    if (!DBtable->isActive() || OrderCombo->currentIndex() < 0)
        return;
    try {
        DBtable->setIndexName(OrderCombo->currentData().toString());
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// Runs at every change of the text, so the grid follows the typing. An empty box leaves the
// current row where it is.
void TfmTableView::SearchEditChange()
{
    const QString text = SearchEdit->text();
    if (text.isEmpty() || !DBtable->isActive())
        return;
    try {
        // The text is tried as it stands first, so a text key made of digits is searched as text.
        // A refusal is not reported yet, because the number below may still do.
        DBtable->findNearest({text});
        return;
    } catch (const db::InvalidValueError &) {
    } catch (const db::Error &) {
    }
    // The key may be a number that the engine would not take as text.
    bool isNumber = false;
    // Whole numbers only: "42" is tried again as 42, while "12.5" or "4a" leaves isNumber false
    // and goes straight to the warning.
    const qlonglong number = text.trimmed().toLongLong(&isNumber);
    if (isNumber) {
        try {
            DBtable->findNearest({number});
            return;
        } catch (const db::Error &) {
        }
    }
    ui::showWarning(QString::fromLatin1(InvalidSearchKeyMessage), this);
}

// The first show alone places the frame and opens the table; later shows leave both as the user
// has them.
void TfmTableView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        placeFrame();
        if (TableCombo->count() > 0 && !DBtable->isActive())
            openTable(TableCombo->currentText());
    }
}

void TfmTableView::placeFrame()
{
    // Outside an MDI frame nothing is placed and m_placement stays null, which closeEvent allows
    // for.
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!frame)
        return;
    // What the frame adds around the viewer. With hints of 730 by 510 for the frame and 720 by 480
    // for the viewer it is 10 by 30, and that is added to each viewer size to get a frame size.
    const QSize decoration = frame->sizeHint() - sizeHint();
    // Never so small that a control is cut off, whatever placement was stored.
    frame->setMinimumSize(minimumSizeHint() + decoration);
    frame->resize(DefaultSize.expandedTo(minimumSizeHint()) + decoration);
    // Wholly inside the main window's area, where the area has the room.
    if (QWidget *area = frame->parentWidget()) {
        // Right and bottom are pulled in first, then left and top, so the top left corner wins
        // when the frame is too big. In an area 800 wide, a frame 600 wide at 300 has its right
        // edge at 899; moved to 799, it starts at 200. One 1000 wide would start at -200 and is
        // put back to 0, running over on the right.
        QRect place = frame->geometry();
        place.moveRight(std::min(place.right(), area->width() - 1));
        place.moveBottom(std::min(place.bottom(), area->height() - 1));
        place.moveTopLeft(QPoint(std::max(place.left(), 0), std::max(place.top(), 0)));
        frame->setGeometry(place);
    }
    m_placement = ui::attachPlacement(frame, QString::fromLatin1(kSection));
    // Activated last, after the default size and position are set, so that those do not overwrite
    // what the storage applies.
    m_placement->activate();
}

void TfmTableView::closeEvent(QCloseEvent *event)
{
    // A row in edit is saved, not dropped; when it cannot be, the window stays open with it.
    if (!ui::postPendingEdit(*DBtable, this)) {
        event->ignore();
        return;
    }
    // The row in edit has been posted by now, so the cancel inside closeTable has nothing to lose.
    // The table is closed before the connection it reads from.
    closeTable();
    dbTblViewer.close();
    // The Close button closes the viewer, not its frame, which would keep the place itself.
    if (m_placement)
        m_placement->savePlacement();
    QWidget::closeEvent(event);
}
