/*
 * Reads the rows of one client from LCLIENT, drops those that the report type or the tags exclude,
 * and prints the rest as a table with a total. Both buttons end in run, which reads the members,
 * takes the group name from them and hands the list to PrintReport inside a print job. The columns
 * and the cells come from two separate functions and are matched by position alone. ClientID must
 * be set before a button is clicked; GroupName and RowCount are reset by each run and afterwards
 * describe the latest one.
 */
#include "reports/fmrptgroup.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "reports/reportconventions.h"
#include "reports/reportwindowparts.h"
#include "shell/core/appcontext.h"
#include "shell/core/utils.h"

namespace reports {

// Copies each row into a plain struct, so printing no longer depends on the query. A client
// without rows gives an empty list. Nothing is caught here; an exception travels up to run, which
// shows it.
QList<GroupMember> ReadGroupMembers(db::Database &clientData, int clientId, bool activeOnly)
{
    QString sql = QStringLiteral("SELECT DependentID, SearchName, Address1, Address2, City, State, ZipCode, PlusFour, "
                                 "PreferredPhone, PreferredPhoneName, DOB, Profile, Relationship, Tag, Status, Sex, "
                                 "StateCode FROM LCLIENT WHERE ClientID = :ClientID");
    // The condition covers the client's own row as well: when that row is not "A", the list holds
    // no member with DependentID 0. A blank or null Status is also left out.
    if (activeOnly)
        sql += QStringLiteral(" AND Status = 'A'");
    // DependentID settles the order of members with the same name, so repeated reports list them
    // alike.
    sql += QStringLiteral(" ORDER BY SearchName, DependentID");
    db::Query q(clientData, sql);
    q.setParam(QStringLiteral("ClientID"), clientId);
    q.open();
    QList<GroupMember> out;
    for (q.first(); !q.eof(); q.next()) {
        const auto s = [&q](const QString &name) { return q.field(name).asString(); };
        GroupMember m;
        m.DependentID = q.field(LCLIENT::DependentID).asInteger();
        m.SearchName = s(LCLIENT::SearchName);
        m.Address1 = s(LCLIENT::Address1);
        m.Address2 = s(LCLIENT::Address2);
        m.City = s(LCLIENT::City);
        m.State = s(LCLIENT::State);
        m.ZipCode = s(LCLIENT::ZipCode);
        m.PlusFour = s(LCLIENT::PlusFour);
        m.PreferredPhone = s(LCLIENT::PreferredPhone);
        m.PreferredPhoneName = s(LCLIENT::PreferredPhoneName);
        m.DOB = q.field(LCLIENT::DOB).asDate();
        m.Profile = s(LCLIENT::Profile);
        m.Relationship = s(LCLIENT::Relationship);
        m.Tag = s(LCLIENT::Tag);
        m.Status = s(LCLIENT::Status);
        m.Sex = s(LCLIENT::Sex);
        m.StateCode = s(LCLIENT::StateCode);
        out << m;
    }
    return out;
}

// Looks at the first character only, so "10" gives "Yes" just as "1" does. An empty code falls
// through to the blank result.
QString SmokerText(const QString &stateCode)
{
    if (stateCode.startsWith(QLatin1Char('0')))
        return QStringLiteral("No");
    if (stateCode.startsWith(QLatin1Char('1')))
        return QStringLiteral("Yes");
    if (stateCode.startsWith(QLatin1Char('2')))
        return QStringLiteral("???");
    return {};
}

// "Springfield", "IL", "62701" and the extension "1234" give "Springfield IL 62701-1234". An empty
// part still leaves its separating blank.
QString CityStateZip(const GroupMember &m)
{
    QString text = QStringList {m.City, m.State, m.ZipCode}.join(QLatin1Char(' '));
    if (!m.PlusFour.isEmpty())
        text += QLatin1Char('-') + m.PlusFour;
    return text;
}

bool GroupRowPrints(const GroupMember &m, GroupReportType type, const QString &tags)
{
    // DependentID 0 marks the client's own row. It is tested before the tags, so no tag text can
    // bring that row into the census.
    if (type == GroupReportType::Census && m.DependentID == 0)
        return false;
    return tags.isEmpty() || AllInCommaList(tags, m.Tag);
}

} // namespace reports

using namespace reports;
using report::Align;

namespace {

struct GroupColumn
{
    Column column;
    QString title;
};

// Each column starts 0.05 after the end of the one before: Name runs from 0.5 to 2.2 and Address 1
// begins at 2.25. Keep that gap when a width changes, which means moving every later column too.
// The address layout ends at 10.5 and the census at 8.0, which is why run turns the page for the
// first.
QList<GroupColumn> groupColumns(GroupReportType type)
{
    if (type == GroupReportType::NameAddress)
        return {{{0.5, 1.7, Align::Left}, QStringLiteral("Name")},
                {{2.25, 1.8, Align::Left}, QStringLiteral("Address 1")},
                {{4.1, 1.8, Align::Left}, QStringLiteral("Address 2")},
                {{5.95, 1.8, Align::Left}, QStringLiteral("City ST ZIP")},
                {{7.8, 1.0, Align::Left}, QStringLiteral("Telephone")},
                {{8.85, 0.8, Align::Left}, QStringLiteral("# Type")},
                {{9.7, 0.8, Align::Left}, QStringLiteral("Birthdate")}};
    return {{{0.5, 2.0, Align::Left}, QStringLiteral("Name")},
            {{2.55, 0.8, Align::Left}, QStringLiteral("Birthdate")},
            {{3.4, 1.2, Align::Left}, QStringLiteral("Profile")},
            {{4.65, 0.7, Align::Left}, QStringLiteral("Gender")},
            {{5.4, 0.7, Align::Left}, QStringLiteral("Zip Code")},
            {{6.15, 1.0, Align::Left}, QStringLiteral("Relationship")},
            {{7.2, 0.8, Align::Left}, QStringLiteral("Smoker")}};
}

// The cells must match groupColumns in number and order for the same type, because each one is
// printed at the next tab stop.
QStringList groupCells(const GroupMember &m, GroupReportType type)
{
    if (type == GroupReportType::NameAddress)
        return {m.SearchName, m.Address1, m.Address2, CityStateZip(m), m.PreferredPhone, m.PreferredPhoneName,
                storedDateText(m.DOB)};
    return {m.SearchName, storedDateText(m.DOB), m.Profile, m.Sex, m.ZipCode, m.Relationship, SmokerText(m.StateCode)};
}

} // namespace

TfmRptGroup::TfmRptGroup(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmRptGroup"));
    setWindowTitle(QStringLiteral("Group Reports"));

    // The captions stand in the order of the GroupReportType values, since run casts the item
    // index straight to that type.
    ReportType = makeRadioGroup(this, QStringLiteral("Report Type"),
                                {QStringLiteral(" &Name/Address"), QStringLiteral(" C&ensus")}, 0);
    IncludeTags = new QLineEdit(this);
    // Tags are kept in capitals; what is typed is shown as it will be compared.
    connect(IncludeTags, &QLineEdit::textEdited, this, [this](const QString &text) {
        // setText moves the cursor to the end, so its place is kept and put back; otherwise typing
        // in the middle of the text would jump. The signal is textEdited, which setText does not
        // emit, so the handler does not call itself.
        const int at = IncludeTags->cursorPosition();
        IncludeTags->setText(text.toUpper());
        IncludeTags->setCursorPosition(at);
    });
    ExcludeInactive1 = new QCheckBox(QStringLiteral("E&xclude Inactive"), this);
    ExcludeInactive1->setChecked(true);
    ExcludeInactive1->setToolTip(QStringLiteral("Do not print clients whose Status value = 'Inactive'"));

    auto *options = new QFormLayout;
    options->addRow(QStringLiteral("Include &Tag:"), IncludeTags);
    options->addRow(ExcludeInactive1);
    auto *top = new QHBoxLayout;
    top->addWidget(ReportType.box);
    top->addLayout(options, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addStretch();
    const QList<QPushButton *> buttons = ui::addFootButtons(
        this, layout,
        {.captions = {QStringLiteral("&Print"), QStringLiteral("&View"), QStringLiteral("&Close")},
         .firstIsDefault = false});
    PrintBtn = buttons.at(0);
    ViewBtn = buttons.at(1);
    CancelBtn = buttons.at(2);
    ViewBtn->setDefault(true);
    connect(ViewBtn, &QPushButton::clicked, this, &TfmRptGroup::ViewBtnClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TfmRptGroup::PrintBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    ReportType.items.at(0)->setFocus();

    PrintOutput.title = QStringLiteral("Group Report");
    PrintOutput.topMargin = 0.5;
    PrintOutput.leftMargin = 0.25;
    PrintOutput.rightMargin = 0.25;
    PrintOutput.bottomMargin = 0.25;
    PrintOutput.previewZoom = 100;
    PrintOutput.showSetupDialog = true;
    PrintOutput.parent = this;
    PrintOutput.destination = report::Destination::Printer;
    // The copy is taken after all common settings are made, leaving the destination as the only
    // difference. Orientation is missing here because run chooses it for each report.
    ViewOutput = PrintOutput;
    ViewOutput.destination = report::Destination::Preview;
}

TfmRptGroup::~TfmRptGroup() = default;

void TfmRptGroup::PrintBtnClick()
{
    run(PrintOutput);
}

void TfmRptGroup::ViewBtnClick()
{
    run(ViewOutput);
}

// The options come by value, so setting the orientation leaves PrintOutput and ViewOutput as they
// were.
void TfmRptGroup::run(report::PrintOptions options)
{
    // With no item selected the index is negative, and max turns that into 0, Name/Address.
    const auto type = GroupReportType(std::max(0, ReportType.itemIndex()));
    options.orientation = type == GroupReportType::NameAddress ? QPageLayout::Landscape : QPageLayout::Portrait;
    RowCount = 0;
    GroupName.clear();
    try {
        const QList<GroupMember> members = ReadGroupMembers(m_ctx.dbPELK, ClientID, ExcludeInactive1->isChecked());
        // The name is taken from the unfiltered list, so the census can still show it in the page
        // header. It stays empty when the own row was not read.
        for (const GroupMember &m : members)
            if (m.DependentID == 0)
                GroupName = m.SearchName;
        // The job is held in a member so that lastJob() can still be asked about it after the run;
        // the former job is released here.
        m_lastJob = std::make_unique<report::PrintJob>(options);
        m_lastJob->run([this, &members](report::Report &r) { PrintReport(r, members); });
    } catch (const std::exception &e) {
        showFailure(e, this);
    }
}

void TfmRptGroup::PrintReport(report::Report &r, const QList<GroupMember> &members)
{
    const auto type = GroupReportType(std::max(0, ReportType.itemIndex()));
    const QString agency = m_ctx.DBagentName();
    const QString title = QStringLiteral("Group Report - ") +
                          (type == GroupReportType::NameAddress ? QStringLiteral("Name And Address")
                                                                : QStringLiteral("Census"));
    const QString group = GroupName;
    // The texts are captured by value because the header is called again for later pages.
    r.setPageHeader([agency, title, group](report::Report &r) {
        // A page can start between rows, so the header must hand back the font and tabs the table
        // was using.
        keepFontAndTabs(r, [&] {
            r.setFont(QStringLiteral("Arial"), 12);
            r.setBold(true);
            r.newLine();
            printHeaderLine(r, agency);
            r.newLine();
            r.printCenter(title, r.pageWidth() / 2);
            r.newLine();
            r.printCenter(group, r.pageWidth() / 2);
            r.newLines(2);
        });
    });

    const QList<GroupColumn> columns = groupColumns(type);
    QList<Column> set;
    QStringList titles;
    for (const GroupColumn &c : columns) {
        set << c.column;
        titles << c.title;
    }
    const Heading heading = [&](report::Report &r) {
        r.ensureLines(1);
        setColumns(r, 0, set, Fit::Uncut);
        r.setFont(QStringLiteral("Arial"), 10);
        r.setBold(true);
        for (const QString &t : titles)
            r.printTab(t);
        r.newLine();
        r.setBold(false);
    };
    // The first heading is printed directly; the registration below serves the pages that follow.
    heading(r);
    RepeatedHeading repeat(r);
    repeat.set(heading);

    const QString tags = IncludeTags->text();
    int count = 0;
    for (const GroupMember &m : members) {
        if (!GroupRowPrints(m, type, tags))
            continue;
        ++count;
        r.ensureLines(1);
        // The columns are set after ensureLines, since a new page started there may print the
        // heading, which sets columns of its own.
        setColumns(r, 0, set);
        r.setFont(QStringLiteral("Arial"), 10);
        r.setBold(m.DependentID == 0);
        for (const QString &cell : groupCells(m, type))
            r.printTab(cell);
        r.setBold(false);
        r.newLine();
        r.checkCancelled();
    }
    // The heading refers to the local lists set and titles, so it is withdrawn before they go out
    // of scope.
    repeat.clear();

    r.setBold(true);
    r.setUnderline(true);
    r.newLine();
    r.printTab(QStringLiteral("TOTAL: %1").arg(count));
    r.newLine();
    r.setBold(false);
    r.setUnderline(false);
    // Stored only at the end, so a report that breaks off leaves the 0 set by run.
    RowCount = count;
}

void ShowGroupReports(AppContext &ctx, QWidget *parent, int clientId)
{
    TfmRptGroup dlg(ctx, parent);
    dlg.ClientID = clientId;
    dlg.exec();
}
