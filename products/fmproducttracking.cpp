/*
 * Lists the tracking items of one product and runs the add, edit, notes, delete and print commands
 * on the item under the cursor. One query, qTracking, feeds the grid, the commands and the report;
 * its SQL and parameters are fixed in the constructor and it is opened when the dialog is first
 * shown. Commands that change items work through other dialogs or a delete function, after which
 * RebuildList runs the query again. Since that loses the cursor, the item's type is carried over
 * as text to find the row again.
 */
#include "products/fmproducttracking.h"

#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/os/clock.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/gridlooks.h"
#include "platform/ui/messages.h"
#include "products/fmproducttrackingadd.h"
#include "products/fmproducttrackingedit.h"
#include "products/fmunderwritingnotes.h"
#include "products/productlistreport.h"
#include "products/trackingreports.h"
#include "products/trackingwidgets.h"
#include "shell/core/appcontext.h"

using products::TrackingItemKey;

TfmProductTracking::TfmProductTracking(AppContext &ctx, const TrackingItemKey &product, const QString &searchName,
                                       const QString &accountNumber, QWidget *parent)
    : QDialog(parent),
      qTracking(ctx.dbPELK),
      m_ctx(ctx),
      m_product(product),
      m_searchName(searchName),
      m_accountNumber(accountNumber)
{
    setObjectName(QStringLiteral("fmProductTracking"));
    setWindowTitle(QStringLiteral("Product Tracking - ") + searchName + QStringLiteral(" - ") + accountNumber);
    PrintSettings = products::ListPrintOptions(QStringLiteral("Client Tracking Report"));
    // The statement is bound to this product once; later rebuilds reuse it unchanged.
    const products::SqlStatement statement = products::ProductTrackingQuery(product);
    qTracking.setSql(statement.sql);
    qTracking.setParams(statement.params);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    TrackingList = new QTableView(this);
    TrackingList->setObjectName(QStringLiteral("TrackingList"));
    layout->addWidget(TrackingList, 1);
    Model = new products::TrackingGridModel(&qTracking, products::TrackingGridModel::NotesLook::Bold, this);
    Model->setColumns({{UWTYPES::TypeName, QStringLiteral("Tracking Type")},
                       products::trackingDateColumn(UNDERW::StartDate, QStringLiteral("Start")),
                       products::trackingDateColumn(UNDERW::StatusDate, QStringLiteral("Status")),
                       products::trackingDateColumn(UNDERW::CompleteDate, QStringLiteral("Completed")),
                       {UNDERW::Description, QStringLiteral("Description")},
                       {QStringLiteral("HasNotes")}});
    connect(Model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    products::showTrackingGrid(TrackingList, Model);
    TrackingList->setColumnWidth(0, 200);
    // Columns 1 to 3 are the three dates set above, so these widths depend on the column order.
    for (int c = 1; c <= 3; ++c)
        TrackingList->setColumnWidth(c, 90);
    connect(TrackingList, &QAbstractItemView::doubleClicked, this, &TfmProductTracking::EditBtnClick);

    ButtonPanel = new products::EqualButtonBar(this);
    AddBtn = ButtonPanel->addButton(QStringLiteral("&Add"));
    EditBtn = ButtonPanel->addButton(QStringLiteral("&Edit"));
    NotesBtn = ButtonPanel->addButton(QStringLiteral("&Notes"));
    DeleteBtn = ButtonPanel->addButton(QStringLiteral("&Delete"));
    PrintBtn = ButtonPanel->addButton(QStringLiteral("&Print"));
    CloseBtn = ButtonPanel->addButton(QStringLiteral("&Close"));
    layout->addWidget(ButtonPanel);
    connect(AddBtn, &QPushButton::clicked, this, &TfmProductTracking::AddBtnClick);
    connect(EditBtn, &QPushButton::clicked, this, &TfmProductTracking::EditBtnClick);
    connect(NotesBtn, &QPushButton::clicked, this, &TfmProductTracking::NotesBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TfmProductTracking::DeleteBtnClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TfmProductTracking::PrintBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);

    resize(760, 360);
    ui::FormStorage *placement = ui::attachPlacement(this, QStringLiteral("ProductTrackingWindow"));
    Looks = ui::attachGridLooks(TrackingList, placement);
    if (placement)
        placement->activate();
}

TfmProductTracking::~TfmProductTracking() = default;

void TfmProductTracking::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    RebuildList();
}

// Closing and reopening makes the query read the tables afresh. An empty uwType leaves the cursor
// where opening puts it. After an error the query may be closed, which is why currentItem and
// PrintBtnClick test isActive first.
void TfmProductTracking::RebuildList(const QString &uwType)
{
    try {
        qTracking.close();
        qTracking.open();
        if (!uwType.isEmpty())
            qTracking.locate(UNDERW::UWType, uwType);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// Only the type comes from the row; client, dependent, sequence number and file type are those of
// the dialog's product. The result is a copy, so it stays usable after the query is closed or
// moved. A closed or empty query gives nullopt.
std::optional<TrackingItemKey> TfmProductTracking::currentItem()
{
    if (!qTracking.isActive() || qTracking.isEmpty())
        return std::nullopt;
    TrackingItemKey key = m_product;
    key.uwType = qTracking.field(UNDERW::UWType).asString();
    return key;
}

void TfmProductTracking::AddBtnClick()
{
    // The add dialog learns its product through these four fields, so they are set before exec.
    // The list is reread only when it was accepted, and the cursor does not seek the new item.
    TfmProductTrackingAdd dialog(m_ctx, this);
    dialog.ClientID = m_product.clientId;
    dialog.DependentID = m_product.dependentId;
    dialog.SequenceNo = m_product.sequenceNo;
    dialog.FileType = m_product.fileType;
    if (dialog.exec() == QDialog::Accepted)
        RebuildList();
}

void TfmProductTracking::EditBtnClick()
{
    const std::optional<TrackingItemKey> item = currentItem();
    if (!item) {
        ui::showWarning(QStringLiteral("No record selected"), this);
        return;
    }
    // The item keeps the cursor, under its new type when the type was changed.
    if (const std::optional<QString> type = TfmProductTrackingEdit::EditItem(m_ctx, *item, this))
        RebuildList(*type);
}

void TfmProductTracking::NotesBtnClick()
{
    const std::optional<TrackingItemKey> item = currentItem();
    if (!item) {
        ui::showWarning(QStringLiteral("No record selected"), this);
        return;
    }
    // The title takes the description from the query's current row, so it is read before the
    // rebuild. When findItem fails the notes are not opened and the list stays as it is; otherwise
    // the list is reread however the notes were closed, because its HasNotes column may have
    // changed.
    TfmUnderwritingNotes notes(m_ctx, this);
    notes.setWindowTitle(item->uwType + QStringLiteral(" - ") + qTracking.field(UNDERW::Description).asString());
    if (!notes.findItem(*item))
        return;
    notes.exec();
    RebuildList(item->uwType);
}

void TfmProductTracking::DeleteBtnClick()
{
    const std::optional<TrackingItemKey> item = currentItem();
    if (!item) {
        ui::showWarning(QStringLiteral("No records to delete"), this);
        return;
    }
    // The list is reread after a failure as well, so it shows what the tables really hold.
    try {
        products::DeleteTrackingItem(qTracking.database(), *item);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    RebuildList();
}

void TfmProductTracking::PrintBtnClick()
{
    if (!qTracking.isActive())
        return;
    // The report works on the same query as the grid, so the current type is noted first and
    // located again afterwards. It stays empty when there are no items, and then nothing is
    // sought.
    const QString here = currentItem() ? currentItem()->uwType : QString();
    products::ProductTrackingHeading heading{m_searchName, m_accountNumber, os::today()};
    m_lastPrint = std::make_unique<report::PrintJob>(PrintSettings);
    // A parent already given in PrintSettings is kept; otherwise this dialog becomes it.
    if (!m_lastPrint->options().parent)
        m_lastPrint->options().parent = this;
    // The grid is cut off from the query while the report runs. Database errors are caught in
    // between, so enableControls still follows them and the grid comes back to life.
    qTracking.disableControls();
    try {
        m_lastPrint->run([&](report::Report &r) { products::PrintProductTracking(r, qTracking, heading); });
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    qTracking.enableControls();
    if (!here.isEmpty())
        qTracking.locate(UNDERW::UWType, here);
}

// Null until something has been printed. The pointer leads into the kept print job, which the next
// print replaces, so it must not be held across a call of PrintBtnClick.
const report::Document *TfmProductTracking::lastReport() const
{
    return m_lastPrint ? &m_lastPrint->document() : nullptr;
}
