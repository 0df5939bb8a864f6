#pragma once

// What the compliance blotters share: their six section fonts, the number and date texts of a
// trade line, the selection lists of their pick lists, the trades of one product kind in a date
// range with the tests a blotter puts them through, and the page furniture (page number line,
// report header with the broker-dealer block, column headers, page breaks), printed or as HTML.
//
// A blotter is chiefly a set of such choices (blotterwindow.h holds the window they share):
//
//   TradeTests tests{&SelectedClients, &SelectedProductTypes, nullptr, rep};
//   forEachTrade(ctx.dbPELK, TradeKind::Stocks, from, to, tests, [&](const Trade &t) { ... });
//
// Compliance officers file these listings, so two rules run through all of it: a trade belongs to
// the chosen representative only when its product names that representative exactly, and every
// text taken from the data reaches an HTML file escaped (the report kit's HTML output escapes
// every printed text; only fixed markup goes through `Report::raw`).

#include <array>
#include <functional>
#include <optional>

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "platform/db/currency.h"
#include "platform/report/fonts.h"
#include "platform/report/report.h"
#include "reportcenter/statementpage.h"

class QFont;

namespace db {
class Database;
}

namespace reportcenter {

// ---- colours -------------------------------------------------------------------------------
// Section font colours are kept as the stored colour values of the font settings: blue, green and
// red from the high byte down (0x00BBGGRR), or a system colour (high byte set) such as the
// window-text colour.
namespace StoredColor {
inline constexpr quint32 Navy = 0x800000;
inline constexpr quint32 Teal = 0x808000;
inline constexpr quint32 Red = 0x0000FF;
inline constexpr quint32 Yellow = 0x00FFFF;
inline constexpr quint32 Black = 0x000000;
inline constexpr quint32 WindowText = 0x80000008;
} // namespace StoredColor

// The six hexadecimal digits of a stored colour in HTML's red-green-blue order ("000080" for
// navy); a system colour gives "000000".
QString htmlColorCode(quint32 stored);
// The colour a stored value paints with (system colours as black).
QColor colorOfStored(quint32 stored);
// The stored value of a colour.
quint32 storedColorOf(const QColor &color);

// ---- section fonts -------------------------------------------------------------------------
// The items of the font-settings list, in its order.
enum class BlotterSection { ReportHeader, BrokerInfo, AgentInfo, ColumnHeader, ReportBody, ProductHeader };
inline constexpr int BlotterSectionCount = 6;

// "Report Header", "Broker Info", "Agent Info", "Column Header", "Report Body", "Product Header".
QStringList blotterSectionNames();
// The section a report canvas number stands for (0 report header, 1 broker info, 2 column header,
// 3 report body, 4 agent info, 5 product header); nullopt for any other number.
std::optional<BlotterSection> sectionOfCanvasNumber(int number);

struct SectionFont
{
    report::FontSpec spec;   // its colour is ignored: `color` holds it
    quint32 color = StoredColor::WindowText;
};

class BlotterFonts
{
public:
    BlotterFonts();   // the defaults

    const SectionFont &font(BlotterSection section) const { return m_fonts[size_t(section)]; }
    // The font to print with, its colour resolved.
    report::FontSpec spec(BlotterSection section) const;
    // A font chosen in the font dialog; the colour stays.
    void setFont(BlotterSection section, const QFont &font);
    void setFont(BlotterSection section, const SectionFont &font) { m_fonts[size_t(section)] = font; }

    // One line of text per font, for stored settings; `fromText` leaves a line it cannot read at
    // the default.
    static QString toText(const SectionFont &font);
    static std::optional<SectionFont> fromText(const QString &text);

private:
    std::array<SectionFont, BlotterSectionCount> m_fonts;
};

// ---- texts of a trade line -----------------------------------------------------------------
QString blotterDateText(const QDate &date);            // "mm/dd/yyyy"; empty for no date
QString buySellText(double units);                      // "Buy" for zero or more, else "Sell"
QString unitsText(double units);                        // "0.0000;(0.0000)"
QString sharePriceText(double price);                   // "$1,234.50", "($1,234.50)"
QString plainSharePriceText(double price);              // "$1234.50", "-$1234.50"
QString tradeAmountText(db::Currency amount);           // "$1234.50", "($1234.50)"
QString checkAmountText(db::Currency amount);           // "$1234.50", "-$5.00"

// ---- selection lists -----------------------------------------------------------------------
// Names picked in a grid; membership ignores letter case.
class NameList
{
public:
    void clear() { m_names.clear(); }
    void add(const QString &name) { m_names.insert(name.toCaseFolded()); }
    bool contains(const QString &name) const { return m_names.contains(name.toCaseFolded()); }
    int size() const { return int(m_names.size()); }

private:
    QSet<QString> m_names;
};

// ---- trades --------------------------------------------------------------------------------
enum class TradeKind { Stocks, VariableAnnuities, VariableLife };

QString tradeSectionTitle(TradeKind kind);      // "Stocks / Mutual Funds", ...
QString tradeProcessingText(TradeKind kind);    // "Processing Stock / Fund Information...", ...

struct Trade
{
    QDate date;
    QString client;          // LCLIENT.SearchName
    QString ssn;
    QString account;
    QString company;
    QString productType;     // the holding's, or the sub-account's (the contract's when asked)
    QString cusip;
    QString fundCode;
    double units = 0;
    double price = 0;
    db::Currency amount;
    QString personAgent;     // LCLIENT.AgentName
    QString productAgent;    // the holding's or contract's AgentName
};

// The tests a trade must pass. A null list is no test.
struct TradeTests
{
    const NameList *clients = nullptr;
    const NameList *productTypes = nullptr;
    const NameList *companies = nullptr;
    QString rep;                      // compared exactly with the product's AgentName
    bool contractProductType = false; // variable kinds: the contract's product type, no sub-account
    bool personAgentTest = false;     // the person's own AgentName must be the representative too
};

bool passesTests(const Trade &trade, const TradeTests &tests);

// Number of rows of the kind's transactions dated from `from` to `to`, both included.
int countTradeRows(db::Database &clientData, TradeKind kind, const QDate &from, const QDate &to);

// Every transaction of the kind dated from `from` to `to` (both included), in date order, with
// what it needs looked up (a lookup that finds nothing gives empty values); `each` receives the
// ones that pass `tests`, `afterRow` runs after every row, passed or not.
void forEachTrade(db::Database &clientData, TradeKind kind, const QDate &from, const QDate &to,
                  const TradeTests &tests, const std::function<void(const Trade &)> &each,
                  const std::function<void()> &afterRow = {});

// ---- columns -------------------------------------------------------------------------------
struct TradeColumn
{
    double tab = 0;
    report::Align align = report::Align::Left;
    QString title1;
    QString title2;
    double printCut = 0;       // 0: not cut
    double htmlPos = 0;
    double htmlWidth = 0;
    double htmlCut = 0;        // 0: not cut
};

// The twelve columns of the trade blotter and the cross posting report, and the ten of the
// broker's book.
QList<TradeColumn> twelveTradeColumns();
QList<TradeColumn> tenTradeColumns();
// The cell texts of a trade in the order of those columns.
QStringList twelveTradeCells(const Trade &trade);
QStringList tenTradeCells(const Trade &trade);

// ---- header --------------------------------------------------------------------------------
// City, ", " and the state when there is one, " " and the zip code when there is one (the
// statements write their broker's city line in a form of their own).
QString blotterCityLine(const BrokerDealer &broker);
// Phone1 when it is not empty and does not begin with a blank.
QString brokerPhone(const BrokerDealer &broker);

struct BlotterHeader
{
    QString title;
    QString rep;            // the representative's name
    QString repNo;          // its COMAGENT.AgentNo
    QString fromText;       // the date edits' texts as typed
    QString toText;
    QDate generated;        // today
    BrokerDealer broker;
    double rightTab = 10.25;
};

void PrintReportPageNum(report::Report &r);
void PrintReportHeader(report::Report &r, const BlotterHeader &header, const BlotterFonts &fonts);
void PrintHtmlReportHeader(report::Report &r, const BlotterHeader &header, const BlotterFonts &fonts);

// Puts the font of a section on the canvas.
void SetReportFont(report::Report &r, const BlotterFonts &fonts, BlotterSection section);
// One HTML cell: the text in the section's font and colour, into the next cell.
void PrintFormatText(report::Report &r, const QString &text, const BlotterFonts &fonts, BlotterSection section);

// The columns' tab stops on paper (no cut: texts are cut before they are printed) and in HTML.
void setPrintedTabs(report::Report &r, const QList<TradeColumn> &columns);
void setHtmlTabs(report::Report &r, const QList<TradeColumn> &columns);
// The cells of one line, each cut to its column's width (printed or HTML), in the current font.
void printCells(report::Report &r, const QList<TradeColumn> &columns, const QStringList &cells, bool html,
                const BlotterFonts *htmlFonts = nullptr);


// ---- trade sections ------------------------------------------------------------------------
// How a blotter lays out its trade lines.
struct TradeLayout
{
    QString title;                    // the report's title, repeated on every new page
    QList<TradeColumn> columns;
    bool brokersBook = false;         // ten columns: its own header rule, and pages counted
};

// The column header on paper, and in HTML.
void PrintBodyHeader(report::Report &r, const TradeLayout &layout, const BlotterFonts &fonts);
void PrintHtmlBodyHeader(report::Report &r, const TradeLayout &layout, const BlotterFonts &fonts);
// Below 7 lines left: a new page with the page number line, the title and the column header.
void CheckForNewPage(report::Report &r, const TradeLayout &layout, const BlotterFonts &fonts);

// The trade lines of one kind, printed (with the page-break test after each, and the report
// status window's gauge and cancel) or as HTML cells; `step` runs after every row (the window's
// gauge). Returns the number of lines.
struct TradeRun
{
    db::Database *clientData = nullptr;
    TradeKind kind = TradeKind::Stocks;
    QDate from;
    QDate to;
    TradeTests tests;
};
int PrintTradeLines(report::Report &r, const TradeRun &run, const TradeLayout &layout, const BlotterFonts &fonts);
int PrintHtmlTradeLines(report::Report &r, const TradeRun &run, const TradeLayout &layout, const BlotterFonts &fonts,
                        const std::function<void(int rows)> &started = {}, const std::function<void()> &step = {});

} // namespace reportcenter
