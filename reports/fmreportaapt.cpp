/*
 * Lets the user pick persons from a grid and narrow their appointments by company, product type
 * and status, then prints them. The constructor builds the controls, opens the person query and
 * restores the saved layout. Printing happens in two stages: the chosen rows are first read into
 * an input record that also carries the filters, and a print job then draws the report from that
 * record. The query feeds the grid through a model, and printing takes each person's keys back
 * from that model. Closing the window saves the layout and closes the query.
 */
#include "reports/fmreportaapt.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "reports/agentappointments.h"
#include "reports/reportpickers.h"
#include "reports/reportwindowparts.h"
#include "shell/core/appcontext.h"

using namespace reports;

TfmReportAapt *fmReportAapt = nullptr;

namespace {

const QString kSection = QStringLiteral("ReportAgentApptWindow");
// Position in the list given to setColumns: search name 0, dependent number 1, client id 2. The
// search and the print code also use 0 and 1 directly, so reordering those columns means changing
// all of these places.
constexpr int kClientIdColumn = 2;

} // namespace

TfmReportAapt::TfmReportAapt(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    fmReportAapt = this;
    setWindowTitle(QStringLiteral("Agent Appointments Report"));

    // ---- persons
    auto *personPanel = new QWidget(this);
    ClientList = new QTableView(personPanel);
    ClientList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ClientList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ClientList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ClientList->setToolTip(QStringLiteral("Use Control-Click to select one or more rows"));
    ClientList->verticalHeader()->setVisible(false);
    // The sort order matters to the search box, which stops at the first matching row from the
    // top.
    DBpersons = new db::Query(ctx.dbPELK,
                              QStringLiteral("SELECT SearchName, DependentID, ClientID FROM LCLIENT ORDER BY SearchName"),
                              this);
    DBpersons->setReadOnly(true);
    PersonModel = new db::DataSetModel(DBpersons, this);
    PersonModel->setColumns({{LCLIENT::SearchName, QStringLiteral("Select Individuals To Print")},
                             {LCLIENT::DependentID, QStringLiteral("Dep #")},
                             {LCLIENT::ClientID}});
    PersonModel->attachView(ClientList);
    connect(PersonModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    EditSearch = new QLineEdit(personPanel);
    auto *searchLabel = new QLabel(QStringLiteral("&Search"), personPanel);
    searchLabel->setBuddy(EditSearch);
    SelectAllBtn = new QPushButton(QStringLiteral("Select &All"), personPanel);
    DeselectAllBtn = new QPushButton(QStringLiteral("&Deselect All"), personPanel);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(EditSearch, 1);
    auto *selectRow = new QHBoxLayout;
    selectRow->setSpacing(0);
    selectRow->addWidget(SelectAllBtn, 1);
    selectRow->addWidget(DeselectAllBtn, 1);
    auto *personLayout = new QVBoxLayout(personPanel);
    personLayout->setContentsMargins(0, 0, 0, 0);
    personLayout->addLayout(searchRow);
    personLayout->addWidget(ClientList, 1);
    personLayout->addLayout(selectRow);
    ConnectSelectButtons(ClientList, SelectAllBtn, DeselectAllBtn);

    // ---- filters
    CompanyListBox = NameSelectList(this, ctx.dbPELK, QStringLiteral("COMPANY"), QString::fromLatin1(MultiSelectHint));
    ProductListBox = NameSelectList(this, ctx.dbPELK, QStringLiteral("PTYPE"), QString::fromLatin1(MultiSelectHint));
    StatusList = new QComboBox(this);
    FillStatusChoices(StatusList, ctx.ProductStatusStrings, ctx.ProductStatusChars);
    auto *productsPanel = new QWidget(this);
    auto *productsLayout = new QVBoxLayout(productsPanel);
    productsLayout->setContentsMargins(0, 0, 0, 0);
    productsLayout->addWidget(TitledControl(QStringLiteral("Select P&roducts"), ProductListBox, productsPanel), 1);
    productsLayout->addWidget(TitledControl(QStringLiteral("S&tatus"), StatusList, productsPanel));
    ListSplitter = new QSplitter(Qt::Vertical, this);
    ListSplitter->addWidget(TitledControl(QStringLiteral("Select C&ompanies"), CompanyListBox, this));
    ListSplitter->addWidget(productsPanel);
    ListSplitter->setChildrenCollapsible(false);

    GridSplitter = new QSplitter(Qt::Horizontal, this);
    GridSplitter->addWidget(personPanel);
    GridSplitter->addWidget(ListSplitter);
    GridSplitter->setChildrenCollapsible(false);
    GridSplitter->setStretchFactor(0, 3);
    GridSplitter->setStretchFactor(1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GridSplitter, 1);
    const QList<QPushButton *> buttons =
        ui::addFootButtons(this, layout, {.captions = {QStringLiteral("&Print Report"), QStringLiteral("&Close")}});
    BitBtn1 = buttons.at(0);
    BitBtn2 = buttons.at(1);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmReportAapt::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    connect(EditSearch, &QLineEdit::textChanged, this, &TfmReportAapt::EditSearchChange);

    ReportOutput = AgentReportOptions(QStringLiteral("Agent Appointment Report"), this);

    try {
        DBpersons->open();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    // Only the view hides the id. The model still holds it, and printing reads it from there.
    ClientList->setColumnHidden(kClientIdColumn, true);
    ClientList->horizontalHeader()->setStretchLastSection(false);
    ClientList->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The window starts with no person chosen, so a report needs a deliberate choice.
    ClientList->clearSelection();

    resize(820, 520);
    if (auto *storage = ui::attachPlacement(this, kSection)) {
        storage->activate();
        // Zero stands for "nothing stored" in both sizes, and the splitters then keep their
        // default division.
        const int grid = storage->readInteger(QStringLiteral("GridPanelWidth"), 0);
        const int lists = storage->readInteger(QStringLiteral("ProductsPanelHeight"), 0);
        // The stored number is the width of the person panel, and the filters get the rest but at
        // least 150. In a window 820 wide, a stored 500 leaves 320, while a stored 750 would leave
        // 70 and is given 150 instead.
        if (grid > 0)
            GridSplitter->setSizes({grid, std::max(150, width() - grid)});
        // Here the stored number belongs to the lower pane, so the upper one gets the remainder,
        // at least 100. With a height of 520, a stored 300 leaves 220 for the companies.
        if (lists > 0)
            ListSplitter->setSizes({std::max(100, height() - lists), lists});
        restoreColumnLayout(*storage, ClientList->horizontalHeader());
    }
}

// The grid lets go of the model before the model is deleted. Deleting it here also makes sure it
// goes before the query it reads; both are children of the window, and the query was created
// first.
TfmReportAapt::~TfmReportAapt()
{
    ClientList->setModel(nullptr);
    delete PersonModel;
    PersonModel = nullptr;
    // A window created later takes over the global pointer, so an older one clears it only while
    // it still points to itself.
    if (fmReportAapt == this)
        fmReportAapt = nullptr;
}

// Runs on every change of the search text and scans from the top for the first name that starts
// with it, ignoring case. Empty text or no match leaves the current row where it is.
void TfmReportAapt::EditSearchChange()
{
    const QString text = EditSearch->text();
    if (text.isEmpty())
        return;
    for (int row = 0; row < PersonModel->rowCount(); ++row) {
        const QModelIndex index = PersonModel->index(row, 0);
        if (PersonModel->data(index).toString().startsWith(text, Qt::CaseInsensitive)) {
            // Finding a name moves to it without undoing what the user has chosen.
            ClientList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            ClientList->scrollTo(index);
            return;
        }
    }
}

// Needs at least one selected person. A database error while the persons are read ends the run
// before a print job is created; one raised during printing is shown after the job has been
// stored.
void TfmReportAapt::BitBtn1Click()
{
    const QList<int> rows = SelectedRows(ClientList);
    if (rows.isEmpty()) {
        ui::showInformation(QStringLiteral("At least one name must be selected"), this);
        ClientList->setFocus();
        return;
    }
    AppointmentReportInput in;
    in.agencyName = m_ctx.DBagentName();
    in.filter.status = ChosenCode(StatusList);
    in.filter.companies = SelectedNames(CompanyListBox);
    in.filter.productTypes = SelectedNames(ProductListBox);
    in.statusChars = m_ctx.ProductStatusChars;
    in.statusStrings = m_ctx.ProductStatusStrings;
    // Cleared before any reading, so a run that fails leaves 0 and not the total of an earlier
    // report.
    ReportTotal = 0;
    try {
        ui::WaitCursor hourglass;
        // A person is looked up by client id and dependent number together. Both come from model
        // columns, which can be read whether or not the view shows them.
        for (int row : rows)
            in.persons << ReadAppointmentPerson(m_ctx.dbPELK,
                                                PersonModel->data(PersonModel->index(row, kClientIdColumn)).toInt(),
                                                PersonModel->data(PersonModel->index(row, 1)).toInt());
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    // Replacing the job destroys the previous one, so a pointer obtained earlier from lastJob()
    // must not be used after this.
    m_lastJob = std::make_unique<report::PrintJob>(ReportOutput);
    try {
        // The callback borrows the local input by reference and must not be kept beyond this call.
        // The total is assigned only when printing returns normally.
        m_lastJob->run([&](report::Report &r) { ReportTotal = PrintAppointmentReport(r, m_ctx.dbPELK, in); });
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

void TfmReportAapt::closeEvent(QCloseEvent *event)
{
    if (auto *storage = findChild<ui::FormStorage *>()) {
        // Index 0 is the person panel and index 1 below is the products pane, matching what the
        // constructor reads back. A missing size is written as 0, which the constructor ignores.
        storage->writeInteger(QStringLiteral("GridPanelWidth"), GridSplitter->sizes().value(0));
        storage->writeInteger(QStringLiteral("ProductsPanelHeight"), ListSplitter->sizes().value(1));
        saveColumnLayout(*storage, ClientList->horizontalHeader());
    }
    DBpersons->close();
    QWidget::closeEvent(event);
}
