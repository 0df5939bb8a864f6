/*
 * Lets the user query products by date, agent, company or insurance plan, and view or print the
 * result, print address labels from it or copy it to a mass-mailing list. The controls are the
 * only store of the choices: options() reads them afresh for the statement, for the row filter and
 * again for printing. Process opens pResultSet, which the output commands then walk, so those
 * commands stay disabled until a run has found rows. Changing the report type, product kind or
 * commission choice disables them again. The lists of dates, statuses and sort fields depend on
 * the product kind and are refilled whenever it changes.
 */
#include "reports/fmproductdates.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "correspondence/fmdaterange.h"
#include "correspondence/labelsheet.h"
#include "platform/db/errors.h"
#include "platform/os/clock.h"
#include "platform/report/labels.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "reports/masstransfer.h"
#include "reports/reportconventions.h"
#include "reports/reportwindowparts.h"
#include "shell/core/appcontext.h"
#include "shell/core/printersetup.h"

using namespace reports;

namespace {

const QString kSection = QStringLiteral("ProductReportsWindow");
const QString kNoneFound = QStringLiteral("No Records Found");
// Added to the date list and later compared by text in options() and DateRangeClick(), so all
// three places must use this one constant.
const QString kFromThru = QStringLiteral("From/Thru");
// Stands for "no date set": DateRangeClick() stores it when no From/Thru range is in force and
// does not offer it as a preset in the range dialog.
const QDate kZeroDate(1899, 12, 30);

QListWidget *pickList(QWidget *parent, const QString &hint)
{
    auto *list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setToolTip(hint);
    return list;
}

// Walks the rows from top to bottom, so the texts come out in list order whatever order they were
// clicked in. An empty result means nothing is selected.
QStringList selectedTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out << list->item(i)->text();
    return out;
}

// The texts of a code list read by position, without its empty entries; `codes` gets their codes.
QStringList codedTexts(const QStringList &chars, const QStringList &strings, QStringList &codes)
{
    codes.clear();
    QStringList texts;
    // Stops at the shorter list, so a code without a text, or a text without a code, is dropped
    // instead of read out of range.
    for (int i = 0; i < chars.size() && i < strings.size(); ++i) {
        if (chars.at(i).isEmpty())
            continue;
        // Both lists grow together, which keeps codes.at(i) the code of texts.at(i). With codes
        // "", "A", "B" and texts "", "One", "Two" the result is "One", "Two" with codes "A", "B";
        // the skipped entry shifts both by one.
        codes << chars.at(i);
        texts << strings.at(i);
    }
    return texts;
}

// Takes every row, selected or not, in the order shown; for the used sort fields that is the order
// in which the user added them.
QStringList itemTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

TfmProductDates::TfmProductDates(AppContext &ctx, QWidget *parent)
    : QDialog(parent), pResultSet(ctx.dbPELK), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmProductDates"));
    setWindowTitle(QStringLiteral("Product Dates"));

    // ---- report type, four across the top
    ReportType.box = new QGroupBox(QStringLiteral("Report Type"), this);
    ReportType.buttons = new QButtonGroup(ReportType.box);
    auto *types = new QHBoxLayout(ReportType.box);
    const QStringList typeItems {QStringLiteral(" Product Dates"), QStringLiteral(" Agent Production"),
                                 QStringLiteral(" Company"), QStringLiteral(" Insurance Plans")};
    for (int i = 0; i < typeItems.size(); ++i) {
        auto *b = new QRadioButton(typeItems.at(i), ReportType.box);
        // The button id is the position in typeItems, and reportType() casts it straight to
        // ProductDatesReport, so the captions must stay in the order of that enumeration.
        ReportType.buttons->addButton(b, i);
        ReportType.items << b;
        types->addWidget(b);
    }
    types->addStretch(1);

    // ---- kind, dates, status and account type
    auto *choices = new QGroupBox(this);
    FileType = new QComboBox(choices);
    // The kinds are added in enumeration order because kind() turns the combo index back into a
    // ProductDatesKind.
    for (int i = 0; i < ProductDatesKindCount; ++i)
        FileType->addItem(ProductKindOf(ProductDatesKind(i)).item);
    QueryDates = new QComboBox(choices);
    DateRange = new QComboBox(choices);
    // "All" takes index 0, so January to December land on 1 to 12 and equal their month numbers;
    // From/Thru follows at 13. options() relies on these positions.
    DateRange->addItem(QStringLiteral("All"));
    for (int month = 1; month <= 12; ++month)
        DateRange->addItem(QLocale(QLocale::English).standaloneMonthName(month));
    DateRange->addItem(kFromThru);
    StatusList = new QComboBox(choices);
    IraTypeList = new QComboBox(choices);
    // "All" has no entry in IraTypeCodes, so the code of combo index n is IraTypeCodes.at(n - 1).
    IraTypeList->addItem(QStringLiteral("All"));
    // The main window's list starts with an empty entry; the account types are the rest, in code order.
    IraTypeList->addItems(codedTexts(ctx.IraTypeChars, ctx.IraTypeStrings, IraTypeCodes));
    auto *choiceGrid = new QGridLayout(choices);
    // One running row number serves the whole grid: each control advances it after use, so a line
    // can be put in between without renumbering those below.
    int row = 0;
    for (const auto &[caption, control] : std::initializer_list<std::pair<const char *, QWidget *>> {
             {"P&roduct Category", FileType}, {"&Query Which Date", QueryDates}, {"Date Range", DateRange},
             {"&Status", StatusList}, {"&Account Type", IraTypeList}}) {
        choiceGrid->addWidget(buddyLabel(QString::fromLatin1(caption), control, choices), row, 0);
        choiceGrid->addWidget(control, row++, 1);
    }

    // ---- tags and ages
    IncludeTag = tagEdit(choices);
    ExcludeTag = tagEdit(choices);
    CumulativeTags = new QCheckBox(QStringLiteral(" Use C&umulative Tags"), choices);
    ageFrom = ageEdit(choices, QStringLiteral("From"));
    ageThru = ageEdit(choices, QStringLiteral("Thru"));
    choiceGrid->addWidget(buddyLabel(QStringLiteral("I&nclude Tag"), IncludeTag, choices), row, 0);
    choiceGrid->addWidget(IncludeTag, row++, 1);
    choiceGrid->addWidget(buddyLabel(QStringLiteral("E&xclude Tag"), ExcludeTag, choices), row, 0);
    choiceGrid->addWidget(ExcludeTag, row++, 1);
    choiceGrid->addWidget(CumulativeTags, row++, 0, 1, 2);
    auto *ages = new QHBoxLayout;
    ages->addWidget(ageFrom);
    ages->addWidget(ageThru);
    ages->addStretch(1);
    choiceGrid->addWidget(new QLabel(QStringLiteral("Age Range"), choices), row, 0);
    choiceGrid->addLayout(ages, row++, 1);
    CheckBoxUseComAgent = new QCheckBox(QStringLiteral("Use Commission Tables"), choices);
    CheckBoxUseComAgent->setToolTip(QStringLiteral("Checked = Query using the agent(s) from the product commission "
                                                   "screen.\nUncheckd = Query using the agent name from the product "
                                                   "screen.\nThis applies only to Policy, Fixed Annuity and Stock/Fund."));
    choiceGrid->addWidget(CheckBoxUseComAgent, row++, 0, 1, 2);
    choiceGrid->setRowStretch(row, 1);

    // ---- lookups
    const QString several = QStringLiteral("To select more than one, press Ctrl then click; none selected means all");
    ProductList = pickList(this, several);
    CompanyList = pickList(this, several);
    AgentList = pickList(this, several);
    AgentAllBtn = new QPushButton(QStringLiteral("All"), this);
    AgentAllBtn->setAutoDefault(false);
    AgentLabel = buddyLabel(QStringLiteral("A&gent"), AgentList, this);
    const auto column = [this](QLabel *label, QWidget *list, QWidget *below = nullptr) {
        auto *l = new QVBoxLayout;
        l->addWidget(label);
        l->addWidget(list, 1);
        if (below)
            l->addWidget(below, 0, Qt::AlignLeft);
        return l;
    };

    // ---- sort order
    FieldList = new QListWidget(this);
    FieldList->setToolTip(QStringLiteral("Double click to add"));
    // Sorted, so a field that is removed from the used list drops back into its alphabetical
    // place. SortFieldList stays unsorted because its order is the user's choice.
    FieldList->setSortingEnabled(true);
    SortFieldList = new QListWidget(this);
    SortFieldList->setToolTip(QStringLiteral("Double click to remove"));
    AddBtn = new QPushButton(QStringLiteral("Add"), this);
    RemoveBtn = new QPushButton(QStringLiteral("Remove"), this);
    for (QPushButton *b : {AddBtn, RemoveBtn})
        b->setAutoDefault(false);
    auto *sortBox = new QGroupBox(QStringLiteral("Sort Order"), this);
    auto *sortLayout = new QHBoxLayout(sortBox);
    auto *sortButtons = new QVBoxLayout;
    sortButtons->addStretch(1);
    sortButtons->addWidget(AddBtn);
    sortButtons->addWidget(RemoveBtn);
    sortButtons->addStretch(1);
    FieldList->setParent(sortBox);
    SortFieldList->setParent(sortBox);
    sortLayout->addWidget(FieldList, 1);
    sortLayout->addLayout(sortButtons);
    sortLayout->addWidget(SortFieldList, 1);

    auto *lists = new QHBoxLayout;
    lists->addWidget(choices);
    lists->addLayout(column(buddyLabel(QStringLiteral("Prod&uct Type"), ProductList, this), ProductList), 1);
    lists->addLayout(column(buddyLabel(QStringLiteral("Co&mpany"), CompanyList, this), CompanyList), 1);
    lists->addLayout(column(AgentLabel, AgentList, AgentAllBtn), 1);

    // ---- buttons on the right
    const auto button = [this](const char *caption, const char *hint = nullptr) {
        auto *b = new QPushButton(QString::fromLatin1(caption), this);
        b->setAutoDefault(false);
        if (hint)
            b->setToolTip(QString::fromLatin1(hint));
        return b;
    };
    ProcessBtn = button("Pr&ocess");
    ViewBtn = button("&View");
    PrintBtn = button("&Print");
    LabelsBtn = button("&Labels");
    TransferBtn = button("&Transfer", "Copy Results To A New Mass Mailing File");
    SetupBtn = button("&Setup");
    HelpBtn = button("&Help");
    CloseBtn = button("&Close");
    // Every other push button here has autoDefault switched off, so pressing Enter in an edit
    // field runs Process and not whichever button had the focus last.
    ProcessBtn->setDefault(true);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {ProcessBtn, ViewBtn, PrintBtn, LabelsBtn, TransferBtn})
        buttons->addWidget(b);
    buttons->addSpacing(fontMetrics().lineSpacing());
    for (QPushButton *b : {SetupBtn, HelpBtn})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);

    auto *body = new QVBoxLayout;
    body->addWidget(ReportType.box);
    body->addLayout(lists, 3);
    body->addWidget(sortBox, 2);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // ---- outputs
    PrintOutput.orientation = QPageLayout::Landscape;
    PrintOutput.topMargin = 0.5;
    PrintOutput.leftMargin = 0.25;
    PrintOutput.rightMargin = 0.25;
    PrintOutput.bottomMargin = 0.25;
    PrintOutput.destination = report::Destination::Printer;
    PrintOutput.showSetupDialog = true;
    PrintOutput.parent = this;
    // Copied after the margins and orientation are set, so the preview lays out its pages like the
    // printer. Changes to the shared settings belong above this line.
    ViewOutput = PrintOutput;
    ViewOutput.destination = report::Destination::Preview;
    ViewOutput.showSetupDialog = false;
    LabelOutput = LabelReportOptions(this);
    LabelOutput.title = QStringLiteral("Quorvin Labels");

    // ---- wiring
    connect(ReportType.buttons, &QButtonGroup::idClicked, this, [this] { ReportTypeClick(); });
    // activated and clicked are sent for user actions only. Code that sets an index or a check
    // mark itself, as showEvent() and FileTypeChange() do, must therefore call the dependent fill
    // methods too.
    connect(FileType, &QComboBox::activated, this, [this] { FileTypeChange(); });
    connect(CheckBoxUseComAgent, &QCheckBox::clicked, this, [this] { UseComAgentClick(); });
    connect(AgentAllBtn, &QPushButton::clicked, this, [this] { AgentAllBtnClick(); });
    connect(DateRange, &QComboBox::activated, this, [this] { DateRangeClick(); });
    const auto addSortField = [this] {
        // A list can have a current item that is not selected, for instance after the selection
        // was cleared; requiring both keeps Add from moving a field the user has not highlighted.
        if (QListWidgetItem *item = FieldList->currentItem(); item && item->isSelected()) {
            // takeItem() hands ownership of the item to the caller and addItem() passes it to the
            // other list, so the item is moved, not copied, and a field is never in both lists.
            SortFieldList->addItem(FieldList->takeItem(FieldList->row(item)));
            SortFieldList->setFocus();
        }
    };
    const auto removeSortField = [this] {
        if (QListWidgetItem *item = SortFieldList->currentItem(); item && item->isSelected())
            FieldList->addItem(SortFieldList->takeItem(SortFieldList->row(item)));
    };
    connect(AddBtn, &QPushButton::clicked, this, addSortField);
    connect(FieldList, &QListWidget::itemDoubleClicked, this, addSortField);
    connect(RemoveBtn, &QPushButton::clicked, this, removeSortField);
    connect(SortFieldList, &QListWidget::itemDoubleClicked, this, removeSortField);
    connect(ProcessBtn, &QPushButton::clicked, this, &TfmProductDates::ProcessBtnClick);
    connect(ViewBtn, &QPushButton::clicked, this, &TfmProductDates::ViewBtnClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TfmProductDates::PrintBtnClick);
    connect(LabelsBtn, &QPushButton::clicked, this, &TfmProductDates::LabelsBtnClick);
    connect(TransferBtn, &QPushButton::clicked, this, &TfmProductDates::TransferBtnClick);
    connect(SetupBtn, &QPushButton::clicked, this, [this] { ShowPrinterSetup(this); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { m_ctx.ShowHelpContents(this); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Makes the first From/Thru dialog open on today's date. Choosing "All" or a month later
    // replaces both dates with the zero date.
    FromDate = os::today();
    ThruDate = FromDate;
    DisableResultButtons();
    setWindowState(windowState() | Qt::WindowMaximized);
    resize(fontMetrics().averageCharWidth() * 140, fontMetrics().lineSpacing() * 36);
    if (auto *storage = ui::attachPlacement(this, kSection))
        storage->activate();
}

TfmProductDates::~TfmProductDates() = default;

// Does the setup that depends on Tag, which the opener assigns after construction, and loads the
// lookup lists. Qt can deliver further show events to the same window, so m_shown makes this run
// once; otherwise the user's choices would be reset.
void TfmProductDates::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    UseComAgentClick();
    // One try covers the three lists: if one cannot be read, the lists after it stay empty, the
    // error is shown and the window still opens.
    try {
        FillLookupList(CompanyList, QStringLiteral("COMPANY"));
        FillLookupList(ProductList, QStringLiteral("PTYPE"));
        FillLookupList(AgentList, QStringLiteral("COMAGENT"));
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    // Tags 0 to 3 choose the report type with the first product kind; 4 to 7 choose the Product
    // Dates report with kind tag - 3. Tag 2 gives the Company report, tag 5 gives Product Dates
    // with kind index 2, and a tag of 9 is treated as 7.
    const int tag = std::clamp(Tag, 0, 7);
    ReportType.setItemIndex(tag <= 3 ? tag : 0);
    FileType->setCurrentIndex(tag <= 3 ? 0 : tag - 3);
    setWindowTitle(ReportType.items.at(ReportType.itemIndex())->text());
    // Must follow the choice of the product kind, because the commission check box is shown only
    // for kinds that have a commission table.
    showAgentChoice(tag == 1);
    IraTypeList->setCurrentIndex(0);
    DateRange->setCurrentIndex(0);
    FillDateKinds();
    FillSortFields();
    FillStatusList();
    DisableResultButtons();
    QueryDates->setFocus();
}

ProductDatesKind TfmProductDates::kind() const
{
    // currentIndex() is -1 when nothing is chosen; the clamp turns that into the first kind, so
    // callers always get a valid enumeration value.
    return ProductDatesKind(std::clamp(FileType->currentIndex(), 0, ProductDatesKindCount - 1));
}

ProductDatesReport TfmProductDates::reportType() const
{
    return ProductDatesReport(std::clamp(ReportType.itemIndex(), 0, 3));
}

// Translates the controls into plain values without changing any of them. It is called again for
// each use, so tags and ages edited after Process already count in the next print, label run or
// transfer.
ProductDatesOptions TfmProductDates::options() const
{
    ProductDatesOptions o;
    o.report = reportType();
    o.kind = kind();
    o.dateKind = std::max(0, QueryDates->currentIndex());
    const int range = DateRange->currentIndex();
    // Index 3 gives month 3 (March). "All" at 0 and From/Thru at 13 both give month 0, and
    // fromThru tells those two apart.
    o.month = range >= 1 && range <= 12 ? range : 0;
    o.fromThru = DateRange->currentText() == kFromThru;
    o.fromDate = FromDate;
    o.thruDate = ThruDate;
    const int status = StatusList->currentIndex();
    // Position 0 is "All" and leaves the code unset; position 3 reads StatusCodes.at(2). The size
    // check guards against a list and codes that do not match.
    if (status > 0 && status - 1 < StatusCodes.size())
        o.statusCode = StatusCodes.at(status - 1);
    const int ira = IraTypeList->currentIndex();
    // A disabled list can still hold an earlier choice, since some kinds disable it without
    // resetting it; that choice must not narrow the query.
    if (IraTypeList->isEnabled() && ira > 0 && ira - 1 < IraTypeCodes.size())
        o.iraTypeCode = IraTypeCodes.at(ira - 1);
    // The agent list is shown for the agent production report alone; a choice left in it while it
    // is hidden would narrow the other reports without the user seeing why.
    if (o.report == ProductDatesReport::AgentProduction)
        o.agents = selectedTexts(AgentList);
    o.companies = selectedTexts(CompanyList);
    o.productTypes = selectedTexts(ProductList);
    o.useCommissionTables = CheckBoxUseComAgent->isChecked();
    o.sortFields = itemTexts(SortFieldList);
    o.filter.ageFrom = wholeNumber(ageFrom);
    o.filter.ageThru = wholeNumber(ageThru);
    o.filter.includeTag = IncludeTag->text();
    o.filter.excludeTag = ExcludeTag->text();
    o.filter.cumulativeTags = CumulativeTags->isChecked();
    return o;
}

// Applies what ProductKindOf() says about the chosen kind: table names, the dates it can be
// queried by with the preset one selected, and whether the account type applies. The two "Reset"
// variants also put the account type back to "All"; the others keep the user's choice.
void TfmProductDates::FillDateKinds()
{
    const ProductKindInfo &info = ProductKindOf(kind());
    ProductTableName = info.productTable;
    CommissionTableName = info.commissionTable;
    QueryDates->clear();
    for (const DateKind &d : info.dateKinds)
        QueryDates->addItem(d.item);
    QueryDates->setCurrentIndex(info.presetDateKind);
    const bool enabled = info.accountType == AccountTypeChoice::Enabled || info.accountType == AccountTypeChoice::EnabledReset;
    IraTypeList->setEnabled(enabled);
    if (info.accountType == AccountTypeChoice::EnabledReset || info.accountType == AccountTypeChoice::DisabledReset)
        IraTypeList->setCurrentIndex(0);
}

// Starts the sort order afresh, dropping fields already picked, because the names on offer depend
// on the report type, the kind and the commission check box. Set all three before calling this.
void TfmProductDates::FillSortFields()
{
    FieldList->clear();
    SortFieldList->clear();
    FieldList->addItems(ProductDatesSortFieldNames(reportType(), kind(), CheckBoxUseComAgent->isChecked()));
}

// Policies have a status list of their own; other kinds share the product statuses. Items and
// StatusCodes are rebuilt in the same step, since options() matches them by position.
void TfmProductDates::FillStatusList()
{
    const bool policy = ProductKindOf(kind()).policyStatus;
    StatusList->clear();
    StatusList->addItem(QStringLiteral("All"));
    StatusList->addItems(policy ? codedTexts(m_ctx.PolicyStatusChars, m_ctx.PolicyStatusStrings, StatusCodes)
                                : codedTexts(m_ctx.ProductStatusChars, m_ctx.ProductStatusStrings, StatusCodes));
    StatusList->setCurrentIndex(0);
}

void TfmProductDates::FillLookupList(QListWidget *list, const QString &table)
{
    list->clear();
    // A table name cannot be bound as a query parameter, so it is put into the text as a quoted
    // identifier.
    db::Query q(m_ctx.dbPELK, QStringLiteral("SELECT Name FROM %1 ORDER BY Name").arg(db::quoteIdentifier(table)));
    q.open();
    for (q.first(); !q.eof(); q.next())
        list->addItem(q.field(0).asString());
    // Makes the first row current for keyboard use without selecting it. A selected row would
    // restrict the query to that one entry, as no selection means all.
    if (list->count() > 0)
        list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void TfmProductDates::SelectDateColumn()
{
    // The qualifier is needed because the member DateColumnName hides the function of the same
    // name in the reports namespace.
    DateColumnName = reports::DateColumnName(options());
}

// Needed whenever the open result no longer fits the controls: printTo() takes report type and
// kind from the controls but the rows from pResultSet, so printing after a change would combine
// the two wrongly.
void TfmProductDates::DisableResultButtons()
{
    for (QPushButton *b : {ViewBtn, PrintBtn, LabelsBtn, TransferBtn})
        b->setEnabled(false);
}

void TfmProductDates::EnableResultButtons()
{
    for (QPushButton *b : {ViewBtn, PrintBtn, LabelsBtn, TransferBtn})
        b->setEnabled(true);
}

void TfmProductDates::showAgentChoice(bool agentProduction)
{
    AgentLabel->setVisible(agentProduction);
    AgentList->setVisible(agentProduction);
    AgentAllBtn->setVisible(agentProduction);
    CheckBoxUseComAgent->setVisible(agentProduction && !ProductKindOf(kind()).commissionTable.isEmpty());
}

void TfmProductDates::ReportTypeClick()
{
    setWindowTitle(ReportType.items.at(ReportType.itemIndex())->text());
    DisableResultButtons();
    showAgentChoice(reportType() == ProductDatesReport::AgentProduction);
    FillSortFields();
}

void TfmProductDates::FileTypeChange()
{
    FillDateKinds();
    FillStatusList();
    // setChecked() does not send clicked, so UseComAgentClick() does not run and the group field
    // is set by hand on the next line. Both must come before FillSortFields(), which reads the
    // check box.
    CheckBoxUseComAgent->setChecked(false);
    AgentGroupField = QStringLiteral("AgentName");
    showAgentChoice(reportType() == ProductDatesReport::AgentProduction);
    FillSortFields();
    DisableResultButtons();
}

void TfmProductDates::UseComAgentClick()
{
    DisableResultButtons();
    FillSortFields();
    AgentGroupField = CheckBoxUseComAgent->isChecked() ? QStringLiteral("Agent") : QStringLiteral("AgentName");
}

void TfmProductDates::AgentAllBtnClick()
{
    // Selects everything unless everything is selected already. With 5 agents and 2 selected, a
    // click selects all 5 and the caption becomes "None"; the next click clears them.
    if (selectedTexts(AgentList).size() < AgentList->count()) {
        AgentList->selectAll();
        AgentAllBtn->setText(QStringLiteral("None"));
    } else {
        AgentList->clearSelection();
        AgentAllBtn->setText(QStringLiteral("All"));
    }
}

void TfmProductDates::DateRangeClick()
{
    // Remembers the earlier choice before it is overwritten, so that cancelling the dialog can
    // restore it: going from March (3) to From/Thru (13) and cancelling puts the list back on 3.
    const int previous = m_lastDateRange;
    m_lastDateRange = DateRange->currentIndex();
    if (DateRange->currentText() != kFromThru) {
        FromDate = kZeroDate;
        ThruDate = kZeroDate;
        return;
    }
    // Choosing From/Thru again while it is already current also gets here, because activated is
    // sent for an unchanged choice too. That is how a range is edited, and why the dialog is
    // preset with the present dates.
    TfmDateRange dlg(this);
    dlg.move(DateRange->mapToGlobal(QPoint(DateRange->width(), 0)));
    if (FromDate.isValid() && FromDate != kZeroDate)
        dlg.FromDate->setDate(FromDate);
    if (ThruDate.isValid() && ThruDate != kZeroDate)
        dlg.ThruDate->setDate(ThruDate);
    if (dlg.exec() == QDialog::Accepted) {
        // The leading :: names the global type, which the combo box member DateRange would
        // otherwise hide.
        const ::DateRange range = dlg.range();
        FromDate = range.from;
        ThruDate = range.thru;
    } else if (DateRange->itemText(previous) != kFromThru) {
        // Without a range the list would hold only products dated on the zero date: the choice
        // goes back to what it was. A range chosen before stays as it was.
        FromDate = kZeroDate;
        ThruDate = kZeroDate;
        DateRange->setCurrentIndex(previous);
        m_lastDateRange = previous;
    }
}

// Returns true only if at least one row also passes the age and tag filter, so a statement that
// yields rows can still count as nothing found. On success the result stays open for the output
// commands; on an error it is closed, the failure is shown and the answer is false.
bool TfmProductDates::runQuery()
{
    pResultSet.close();
    SelectDateColumn();
    const ProductDatesStatement st = BuildProductDatesStatement(options());
    pResultSet.setSql(st.sql);
    pResultSet.setParams(st.params);
    try {
        pResultSet.open();
        return !passingRecords().isEmpty();
    } catch (const std::exception &e) {
        pResultSet.close();
        showFailure(e, this);
        return false;
    }
}

// This and the three methods below run the same steps; what differs between the reports comes from
// options().report when the statement is built.
bool TfmProductDates::RunProductDatesQuery()
{
    return runQuery();
}

bool TfmProductDates::RunAgentProductionQuery()
{
    return runQuery();
}

bool TfmProductDates::RunCompanyQuery()
{
    return runQuery();
}

bool TfmProductDates::RunInsurancePlansQuery()
{
    return runQuery();
}

// Returns the record numbers of the rows that pass the filter as the controls hold it now, or none
// if no result is open. The walk leaves pResultSet past its last row, so callers must go to a
// record by number before reading fields.
QList<qint64> TfmProductDates::passingRecords()
{
    QList<qint64> records;
    if (!pResultSet.isActive())
        return records;
    // Read once before the loop, so all rows are tested against the same values and the controls
    // are not read again for each row.
    const ProductDatesFilter filter = options().filter;
    for (pResultSet.first(); !pResultSet.eof(); pResultSet.next())
        if (PassesProductDatesFilter(pResultSet, filter))
            records << pResultSet.recNo();
    return records;
}

void TfmProductDates::ProcessBtnClick()
{
    Sums = {};
    bool found = false;
    {
        ui::WaitCursor wait;
        switch (reportType()) {
        case ProductDatesReport::ProductDates:
            found = RunProductDatesQuery();
            break;
        case ProductDatesReport::AgentProduction:
            found = RunAgentProductionQuery();
            break;
        case ProductDatesReport::Company:
            found = RunCompanyQuery();
            break;
        case ProductDatesReport::InsurancePlans:
            if (kind() == ProductDatesKind::Policy) {
                found = RunInsurancePlansQuery();
            } else {
                // Closing the result drops the rows of an earlier run, and found stays false, so
                // the output buttons end up disabled.
                pResultSet.close();
                ui::showInformation(QStringLiteral("Only POLICY can be used with Insurance Plans Report"), this);
            }
            break;
        }
    }
    if (found) {
        EnableResultButtons();
    } else {
        DisableResultButtons();
        ui::showInformation(kNoneFound, this);
    }
}

void TfmProductDates::printTo(const report::PrintOptions &output)
{
    ProductDatesPrint p;
    p.options = options();
    p.agencyName = m_ctx.DBagentName();
    p.kindText = FileType->currentText();
    p.reportTypeText = ReportType.items.at(ReportType.itemIndex())->text();
    p.dateKindText = QueryDates->currentText();
    p.iraTypeChars = m_ctx.IraTypeChars;
    p.iraTypeStrings = m_ctx.IraTypeStrings;
    // Works on a copy, so the job title does not stay behind in the PrintOutput or ViewOutput that
    // was passed in.
    report::PrintOptions o = output;
    // Insurance Plans can only be processed for policies, so its title is fixed to that kind.
    o.title = ProductDatesJobTitle(reportType() == ProductDatesReport::InsurancePlans ? ProductDatesKind::Policy : kind());
    try {
        m_lastJob = std::make_unique<report::PrintJob>(o);
        m_lastJob->run([&](report::Report &r) { PrintProductDatesReport(r, pResultSet, m_ctx.dbPELK, p, Sums); });
    } catch (const std::exception &e) {
        showFailure(e, this);
    }
}

void TfmProductDates::ViewBtnClick()
{
    printTo(ViewOutput);
}

void TfmProductDates::PrintBtnClick()
{
    printTo(PrintOutput);
}

void TfmProductDates::LabelsBtnClick()
{
    try {
        QList<qint64> records;
        {
            ui::WaitCursor wait;
            records = passingRecords();
        }
        // A person who owns several listed products gets a label for each of them.
        auto index = std::make_shared<qsizetype>(0);
        report::LabelPrinter printer;
        // Starts again at the first record each time it is called, and reports false for an empty
        // list, where records.at(0) would be out of range.
        printer.first = [index, &records] {
            *index = 0;
            return !records.isEmpty();
        };
        printer.before = [](report::Report &) { return true; };
        printer.print = [this, index, &records](report::Report &r, const QRectF &area) {
            pResultSet.setRecNo(records.at(*index));
            report::printLabelLines(r, area, ProductDatesLabelLines(pResultSet));
            QApplication::processEvents();
        };
        // Advances first, then tests: with 3 records it returns true at positions 1 and 2 and
        // false at 3, so print never gets an index past the end.
        printer.next = [index, &records] { return ++*index < records.size(); };
        m_lastJob = std::make_unique<report::PrintJob>(LabelOutput);
        PrintLabelReport(m_ctx, this, *m_lastJob, printer);
    } catch (const std::exception &e) {
        showFailure(e, this);
    }
}

void TfmProductDates::TransferBtnClick()
{
    // Disabled while the transfer runs, so a second click cannot start another one. Each way out,
    // including the early return after a database error, has to enable it again.
    TransferBtn->setEnabled(false);
    QList<qint64> records;
    try {
        ui::WaitCursor wait;
        records = passingRecords();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        TransferBtn->setEnabled(true);
        return;
    }
    const TransferResult result = TransferResultToMassMailing(
        m_ctx, this, ReportType.items.at(ReportType.itemIndex())->text(), true, pResultSet, records);
    // Only a finished copy and a cancelled one are reported here; any other outcome ends without a
    // message from this method.
    if (result.outcome == TransferOutcome::Copied)
        ui::showInformation(QStringLiteral("%1 record(s) copied to the mass mailing list \"%2\".")
                                .arg(result.copied)
                                .arg(result.listName),
                            this);
    else if (result.outcome == TransferOutcome::Cancelled)
        ui::showInformation(QStringLiteral("Transfer cancelled. The mass mailing list \"%1\" was not created.")
                                .arg(result.listName),
                            this);
    TransferBtn->setEnabled(true);
}

// Tag must be set before exec(), since the first show event reads it. The call returns when the
// modal window is closed, and the dialog and its result go with it.
void ShowProductDates(AppContext &ctx, QWidget *parent, int tag)
{
    TfmProductDates dlg(ctx, parent);
    dlg.Tag = tag;
    dlg.exec();
}
