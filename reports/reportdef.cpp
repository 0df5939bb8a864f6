/*
 * Turns a stored report definition into printed pages. The constructor reads margins, orientation
 * and fonts and keeps the column table limited to this report; PrintHeader and PrintLine then move
 * that table's cursor across the page, and PrintCell takes the alignment from the row it stands
 * on. X, Y and LineNo are the shared print position: NewLine advances it, and when the page is
 * full it calls PrintHeader, which sets it again from the top. The print job has to be started
 * after construction, because the orientation is set there, and before the first PrintHeader.
 */
#include "reports/reportdef.h"

#include <QObject>

#include "fieldnames/system.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/report/picture.h"
#include "platform/report/printjob.h"
#include "platform/report/report.h"

TReportDef::TReportDef(QObject *owner, const QString &reportId, db::Database &systemDb, report::PrintJob &printer)
    : m_printer(printer)
{
    // Taken once, so all pages carry the same date even when printing runs past midnight.
    CreatedAt = os::now();
    ReportID = reportId;

    if (!systemDb.isOpen())
        throw db::Error(QStringLiteral("The System database is not open"));
    DpiX = int(printer.dpiX());
    DpiY = int(printer.dpiY());

    // The tables are given an owner because the destructor does not run when this constructor
    // throws, as it does for an unknown id; the owner then still holds them.
    m_heading = new db::Table(systemDb, QStringLiteral("REPORT"), owner);
    m_columns = new db::Table(systemDb, QStringLiteral("REPORT1"), owner);
    m_heading->setReadOnly(true);
    m_heading->setIndexName(QStringLiteral("idxPrimaryKey"));
    m_heading->open();
    if (!m_heading->findKey({reportId}))
        throw db::Error(QStringLiteral("Invalid report id"));
    m_columns->setReadOnly(true);
    m_columns->setIndexName(QStringLiteral("idxPrimaryKey"));
    m_columns->open();
    // The same key as lower and upper bound leaves only this report's columns, so the later loops
    // can run from first() to eof() without testing the id.
    m_columns->setRange({reportId}, {reportId});
    m_columns->first();
    LineNo = 0;

    TopMargin = m_heading->field(REPORT::TopMargin).asFloat();
    LeftMargin = m_heading->field(REPORT::LeftMargin).asFloat();
    RightMargin = m_heading->field(REPORT::RightMargin).asFloat();
    BottomMargin = m_heading->field(REPORT::BottomMargin).asFloat();
    // The orientation must reach the printer before the document starts.
    printer.options().orientation = m_heading->field(REPORT::Orientation).asString() == QLatin1String("L")
                                        ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Stands after the orientation and before ComputePageCapacity, which divides up the page
    // height.
    printer.refreshPage();
    printer.options().title = QStringLiteral("QUORVIN : %1 : %2")
                                  .arg(ReportID, m_heading->field(REPORT::Description).asString());

    UseTitleFont();
    MeasureFont();
    ComputePageCapacity();
    X = leftPx();
    Y = topPx();
}

TReportDef::~TReportDef()
{
    // The owner may have destroyed the tables already. QPointer is null in that case, which
    // prevents a second delete.
    for (QPointer<db::Table> *t : {&m_heading, &m_columns})
        if (*t) {
            (*t)->close();
            delete t->data();
        }
    m_printer.options().title.clear();
}

report::Report &TReportDef::canvas()
{
    return m_printer.report();
}

int TReportDef::pageWidthPx()
{
    return canvas().pageWidthPx();
}

int TReportDef::pageHeightPx()
{
    return canvas().pageHeightPx();
}

// The fraction of a pixel is cut off, not rounded: 0.125 in at 300 pixels per inch is 37.5 and
// gives 37.
int TReportDef::leftPx() const
{
    return int(DpiX * LeftMargin);
}

int TReportDef::topPx() const
{
    return int(DpiY * TopMargin);
}

// An empty name keeps the font in use. Otherwise width, height and page capacity are worked out
// again at once, since they all depend on the font.
void TReportDef::SetFontName(const QString &name)
{
    if (name.isEmpty())
        return;
    FontName = name;
    canvas().setFontName(name);
    MeasureFont();
    ComputePageCapacity();
}

// A size of zero or less is ignored. A change between PrintHeader and PrintLine also changes
// CharWidth, and the data columns then no longer stand under their headings.
void TReportDef::SetFontSize(int size)
{
    if (size <= 0)
        return;
    FontSize = size;
    canvas().setFontSize(size);
    MeasureFont();
    ComputePageCapacity();
}

void TReportDef::UseTitleFont()
{
    SetFontName(m_heading->field(REPORT::TitleFontName).asString());
    SetFontSize(m_heading->field(REPORT::TitleFontSize).asInteger());
    canvas().setFont(FontName, FontSize);
}

void TReportDef::MeasureFont()
{
    const report::TextMetrics &m = canvas().metrics();
    // A printer reports the font's average character width only while it prints a document.
    if (m_printer.isPrinting())
        CharWidth = qRound(m.averageCharWidth() * DpiX);
    else
        CharWidth = qRound(m.width(QStringLiteral("X")) * DpiX);
    LineHeight = qRound(m.height() * DpiY);
}

// Only whole lines count. A page 6600 pixels high with margins of 300 at top and bottom and lines
// of 100 holds (6600 - 300 - 300) / 100 = 60 lines. A line height of zero gives a capacity of 0
// instead of a division by zero.
void TReportDef::ComputePageCapacity()
{
    if (LineHeight <= 0) {
        LinesPerPage = 0;
        return;
    }
    LinesPerPage = (pageHeightPx() - topPx() - int(DpiY * BottomMargin)) / LineHeight;
}

int TReportDef::PrintHeader()
{
    report::Report &r = canvas();
    X = leftPx();
    Y = topPx();
    LineNo = 1;

    r.setFont(m_heading->field(REPORT::TitleFontName).asString(),
              m_heading->field(REPORT::TitleFontSize).asInteger());
    r.setBold(true);
    // The body font was in use until now on a page that follows another, so the title lines need
    // their own line height.
    MeasureFont();

    const auto at = [&](const QString &text, int x, int y, report::Align align) {
        r.textAt(text, r.xFromPx(x), r.yFromPx(y), align);
    };
    at(report::formatDate(QStringLiteral("mmmm d, yyyy"), CreatedAt.date()), X, Y, report::Align::Left);
    at(ReportID, X, Y + LineHeight, report::Align::Left);
    at(Title1, pageWidthPx() / 2, Y, report::Align::Center);
    at(QStringLiteral("Page %1").arg(r.pageNumber()), pageWidthPx() - int(DpiX * RightMargin), Y, report::Align::Right);

    // The header's own lines never break the page.
    const auto down = [&] {
        ++LineNo;
        Y += LineHeight;
    };
    down();
    at(Title2, pageWidthPx() / 2, Y, report::Align::Center);
    down();
    // Without a third title its line is not kept free, and the column headings move up by one.
    if (!Title3.isEmpty()) {
        at(Title3, pageWidthPx() / 2, Y, report::Align::Center);
        down();
    }
    down();

    r.setFont(m_heading->field(REPORT::BodyFontName).asString(),
              m_heading->field(REPORT::BodyFontSize).asInteger());
    // Column widths are stored in characters, so the body font must be measured before any of them
    // becomes pixels.
    MeasureFont();
    ComputePageCapacity();
    X = leftPx();
    for (m_columns->first(); !m_columns->eof(); m_columns->next()) {
        const int w = m_columns->field(REPORT1::ColumnWidth).asInteger() * CharWidth;
        PrintCell(QStringLiteral("Justification1"), m_columns->field(REPORT1::ColumnTitle1).asString(),
                  QRect(X, Y, w, LineHeight));
        PrintCell(QStringLiteral("Justification2"), m_columns->field(REPORT1::ColumnTitle2).asString(),
                  QRect(X, Y + LineHeight, w, LineHeight));
        r.line(r.xFromPx(X), r.yFromPx(Y + 2 * LineHeight), r.xFromPx(X + w), r.yFromPx(Y + 2 * LineHeight));
        X += w + CharWidth;
    }
    // Two heading lines and the line that holds the rule. Without a third title LineNo is 4 at
    // this point, so the first data line is number 7; with one it is 8.
    LineNo += 3;
    Y += 3 * LineHeight;
    return Y;
}

int TReportDef::PrintLine(const QStringList &cells)
{
    m_columns->first();
    X = leftPx();
    // Fewer cells than columns leave the remaining columns blank.
    for (const QString &cell : cells) {
        if (m_columns->eof())
            break;
        const int width = m_columns->field(REPORT1::ColumnWidth).asInteger();
        PrintCell(QStringLiteral("JustifyData"), cell,
                  QRect(X, Y, width * CharWidth, LineHeight));
        // The same step as in PrintHeader, the width plus one character of gap: a width of 10 at
        // 50 pixels per character moves X by 550.
        X += (width + 1) * CharWidth;
        m_columns->next();
    }
    // Must come last: a page break runs PrintHeader, which resets X and Y and leaves the column
    // cursor at the end.
    NewLine();
    return Y;
}

int TReportDef::SkipLines(int n)
{
    for (int i = 0; i < n; ++i)
        NewLine();
    return Y;
}

void TReportDef::NewLine()
{
    ++LineNo;
    Y += LineHeight;
    // LineNo is the line to be printed next, so with a capacity of 60 the break comes when it
    // reaches 61. The new page is started right after the last line that fits, not when more text
    // arrives.
    if (LineNo > LinesPerPage) {
        canvas().newPage();
        PrintHeader();
    }
}

// The caller must have the column table on the wanted row. QRect::right() is left + width - 1,
// hence the added 1: left 100 and width 50 give right() = 149, a right edge of 150 and a centre of
// 125.
void TReportDef::PrintCell(const QString &alignmentField, const QString &text, const QRect &rect)
{
    const QString letter = m_columns->field(alignmentField).asString();
    report::Report &r = canvas();
    // The rectangle's corners are pixel positions (right and bottom edges exclusive).
    const QRectF clip(r.xFromPx(rect.left()), r.yFromPx(rect.top()), (rect.right() + 1 - rect.left()) / double(DpiX),
                      (rect.bottom() + 1 - rect.top()) / double(DpiY));
    const double top = r.yFromPx(rect.top());
    if (letter == QLatin1String("L"))
        r.textAt(text, r.xFromPx(rect.left()), top, report::Align::Left, clip);
    else if (letter == QLatin1String("C"))
        r.textAt(text, r.xFromPx(rect.left() + (rect.right() + 1 - rect.left()) / 2), top, report::Align::Center, clip);
    else if (letter == QLatin1String("R"))
        r.textAt(text, r.xFromPx(rect.right() + 1), top, report::Align::Right, clip);
}
