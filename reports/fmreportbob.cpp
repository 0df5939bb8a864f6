/*
 * Produces a book of business for the chosen agents, either as a printed report or as a CSV file.
 * The product category steers the window: it decides which statuses are offered, whether an
 * account type can be chosen and whether a report by agent is possible. The print button checks
 * the choices, locks the main controls and then either runs a print job or asks for a file name
 * and hands over to the CSV writer. Both outputs use the same kinds of filter, taken from the same
 * controls. The category and layout are saved on closing and restored by the constructor.
 */
#include "reports/fmreportbob.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/config/inifile.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/os/paths.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/savefolder.h"
#include "platform/ui/waitcursor.h"
#include "reports/bookofbusiness.h"
#include "reports/csvoutput.h"
#include "reports/reportpickers.h"
#include "reports/reportwindowparts.h"
#include "shell/core/appcontext.h"

using namespace reports;

TfmReportBob *fmReportBob = nullptr;

namespace {

const QString kSection = QStringLiteral("ReportBobWindow");
// The account types the list offers: the first 21 IRA and plan types.
constexpr int kAccountTypes = 21;

} // namespace

TfmReportBob::TfmReportBob(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    fmReportBob = this;
    setWindowTitle(QStringLiteral("Agent Book of Business Report"));

    // ---- agents
    auto *agentPanel = new QWidget(this);
    AgentList = new QTableView(agentPanel);
    AgentList->setSelectionBehavior(QAbstractItemView::SelectRows);
    AgentList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    AgentList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AgentList->verticalHeader()->setVisible(false);
    AgentList->horizontalHeader()->setStretchLastSection(true);
    // Agents appear in rowid order, not sorted by name.
    DBagents = new db::Query(ctx.dbPELK, QStringLiteral("SELECT Name FROM COMAGENT ORDER BY rowid"), this);
    DBagents->setReadOnly(true);
    AgentModel = new db::DataSetModel(DBagents, this);
    AgentModel->setColumns({{COMAGENT::Name, QStringLiteral("Select Agents")}});
    AgentModel->attachView(AgentList);
    connect(AgentModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    SelectAllBtn = new QPushButton(QStringLiteral("&Select All"), agentPanel);
    DeselectAllBtn = new QPushButton(QStringLiteral("Deselect All"), agentPanel);
    auto *selectRow = new QHBoxLayout;
    selectRow->setSpacing(0);
    selectRow->addWidget(SelectAllBtn, 1);
    selectRow->addWidget(DeselectAllBtn, 1);
    auto *agentLayout = new QVBoxLayout(agentPanel);
    agentLayout->setContentsMargins(0, 0, 0, 0);
    agentLayout->addWidget(AgentList, 1);
    agentLayout->addLayout(selectRow);
    ConnectSelectButtons(AgentList, SelectAllBtn, DeselectAllBtn);

    // ---- filters
    CompanyListBox = NameSelectList(this, ctx.dbPELK, QStringLiteral("COMPANY"), QString::fromLatin1(MultiSelectHint));
    ProductListBox = NameSelectList(this, ctx.dbPELK, QStringLiteral("PTYPE"), QString::fromLatin1(MultiSelectHint));
    ListSplitter = new QSplitter(Qt::Vertical, this);
    ListSplitter->addWidget(TitledControl(QStringLiteral("Select Companies"), CompanyListBox, this));
    ListSplitter->addWidget(TitledControl(QStringLiteral("Select Products"), ProductListBox, this));
    ListSplitter->setChildrenCollapsible(false);

    // The button index is cast straight to BobCategory elsewhere, so the order of the names has to
    // match the order of the enum values.
    FileType = makeRadioGroup(this, QStringLiteral("Select Product Category"), BobCategoryNames(), 0);
    StatusList = new QComboBox(this);
    IraTypeList = new QComboBox(this);
    // Named as the main window's list names them ("Not An IRA" for the non-qualified type).
    FillStatusChoices(IraTypeList, ctx.IraTypeStrings.mid(1, kAccountTypes), ctx.IraTypeChars.mid(1, kAccountTypes));
    CBSaveToCSV = new QCheckBox(QStringLiteral("&Save To CSV File"), this);
    auto *choices = new QFormLayout;
    choices->addRow(QStringLiteral("&Status"), StatusList);
    choices->addRow(QStringLiteral("&Account Type"), IraTypeList);
    // The ampersand keys in the captions move the focus to a label's buddy, so each label is tied
    // to the field in its own row.
    for (int row = 0; row < choices->rowCount(); ++row)
        if (auto *label = qobject_cast<QLabel *>(choices->itemAt(row, QFormLayout::LabelRole)->widget()))
            label->setBuddy(choices->itemAt(row, QFormLayout::FieldRole)->widget());
    auto *optionColumn = new QVBoxLayout;
    optionColumn->addWidget(FileType.box);
    optionColumn->addLayout(choices);
    optionColumn->addWidget(CBSaveToCSV);
    optionColumn->addStretch();

    auto *top = new QHBoxLayout;
    top->addWidget(agentPanel, 3);
    top->addWidget(ListSplitter, 3);
    top->addLayout(optionColumn, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    const QList<QPushButton *> buttons =
        ui::addFootButtons(this, layout, {.captions = {QStringLiteral("&Print"), QStringLiteral("&Close")}});
    PrintBtn = buttons.at(0);
    CloseBtn = buttons.at(1);
    connect(PrintBtn, &QPushButton::clicked, this, &TfmReportBob::PrintBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(FileType.buttons, &QButtonGroup::idClicked, this, [this] { FileTypeClick(); });

    ReportOutput = AgentReportOptions(QStringLiteral("Book of Business Report"), this);

    try {
        DBagents->open();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    AgentList->clearSelection();

    resize(860, 520);
    int category = 0;
    if (auto *storage = ui::attachPlacement(this, kSection)) {
        storage->activate();
        // A stored index outside the list is pulled to the nearest end: with four names, 9 would
        // become 3 and -1 would become 0. Without storage the category stays 0.
        category = std::clamp(storage->readInteger(QStringLiteral("FileType"), 0), 0, int(BobCategoryNames().size()) - 1);
        const int products = storage->readInteger(QStringLiteral("ProductsHeight"), 0);
        // The stored height is that of the product list, and the company list gets the rest but at
        // least 100. With a height of 520, a stored 200 leaves 320, while a stored 480 would leave
        // 40 and is raised to 100.
        if (products > 0)
            ListSplitter->setSizes({std::max(100, height() - products), products});
        restoreColumnLayout(*storage, AgentList->horizontalHeader());
    }
    FileType.setItemIndex(category);
    // Called directly because idClicked reports clicks, not a choice restored by code. StatusList
    // has no entries until this runs.
    FileTypeClick();
}

// Detaches the grid and deletes the model while the query it reads still exists. Left to the
// clean-up of child objects, the query could go first, as it was created first.
TfmReportBob::~TfmReportBob()
{
    AgentList->setModel(nullptr);
    delete AgentModel;
    AgentModel = nullptr;
    if (fmReportBob == this)
        fmReportBob = nullptr;
}

// Policies have their own set of statuses; the other categories share the product statuses. The
// constructor and each click on a category come through here, so the status list matches the
// category shown.
void TfmReportBob::FileTypeClick()
{
    // With no button checked the index can be negative, which is treated as the first category.
    // Printing, CSV output and closing do the same.
    const auto category = BobCategory(std::max(0, FileType.itemIndex()));
    if (category == BobCategory::Policy)
        FillStatusChoices(StatusList, m_ctx.PolicyStatusStrings, m_ctx.PolicyStatusChars);
    else
        FillStatusChoices(StatusList, m_ctx.ProductStatusStrings, m_ctx.ProductStatusChars);
    // Printing reads this box even while it is disabled, so it goes back to its first entry and
    // does not carry over an account type picked for another category.
    IraTypeList->setCurrentIndex(0);
    IraTypeList->setEnabled(BobHasAccountType(category));
}

// Agents are identified by name alone, the only column the query fetches. Two selected rows with
// the same name give two entries.
QStringList TfmReportBob::selectedAgents() const
{
    QStringList agents;
    for (int row : SelectedRows(AgentList))
        agents << AgentModel->data(AgentModel->index(row, 0)).toString();
    return agents;
}

// Keeps the user from changing these lists, starting a second run or using the Close button while
// output is being made. The list type is spelled out because the controls are pointers to
// different classes.
void TfmReportBob::setRunning(bool running)
{
    for (QWidget *w : std::initializer_list<QWidget *>{AgentList, CompanyListBox, ProductListBox, FileType.box, PrintBtn, CloseBtn})
        w->setEnabled(!running);
}

// Both checks return before the controls are locked. Database errors from either kind of output
// are caught here, so the controls are unlocked afterwards in that case too.
void TfmReportBob::PrintBtnClick()
{
    const QStringList agents = selectedAgents();
    if (agents.isEmpty()) {
        ui::showInformation(QStringLiteral("At least one agent name must be selected"), this);
        AgentList->setFocus();
        return;
    }
    const auto category = BobCategory(std::max(0, FileType.itemIndex()));
    if (!BobHasAgents(category)) {
        ui::showInformation(QStringLiteral("Other assets and liabilities carry no agent name, so none of them "
                                           "belongs to an agent's book of business."),
                            this);
        return;
    }
    BobFilter filter;
    filter.companies = SelectedNames(CompanyListBox);
    filter.productTypes = SelectedNames(ProductListBox);
    filter.status = ChosenCode(StatusList);
    filter.accountType = ChosenCode(IraTypeList);

    // A return added between this line and the matching setRunning(false) would leave the window
    // locked.
    setRunning(true);
    try {
        if (CBSaveToCSV->isChecked()) {
            QString file;
            // When this function is set, it supplies the name in place of the file dialog, and the
            // folder is then not remembered.
            if (ChooseCsvFile) {
                file = ChooseCsvFile();
            } else {
                const QString folder = m_ctx.UserIni ? os::toLocalPath(m_ctx.UserIni->readString(QStringLiteral("Directories"),
                                                                                                 QStringLiteral("Document")).trimmed(),
                                                                         m_ctx.ProgramFolder())
                                                     : QString();
                QFileDialog dlg(this, QStringLiteral("Save As"), ui::saveDialogFolder(folder), QStringLiteral("*.csv"));
                dlg.setAcceptMode(QFileDialog::AcceptSave);
                dlg.setDefaultSuffix(QStringLiteral("csv"));
                if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
                    file = dlg.selectedFiles().first();
                // Remembered as soon as a file is picked, so the folder is kept even if writing
                // the file fails later.
                if (!file.isEmpty())
                    ui::rememberSaveFolder(file);
            }
            // A cancelled dialog leaves the name empty, and the run ends without a file or a
            // message.
            if (!file.isEmpty())
                WriteCsv(file);
        } else {
            // The job is kept in a member after the run. Assigning a new one destroys the one
            // before it, and CSV output leaves the last job untouched.
            m_lastJob = std::make_unique<report::PrintJob>(ReportOutput);
            const QString agency = m_ctx.DBagentName();
            m_lastJob->run([&](report::Report &r) {
                PrintBookOfBusiness(r, m_ctx.dbPELK, category, agents, filter, agency);
            });
        }
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    setRunning(false);
}

// Reads the category, agents and filter from the controls itself and takes only the file name from
// the caller. It does not check for an empty agent selection; PrintBtnClick does that first.
// Returns false, after showing the reason, when the file cannot be written, while a database error
// passes through to the caller.
bool TfmReportBob::WriteCsv(const QString &fileName)
{
    const auto category = BobCategory(std::max(0, FileType.itemIndex()));
    BobFilter filter;
    filter.companies = SelectedNames(CompanyListBox);
    filter.productTypes = SelectedNames(ProductListBox);
    filter.status = ChosenCode(StatusList);
    filter.accountType = ChosenCode(IraTypeList);
    QString text;
    {
        // The inner block ends the wait cursor once the text is built, so it is gone before an
        // error box can appear.
        ui::WaitCursor hourglass;
        // The callback turns account type codes into their display text. The whole output is built
        // in memory first, so a database error here comes before the file is touched.
        text = BookOfBusinessCsv(m_ctx.dbPELK, category, selectedAgents(), filter,
                                 [this](const QString &code) { return m_ctx.IraTypeText(code); });
    }
    QString why;
    if (!WriteCsvFile(fileName, text, &why)) {
        ui::showError(QStringLiteral("The file \"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(fileName), why),
                      this);
        return false;
    }
    return true;
}

// Saves what the constructor restores: the category, the height of the lower list and the agent
// columns. Without a storage object among the window's children nothing is saved, but the query is
// still closed.
void TfmReportBob::closeEvent(QCloseEvent *event)
{
    if (auto *storage = findChild<ui::FormStorage *>()) {
        storage->writeInteger(QStringLiteral("FileType"), std::max(0, FileType.itemIndex()));
        storage->writeInteger(QStringLiteral("ProductsHeight"), ListSplitter->sizes().value(1));
        saveColumnLayout(*storage, AgentList->horizontalHeader());
    }
    DBagents->close();
    QWidget::closeEvent(event);
}
