/*
 * Reads the stock, variable annuity and variable life transactions of a date range, completes each
 * row with its person and its holding or contract, and prints those that pass the tests as blotter
 * lines, on paper or as HTML. forEachTrade drives the work: it fills a Trade, asks passesTests,
 * and hands the survivors to a callback that turns them into cells and prints them. The column
 * lists and the cell lists must agree in order, since cells are matched to columns by position
 * alone. Tabs and font are state kept in the report, so a caller prints the heading first, which
 * leaves the tabs the lines need, and then the lines. Section fonts come from BlotterFonts, which
 * keeps the colour as a stored number apart from the rest of the font.
 */
#include "reportcenter/blotter.h"

#include <cmath>

#include <QFont>
#include <QHash>
#include <QLocale>

#include "platform/db/database.h"
#include "platform/db/query.h"

namespace reportcenter {

// ---- colours -------------------------------------------------------------------------------

QString htmlColorCode(quint32 stored)
{
    // A system colour does not fit six digits; the page cannot know the viewer's colours, so it
    // gets black, which is what the window-text colour nearly always is.
    if (stored > 0xFFFFFF)
        return QStringLiteral("000000");
    // Stored colours hold blue in the high byte and red in the low one, so the pairs are swapped
    // for HTML. 0x800000 pads to "800000" and comes out as "000080", a dark blue. The zero padding
    // matters: without it a small value such as 0xFF would be too short to cut into pairs.
    const QString bgr = QStringLiteral("%1").arg(stored, 6, 16, QLatin1Char('0')).toUpper();
    return bgr.mid(4, 2) + bgr.mid(2, 2) + bgr.mid(0, 2);
}

// Goes through the HTML code so that screen and page agree, including black for a system colour.
QColor colorOfStored(quint32 stored)
{
    return QColor(QLatin1Char('#') + htmlColorCode(stored));
}

// The reverse of colorOfStored for plain colours: pure red (255, 0, 0) gives 0x0000FF, which is
// 255. The result never exceeds 0xFFFFFF, so a system colour that has passed through a QColor
// comes back as plain black, 0.
quint32 storedColorOf(const QColor &color)
{
    return quint32(color.blue()) << 16 | quint32(color.green()) << 8 | quint32(color.red());
}

// ---- section fonts -------------------------------------------------------------------------

QStringList blotterSectionNames()
{
    // The position in this list is not the number that sectionOfCanvasNumber takes: index 2 here
    // is "Agent Info", while canvas number 2 is the column header.
    return {QStringLiteral("Report Header"), QStringLiteral("Broker Info"),   QStringLiteral("Agent Info"),
            QStringLiteral("Column Header"), QStringLiteral("Report Body"), QStringLiteral("Product Header")};
}

// Translates by an explicit table, because the numbers follow an order of their own. A number
// outside 0 to 5 gives no section, so the caller must test the result before using it.
std::optional<BlotterSection> sectionOfCanvasNumber(int number)
{
    switch (number) {
    case 0: return BlotterSection::ReportHeader;
    case 1: return BlotterSection::BrokerInfo;
    case 2: return BlotterSection::ColumnHeader;
    case 3: return BlotterSection::ReportBody;
    case 4: return BlotterSection::AgentInfo;
    case 5: return BlotterSection::ProductHeader;
    default: return std::nullopt;
    }
}

namespace {

// Underline and strike-out are not parameters; they keep the defaults of SectionFont. The colour
// goes in beside the spec, not into it, as BlotterFonts::spec expects.
SectionFont makeFont(const char *name, double size, bool bold, bool italic, quint32 color)
{
    SectionFont f;
    f.spec.name = QString::fromLatin1(name);
    f.spec.size = size;
    f.spec.bold = bold;
    f.spec.italic = italic;
    f.color = color;
    return f;
}

} // namespace

// The fonts used until setFont changes one. The enum value is the array index, so a new section
// needs both a slot in m_fonts and a line here.
BlotterFonts::BlotterFonts()
{
    m_fonts[size_t(BlotterSection::ReportHeader)] = makeFont("Arial", 14, false, true, StoredColor::Navy);
    m_fonts[size_t(BlotterSection::BrokerInfo)] = makeFont("Times New Roman", 10, true, true, StoredColor::WindowText);
    m_fonts[size_t(BlotterSection::AgentInfo)] = makeFont("Times New Roman", 10, true, true, StoredColor::WindowText);
    m_fonts[size_t(BlotterSection::ColumnHeader)] = makeFont("Arial", 10, true, false, StoredColor::Teal);
    m_fonts[size_t(BlotterSection::ReportBody)] = makeFont("Arial", 8, false, false, StoredColor::WindowText);
    m_fonts[size_t(BlotterSection::ProductHeader)] = makeFont("MS Sans Serif", 10, true, false, StoredColor::Red);
}

// Merges the two halves of a section's font: the copy gets its colour from the stored number, so
// whatever colour the kept spec carries is overwritten. Printing code should take fonts from here
// and not from font() directly.
report::FontSpec BlotterFonts::spec(BlotterSection section) const
{
    report::FontSpec s = font(section).spec;
    s.color = colorOfStored(font(section).color);
    return s;
}

// A QFont carries no colour, so the fields are copied one by one and the section's stored colour
// stays as it was.
void BlotterFonts::setFont(BlotterSection section, const QFont &qfont)
{
    SectionFont &f = m_fonts[size_t(section)];
    const report::FontSpec chosen = report::fontSpecOf(qfont);
    f.spec.name = chosen.name;
    f.spec.size = chosen.size;
    f.spec.bold = chosen.bold;
    f.spec.italic = chosen.italic;
    f.spec.underline = chosen.underline;
    f.spec.strikeOut = chosen.strikeOut;
}

// Writes name, size, style letters and decimal colour, parted by commas. Arial 10 bold in stored
// colour 255 becomes "Arial,10,B,255"; a plain font leaves the third part empty but keeps its
// comma, because fromText insists on four parts.
QString BlotterFonts::toText(const SectionFont &font)
{
    QString style;
    if (font.spec.bold)
        style += QLatin1Char('B');
    if (font.spec.italic)
        style += QLatin1Char('I');
    if (font.spec.underline)
        style += QLatin1Char('U');
    if (font.spec.strikeOut)
        style += QLatin1Char('S');
    return QStringLiteral("%1,%2,%3,%4").arg(font.spec.name).arg(font.spec.size).arg(style).arg(font.color);
}

// Reads what toText writes and gives nothing for text it cannot use, so the caller can keep the
// font it has. There must be exactly four parts, a name that is not blank, a size from 1 to 200
// and an unsigned decimal colour.
std::optional<SectionFont> BlotterFonts::fromText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4 || parts.at(0).trimmed().isEmpty())
        return std::nullopt;
    bool sizeOk = false, colorOk = false;
    SectionFont f;
    f.spec.name = parts.at(0).trimmed();
    f.spec.size = parts.at(1).toDouble(&sizeOk);
    f.color = parts.at(3).toUInt(&colorOk);
    if (!sizeOk || !colorOk || f.spec.size < 1 || f.spec.size > 200)
        return std::nullopt;
    // Style letters may stand in any order, and unknown ones are ignored. They are case-sensitive:
    // "b" does not make the font bold.
    f.spec.bold = parts.at(2).contains(QLatin1Char('B'));
    f.spec.italic = parts.at(2).contains(QLatin1Char('I'));
    f.spec.underline = parts.at(2).contains(QLatin1Char('U'));
    f.spec.strikeOut = parts.at(2).contains(QLatin1Char('S'));
    return f;
}

// ---- texts ---------------------------------------------------------------------------------

namespace {

// Half away from zero at `decimals`, as the report pictures round.
double roundedAway(double value, int decimals)
{
    // Moves the wanted digit to the units place, where std::round works half away from zero. With
    // 4 decimals, -0.00005 becomes about -0.5, rounds to -1 and comes back as -0.0001.
    const double scale = std::pow(10.0, decimals);
    // The small nudge keeps a value such as 2.675, stored a hair below, on the side it is written.
    return std::round(value * scale + (value >= 0 ? 1e-9 : -1e-9)) / scale;
}

// Rounds before formatting, so the formatter only has to write out digits already settled. The
// locale is fixed to US English, so 1234.5 reads "1,234.50" whatever the user's system is set to.
QString fixed(double value, int decimals, bool thousands)
{
    const double v = roundedAway(value, decimals);
    if (thousands)
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(v, 'f', decimals);
    return QString::number(v, 'f', decimals);
}

} // namespace

// An invalid date, such as one left unset, prints as an empty cell.
QString blotterDateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

// Zero counts as a buy. The sign is taken before rounding, so -0.00001 units says "Sell" although
// unitsText shows "0.0000".
QString buySellText(double units)
{
    return units >= 0 ? QStringLiteral("Buy") : QStringLiteral("Sell");
}

// Negative units go in brackets, so -12.5 reads "(12.5000)". The sign is tested after rounding,
// otherwise a tiny negative would print as "(0.0000)".
QString unitsText(double units)
{
    const QString digits = fixed(std::fabs(units), 4, false);
    return roundedAway(units, 4) < 0 ? QLatin1Char('(') + digits + QLatin1Char(')') : digits;
}

// The twelve-column form: thousands separators, and brackets for a negative, so -1234.5 reads
// "($1,234.50)". A value that rounds to zero gets no brackets.
QString sharePriceText(double price)
{
    const QString digits = QLatin1Char('$') + fixed(std::fabs(price), 2, true);
    return roundedAway(price, 2) < 0 ? QLatin1Char('(') + digits + QLatin1Char(')') : digits;
}

// The ten-column form: no thousands separators, and a minus sign before the dollar sign, so
// -1234.5 reads "-$1234.50".
QString plainSharePriceText(double price)
{
    const QString digits = QLatin1Char('$') + fixed(std::fabs(price), 2, false);
    return roundedAway(price, 2) < 0 ? QLatin1Char('-') + digits : digits;
}

// Works on the currency value itself and never passes through a double. Rounding comes first, so
// -0.004 counts as zero and gets no brackets; a negative is turned positive before formatting, so
// the brackets are its only sign.
QString tradeAmountText(db::Currency amount)
{
    const db::Currency r = amount.rounded(2);
    const QString digits = QLatin1Char('$') + (r < db::Currency() ? -r : r).format(2, false);
    return r < db::Currency() ? QLatin1Char('(') + digits + QLatin1Char(')') : digits;
}

// Differs from tradeAmountText only in how it marks a negative: a minus sign before the dollar
// sign instead of brackets.
QString checkAmountText(db::Currency amount)
{
    const db::Currency r = amount.rounded(2);
    const QString digits = QLatin1Char('$') + (r < db::Currency() ? -r : r).format(2, false);
    return r < db::Currency() ? QLatin1Char('-') + digits : digits;
}

// ---- trades --------------------------------------------------------------------------------

QString tradeSectionTitle(TradeKind kind)
{
    switch (kind) {
    case TradeKind::Stocks: return QStringLiteral("Stocks / Mutual Funds");
    case TradeKind::VariableAnnuities: return QStringLiteral("Variable Annuities");
    case TradeKind::VariableLife: return QStringLiteral("Variable Life");
    }
    // Reached only for a value outside the three kinds; the switch has no default, so a compiler
    // can warn when a new kind is not handled.
    return {};
}

QString tradeProcessingText(TradeKind kind)
{
    switch (kind) {
    case TradeKind::Stocks: return QStringLiteral("Processing Stock / Fund Information...");
    case TradeKind::VariableAnnuities: return QStringLiteral("Processing Variable Annuity Information...");
    case TradeKind::VariableLife: return QStringLiteral("Processing Variable Life Information...");
    }
    return {};
}

// A filter that is not set lets every trade through, while one that is set but empty lets none
// through. The product's agent is always compared; the person's agent only when personAgentTest
// asks for it. A trade whose holding or contract was not found has an empty product agent, so it
// fails for any named rep.
bool passesTests(const Trade &trade, const TradeTests &tests)
{
    if (tests.productTypes && !tests.productTypes->contains(trade.productType))
        return false;
    if (tests.companies && !tests.companies->contains(trade.company))
        return false;
    if (trade.productAgent != tests.rep)
        return false;
    if (tests.personAgentTest && trade.personAgent != tests.rep)
        return false;
    if (tests.clients && !tests.clients->contains(trade.client))
        return false;
    return true;
}

namespace {

// The counting and the reading form share the same date condition, both ends included, so the
// count equals the rows that forEachTrade will walk. Change the two together, or the progress
// gauge no longer fits the work.
QString transactionSql(TradeKind kind, bool count)
{
    switch (kind) {
    case TradeKind::Stocks:
        return count ? QStringLiteral("SELECT COUNT(*) AS N FROM SDEPOSIT WHERE DepositDate >= :P1 AND DepositDate <= :P2")
                     : QStringLiteral("SELECT ClientID, DependentID, SequenceNo, DepositDate, Shares, InitialSharePrice, "
                                      "InitialContribution FROM SDEPOSIT WHERE DepositDate >= :P1 AND DepositDate <= :P2 "
                                      "ORDER BY DepositDate");
    case TradeKind::VariableAnnuities:
    case TradeKind::VariableLife: {
        // Only the table name is put into the text, and it comes from these two constants; the
        // dates go in as parameters.
        const QString table = kind == TradeKind::VariableAnnuities ? QStringLiteral("VANNTX") : QStringLiteral("VLIFETX");
        return count ? QStringLiteral("SELECT COUNT(*) AS N FROM %1 WHERE TxDate >= :P1 AND TxDate <= :P2").arg(table)
                     : QStringLiteral("SELECT Number, CUSIP, FundCode, TxDate, Units, UnitPrice, Amount FROM %1 "
                                      "WHERE TxDate >= :P1 AND TxDate <= :P2 ORDER BY TxDate").arg(table);
    }
    }
    return {};
}

// One row of a lookup, as texts by field name; kept per key, since a blotter asks for the same
// person and the same holding many times over.
class Lookup
{
public:
    // The params name the SQL parameters in the order of the key's values. The fields set the
    // order of the texts that find returns, which callers pick out by index.
    Lookup(db::Database &db, const QString &sql, const QStringList &params, const QStringList &fields)
        : m_query(db, sql), m_params(params), m_fields(fields)
    {
    }

    // Empty texts when no row is found.
    const QStringList &find(const QVariantList &key)
    {
        // Each part is followed by a separator character, so that the keys (1, 23) and (12, 3) do
        // not run together into the same text.
        QString k;
        for (const QVariant &v : key)
            k += v.toString() + QChar(0x1F);
        // Keys that found no row are kept too, as empty texts, so a missing person is asked for
        // only once. The cache lives as long as the Lookup, here one run of forEachTrade.
        auto it = m_cache.constFind(k);
        if (it != m_cache.constEnd())
            return *it;
        // One query object serves every key, so it is closed before the new values are set and
        // opened again.
        m_query.close();
        for (int i = 0; i < m_params.size(); ++i)
            m_query.setParam(m_params.at(i), key.value(i));
        m_query.open();
        QStringList values;
        // The list has one text per field even when no row was found, which is why callers may use
        // at() without checking the size.
        for (const QString &f : m_fields)
            values << (m_query.isEmpty() ? QString() : m_query.field(f).asString());
        m_query.close();
        // The reference points into the cache, and a later insert may move entries. Callers that
        // keep the result copy it, which is cheap because Qt shares the list's data.
        return *m_cache.insert(k, values);
    }

private:
    db::Query m_query;
    QStringList m_params;
    QStringList m_fields;
    QHash<QString, QStringList> m_cache;
};

} // namespace

// Counts the rows in the date range before passesTests has its say, so it measures the work to do
// and not the lines that will print.
int countTradeRows(db::Database &clientData, TradeKind kind, const QDate &from, const QDate &to)
{
    db::Query q(clientData, transactionSql(kind, true));
    q.setParam(QStringLiteral("P1"), from);
    q.setParam(QStringLiteral("P2"), to);
    q.open();
    return q.field(QStringLiteral("N")).asInteger();
}

// Walks the transactions in date order. A deposit or transaction row lacks the person's name and
// the product's details, so these come from the lookups. The each callback runs only for trades
// that pass the tests, afterRow for every row read, and afterRow may be empty.
void forEachTrade(db::Database &clientData, TradeKind kind, const QDate &from, const QDate &to,
                  const TradeTests &tests, const std::function<void(const Trade &)> &each,
                  const std::function<void()> &afterRow)
{
    // The order matters below: index 0 is the name, 1 the SSN and 2 the agent.
    const QStringList personFields = {QStringLiteral("SearchName"), QStringLiteral("SSN"), QStringLiteral("AgentName")};
    Lookup person(clientData,
                  QStringLiteral("SELECT SearchName, SSN, AgentName FROM LCLIENT WHERE ClientID = :C AND DependentID = :D"),
                  {QStringLiteral("C"), QStringLiteral("D")}, personFields);
    Lookup holding(clientData,
                   QStringLiteral("SELECT Number, Company, ProductType, CUSIP, FundCode, AgentName FROM STOCK "
                                  "WHERE ClientID = :C AND DependentID = :D AND SequenceNo = :S"),
                   {QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("S")},
                   {QStringLiteral("Number"), QStringLiteral("Company"), QStringLiteral("ProductType"),
                    QStringLiteral("CUSIP"), QStringLiteral("FundCode"), QStringLiteral("AgentName")});
    // False for stocks as well. The two lookups below are then set up on the variable life tables
    // but never asked, since only the other branch uses them.
    const bool annuity = kind == TradeKind::VariableAnnuities;
    // The first contract of an account number counts, as in the product screens.
    Lookup contract(clientData,
                    QStringLiteral("SELECT ClientID, DependentID, Company, ProductType, AgentName FROM %1 "
                                   "WHERE Number = :N ORDER BY ClientID, DependentID, SequenceNo LIMIT 1")
                        .arg(annuity ? QStringLiteral("VANN") : QStringLiteral("VLIFE")),
                    {QStringLiteral("N")},
                    {QStringLiteral("ClientID"), QStringLiteral("DependentID"), QStringLiteral("Company"),
                     QStringLiteral("ProductType"), QStringLiteral("AgentName")});
    Lookup subAccount(clientData,
                      QStringLiteral("SELECT ProductType FROM %1 WHERE Number = :N AND CUSIP = :CU AND FundCode = :F")
                          .arg(annuity ? QStringLiteral("VANNSA") : QStringLiteral("VLIFESA")),
                      {QStringLiteral("N"), QStringLiteral("CU"), QStringLiteral("F")}, {QStringLiteral("ProductType")});

    db::Query rows(clientData, transactionSql(kind, false));
    rows.setParam(QStringLiteral("P1"), from);
    rows.setParam(QStringLiteral("P2"), to);
    rows.open();
    for (rows.first(); !rows.eof(); rows.next()) {
        Trade t;
        if (kind == TradeKind::Stocks) {
            const QVariant c = rows.field(QStringLiteral("ClientID")).asInteger();
            const QVariant d = rows.field(QStringLiteral("DependentID")).asInteger();
            const QStringList p = person.find({c, d});
            // A deposit names its holding by client, dependent and sequence number; account,
            // company, product type, CUSIP, fund code and the product's agent are taken from that
            // holding.
            const QStringList h = holding.find({c, d, rows.field(QStringLiteral("SequenceNo")).asInteger()});
            t.date = rows.field(QStringLiteral("DepositDate")).asDate();
            t.client = p.at(0);
            t.ssn = p.at(1);
            t.personAgent = p.at(2);
            t.account = h.at(0);
            t.company = h.at(1);
            t.productType = h.at(2);
            t.cusip = h.at(3);
            t.fundCode = h.at(4);
            t.productAgent = h.at(5);
            t.units = rows.field(QStringLiteral("Shares")).asFloat();
            t.price = rows.field(QStringLiteral("InitialSharePrice")).asFloat();
            t.amount = rows.field(QStringLiteral("InitialContribution")).asCurrency();
        } else {
            t.date = rows.field(QStringLiteral("TxDate")).asDate();
            t.account = rows.field(QStringLiteral("Number")).asString();
            t.cusip = rows.field(QStringLiteral("CUSIP")).asString();
            t.fundCode = rows.field(QStringLiteral("FundCode")).asString();
            t.units = rows.field(QStringLiteral("Units")).asFloat();
            t.price = rows.field(QStringLiteral("UnitPrice")).asFloat();
            t.amount = rows.field(QStringLiteral("Amount")).asCurrency();
            // These transactions carry only the contract number, so the contract is found first
            // and leads on to the person.
            const QStringList k = contract.find({t.account});
            t.company = k.at(2);
            t.productAgent = k.at(4);
            // The product type belongs either to the whole contract or to the sub-account of this
            // fund, as the tests ask. The sub-account is looked up by number, CUSIP and fund code
            // together.
            t.productType = tests.contractProductType ? k.at(3) : subAccount.find({t.account, t.cusip, t.fundCode}).at(0);
            // An empty client number means no contract was found. Without this test the empty text
            // would turn into 0 and the lookup would ask for client 0.
            if (!k.at(0).isEmpty()) {
                const QStringList p = person.find({k.at(0).toInt(), k.at(1).toInt()});
                t.client = p.at(0);
                t.ssn = p.at(1);
                t.personAgent = p.at(2);
            }
        }
        // Has to wait until here, because the tests compare fields that the lookups filled in.
        if (passesTests(t, tests))
            each(t);
        // Called for rejected rows as well, so a gauge stepped here keeps pace with
        // countTradeRows.
        if (afterRow)
            afterRow();
    }
}

// ---- columns -------------------------------------------------------------------------------

QList<TradeColumn> twelveTradeColumns()
{
    using report::Align;
    // tab, align, title 1, title 2, printed cut, HTML width, HTML cut; HTML cells follow on.
    struct C
    {
        double tab;
        Align align;
        const char *t1;
        const char *t2;
        double printCut, htmlWidth, htmlCut;
    };
    // A cut of 0 prints the text whole. The cell order of twelveTradeCells must follow these rows.
    static const C cols[] = {
        {0.5, Align::Left, "Date", "", 0, 0.75, 0},
        {1.25, Align::Left, "Client/Owner", "", 1.0, 0.75, 0.75},
        {2.35, Align::Left, "SSN", "", 1.0, 0.75, 0.75},
        {3.2, Align::Left, "Account", "Number", 0.8, 0.5, 0.5},
        {3.8, Align::Left, "Company", "", 0.8, 0.75, 0.75},
        {4.8, Align::Left, "Product Type", "", 1.15, 1.0, 0.85},
        {6.2, Align::Left, "Buy", "/Sell", 0, 0.35, 0},
        {6.7, Align::Left, "CUSIP", "", 1.0, 0.5, 0.5},
        {7.6, Align::Left, "FundCode", "", 1.0, 0.5, 0.5},
        {8.8, Align::Right, "Units", "", 1.0, 0.5, 0.75},
        {9.4, Align::Right, "Share", "Price", 1.0, 0.5, 0.75},
        {10.2, Align::Right, "Trade", "Amount", 1.0, 0.75, 0.75},
    };
    QList<TradeColumn> out;
    // HTML cells have no gaps, so each position is the sum of the widths before it: Date starts at
    // 0, Client/Owner at 0.75, SSN at 1.5, Account at 2.25.
    double html = 0;
    for (const C &c : cols) {
        out.append({c.tab, c.align, QString::fromLatin1(c.t1), QString::fromLatin1(c.t2), c.printCut, html,
                    c.htmlWidth, c.htmlCut});
        html += c.htmlWidth;
    }
    return out;
}

QList<TradeColumn> tenTradeColumns()
{
    using report::Align;
    // Leaves out CUSIP and fund code. Here the HTML position, the sixth value, is written out by
    // hand and equals the previous position plus its width: Client/Owner at 0.75 with width 1 puts
    // SSN at 1.75. Changing a width means moving every column after it.
    return {
        {0.5, Align::Left, QStringLiteral("Date"), {}, 0, 0, 0.75, 0},
        {1.25, Align::Left, QStringLiteral("Client/Owner"), {}, 1.25, 0.75, 1, 1},
        {2.5, Align::Left, QStringLiteral("SSN"), {}, 1, 1.75, 0.75, 1},
        {3.5, Align::Left, QStringLiteral("Account"), QStringLiteral("Number"), 0.7, 2.5, 0.5, 0.75},
        {4.25, Align::Left, QStringLiteral("Company"), {}, 1.5, 3, 1, 1},
        {5.75, Align::Left, QStringLiteral("Product Type"), {}, 1.5, 4, 1, 1},
        {7.75, Align::Left, QStringLiteral("Buy"), QStringLiteral("/Sell"), 0, 5, 0.5, 0},
        {8.65, Align::Right, QStringLiteral("Units"), {}, 0.7, 5.5, 0.5, 1},
        {9.25, Align::Right, QStringLiteral("Share"), QStringLiteral("Price"), 1, 6, 1, 1},
        {10.25, Align::Right, QStringLiteral("Trade"), QStringLiteral("Amount"), 1.25, 7, 1, 1},
    };
}

// One text per column of twelveTradeColumns, in the same order; negative units, prices and amounts
// all show in brackets.
QStringList twelveTradeCells(const Trade &t)
{
    return {blotterDateText(t.date), t.client,    t.ssn,           t.account,
            t.company,               t.productType, buySellText(t.units), t.cusip,
            t.fundCode,              unitsText(t.units), sharePriceText(t.price), tradeAmountText(t.amount)};
}

// One text per column of tenTradeColumns. A negative price gets a minus sign here, while units and
// amount keep their brackets.
QStringList tenTradeCells(const Trade &t)
{
    return {blotterDateText(t.date),    t.client,       t.ssn,
            t.account,                  t.company,      t.productType,
            buySellText(t.units),       unitsText(t.units), plainSharePriceText(t.price),
            tradeAmountText(t.amount)};
}

// ---- header --------------------------------------------------------------------------------

QString blotterCityLine(const BrokerDealer &b)
{
    // City, state and ZIP code are joined as in "Austin, TX 78701", with the separator added only
    // for a part that is filled. When all three are empty the result is empty too, and the headers
    // then leave the line out.
    QString line = b.City;
    if (!b.State.isEmpty())
        line += QStringLiteral(", ") + b.State;
    if (!b.ZipCode.isEmpty())
        line += QLatin1Char(' ') + b.ZipCode;
    return line;
}

QString brokerPhone(const BrokerDealer &b)
{
    // A number that begins with a blank counts as not filled in, so the headers skip its line. The
    // empty test must come first, since at(0) needs a character.
    if (b.Phone1.isEmpty() || b.Phone1.at(0) == QLatin1Char(' '))
        return {};
    return b.Phone1;
}

// The font stays in force for later printing until another is set, so each block sets its own
// before its first text.
void SetReportFont(report::Report &r, const BlotterFonts &fonts, BlotterSection section)
{
    r.setFontSpec(fonts.spec(section));
}

void PrintFormatText(report::Report &r, const QString &text, const BlotterFonts &fonts, BlotterSection section)
{
    // The kit's HTML output writes the cell in the font and colour it is printed in and escapes
    // the text, so a name such as <b>&"x" reads as typed and never as markup.
    r.setFontSpec(fonts.spec(section));
    r.printTab(text);
}

// Clears the tabs before and after and leaves Arial 8 set. Callers must therefore set their own
// tabs and font afterwards, as PrintReportHeader and CheckForNewPage do.
void PrintReportPageNum(report::Report &r)
{
    r.clearAllTabs();
    r.setTab(0.5, report::Align::Left);
    r.setFont(QStringLiteral("Arial"), 8);
    r.printTab(QStringLiteral("Page: %1").arg(r.pageNumber()));
    r.newLines(3);
    r.clearTabs();
}

namespace {

// With rep "R1" and number "77" this gives the numbered label followed by "R1 / 77"; without a
// number, the plain label and "R1".
QString repText(const BlotterHeader &h, const QString &numbered, const QString &plain)
{
    return h.repNo.isEmpty() ? plain + h.rep : numbered + h.rep + QStringLiteral(" / ") + h.repNo;
}

} // namespace

// Prints the page number, the centred title and then two columns: report data on the left, the
// broker-dealer on the right. It leaves its two tabs set, so the column heading must set new ones
// before any trade line.
void PrintReportHeader(report::Report &r, const BlotterHeader &h, const BlotterFonts &fonts)
{
    using report::Align;
    r.clearTabs();
    PrintReportPageNum(r);
    r.setTab(5.5, Align::Center);
    SetReportFont(r, fonts, BlotterSection::ReportHeader);
    r.printTab(h.title);
    r.newLines(2);

    r.setFont(QStringLiteral("Arial"), 8);
    r.clearTabs();
    r.setTab(0.5, Align::Left);
    r.setTab(h.rightTab, Align::Right);
    r.newLines(2);
    const QString generated = QStringLiteral("Report generated on: ") + blotterDateText(h.generated);
    const QString range = QStringLiteral("Date Range: ") + h.fromText + QLatin1Char('-') + h.toText;
    // A broker-dealer without a name means there is nothing to put on the right, so the short
    // one-column form is printed and the rest skipped. This form shows the rep without the number.
    if (h.broker.Name.isEmpty()) {
        r.printTab(generated);
        r.newLines(2);
        SetReportFont(r, fonts, BlotterSection::AgentInfo);
        r.printTab(QStringLiteral("Agent: ") + h.rep);
        r.newLine();
        r.printTab(range);
        r.newLines(3);
        return;
    }
    r.printTab(generated);
    r.printTab(QStringLiteral("Report generated for:"));
    r.newLines(2);
    SetReportFont(r, fonts, BlotterSection::AgentInfo);
    // Each pair of printTab calls fills the left and right tab of one line, so the font is
    // switched between them.
    r.printTab(repText(h, QStringLiteral("Representative / # : "), QStringLiteral("Representative: ")));
    SetReportFont(r, fonts, BlotterSection::BrokerInfo);
    r.printTab(h.broker.Name);
    r.newLine();
    SetReportFont(r, fonts, BlotterSection::AgentInfo);
    r.printTab(range);
    SetReportFont(r, fonts, BlotterSection::BrokerInfo);
    const BrokerDealer &b = h.broker;
    // Starts a new line and skips the left tab, so that the text lands in the right column.
    auto rightLine = [&](const QString &text) {
        r.newLine();
        r.tab();
        r.printTab(text);
    };
    // The right half of the date range line is still free here. The contact takes it, or the first
    // address line when there is no contact; the remaining parts each get a line of their own.
    // Empty parts leave no blank line.
    if (!b.Contact.isEmpty())
        r.printTab(b.Contact);
    if (!b.Address1.isEmpty()) {
        if (!b.Contact.isEmpty())
            rightLine(b.Address1);
        else
            r.printTab(b.Address1);
    }
    if (!b.Address2.isEmpty())
        rightLine(b.Address2);
    if (!blotterCityLine(b).isEmpty())
        rightLine(blotterCityLine(b));
    if (!brokerPhone(b).isEmpty())
        rightLine(brokerPhone(b));
    r.newLine();
}

// The HTML counterpart of PrintReportHeader, with the same order of blocks but no page number.
// Texts go through PrintFormatText so that each cell gets its section's font and colour.
void PrintHtmlReportHeader(report::Report &r, const BlotterHeader &h, const BlotterFonts &fonts)
{
    using report::Align;
    // Written raw because it is markup; printTab would escape it and show it as text.
    r.raw(QStringLiteral("<body bgcolor=beige>"));
    r.clearAllTabs();
    // The page is laid out 12 units wide: one centred cell for the title, then two halves of 6 for
    // the report data and the broker-dealer.
    r.setTab(0, Align::Center, 12);
    r.newLine();
    PrintFormatText(r, h.title, fonts, BlotterSection::ReportHeader);
    r.newLine();

    r.clearTabs();
    r.setTab(0, Align::Left, 6);
    r.setTab(6, Align::Right, 6);
    r.setFont(QStringLiteral("Arial"), 8);
    r.newLines(2);
    const QString generated = QStringLiteral("Report generated on: ") + blotterDateText(h.generated);
    if (h.broker.Name.isEmpty()) {
        r.printTab(generated);
        r.newLines(2);
        PrintFormatText(r, repText(h, QStringLiteral("Representative / #: "), QStringLiteral("Representative: ")), fonts,
                        BlotterSection::AgentInfo);
        r.newLine();
        PrintFormatText(r, QStringLiteral("Date Range: ") + h.fromText + QStringLiteral(" - ") + h.toText, fonts,
                        BlotterSection::AgentInfo);
        r.newLines(3);
        return;
    }
    r.printTab(generated);
    r.printTab(QStringLiteral("Report generated for:"));
    r.newLines(2);
    // Both labels are the same, so the number only decides whether " / " and the number follow the
    // name.
    PrintFormatText(r, repText(h, QStringLiteral("Agent: "), QStringLiteral("Agent: ")), fonts, BlotterSection::AgentInfo);
    PrintFormatText(r, h.broker.Name, fonts, BlotterSection::BrokerInfo);
    r.newLine();
    PrintFormatText(r, QStringLiteral("Date Range: ") + h.fromText + QLatin1Char('-') + h.toText, fonts,
                    BlotterSection::AgentInfo);
    const BrokerDealer &b = h.broker;
    auto rightLine = [&](const QString &text) {
        r.newLine();
        r.tab();
        PrintFormatText(r, text, fonts, BlotterSection::BrokerInfo);
    };
    if (!b.Contact.isEmpty())
        PrintFormatText(r, b.Contact, fonts, BlotterSection::BrokerInfo);
    if (!b.Address1.isEmpty()) {
        if (!b.Contact.isEmpty())
            rightLine(b.Address1);
        else
            PrintFormatText(r, b.Address1, fonts, BlotterSection::BrokerInfo);
    }
    if (!b.Address2.isEmpty())
        rightLine(b.Address2);
    if (!blotterCityLine(b).isEmpty())
        rightLine(blotterCityLine(b));
    if (!brokerPhone(b).isEmpty())
        rightLine(brokerPhone(b));
    r.newLine();
}

void setPrintedTabs(report::Report &r, const QList<TradeColumn> &columns)
{
    r.clearTabs();
    for (const TradeColumn &c : columns)
        r.setTab(c.tab, c.align);
}

// The tabs do not cut, because printCells has already shortened the text to htmlCut, which can
// differ from the cell's width.
void setHtmlTabs(report::Report &r, const QList<TradeColumn> &columns)
{
    r.clearAllTabs();
    for (const TradeColumn &c : columns) {
        report::TabStop t;
        t.pos = c.htmlPos;
        t.width = c.htmlWidth;
        t.align = c.align;
        t.cut = false;
        r.setTab(t);
    }
}

// Prints one line's cells but does not end the line; the caller does. The tabs must already match
// the columns. A list with too few cells prints empty ones, so later columns stay in place. With
// htmlFonts the body font is set again for each cell; without it the current font is used.
void printCells(report::Report &r, const QList<TradeColumn> &columns, const QStringList &cells, bool html,
                const BlotterFonts *htmlFonts)
{
    for (int i = 0; i < columns.size(); ++i) {
        const double cut = html ? columns.at(i).htmlCut : columns.at(i).printCut;
        if (html && htmlFonts)
            r.setFontSpec(htmlFonts->spec(BlotterSection::ReportBody));
        const QString text = cells.value(i);
        r.printTab(cut > 0 ? r.fitText(text, cut) : text);
    }
}


// ---- trade sections ------------------------------------------------------------------------

namespace {

// Empty second titles are kept in the list. Printing them moves on by one tab, which keeps
// "Number" under "Account" and "Price" under "Share".
QStringList columnTitles(const QList<TradeColumn> &columns, bool second)
{
    QStringList out;
    for (const TradeColumn &c : columns)
        out << (second ? c.title2 : c.title1);
    return out;
}

} // namespace

// Sets the printed tabs that the trade lines go on using, and leaves the column header font in
// force, so the body font has to be set before the first line.
void PrintBodyHeader(report::Report &r, const TradeLayout &layout, const BlotterFonts &fonts)
{
    setPrintedTabs(r, layout.columns);
    r.newLine();
    SetReportFont(r, fonts, BlotterSection::ColumnHeader);
    for (const QString &t : columnTitles(layout.columns, false))
        r.printTab(t);
    r.newLine();
    for (const QString &t : columnTitles(layout.columns, true))
        r.printTab(t);
    if (layout.brokersBook) {
        r.rule(0, 11, r.yPos() + 0.04);
        r.newLines(2);
        return;
    }
    // Moves down first and then draws the rule 0.15 back from the new position, while the brokers'
    // book above draws it 0.04 past the second title line.
    r.newLine();
    r.rule(0, 11, r.yPos() - 0.15);
    r.newLine();
}

// Sets no tabs, unlike PrintBodyHeader: setHtmlTabs must have run before it, and those tabs then
// serve the trade lines too.
void PrintHtmlBodyHeader(report::Report &r, const TradeLayout &layout, const BlotterFonts &fonts)
{
    r.newLine();
    for (const QString &t : columnTitles(layout.columns, false))
        PrintFormatText(r, t, fonts, BlotterSection::ColumnHeader);
    r.newLine();
    for (const QString &t : columnTitles(layout.columns, true))
        PrintFormatText(r, t, fonts, BlotterSection::ColumnHeader);
    r.newLine();
    r.raw(QStringLiteral("<HR>"));
    r.newLines(2);
}

void CheckForNewPage(report::Report &r, const TradeLayout &layout, const BlotterFonts &fonts)
{
    // Runs after each printed line. With seven or more lines left nothing happens; with six or
    // fewer the page is turned and the heading repeated.
    if (r.linesLeft() >= 7)
        return;
    r.newPage();
    if (layout.brokersBook)
        r.status().nextPage();
    r.newLine();
    PrintReportPageNum(r);
    r.clearTabs();
    r.setTab(5.5, report::Align::Center);
    SetReportFont(r, fonts, BlotterSection::ReportHeader);
    r.printTab(layout.title);
    r.newLines(2);
    // Must follow the title, because it replaces the centred title tab with the column tabs. The
    // body font is then restored, or the next trades would print in the column header font.
    PrintBodyHeader(r, layout, fonts);
    SetReportFont(r, fonts, BlotterSection::ReportBody);
}

namespace {

QStringList cellsOf(const Trade &t, const TradeLayout &layout)
{
    // The number of columns alone picks the cells: ten gives the short form, any other number the
    // twelve-cell form. A layout with another set of columns needs its own case here.
    return layout.columns.size() == 10 ? tenTradeCells(t) : twelveTradeCells(t);
}

} // namespace

// Expects the heading to be printed already, since it sets the body font but no tabs. Returns the
// lines printed, which can be fewer than the rows read, so a caller can tell when nothing passed
// the tests.
int PrintTradeLines(report::Report &r, const TradeRun &run, const TradeLayout &layout, const BlotterFonts &fonts)
{
    // Costs a separate counting query, because the gauge needs its range before the first row is
    // read.
    const int rows = countTradeRows(*run.clientData, run.kind, run.from, run.to);
    r.status().setGaugeMin(0);
    r.status().setGaugeMax(rows - 1);
    r.status().setInfoText(tradeProcessingText(run.kind));
    SetReportFont(r, fonts, BlotterSection::ReportBody);
    int lines = 0;
    r.checkCancelled();
    forEachTrade(
        *run.clientData, run.kind, run.from, run.to, run.tests,
        [&](const Trade &t) {
            printCells(r, layout.columns, cellsOf(t, layout), false);
            r.newLine();
            ++lines;
            CheckForNewPage(r, layout, fonts);
        },
        [&] {
            // Steps and checks for cancelling on every row read, so a long stretch of rejected
            // rows still moves the gauge and can be stopped.
            r.status().stepGauge(1);
            r.checkCancelled();
        });
    r.status().setGaugeProgress(0);
    return lines;
}

// Like PrintTradeLines, but without page breaks and with progress reported through the two
// callbacks, either of which may be empty. The row count is queried only when started is given,
// and it is passed on before the first row.
int PrintHtmlTradeLines(report::Report &r, const TradeRun &run, const TradeLayout &layout, const BlotterFonts &fonts,
                        const std::function<void(int rows)> &started, const std::function<void()> &step)
{
    if (started)
        started(countTradeRows(*run.clientData, run.kind, run.from, run.to));
    int lines = 0;
    forEachTrade(
        *run.clientData, run.kind, run.from, run.to, run.tests,
        [&](const Trade &t) {
            // Passing the fonts makes printCells set the body font for each cell, so this function
            // need not set it beforehand.
            printCells(r, layout.columns, cellsOf(t, layout), true, &fonts);
            r.newLine();
            ++lines;
        },
        [&] {
            if (step)
                step();
            r.checkCancelled();
        });
    return lines;
}

} // namespace reportcenter
