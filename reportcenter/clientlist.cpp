/*
 * Lets the user choose sort fields, conditions and tags, then prints the matching clients in one
 * of two designs from a report project. Conditions live as text lines in a list widget:
 * conditionText writes them, and conditionFromText reads them back for the query and from the
 * stored settings. Column names and operators go into SQL text only after a match against fixed
 * lists, while values are bound as parameters. Tags are not part of the SQL; they are tested row
 * by row through the filter given to the report's data connection. The lists are restored when the
 * window is built and saved when it closes.
 */
#include "reportcenter/clientlist.h"

#include <stdexcept>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "reportcenter/reportcenterglobals.h"
#include "shell/core/appcontext.h"
#include "shell/core/utils.h"

namespace reportcenter {

namespace {

const QString kSimpleReport = QStringLiteral("ClientList");
const QString kQuadReport = QStringLiteral("QuadReport");
const QString kConnection = QStringLiteral("QuorvinClientConnection");
// Both keys are prefixes: under each, the storage holds a .Count entry and then .Item0, .Item1 and
// so on.
const QString kSortKey = QStringLiteral("lstSortStrings");
const QString kWhereKey = QStringLiteral("lstWhereStrings");

struct Operator
{
    const char *name;
    const char *sign;
};
// The names fill the combo box and the signs go into the SQL. A new operator needs only an entry
// here, as isSign, GetOperator and clientListOperators all go through this table.
constexpr Operator kOperators[] = {{"Equals", "="}, {"Greater Than", ">"}, {"Less Than", "<"}};

bool isSign(const QString &sign)
{
    for (const Operator &o : kOperators)
        if (sign == QLatin1String(o.sign))
            return true;
    return false;
}

QStringList itemTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// A list with two arrow buttons between the pick list and the chosen list.
QToolButton *arrowButton(Qt::ArrowType arrow, const QString &hint)
{
    auto *b = new QToolButton;
    b->setArrowType(arrow);
    b->setToolTip(hint);
    return b;
}

} // namespace

// These are also the allowed names for ORDER BY. ClientID and DependentID can be sorted on but are
// not offered for conditions.
const QStringList &clientListSortFields()
{
    static const QStringList fields = {LCLIENT::AgentName, LCLIENT::AgentNo,    LCLIENT::City,
                                       LCLIENT::ClientID,  LCLIENT::DependentID, LCLIENT::FirstName,
                                       LCLIENT::LastName,  LCLIENT::State,       LCLIENT::ZipCode};
    return fields;
}

const QStringList &clientListWhereFields()
{
    static const QStringList fields = {LCLIENT::AgentName, LCLIENT::AgentNo,  LCLIENT::City,   LCLIENT::FirstName,
                                       LCLIENT::LastName,  LCLIENT::State,    LCLIENT::ZipCode};
    return fields;
}

const QStringList &clientListOperators()
{
    static const QStringList names = [] {
        QStringList n;
        for (const Operator &o : kOperators)
            n << QString::fromLatin1(o.name);
        return n;
    }();
    return names;
}

// Gives an empty sign for an unknown name. A condition line built from that is refused by
// conditionFromText, since what then stands in the sign's place is not in the table.
QString GetOperator(const QString &name)
{
    for (const Operator &o : kOperators)
        if (name == QLatin1String(o.name))
            return QString::fromLatin1(o.sign);
    return {};
}

QString conditionText(const ClientListCondition &condition)
{
    return condition.field + QLatin1Char(' ') + condition.sign + QStringLiteral(" \"") + condition.value
           + QLatin1Char('"');
}

// Splits at the first blank for the field, takes the next word as the sign and everything between
// the first and the last quote as the value, so quotes inside a value survive: LastName = "O"Neil"
// has its outer quotes at 11 and 18 and gives the 6 characters O"Neil. An empty value, written as
// two quotes, is accepted; a line with one quote or none, or with a blank in front, gives nullopt.
std::optional<ClientListCondition> conditionFromText(const QString &line)
{
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    const qsizetype firstQuote = line.indexOf(QLatin1Char('"'));
    const qsizetype lastQuote = line.lastIndexOf(QLatin1Char('"'));
    if (blank <= 0 || firstQuote < 0 || lastQuote == firstQuote)
        return std::nullopt;
    ClientListCondition c;
    c.field = line.left(blank);
    c.sign = line.mid(blank + 1).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    c.value = line.mid(firstQuote + 1, lastQuote - firstQuote - 1);
    // The names go into SQL text: only the exact spellings of the lists are taken.
    if (!clientListWhereFields().contains(c.field, Qt::CaseSensitive) || !isSign(c.sign))
        return std::nullopt;
    return c;
}

std::optional<QString> sortFieldFromText(const QString &line)
{
    if (!clientListSortFields().contains(line, Qt::CaseSensitive))
        return std::nullopt;
    return line;
}

// Turns the conditions and sort fields into SQL with numbered parameters. The conditions are
// joined by AND, so all must hold, and with none every client is selected. Two conditions become
// tests on :P1 and :P2, with their values kept in params. A name outside the fixed lists throws,
// since this is the last check before the text is given to the query.
ClientListSql BuildMainQuery(const QList<ClientListCondition> &conditions, const QStringList &sortFields,
                             bool descending)
{
    ClientListSql q;
    q.sql = QStringLiteral("SELECT * FROM LCLIENT ");
    QStringList tests;
    for (const ClientListCondition &c : conditions) {
        if (!clientListWhereFields().contains(c.field, Qt::CaseSensitive) || !isSign(c.sign))
            throw std::invalid_argument("A client list condition names a column or an operator it may not use");
        const QString param = QStringLiteral("P%1").arg(tests.size() + 1);
        tests << c.field + QLatin1Char(' ') + c.sign + QStringLiteral(" :") + param;
        q.params.insert(param, c.value);
    }
    if (!tests.isEmpty())
        q.sql += QStringLiteral("WHERE ") + tests.join(QStringLiteral(" AND ")) + QLatin1Char(' ');
    // The chosen direction holds for every sort field: "From Greatest to Least" on last and first
    // name lists the last names from Z to A too, not only the first names within each.
    QStringList order;
    const QString direction = descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    for (const QString &f : sortFields) {
        if (!clientListSortFields().contains(f, Qt::CaseSensitive))
            throw std::invalid_argument("A client list sorts on a column it may not use");
        order << f + direction;
    }
    if (!order.isEmpty())
        q.sql += QStringLiteral("ORDER BY ") + order.join(QStringLiteral(", "));
    return q;
}

// An empty include list admits everyone and an empty exclude list bars no one, so emptiness is
// tested before AllInCommaList is asked. When a person meets both lists, the exclusion wins.
bool clientPassesTags(const QString &include, const QString &exclude, const QString &tag)
{
    const bool included = CommaTextToList(include).isEmpty() || AllInCommaList(include, tag);
    const bool excluded = !CommaTextToList(exclude).isEmpty() && AllInCommaList(exclude, tag);
    return included && !excluded;
}

// Storage is attached last: restoreLists fills widgets that must exist by then, and without a
// storage the two chosen lists simply start empty. The query is built on ctx.dbPELK, so the
// context has to outlive the window.
TfrmCList::TfrmCList(AppContext &ctx, QWidget *owner)
    : QWidget(owner, Qt::Window), m_ctx(ctx), m_clientQuery(std::make_unique<db::Query>(ctx.dbPELK))
{
    setObjectName(QStringLiteral("frmCList"));
    setWindowTitle(QStringLiteral("Client List"));

    ReportOutput.title = QStringLiteral("ReportPrinter Report");
    ReportOutput.statusText = QStringLiteral("Please Wait...");
    ReportOutput.previewZoom = 100;
    ReportOutput.previewMaximized = true;
    ReportOutput.destination = report::Destination::Preview;
    ReportOutput.showSetupDialog = true;
    ReportOutput.parent = this;

    auto *sortBox = new QGroupBox(QStringLiteral("Sort By"));
    lstSortOpts = new QListWidget;
    lstSortOpts->addItems(clientListSortFields());
    // The pick list is shown in alphabetical order, but lstSortStrings is not sorted: the order of
    // its lines is the order of the sort fields in the query.
    lstSortOpts->setSortingEnabled(true);
    lstSortStrings = new QListWidget;
    cmdAddSort = arrowButton(Qt::RightArrow, QStringLiteral("Add the field to the sort"));
    SpeedButton1 = arrowButton(Qt::LeftArrow, QStringLiteral("Remove the field from the sort"));
    cboSortOrder = new QComboBox;
    cboSortOrder->addItems({QStringLiteral("From Least to Greatest"), QStringLiteral("From Greatest to Least")});
    auto *sortButtons = new QVBoxLayout;
    sortButtons->addStretch(1);
    sortButtons->addWidget(cmdAddSort);
    sortButtons->addWidget(SpeedButton1);
    sortButtons->addStretch(1);
    auto *sortGrid = new QGridLayout(sortBox);
    sortGrid->addWidget(lstSortOpts, 0, 0);
    sortGrid->addLayout(sortButtons, 0, 1);
    sortGrid->addWidget(lstSortStrings, 0, 2);
    sortGrid->addWidget(cboSortOrder, 1, 2);

    auto *whereBox = new QGroupBox(QStringLiteral("Select Clients Where"));
    lstWhereOpts = new QListWidget;
    lstWhereOpts->addItems(clientListWhereFields());
    lstWhereOpts->setSortingEnabled(true);
    cboQueryOpts = new QComboBox;
    cboQueryOpts->addItems(clientListOperators());
    txtClause = new QLineEdit;
    txtClause->setToolTip(QStringLiteral("The value the field is compared with"));
    SpeedButton2 = arrowButton(Qt::RightArrow, QStringLiteral("Add the condition"));
    SpeedButton3 = arrowButton(Qt::LeftArrow, QStringLiteral("Remove the condition"));
    lstWhereStrings = new QListWidget;
    auto *clause = new QVBoxLayout;
    clause->addStretch(1);
    clause->addWidget(cboQueryOpts);
    clause->addWidget(txtClause);
    auto *whereButtons = new QHBoxLayout;
    whereButtons->addWidget(SpeedButton2);
    whereButtons->addWidget(SpeedButton3);
    whereButtons->addStretch(1);
    clause->addLayout(whereButtons);
    clause->addStretch(1);
    auto *whereRow = new QHBoxLayout(whereBox);
    whereRow->addWidget(lstWhereOpts, 2);
    whereRow->addLayout(clause, 2);
    whereRow->addWidget(lstWhereStrings, 3);

    auto *tagBox = new QGroupBox(QStringLiteral("Tags"));
    txtInclude = new QLineEdit;
    txtExclude = new QLineEdit;
    txtInclude->setToolTip(QStringLiteral("Tags separated by commas: a person must have all of them"));
    txtExclude->setToolTip(QStringLiteral("Tags separated by commas: a person who has all of them is left out"));
    auto *tagGrid = new QGridLayout(tagBox);
    tagGrid->addWidget(new QLabel(QStringLiteral("Include Tag:")), 0, 0);
    tagGrid->addWidget(txtInclude, 0, 1);
    tagGrid->addWidget(new QLabel(QStringLiteral("Exclude Tag:")), 1, 0);
    tagGrid->addWidget(txtExclude, 1, 1);

    auto *styleBox = new QGroupBox(QStringLiteral("Style"));
    chkSimpleList = new QRadioButton(QStringLiteral("Simple List"));
    chkQuadrant = new QRadioButton(QStringLiteral("Quadrant Based"));
    chkSimpleList->setChecked(true);
    auto *styleColumn = new QVBoxLayout(styleBox);
    styleColumn->addWidget(chkSimpleList);
    styleColumn->addWidget(chkQuadrant);

    auto *lower = new QHBoxLayout;
    lower->addWidget(tagBox, 3);
    lower->addWidget(styleBox, 1);

    cmdPrint = new QPushButton(QStringLiteral("&Print / Preview"));
    cmdClose = new QPushButton(QStringLiteral("&Close"));
    auto *foot = new QHBoxLayout;
    foot->addStretch(1);
    foot->addWidget(cmdPrint);
    foot->addWidget(cmdClose);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(sortBox, 1);
    outer->addWidget(whereBox, 1);
    outer->addLayout(lower);
    outer->addLayout(foot);

    connect(cmdAddSort, &QToolButton::clicked, this, &TfrmCList::cmdAddSortClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmCList::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmCList::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmCList::SpeedButton3Click);
    // setChecked does not send clicked, so the default set above selects nothing in the project;
    // loadProject makes that first selection.
    connect(chkSimpleList, &QRadioButton::clicked, this, [this] { m_project.select(kSimpleReport); });
    connect(chkQuadrant, &QRadioButton::clicked, this, [this] { m_project.select(kQuadReport); });
    connect(cmdPrint, &QPushButton::clicked, this, &TfrmCList::cmdPrintClick);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    lstSortOpts->setCurrentRow(0);
    lstWhereOpts->setCurrentRow(0);
    resize(620, 640);

    m_storage = ui::attachPlacement(this, QStringLiteral("Client List"));
    if (m_storage) {
        m_storage->activate();
        restoreLists();
    }
}

// Defined here, where the types held by the unique_ptr members are complete.
TfrmCList::~TfrmCList() = default;

bool TfrmCList::SortExists(const QString &field) const
{
    return itemTexts(lstSortStrings).contains(field);
}

// A field is taken only once, as naming it again in ORDER BY would add nothing.
void TfrmCList::cmdAddSortClick()
{
    const QListWidgetItem *item = lstSortOpts->currentItem();
    if (item && !SortExists(item->text()))
        lstSortStrings->addItem(item->text());
}

void TfrmCList::SpeedButton1Click()
{
    const auto chosen = lstSortStrings->selectedItems();
    // Deleting a QListWidgetItem also takes it out of its list, so no separate removal is needed.
    if (!chosen.isEmpty())
        delete chosen.first();
}

void TfrmCList::SpeedButton2Click()
{
    const QListWidgetItem *item = lstWhereOpts->currentItem();
    if (!item)
        return;
    // The same field may be used again: a Greater Than and a Less Than on the zip code together
    // give a range.
    lstWhereStrings->addItem(conditionText({item->text(), GetOperator(cboQueryOpts->currentText()), txtClause->text()}));
}

void TfrmCList::SpeedButton3Click()
{
    const auto chosen = lstWhereStrings->selectedItems();
    if (!chosen.isEmpty())
        delete chosen.first();
}

// Lines that conditionFromText refuses are left out, so BuildMainQuery gets only allowed names and
// signs.
QList<ClientListCondition> TfrmCList::conditions() const
{
    QList<ClientListCondition> out;
    for (const QString &line : itemTexts(lstWhereStrings))
        if (const auto c = conditionFromText(line))
            out << *c;
    return out;
}

QStringList TfrmCList::sortFields() const
{
    return itemTexts(lstSortStrings);
}

void TfrmCList::BuildMainQuery()
{
    // The qualified name is needed because the member function of the same name hides the free
    // one. Index 1 is the second entry of the combo box, the descending order.
    const ClientListSql q = reportcenter::BuildMainQuery(conditions(), sortFields(), cboSortOrder->currentIndex() == 1);
    m_clientQuery->close();
    m_clientQuery->setSql(q.sql);
    m_clientQuery->setParams(q.params);
    m_clientQuery->open();
}

void TfrmCList::loadProject()
{
    // Set before the load, so a load that fails is not repeated by the next showing or print.
    m_projectTried = true;
    m_project.load(ReportProgramDir);
    m_project.select(kSimpleReport);
    if (chkQuadrant->isChecked())
        m_project.select(kQuadReport);
}

// Loads the project if no showing has done so, asks it whether the chosen design can be printed,
// and opens the query before the job starts. The job draws on the open query, so it is closed only
// after the try block, whether the job went well or ended in a caught error.
void TfrmCList::cmdPrintClick()
{
    if (!m_projectTried)
        loadProject();
    if (!m_project.readyToPrint(chkQuadrant->isChecked() ? kQuadReport : kSimpleReport, this))
        return;
    const QString include = txtInclude->text();
    const QString exclude = txtExclude->text();
    try {
        {
            ui::WaitCursor hourglass;
            BuildMainQuery();
        }
        // The filter refers to the local include and exclude texts, which were read once, so
        // typing in the boxes later does not change the tags of a job under way.
        report::DataSetConnection clients(*m_clientQuery, [&](db::DataSet &row) {
            return clientPassesTags(include, exclude, row.field(LCLIENT::Tag).asString());
        });
        const report::Connections connections {{kConnection, &clients}};
        m_lastJob = std::make_unique<report::PrintJob>(m_project.pageOptions(ReportOutput));
        m_lastJob->run([&](report::Report &r) { m_project.print(r, connections); });
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    } catch (const std::exception &e) {
        // An invalid_argument from BuildMainQuery ends up here and is shown instead of escaping
        // into Qt's event loop.
        ui::showError(QString::fromUtf8(e.what()), this);
    }
    m_clientQuery->close();
}

// Stored lines pass the same checks as the query's own, so unknown names and operators are
// dropped, and a sort field stored twice is taken once. A missing count reads as 0 and leaves the
// list empty.
void TfrmCList::restoreLists()
{
    const auto read = [this](const QString &key) {
        QStringList lines;
        const int count = m_storage->readInteger(key + QStringLiteral(".Count"), 0);
        for (int i = 0; i < count; ++i)
            lines << m_storage->readString(key + QStringLiteral(".Item%1").arg(i));
        return lines;
    };
    lstSortStrings->clear();
    for (const QString &line : read(kSortKey))
        if (const auto field = sortFieldFromText(line); field && !SortExists(*field))
            lstSortStrings->addItem(*field);
    lstWhereStrings->clear();
    for (const QString &line : read(kWhereKey))
        if (const auto c = conditionFromText(line))
            lstWhereStrings->addItem(conditionText(*c));
}

// Saving fewer lines than before does not touch the older .Item entries beyond them, but the count
// keeps restoreLists from reading those: after 5 lines and then 3, only .Item0 to .Item2 are read.
void TfrmCList::saveLists()
{
    if (!m_storage)
        return;
    const auto write = [this](const QString &key, const QStringList &lines) {
        m_storage->writeInteger(key + QStringLiteral(".Count"), int(lines.size()));
        for (int i = 0; i < lines.size(); ++i)
            m_storage->writeString(key + QStringLiteral(".Item%1").arg(i), lines.at(i));
    };
    write(kSortKey, itemTexts(lstSortStrings));
    write(kWhereKey, itemTexts(lstWhereStrings));
}

void TfrmCList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_projectTried)
        loadProject();
}

// The lists are saved only here, so a window destroyed without a close event leaves the stored
// lists as they were.
void TfrmCList::closeEvent(QCloseEvent *event)
{
    saveLists();
    m_clientQuery->close();
    QWidget::closeEvent(event);
}

} // namespace reportcenter
