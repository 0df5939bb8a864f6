/*
 * Shows the UWTYPES rows in a modal grid where the user adds, changes, deletes and prints them.
 * The grid, the buttons and the report work on the one table DBuwtypes and its current row. Adding
 * and changing go through openTypeDialog, which runs a separate dialog with a table of its own,
 * then rereads the list and moves to the saved type. If the table fails to open, the window still
 * appears, so the handlers first test whether the table is active.
 */
#include "products/fmuwtypelookupedit.h"

#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/os/clock.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "products/core/tracking.h"
#include "products/fmuwtypeedit.h"
#include "products/productlistreport.h"
#include "products/trackingreports.h"
#include "products/trackingwidgets.h"
#include "shell/core/appcontext.h"

TfmUWTypeLookupEdit::TfmUWTypeLookupEdit(AppContext &ctx, QWidget *parent)
    : QDialog(parent), DBuwtypes(ctx.dbPELK, QStringLiteral("UWTYPES")), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmUWTypeLookupEdit"));
    setWindowTitle(QStringLiteral("Product Tracking Types"));
    PrintSettings = products::ListPrintOptions(QStringLiteral("Product Tracking Report"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    UWTypeGrid = new QTableView(this);
    UWTypeGrid->setObjectName(QStringLiteral("UWTypeGrid"));
    UWTypeGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    UWTypeGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    UWTypeGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    UWTypeGrid->verticalHeader()->hide();
    UWTypeGrid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(UWTypeGrid, 1);
    Model = new db::DataSetModel(&DBuwtypes, this);
    Model->setColumns({{UWTYPES::TypeID, QStringLiteral("Type")},
                       {UWTYPES::TypeName, QStringLiteral("Description")},
                       {UWTYPES::StatusDays, QStringLiteral("Status Days")},
                       {UWTYPES::MergeDocument, QStringLiteral("Merge Document")}});
    connect(Model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    // findKey with a type code, used after a save and before a delete, needs the primary key
    // index, so it is chosen before the table opens.
    try {
        DBuwtypes.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBuwtypes.open();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    Model->attachView(UWTypeGrid);
    UWTypeGrid->setColumnWidth(0, 70);
    UWTypeGrid->setColumnWidth(1, 260);
    UWTypeGrid->setColumnWidth(2, 90);
    connect(UWTypeGrid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);

    ButtonPanel = new products::EqualButtonBar(this);
    AddBtn = ButtonPanel->addButton(QStringLiteral("&Add"));
    EditBtn = ButtonPanel->addButton(QStringLiteral("&Edit"));
    DeleteBtn = ButtonPanel->addButton(QStringLiteral("&Delete"));
    PrintBtn = ButtonPanel->addButton(QStringLiteral("&Print"));
    CloseBtn = ButtonPanel->addButton(QStringLiteral("&Close"));
    layout->addWidget(ButtonPanel);
    connect(AddBtn, &QPushButton::clicked, this, &TfmUWTypeLookupEdit::AddBtnClick);
    connect(EditBtn, &QPushButton::clicked, this, &TfmUWTypeLookupEdit::EditBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TfmUWTypeLookupEdit::DeleteBtnClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TfmUWTypeLookupEdit::PrintBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);

    resize(640, 400);
    if (auto *placement = ui::attachPlacement(this, QStringLiteral("TrackingTypeListWindow")))
        placement->activate();
}

TfmUWTypeLookupEdit::~TfmUWTypeLookupEdit() = default;

std::unique_ptr<TfmUWTypeEdit> TfmUWTypeLookupEdit::createTypeDialog()
{
    // The file's name may be written in any letter case on a shared folder.
    const bool support = !m_ctx.SystemDir.isEmpty() &&
                         !QDir(m_ctx.SystemDir).entryList({QStringLiteral("RUVUR.INI")}, QDir::Files).isEmpty();
    if (support)
        return std::make_unique<TfmUWTypeEditQuorvin>(m_ctx, this);
    return std::make_unique<TfmUWTypeEdit>(m_ctx, this);
}

void TfmUWTypeLookupEdit::openTypeDialog(int mode)
{
    if (!DBuwtypes.isActive())
        return;
    std::unique_ptr<TfmUWTypeEdit> dialog = createTypeDialog();
    dialog->EditMode = mode;
    // The code under the cursor is handed over in both modes; with mode 2 it names the type to
    // change. An empty list gives an empty code.
    dialog->OldTypeID = DBuwtypes.isEmpty() ? QString() : DBuwtypes.field(UWTYPES::TypeID).asString();
    if (dialog->exec() != QDialog::Accepted)
        return;
    // The saved code is read before the reset destroys the dialog and its table. The refresh then
    // brings the new or renamed row into this list, where findKey can reach it.
    const QString saved = dialog->DBuwtypes.isActive() ? dialog->DBuwtypes.field(UWTYPES::TypeID).asString() : QString();
    dialog.reset();
    try {
        DBuwtypes.refresh();
        if (!saved.isEmpty())
            DBuwtypes.findKey({saved});
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

void TfmUWTypeLookupEdit::AddBtnClick()
{
    // Any mode but 2 adds a type.
    openTypeDialog(3);
}

void TfmUWTypeLookupEdit::EditBtnClick()
{
    // An open but empty list gets the warning; with a closed table openTypeDialog simply returns.
    if (DBuwtypes.isActive() && DBuwtypes.isEmpty()) {
        ui::showWarning(QStringLiteral("No record selected"), this);
        return;
    }
    openTypeDialog(2);
}

void TfmUWTypeLookupEdit::DeleteBtnClick()
{
    if (!DBuwtypes.isActive() || DBuwtypes.isEmpty())
        return;
    try {
        const QString typeId = DBuwtypes.field(UWTYPES::TypeID).asString();
        // The use test comes before the question, so a type that items still refer to is refused
        // without asking.
        if (products::TrackingTypeInUse(DBuwtypes.database(), typeId)) {
            ui::showInformation(QStringLiteral("ERROR: Cannot Delete. References to this item\rstill exist in the "
                                               "underwriting table"),
                                this);
            return;
        }
        if (!ui::askYesNo(QStringLiteral("Delete Selected Item?"), this))
            return;
        // The row asked about, even if the list moved meanwhile.
        if (DBuwtypes.findKey({typeId}))
            DBuwtypes.remove();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

void TfmUWTypeLookupEdit::PrintBtnClick()
{
    if (!DBuwtypes.isActive())
        return;
    // The report reads from the list's own table, so the row is remembered and the controls are
    // disabled until it is done; the bookmark then puts the user back on the same row.
    const db::Bookmark here = DBuwtypes.bookmark();
    m_lastPrint = std::make_unique<report::PrintJob>(PrintSettings);
    if (!m_lastPrint->options().parent)
        m_lastPrint->options().parent = this;
    try {
        DBuwtypes.disableControls();
        m_lastPrint->run([&](report::Report &r) { products::PrintTrackingTypes(r, DBuwtypes, os::today()); });
        DBuwtypes.enableControls();
        DBuwtypes.gotoBookmark(here);
    } catch (const db::Error &e) {
        DBuwtypes.enableControls();
        ui::showError(e.message(), this);
    }
}

// Null until something has been printed. The document belongs to m_lastPrint, so a pointer taken
// here is valid until the next print replaces the job.
const report::Document *TfmUWTypeLookupEdit::lastReport() const
{
    return m_lastPrint ? &m_lastPrint->document() : nullptr;
}
