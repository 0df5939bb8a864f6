/*
 * Lets the user pick several tracking types in a grid and turns them into new items of one product
 * that share a start date and description. The product's key fields are plain members read when OK
 * is clicked, so the opener must set them before that. The grid shows DBuwtypes through Model;
 * OKBtnClick takes the codes from selectedTypes, passes them to AddTrackingItems in one call,
 * shows the failures it returns and closes the dialog.
 */
#include "products/fmproducttrackingadd.h"

#include <algorithm>
#include <tuple>

#include <QDateEdit>
#include <QFormLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/os/clock.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "products/core/tracking.h"
#include "shell/core/appcontext.h"

namespace {
const QString LeftPanelWidth = QStringLiteral("LeftPanelWidth");
}

TfmProductTrackingAdd::TfmProductTrackingAdd(AppContext &ctx, QWidget *parent)
    : QDialog(parent), DBuwtypes(ctx.dbPELK, QStringLiteral("UWTYPES")), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmProductTrackingAdd"));
    setWindowTitle(QStringLiteral("Add Tracking Records"));
    auto *layout = new QVBoxLayout(this);
    Splitter = new QSplitter(Qt::Horizontal, this);

    auto *left = new QWidget(Splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("Select Tracking Types"), left));
    TypeGrid = new QTableView(left);
    TypeGrid->setObjectName(QStringLiteral("TypeGrid"));
    TypeGrid->setToolTip(QStringLiteral("Use control-click to select"));
    TypeGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TypeGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    TypeGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TypeGrid->verticalHeader()->hide();
    TypeGrid->horizontalHeader()->setStretchLastSection(true);
    leftLayout->addWidget(TypeGrid, 1);
    Model = new db::DataSetModel(&DBuwtypes, this);
    Model->setColumns({{UWTYPES::TypeID, QStringLiteral("Type ID")},
                       {UWTYPES::TypeName, QStringLiteral("Description")},
                       {UWTYPES::StatusDays, QStringLiteral("Status Days")}});
    // The index name is set before the open so that the rows come in TypeID order. A failure is
    // shown here and construction goes on.
    try {
        DBuwtypes.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBuwtypes.open();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    // Rows are chosen by the grid's selection alone; the cursor need not follow.
    TypeGrid->setModel(Model);
    // The header has no columns until the model is set, so the widths must come after setModel.
    // The third column stretches instead.
    TypeGrid->setColumnWidth(0, 60);
    TypeGrid->setColumnWidth(1, 220);

    auto *right = new QWidget(Splitter);
    auto *form = new QFormLayout(right);
    StartDate = new QDateEdit(os::today(), right);
    StartDate->setObjectName(QStringLiteral("StartDate"));
    StartDate->setCalendarPopup(true);
    StartDate->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    Description = new QLineEdit(right);
    Description->setObjectName(QStringLiteral("Description"));
    Description->setMaxLength(64);
    form->addRow(QStringLiteral("Start Date"), StartDate);
    form->addRow(QStringLiteral("Description"), Description);
    Splitter->addWidget(left);
    Splitter->addWidget(right);
    layout->addWidget(Splitter, 1);

    std::tie(OKBtn, CancelBtn) =
        ui::addAcceptCancel(this, layout, QStringLiteral("&OK"), QStringLiteral("&Cancel"), ui::FootAlignment::Centre);
    // Drops whatever links the button already has to this dialog, so that OKBtnClick alone decides
    // whether a click closes it.
    disconnect(OKBtn, nullptr, this, nullptr);
    connect(OKBtn, &QPushButton::clicked, this, &TfmProductTrackingAdd::OKBtnClick);

    resize(740, 360);
    if (auto *placement = ui::attachPlacement(this, QStringLiteral("ProductTrackingAddWindow"))) {
        placement->activate();
        const int width = placement->readInteger(LeftPanelWidth, 420);
        // In a dialog 740 wide, a stored 420 leaves 320 for the right side; a stored 600 would
        // leave 140, so 200 is asked for instead.
        Splitter->setSizes({width, std::max(200, this->width() - width)});
        // A dialog finishes on OK and on Cancel alike, so the width is stored either way.
        connect(this, &QDialog::finished, placement,
                [this, placement] { placement->writeInteger(LeftPanelWidth, Splitter->sizes().value(0)); });
    } else {
        Splitter->setSizes({420, 320});
    }
}

TfmProductTrackingAdd::~TfmProductTrackingAdd() = default;

QStringList TfmProductTrackingAdd::selectedTypes() const
{
    QModelIndexList rows = TypeGrid->selectionModel()->selectedRows(0);
    // The selection model promises no row order. Choosing rows 5, 2 and 9 gives 2, 5, 9 here.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList types;
    for (const QModelIndex &index : rows)
        types << Model->data(index, Qt::EditRole).toString();
    return types;
}

void TfmProductTrackingAdd::OKBtnClick()
{
    const QStringList types = selectedTypes();
    // The dialog stays open, so the user can still choose types.
    if (types.isEmpty()) {
        ui::showInformation(QStringLiteral("None Types Selected\r\rUser Control + Left Click To Select"), this);
        return;
    }
    // The type part stays empty because the types go to AddTrackingItems as a list of their own.
    const products::TrackingItemKey product{ClientID, DependentID, SequenceNo, FileType, {}};
    const QList<products::TrackingAddFailure> failures =
        products::AddTrackingItems(DBuwtypes.database(), product, types, Description->text(), StartDate->date());
    // Failures don't keep the dialog open: an accepted result means that OK ran with a selection,
    // not that each type was added.
    for (const products::TrackingAddFailure &f : failures)
        ui::showError(f.message, this);
    accept();
}
