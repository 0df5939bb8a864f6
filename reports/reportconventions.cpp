/*
 * Holds the shared building blocks of the printed reports: number and date texts, tab columns,
 * page header line, section heading and the person block of a client. Data for the block runs from
 * ReadHousehold, whose rows come in a chosen order, through ClientBlockPerson, which picks an
 * index into them, to PrintClientBlock, which prints that row. The tab stops and the font are
 * state of the report object itself, so a routine that sets them changes what later lines look
 * like. RepeatedHeading therefore prints through keepFontAndTabs, as its heading can come in the
 * middle of a section.
 */
#include "reports/reportconventions.h"

#include "fieldnames/clientdata.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/report/picture.h"
#include "shell/core/utils.h"

namespace reports {

using report::Align;

QString moneyText(db::Currency value)
{
    return report::formatCurrency(QString::fromLatin1(MoneyPattern), value);
}

QString wholeDollarText(db::Currency value)
{
    return report::formatCurrency(QString::fromLatin1(WholeDollarPattern), value);
}

QString rateText(double value)
{
    return report::formatNumber(QString::fromLatin1(RatePattern), value);
}

// 30 December 1899 is day zero of the OLE date format. QDate takes it as a valid date, so the
// validity test alone would let it through and it would be printed.
bool isNoDate(const QDate &date)
{
    return !date.isValid() || date == QDate(1899, 12, 30);
}

QString storedDateText(const QDate &date)
{
    return isNoDate(date) ? QString() : report::shortDate(date);
}

QString slashDateText(const QDate &date)
{
    return isNoDate(date) ? QString() : report::formatDate(QStringLiteral("mm/dd/yyyy"), date);
}

// Reads the clock at each call, so the text follows the day of printing and not the day a report
// was set up.
QString headerDateText()
{
    return report::formatDate(QStringLiteral("mmmm d, yyyy"), os::today());
}

// The old stops are cleared first, so calling this again with fewer columns leaves none of the
// earlier ones behind. Stops are set in list order, and the shift moves only the position: a
// column at 0.5 in with a shift of 0.25 starts at 0.75 and keeps its width.
void setColumns(report::Report &r, double shift, const QList<Column> &columns, Fit fit)
{
    r.clearTabs();
    for (const Column &c : columns) {
        report::TabStop tab;
        tab.pos = c.pos + shift;
        tab.align = c.align;
        tab.width = c.width;
        tab.margin = ColumnMargin;
        tab.cut = fit == Fit::Cut;
        r.setTab(tab);
    }
}

void printHeaderLine(report::Report &r, const QString &centred)
{
    r.printLeft(headerDateText(), 0.5);
    r.printCenter(centred, r.pageWidth() / 2);
    r.printRight(QStringLiteral("Page %1").arg(r.pageNumber()), r.pageWidth() - 0.75);
}

// The font and the tab stops are copied before the callback runs, since it may replace both
// through the same report. They are put back only when the callback returns normally; an exception
// passes through without restoring them.
void keepFontAndTabs(report::Report &r, const std::function<void()> &print)
{
    const report::FontSpec font = r.font();
    const QList<report::TabStop> tabs = r.tabs();
    print();
    r.setFontSpec(font);
    r.clearTabs();
    for (const report::TabStop &t : tabs)
        r.setTab(t);
}

// The registered callback holds a pointer to this object and looks at m_heading when a page
// starts, so a later set or clear works without registering again. That pointer is also why the
// class cannot be copied.
RepeatedHeading::RepeatedHeading(report::Report &r) : m_r(r)
{
    m_id = r.addContinuationHeader([this](report::Report &r) {
        if (m_heading)
            keepFontAndTabs(r, [this, &r] { m_heading(r); });
    });
}

// Takes the callback out before the object it points to is gone. The report must outlive this
// object, as it is used here once more.
RepeatedHeading::~RepeatedHeading()
{
    m_r.removeContinuationHeader(m_id);
}

// ---- persons -------------------------------------------------------------------------------------

QList<PersonRow> ReadHousehold(db::Database &clientData, int clientId, bool activeOnly, PersonOrder order)
{
    QString sql = QStringLiteral("SELECT * FROM LCLIENT WHERE ClientID = :ClientID");
    if (activeOnly)
        sql += QStringLiteral(" AND Status = 'A'");
    // DependentID ends the name order too, so persons with equal names and birthdates still come
    // out in a fixed order.
    sql += order == PersonOrder::ByName ? QStringLiteral(" ORDER BY LastName, FirstName, MI, DOB, DependentID")
                                        : QStringLiteral(" ORDER BY ClientID, DependentID");
    db::Query q(clientData, sql);
    q.setParam(QStringLiteral("ClientID"), clientId);
    q.open();
    QList<PersonRow> rows;
    for (q.first(); !q.eof(); q.next()) {
        const auto s = [&q](const QString &name) { return q.field(name).asString(); };
        PersonRow p;
        p.ClientID = q.field(LCLIENT::ClientID).asInteger();
        p.DependentID = q.field(LCLIENT::DependentID).asInteger();
        p.FirstName = s(LCLIENT::FirstName);
        p.MI = s(LCLIENT::MI);
        p.LastName = s(LCLIENT::LastName);
        p.Company = s(LCLIENT::Company);
        p.Address1 = s(LCLIENT::Address1);
        p.Address2 = s(LCLIENT::Address2);
        p.City = s(LCLIENT::City);
        p.State = s(LCLIENT::State);
        p.ZipCode = s(LCLIENT::ZipCode);
        p.PlusFour = s(LCLIENT::PlusFour);
        p.Aaddress1 = s(LCLIENT::Aaddress1);
        p.Aaddress2 = s(LCLIENT::Aaddress2);
        p.Acity = s(LCLIENT::Acity);
        p.Astate = s(LCLIENT::Astate);
        p.AzipCode = s(LCLIENT::AzipCode);
        p.AplusFour = s(LCLIENT::AplusFour);
        p.PrintAltAddress = q.field(LCLIENT::PrintAltAddress).asBoolean();
        p.Home = s(LCLIENT::Home);
        p.Office = s(LCLIENT::Office);
        p.OfficeExt = s(LCLIENT::OfficeExt);
        p.Fax = s(LCLIENT::Fax);
        p.Cellular = s(LCLIENT::Cellular);
        p.Email = s(LCLIENT::Email);
        p.SSN = s(LCLIENT::SSN);
        p.TaxId = s(LCLIENT::TaxId);
        p.DOB = q.field(LCLIENT::DOB).asDate();
        p.PreferredPhone = s(LCLIENT::PreferredPhone);
        p.PreferredPhoneName = s(LCLIENT::PreferredPhoneName);
        p.Relationship = s(LCLIENT::Relationship);
        p.EmployDate = q.field(LCLIENT::EmployDate).asDate();
        p.EnableGroup = q.field(LCLIENT::EnableGroup).asBoolean();
        p.Status = s(LCLIENT::Status);
        rows << p;
    }
    return rows;
}

// Only the last name decides between person and company: a row with a first name but no last name
// gives the company. The middle part is left out when empty, so that no double blank appears
// between first and last name.
QString OwnerName(const QString &first, const QString &mi, const QString &last, const QString &company)
{
    if (last.isEmpty())
        return company;
    QStringList parts {first};
    if (!mi.isEmpty())
        parts << mi;
    parts << last;
    return parts.join(QLatin1Char(' '));
}

QString OwnerName(const PersonRow &p)
{
    return OwnerName(p.FirstName, p.MI, p.LastName, p.Company);
}

// Returns an index into rows, valid only while that list stays unchanged. The result depends on
// the rows' order, so rows read ByName can give another person than rows read ByKey.
std::optional<int> ClientBlockPerson(const QList<PersonRow> &rows, const QList<MemberKey> &selected)
{
    const auto isSelected = [&selected](const PersonRow &p) {
        return selected.contains(MemberKey {p.ClientID, qint16(p.DependentID)});
    };
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).DependentID == 0 && isSelected(rows.at(i)))
            return i;
    // Reached only when the client's own row is absent or not selected. With rows 0, 1, 2 and
    // dependents 1 and 2 selected, row 0 is taken because two keys are selected; with only 2
    // selected, rows 0 and 1 fail and row 2 is taken. The count covers all keys in the selection,
    // also those without a row here.
    for (int i = 0; i < rows.size(); ++i)
        if (isSelected(rows.at(i)) || (selected.size() > 1 && rows.at(i).DependentID == 0))
            return i;
    return std::nullopt;
}

// Characters after the ninth are dropped: "123456789" gives "12-3456789". The input must come
// without a hyphen, since the split goes by position.
QString TaxIdText(const QString &taxId)
{
    return taxId.left(2) + QLatin1Char('-') + taxId.mid(2, 7);
}

QString BirthdateAgeText(const QDate &dob)
{
    if (isNoDate(dob))
        return {};
    return QStringLiteral("%1  (%2)").arg(storedDateText(dob)).arg(AgeInYears(dob));
}

void PrintClientBlock(report::Report &r, double shift, const PersonRow &p, bool demographics)
{
    r.setFont(QStringLiteral("Arial"), 12);
    r.setBold(true);
    // Each column ends 0.05 in before the next begins: 0.5 + 2.0 = 2.5 against 2.55, and 6.1 + 2.1
    // = 8.2 against 8.25. Labels are right-aligned and values left-aligned, so each pair meets at
    // that gap.
    setColumns(r, shift,
               {{0.5, 2.0, Align::Right}, {2.55, 3.5, Align::Left}, {6.1, 2.1, Align::Right}, {8.25, 2.3, Align::Left}});
    // Empty values are printed as well, so the four calls stay matched to the four tab stops.
    const auto line = [&r](const QString &l1, const QString &v1, const QString &l2, const QString &v2) {
        r.printTab(l1);
        r.printTab(v1);
        r.printTab(l2);
        r.printTab(v2);
        r.newLine();
    };
    if (demographics) {
        // One flag switches the whole address, from both street lines to the ZIP code and its
        // extension, so the two addresses are never mixed.
        const bool alt = p.PrintAltAddress;
        const QString zip = alt ? p.AzipCode : p.ZipCode;
        const QString plusFour = alt ? p.AplusFour : p.PlusFour;
        QString office = p.Office;
        if (!p.OfficeExt.isEmpty())
            office += QStringLiteral(" x.") + p.OfficeExt;
        line(QStringLiteral("CLIENT NAME:"), OwnerName(p), QStringLiteral("HOME PHONE:"), p.Home);
        line(QStringLiteral("COMPANY:"), p.Company, QStringLiteral("OFFICE PHONE:"), office);
        line(QStringLiteral("ADDRESS 1:"), alt ? p.Aaddress1 : p.Address1, QStringLiteral("FAX:"), p.Fax);
        line(QStringLiteral("ADDRESS 2:"), alt ? p.Aaddress2 : p.Address2, QStringLiteral("CELLULAR:"), p.Cellular);
        line(QStringLiteral("CITY:"), alt ? p.Acity : p.City, QStringLiteral("SOCIAL SECURITY #:"), p.SSN);
        line(QStringLiteral("STATE:"), alt ? p.Astate : p.State, QStringLiteral("TAX ID:"), TaxIdText(p.TaxId));
        line(QStringLiteral("ZIP CODE:"), plusFour.isEmpty() ? zip : zip + QLatin1Char('-') + plusFour,
             QStringLiteral("BIRTHDATE (AGE):"), BirthdateAgeText(p.DOB));
        line(QStringLiteral("PREFERRED PHONE:"),
             QStringLiteral("%1 (%2)").arg(p.PreferredPhone, p.PreferredPhoneName.left(1)),
             QStringLiteral("E-MAIL:"), p.Email);
    } else {
        r.printTab(QStringLiteral("CLIENT NAME:"));
        r.printTab(OwnerName(p));
        r.newLine();
        if (!p.Company.isEmpty()) {
            r.printTab(QStringLiteral("COMPANY:"));
            r.printTab(p.Company);
            r.newLine();
        }
        r.newLine();
    }
    r.setBold(false);
}

} // namespace reports
