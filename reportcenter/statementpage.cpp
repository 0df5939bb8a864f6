/*
 * Prints the parts that client statements share: the title with names and address, the broker and
 * agent block, and the disclaimer with the date. The read functions fill plain structs from the
 * database, the line functions turn those into text, and the print functions place the text on the
 * page. The header and broker parts replace the page's tabs and leave their own behind, so code
 * that prints after them must set its tabs again; the disclaimer puts tabs and font back.
 */
#include "reportcenter/statementpage.h"

#include "fieldnames/clientdata.h"
#include "fieldnames/system.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/report/report.h"
#include "reportcenter/sectionfonts.h"

namespace reportcenter {

namespace {

// Slots of the report's saved tabs and fonts that the furniture borrows.
constexpr int kBodySlot = 8101;

// Room between the header's rule and the line it underlines.
constexpr double kRuleGap = 0.02;
// Shared by the rule under the title and the broker's column, so the two start at the same place.
constexpr double kLeftEdge = 0.5;

} // namespace

// Each part brings its own separator, so a missing one leaves no gap: "Ann", "B", "Lee" gives "Ann
// B. Lee", and without the initial "Ann Lee".
QString personNameLine(const StatementPerson &p)
{
    QString line;
    if (!p.FirstName.isEmpty())
        line += p.FirstName + QLatin1Char(' ');
    if (!p.MI.isEmpty())
        line += p.MI + QStringLiteral(". ");
    return line + p.LastName;
}

// A full address gives "Salem, OR 97301-1234"; without the last part the hyphen goes too, giving
// "Salem, OR 97301".
QString personCityLine(const StatementPerson &p)
{
    QString line;
    if (!p.City.isEmpty())
        line += p.City + QStringLiteral(", ");
    if (!p.State.isEmpty())
        line += p.State;
    if (!p.ZipCode.isEmpty())
        line += QLatin1Char(' ') + p.ZipCode;
    if (!p.PlusFour.isEmpty())
        line += QLatin1Char('-') + p.PlusFour;
    return line;
}

// Gives two or three lines. The first address line and the city line are there even when empty;
// only an empty second address line is left out.
QStringList personAddressLines(const StatementPerson &p)
{
    QStringList lines{p.Address1};
    if (!p.Address2.isEmpty())
        lines << p.Address2;
    lines << personCityLine(p);
    return lines;
}

QString brokerCityLine(const BrokerDealer &b)
{
    // An empty broker-dealer leaves the line empty, not two blanks.
    return (b.City + QLatin1Char(' ') + b.State + QLatin1Char(' ') + b.ZipCode).trimmed();
}

QString plainCityLine(const QString &city, const QString &state, const QString &zipCode)
{
    // A missing broker-dealer or address prints nothing rather than a lone comma.
    if (city.isEmpty() && state.isEmpty() && zipCode.isEmpty())
        return {};
    return city + QStringLiteral(", ") + state + QLatin1Char(' ') + zipCode;
}

bool needsNewPage(int linesLeft, int disclaimerLines, int needed)
{
    // With 3 disclaimer lines and 4 lines needed the limit is 9: 9 lines left still fit, 8 start a
    // new page. The extra two leave room for the date that printDisclaimer adds below its lines.
    return linesLeft < disclaimerLines + needed + 2;
}

report::FontSpec disclaimerFont()
{
    report::FontSpec f;
    f.name = QStringLiteral("Arial");
    f.size = 8;
    return f;
}

// Prints every person's name but only the first person's address. It ends on the last printed line
// without moving off it, so whatever follows must start with a new line.
void printReportHeader(report::Report &r, const SectionFonts &fonts, const StatementLayout &layout,
                       const QList<StatementPerson> &persons)
{
    r.clearTabs();
    r.setTopMargin(0.5);
    r.setTab(layout.centre, report::Align::Center);
    fonts.apply(r, Section::ReportTitle);
    r.newLine();
    r.printTab(layout.title);
    // The rule runs under the title's line, clear of its descenders.
    const double ruleY = r.lineBottom() + kRuleGap;
    fonts.apply(r, Section::clientInformation);
    if (layout.ruleUnderTitle)
        r.rule(kLeftEdge, layout.rightEdge, ruleY);
    // The rule's height was taken from the title's line, so it has to be computed before this
    // moves on.
    r.newLines(2);
    for (const StatementPerson &p : persons) {
        r.printTab(personNameLine(p));
        r.newLine();
    }
    if (persons.isEmpty())
        return;
    const StatementPerson &first = persons.first();
    r.printTab(first.Address1);
    r.newLine();
    if (!first.Address2.isEmpty()) {
        r.printTab(first.Address2);
        r.newLine();
    }
    r.printTab(layout.plainCityLines ? plainCityLine(first.City, first.State, first.ZipCode) : personCityLine(first));
}

// Fills two columns line by line. On a shared line left() must come before right(), since each
// call moves on to the next tab. Like the header, it ends without a new line.
void printBrokerInfo(report::Report &r, const SectionFonts &fonts, const StatementLayout &layout,
                     const BrokerDealer &broker, const StatementAgent &agent)
{
    r.setTopMargin(0.5);
    r.clearTabs();
    r.setTab(kLeftEdge, report::Align::Left);
    r.setTab(layout.rightEdge, report::Align::Right);
    // The columns use different section fonts, so each helper sets its font before every text.
    const auto left = [&](const QString &text) {
        fonts.apply(r, Section::brokerInformation);
        r.printTab(text);
    };
    const auto right = [&](const QString &text) {
        fonts.apply(r, Section::AgentInformation);
        r.printTab(text);
    };
    r.newLines(layout.linesBeforeAgent);
    fonts.apply(r, Section::AgentInformation);
    // Skips the left tab, so that the heading lands in the agent's column.
    r.tab();
    r.printTab(QStringLiteral("Agent / Representative"));
    r.newLine();
    left(broker.Name);
    right(agent.Name);
    r.newLine();
    // When the layout asks for it and there is no contact, the first address line moves up beside
    // the agent's phone instead of leaving that place empty.
    const bool addressUp = layout.brokerAddressBesideAgentPhone && broker.Contact.isEmpty();
    left(addressUp ? broker.Address1 : broker.Contact);
    right(agent.Phone1);
    r.newLine();
    if (layout.plainCityLines) {
        left(broker.Address1);
        r.newLine();
        // An empty text is still printed and the line still ends, so the phone number below keeps
        // its position.
        left(layout.brokerCityOnlyWhenSet && broker.City.isEmpty()
                 ? QString()
                 : plainCityLine(broker.City, broker.State, broker.ZipCode));
    } else {
        for (const QString *line : {&broker.Address1, &broker.Address2}) {
            // Compares addresses, not texts: only the Address1 field already printed above is
            // skipped, and an Address2 with the same wording still prints. Unless the layout skips
            // empty lines, an empty address leaves a blank line.
            if ((addressUp && line == &broker.Address1) || (layout.skipEmptyBrokerAddress && line->isEmpty()))
                continue;
            left(*line);
            r.newLine();
        }
        left(brokerCityLine(broker));
    }
    r.newLine();
    left(broker.Phone1);
}

void printDisclaimer(report::Report &r, const StatementLayout &layout, const QStringList &lines, const QDate &date,
                     bool atFoot)
{
    // The caller's tabs and font are parked in one fixed slot until the end, so the body can go on
    // printing with them. Body code must not keep its own in the same slot.
    r.saveTabs(kBodySlot);
    r.saveFont(kBodySlot);
    r.setFontSpec(disclaimerFont());
    // The block: every line and the date under them.
    const int block = int(lines.size()) + 1;
    if (r.linesLeft() < block) {
        // Not even the block fits under the body: it opens the next page rather than running
        // past the bottom margin.
        r.newPage();
        // Set again after the page change, so the block prints in this font whatever the new page
        // starts with.
        r.setFontSpec(disclaimerFont());
    }
    if (atFoot) {
        // Moves down until just the block and the layout's foot room are left. With 3 lines the
        // block is 4, so a foot room of 1 stops at 5 lines left.
        while (r.linesLeft() > block + layout.disclaimerFootRoom)
            r.newLine();
    } else {
        // Puts up to two blank lines above the block, but never at the cost of the block itself:
        // with a block of 4 and 5 lines left, only one is added.
        for (int i = 0; i < 2 && r.linesLeft() > block; ++i)
            r.newLine();
    }
    r.clearTabs();
    r.setTab(layout.centre, report::Align::Center);
    for (const QString &line : lines) {
        r.printTab(line);
        r.newLine();
    }
    r.printTab(date.toString(QStringLiteral("MM/dd/yyyy")));
    r.restoreTabs(kBodySlot);
    r.restoreFont(kBodySlot);
}

// Call this before printing the next `needed` lines. When they do not fit, it closes the page with
// the disclaimer and starts another; true tells the caller that the page has changed.
bool checkForNewPage(report::Report &r, const StatementLayout &layout, const QStringList &disclaimer,
                     const QDate &date, int needed, const std::function<void(report::Report &)> &bodyHeader)
{
    if (!needsNewPage(r.linesLeft(), int(disclaimer.size()), needed))
        return false;
    printDisclaimer(r, layout, disclaimer, date, false);
    r.newPage();
    // The header may leave bold, underline or italic switched on, so these are turned off for the
    // rows that follow. Typeface and size stay as the header set them. Without a header function
    // the styles are left alone.
    if (bodyHeader) {
        bodyHeader(r);
        r.newLine();
        r.setBold(false);
        r.setUnderline(false);
        r.setItalic(false);
    }
    return true;
}

// Reads the row the data set stands on and does not move it. The row must carry all the LCLIENT
// columns named here, so a query has to select them.
StatementPerson personFromRow(db::DataSet &row)
{
    StatementPerson p;
    p.ClientID = row.field(LCLIENT::ClientID).asInteger();
    p.DependentID = row.field(LCLIENT::DependentID).asInteger();
    p.SearchName = row.field(LCLIENT::SearchName).asString();
    p.FirstName = row.field(LCLIENT::FirstName).asString();
    p.MI = row.field(LCLIENT::MI).asString();
    p.LastName = row.field(LCLIENT::LastName).asString();
    p.Address1 = row.field(LCLIENT::Address1).asString();
    p.Address2 = row.field(LCLIENT::Address2).asString();
    p.City = row.field(LCLIENT::City).asString();
    p.State = row.field(LCLIENT::State).asString();
    p.ZipCode = row.field(LCLIENT::ZipCode).asString();
    p.PlusFour = row.field(LCLIENT::PlusFour).asString();
    p.AgentName = row.field(LCLIENT::AgentName).asString();
    return p;
}

StatementPerson readPerson(db::Database &clientData, int clientId, int dependentId)
{
    db::Query q(clientData, QStringLiteral("SELECT * FROM LCLIENT WHERE ClientID = :C AND DependentID = :D"));
    q.setParam(QStringLiteral("C"), clientId);
    q.setParam(QStringLiteral("D"), dependentId);
    q.open();
    // A person who is not found keeps the requested ids, with nothing read for the other fields,
    // so callers cannot tell from the ids whether a record exists.
    if (q.isEmpty()) {
        StatementPerson p;
        p.ClientID = clientId;
        p.DependentID = dependentId;
        return p;
    }
    return personFromRow(q);
}

BrokerDealer readBroker(db::Database &system)
{
    db::Table t(system, QStringLiteral("BROKERS"));
    t.setIndexName(QStringLiteral("idxPrimaryKey"));
    t.setReadOnly(true);
    t.open();
    BrokerDealer b;
    // Only the first record in the order of the index is used; further brokers are ignored. An
    // empty table gives a BrokerDealer with nothing filled in.
    t.first();
    if (t.isEmpty())
        return b;
    b.Name = t.field(BROKERS::Name).asString();
    b.Contact = t.field(BROKERS::Contact).asString();
    b.Address1 = t.field(BROKERS::Address1).asString();
    b.Address2 = t.field(BROKERS::Address2).asString();
    b.City = t.field(BROKERS::City).asString();
    b.State = t.field(BROKERS::State).asString();
    b.ZipCode = t.field(BROKERS::ZipCode).asString();
    b.Phone1 = t.field(BROKERS::Phone1).asString();
    return b;
}

StatementAgent readAgent(db::Database &clientData, const QString &name)
{
    db::Query q(clientData, QStringLiteral("SELECT Name, Phone1 FROM COMAGENT WHERE Name = :Name"));
    q.setParam(QStringLiteral("Name"), name);
    q.open();
    // An unknown name is no error: the agent comes back with nothing filled in.
    if (q.isEmpty())
        return {};
    // The values are matched to the struct by position, so they must stay in the order of its
    // fields.
    return {q.field(COMAGENT::Name).asString(), q.field(COMAGENT::Phone1).asString()};
}

} // namespace reportcenter
