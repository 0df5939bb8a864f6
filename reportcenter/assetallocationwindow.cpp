/*
 * Offers the choices of an asset allocation statement and prints its body: a block of holdings per
 * investment class, the grand total and, if wanted, a graph. buildWorkData must run before
 * printBody, as it loads the holdings, owner names and grand total that printing uses. Printing in
 * turn collects the class names and shares, which feed both the graph and the graph options
 * dialog. Four of the product boxes and the graph options are read from the form storage on
 * opening and written back on closing.
 */
#include "reportcenter/assetallocationwindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/report/report.h"
#include "platform/ui/formstorage.h"
#include "reportcenter/frmgraphopts.h"
#include "reportcenter/reportgraphs.h"
#include "shell/core/appcontext.h"

namespace reportcenter {

namespace {

const QString kChartKey = QStringLiteral("strChart");

// The holdings' columns: company and product type on the left, value, date and allocation
// right-aligned, then owner and account number.
struct Column
{
    double pos;
    report::Align align;
};
// One entry per tab stop, in the order the row's cells are printed. printClass reads the position
// of entry 6, the account number, so inserting a column means changing that index as well.
constexpr Column kColumns[] = {{0.5, report::Align::Left},  {2, report::Align::Left},   {4.2, report::Align::Right},
                               {5, report::Align::Right},   {5.8, report::Align::Right}, {6, report::Align::Left},
                               {7, report::Align::Left}};
// Each width stops a text short of its neighbour: a company starts at 0.5 and ends by 2, where the
// product type begins, and an owner starts at 6 and ends by 6.9, ahead of the account number at 7.
constexpr double kCompanyWidth = 1.5;
constexpr double kProductTypeWidth = 1.5;
constexpr double kOwnerWidth = 0.9;

report::FontSpec grandTotalFont()
{
    report::FontSpec f;
    f.name = QStringLiteral("Arial");
    f.size = 12;
    f.bold = true;
    return f;
}

} // namespace

AssetAllocationWindow::AssetAllocationWindow(AppContext &ctx, QWidget *owner, const StatementSetup &setup,
                                             const QString &otherAssetsName)
    : StatementWindow(ctx, owner, setup)
{
    grpInclude = new QGroupBox(QStringLiteral("Include"), this);
    const auto box = [&](const QString &name, const QString &caption) {
        auto *b = new QCheckBox(caption, grpInclude);
        b->setObjectName(name);
        b->setChecked(true);
        return b;
    };
    chkStocks = box(QStringLiteral("chkStocks"), QStringLiteral("Mutual Funds"));
    chkVann = box(QStringLiteral("chkVann"), QStringLiteral("Variable Annuities"));
    chkFann = box(QStringLiteral("chkFann"), QStringLiteral("Fixed Annuities"));
    chkVLife = box(QStringLiteral("chkVLife"), QStringLiteral("Variable Life"));
    chkOAssets = box(otherAssetsName, QStringLiteral("Other Assets"));
    auto *includeLayout = new QGridLayout(grpInclude);
    includeLayout->addWidget(chkStocks, 0, 0);
    includeLayout->addWidget(chkVann, 1, 0);
    includeLayout->addWidget(chkFann, 2, 0);
    includeLayout->addWidget(chkVLife, 0, 1);
    includeLayout->addWidget(chkOAssets, 1, 1);

    grpGraph = new QGroupBox(QStringLiteral("Graph"), this);
    chkShowGraph = new QCheckBox(QStringLiteral("Display Graph"), grpGraph);
    chkShowGraph->setObjectName(QStringLiteral("chkShowGraph"));
    chkShowGraph->setChecked(true);
    cmdGraphModify = new QPushButton(QStringLiteral("Graph Options"), grpGraph);
    cmdGraphModify->setObjectName(QStringLiteral("cmdGraphModify"));
    auto *graphLayout = new QVBoxLayout(grpGraph);
    graphLayout->addWidget(chkShowGraph);
    graphLayout->addWidget(cmdGraphModify);
    graphLayout->addStretch(1);

    // Below the quick search, above the buttons.
    auto *options = new QHBoxLayout;
    options->addWidget(grpInclude, 2);
    options->addWidget(grpGraph, 1);
    // Relies on the base class having installed a QVBoxLayout with at least two items before this
    // point; the index 2 depends on the order in which it adds them.
    auto *column = static_cast<QVBoxLayout *>(QWidget::layout());
    column->insertLayout(2, options);

    connect(cmdGraphModify, &QPushButton::clicked, this, &AssetAllocationWindow::cmdGraphModifyClick);

    ui::FormStorage &settings = formStorage();
    // The object names double as storage keys, so renaming a box loses its saved state. The Other
    // Assets and Display Graph boxes are not in this list and are left checked here.
    for (QCheckBox *b : {chkStocks, chkVann, chkVLife, chkFann})
        b->setChecked(settings.readBool(b->objectName(), true));
    strChart = settings.readString(kChartKey).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Parsed only to test the stored lines: if they are absent or unreadable, the defaults take
    // their place, so strChart starts out usable.
    TGraphOptions unused;
    if (!StringsToGraphOptions(strChart, unused))
        strChart = DefaultGraphOptionLines();
}

allocation::Include AssetAllocationWindow::included() const
{
    allocation::Include in;
    in.Stocks = chkStocks->isChecked();
    in.Vann = chkVann->isChecked();
    in.Fann = chkFann->isChecked();
    in.VLife = chkVLife->isChecked();
    in.OAssets = chkOAssets->isChecked();
    return in;
}

void AssetAllocationWindow::buildWorkData(const QList<PersonKey> &persons)
{
    // Classes of an earlier print no longer belong to the holdings about to be loaded.
    ClassNames.clear();
    ClassShares.clear();
    // The holdings come first, since the owner names and the grand total are both worked out from
    // them.
    m_holdings = allocation::SelectHoldings(context().dbPELK, reportedPersons(persons), included(), productStatus());
    m_ownerNames = allocation::ReadOwnerNames(context().dbPELK, m_holdings);
    GrandTotal = allocation::GrandTotal(m_holdings);
}

void AssetAllocationWindow::setColumnTabs(report::Report &r)
{
    r.clearTabs();
    for (const Column &c : kColumns)
        r.setTab(c.pos, c.align);
}

void AssetAllocationWindow::printBodyHeader(report::Report &r)
{
    setColumnTabs(r);
    Fonts.apply(r, Section::BodyHeader);
    // Skips the company column, which has no heading; the six captions then fall on the remaining
    // six stops.
    r.tab();
    for (const char *heading : {"Product Type", "Current Value", "As Of", "Allocation", "Owner", "Account #"})
        r.printTab(QString::fromLatin1(heading));
}

void AssetAllocationWindow::repeatHeader(report::Report &r)
{
    printBodyHeader(r);
    r.newLine();
    // Keeps the heading's styles from carrying over to whatever is printed next.
    r.setBold(false);
    r.setItalic(false);
    r.setUnderline(false);
}

void AssetAllocationWindow::breakBeforeGraph(report::Report &r)
{
    // The disclaimer has to go on the current page before the new one starts. PrintGraph receives
    // this method as a callback.
    PrintDisclaimer(r, true);
    r.newPage();
}

void AssetAllocationWindow::printBody(report::Report &r, const QList<StatementPerson> &persons)
{
    // The persons were already applied when buildWorkData chose the holdings.
    Q_UNUSED(persons);
    r.newLines(3);
    printBodyHeader(r);
    // The class list is rebuilt while the body prints, so a preview printed twice lists each once.
    ClassNames.clear();
    ClassShares.clear();
    for (const QString &className : allocation::ClassOrder(m_holdings)) {
        r.checkCancelled();
        printClass(r, className);
    }

    pageCheck(r, BreakPoint::BeforeGrandTotal);
    r.newLines(3);
    // The stops of the holdings are still set, so the bare tabs skip the product type and date,
    // and the amount and percentage land in the value and allocation columns.
    r.setFontSpec(grandTotalFont());
    r.printTab(QStringLiteral("Total:"));
    r.tab();
    r.printTab(allocation::TotalText(GrandTotal));
    r.tab();
    r.printTab(QStringLiteral("100%"));
    // Set only after every class has been printed, so the graph dialog is not given a partly built
    // class list.
    m_printed = true;

    if (chkShowGraph->isChecked()) {
        TGraphOptions options;
        StringsToGraphOptions(strChart, options);
        QStringList titles;
        // A class without a name is "Unknown" on the graph as it is in the body.
        for (const QString &name : ClassNames)
            titles << (name.isEmpty() ? allocation::ClassTitle(name) : name);
        // Titles and shares are matched by position: entry i of both lists belongs to the same
        // class.
        PrintGraph(r, options, titles, ClassShares, [this](report::Report &page) { breakBeforeGraph(page); });
    }
}

void AssetAllocationWindow::printClass(report::Report &r, const QString &className)
{
    pageCheck(r, BreakPoint::BeforeClass);
    Fonts.apply(r, Section::BodyHeader);
    r.newLine();
    r.printTab(allocation::ClassTitle(className));
    r.setBold(false);
    r.setItalic(false);
    r.setUnderline(false);
    r.newLines(2);
    Fonts.apply(r, Section::Body);

    // Goes through the whole list for each class, which keeps the rows in the order SelectHoldings
    // took them.
    for (const allocation::Holding &h : m_holdings) {
        if (h.IClass != className)
            continue;
        // Owner text on the holding wins; otherwise the name comes from the map, under the same
        // personKey that ReadOwnerNames stored it with.
        const QString owner = h.Owner.isEmpty() ? m_ownerNames.value(allocation::personKey(h.ClientID, h.DependentID))
                                                : h.Owner;
        r.printTab(r.fitText(h.Company, kCompanyWidth));
        r.printTab(r.fitText(h.ProductType, kProductTypeWidth));
        r.printTab(allocation::ValueText(h.CurrentValue));
        r.printTab(allocation::AsOfText(h.AsOf));
        r.printTab(allocation::HoldingShareText(h.CurrentValue, GrandTotal));
        r.printTab(r.fitText(owner, kOwnerWidth));
        // The account number stops at the right margin rather than running off the paper.
        r.printTab(r.fitText(h.Number, r.marginRight() - kColumns[6].pos));
        // The line is ended before the page check, so a break falls between two rows and not
        // inside one.
        r.newLine();
        pageCheck(r, BreakPoint::AfterRow);
    }

    const allocation::ClassFigures figures = allocation::ClassTotals(m_holdings, className, GrandTotal);
    pageCheck(r, BreakPoint::BeforeClassTotal);
    r.newLine();
    Fonts.apply(r, Section::Totals);
    // Two skipped stops bring the total under the values at 4.2, and one more brings the share
    // under the allocations at 5.8.
    r.tab();
    r.tab();
    r.printTab(allocation::TotalText(figures.total));
    r.tab();
    r.printTab(allocation::ClassShareText(figures.share));

    // Both lists must grow together, as they are read by the same index. The raw name is stored
    // here, and the readers turn it into a title.
    ClassNames << className;
    ClassShares << allocation::ClassShareNumber(figures.share);
    // Puts the column stops back for the next class or for the grand total line.
    setColumnTabs(r);
}

void AssetAllocationWindow::cmdGraphModifyClick()
{
    GraphClasses classes;
    for (int i = 0; i < ClassNames.size(); ++i) {
        classes.labels << allocation::ClassTitle(ClassNames.at(i));
        classes.values << ClassShares.value(i);
    }
    // Until a body has been printed there are no real classes to show, so the dialog gets a null
    // pointer in place of empty lists.
    EditGraphOptions(this, strChart, m_printed ? &classes : nullptr);
}

void AssetAllocationWindow::closeEvent(QCloseEvent *event)
{
    ui::FormStorage &settings = formStorage();
    for (QCheckBox *b : {chkStocks, chkVann, chkVLife, chkFann})
        settings.writeBool(b->objectName(), b->isChecked());
    // The constructor splits this text at commas and drops empty parts, so an option line must not
    // be empty or contain a comma if it is to come back unchanged.
    settings.writeString(kChartKey, strChart.join(QLatin1Char(',')));
    StatementWindow::closeEvent(event);
}

} // namespace reportcenter
