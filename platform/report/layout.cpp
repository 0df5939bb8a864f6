/*
 * Loads report layouts from JSON and prints them with rows from data connections. Loading checks
 * the format mark, the report names and the element types, and keeps the reports only if all of
 * them pass. Printing finds a report by name and lets an Interpreter walk its element lists, fill
 * in the placeholders and drive the Report. A band repeats its row elements through printSections,
 * or through printLabels when it has a grid. A stack of frames tells the elements inside nested
 * bands which connection and row count are current.
 */
#include "platform/report/layout.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

#include "platform/db/currency.h"
#include "platform/db/dataset.h"
#include "platform/os/clock.h"
#include "platform/report/labels.h"
#include "platform/report/picture.h"
#include "platform/report/sections.h"

namespace report {

namespace {

// Has to equal the file's "format" value exactly, or loadFromData refuses the file.
const QLatin1String kFormat("pelkw7-report-layout");

// The types that loading accepts, matched with their exact case. A new type needs an entry here as
// well as a branch in Interpreter::element, or files that use it are refused.
const QStringList &elementTypes()
{
    static const QStringList types = {QStringLiteral("text"), QStringLiteral("font"), QStringLiteral("newline"),
                                      QStringLiteral("rule"), QStringLiteral("ensure"), QStringLiteral("newpage"),
                                      QStringLiteral("band")};
    return types;
}

Align alignOf(const QString &name)
{
    if (name.compare(QLatin1String("center"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("centre"), Qt::CaseInsensitive) == 0)
        return Align::Center;
    if (name.compare(QLatin1String("right"), Qt::CaseInsensitive) == 0)
        return Align::Right;
    return Align::Left;
}

// Name, size and strike-out carry over from `base`, while bold, italic, underline and colour start
// afresh. On top of bold Arial 10, an object with only "size": 12 gives plain black Arial 12.
FontSpec fontOf(const QJsonObject &o, FontSpec base)
{
    if (o.contains(QLatin1String("name")))
        base.name = o.value(QLatin1String("name")).toString();
    if (o.contains(QLatin1String("size")))
        base.size = o.value(QLatin1String("size")).toDouble(base.size);
    base.bold = o.value(QLatin1String("bold")).toBool(false);
    base.italic = o.value(QLatin1String("italic")).toBool(false);
    base.underline = o.value(QLatin1String("underline")).toBool(false);
    base.color = QColor(Qt::black);
    if (o.contains(QLatin1String("color"))) {
        const QColor c(o.value(QLatin1String("color")).toString());
        if (c.isValid())
            base.color = c;
    }
    return base;
}

// Checks the element lists of a report so that a broken file is refused when it is loaded,
// not half-way through a print run.
bool checkElements(const QJsonValue &value, const QString &where, QString *error)
{
    // A missing list is fine and counts as empty, but an explicit null is refused as not being a
    // list.
    if (value.isUndefined())
        return true;
    if (!value.isArray()) {
        if (error)
            *error = QStringLiteral("%1 is not a list of elements").arg(where);
        return false;
    }
    for (const QJsonValue &v : value.toArray()) {
        // An entry that isn't an object turns into an empty one here, so it has no type and is
        // refused below.
        const QJsonObject e = v.toObject();
        const QString type = e.value(QLatin1String("type")).toString();
        if (!elementTypes().contains(type)) {
            if (error)
                *error = QStringLiteral("Unknown element type \"%1\" in %2").arg(type, where);
            return false;
        }
        if (type == QLatin1String("band")) {
            if (e.value(QLatin1String("connection")).toString().isEmpty()) {
                if (error)
                    *error = QStringLiteral("A band in %1 names no connection").arg(where);
                return false;
            }
            // Bands may nest to any depth, so their three lists go through the same check. Whether
            // the named connection exists shows only when printing.
            for (const char *part : {"header", "row", "footer"})
                if (!checkElements(e.value(QLatin1String(part)), where, error))
                    return false;
        }
    }
    return true;
}

QString formatValue(const QVariant &value, const QString &pattern)
{
    // Tested before the type, so that a null number or flag prints as nothing and not as 0 or No.
    if (!value.isValid() || value.isNull())
        return QString();
    // Money is formatted from its exact value, never through a double.
    if (value.typeId() == qMetaTypeId<db::Currency>()) {
        const auto money = value.value<db::Currency>();
        return pattern.isEmpty() ? money.format(2) : formatCurrency(pattern, money);
    }
    switch (value.typeId()) {
    case QMetaType::QTime:
        // The formatter wants a date and time together, so the time is put on a fixed day that a
        // time pattern doesn't show.
        return formatDateTime(pattern.isEmpty() ? QStringLiteral("h:nn am/pm") : pattern,
                              QDateTime(QDate(2000, 1, 1), value.toTime()));
    case QMetaType::QDate:
        return pattern.isEmpty() ? shortDate(value.toDate()) : formatDate(pattern, value.toDate());
    case QMetaType::QDateTime:
        // Without a pattern the time of day is dropped.
        return pattern.isEmpty() ? shortDate(value.toDateTime().date()) : formatDateTime(pattern, value.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
        return pattern.isEmpty() ? QString::number(value.toDouble(), 'f', 2) : formatNumber(pattern, value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return pattern.isEmpty() ? value.toString() : formatNumber(pattern, value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    default:
        return value.toString();
    }
}

// Runs element lists against one report. The body and the page header and footer share one object,
// and with it the band stack and the cell origin, so a header or footer printed while a band is
// running sees that band's current row and count.
class Interpreter
{
public:
    Interpreter(Report &report, const Connections &connections) : m_report(report)
    {
        // Names are stored in lower case, and lookups lower theirs as well, so a layout may write
        // them in any case. Of two names that differ only in case, one entry remains.
        for (auto it = connections.cbegin(); it != connections.cend(); ++it)
            m_connections.insert(it.key().toLower(), it.value());
        // A connection no band runs over stands on its first row.
        for (DataConnection *c : std::as_const(m_connections))
            if (c)
                c->first();
    }

    void run(const QJsonArray &elements)
    {
        for (const QJsonValue &v : elements)
            element(v.toObject());
    }

private:
    // One entry per band being printed, innermost last. `count` is the number of rows begun so
    // far, which {count} prints.
    struct Frame
    {
        DataConnection *connection = nullptr;
        int count = 0;
    };
    Report &m_report;
    QHash<QString, DataConnection *> m_connections;
    QList<Frame> m_frames;
    // Left edge of the grid cell being printed, in inches, and 0 outside a grid.
    double m_originX = 0;

    // A position given in the layout counts from the cell's edge, while the fallback is already a
    // page position, so the origin is taken off it before being added. With the origin at 4.25,
    // "x": 0.5 gives 4.75, and a missing x gives the fallback itself.
    double x(const QJsonObject &e, const char *key, double fallback) const
    {
        return m_originX + e.value(QLatin1String(key)).toDouble(fallback - m_originX);
    }

    QVariant field(const QString &reference) const
    {
        // "name.field" asks that connection alone, and an unknown connection gives no value. A
        // name without a dot tries the innermost band first and then the other connections.
        const qsizetype dot = reference.indexOf(QLatin1Char('.'));
        if (dot > 0) {
            DataConnection *c = m_connections.value(reference.left(dot).toLower());
            return c ? c->value(reference.mid(dot + 1)) : QVariant();
        }
        if (!m_frames.isEmpty() && m_frames.last().connection) {
            // Validity decides here, not null: a field that exists but is null ends the search and
            // prints as nothing.
            const QVariant v = m_frames.last().connection->value(reference);
            if (v.isValid())
                return v;
        }
        // The hash has no fixed order, so a field name found in several connections needs its
        // connection's name in front to be definite.
        for (DataConnection *c : m_connections) {
            const QVariant v = c ? c->value(reference) : QVariant();
            if (v.isValid())
                return v;
        }
        return {};
    }

    // Doubled braces stand for single ones. On page 3, "{{x}} {page}" becomes "{x} 3": the first
    // pair gives "{", x is copied, the closing pair gives "}", and {page} is looked up. Inserted
    // values are not expanded again.
    QString expand(const QString &text) const
    {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar ch = text.at(i);
            if (ch == QLatin1Char('{') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('{')) {
                out += ch;
                ++i;
            } else if (ch == QLatin1Char('}') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('}')) {
                out += ch;
                ++i;
            } else if (ch == QLatin1Char('{')) {
                const qsizetype end = text.indexOf(QLatin1Char('}'), i + 1);
                // A brace that is never closed is printed as it stands, with the rest of the text.
                if (end < 0) {
                    out += text.mid(i);
                    break;
                }
                out += placeholder(text.mid(i + 1, end - i - 1));
                i = end;
            } else {
                out += ch;
            }
        }
        return out;
    }

    QString placeholder(const QString &inner) const
    {
        // Only the first colon separates name from pattern, so "start:h:nn" reads the field start
        // with the pattern "h:nn".
        const qsizetype colon = inner.indexOf(QLatin1Char(':'));
        const QString name = (colon < 0 ? inner : inner.left(colon)).trimmed();
        const QString pattern = colon < 0 ? QString() : inner.mid(colon + 1);
        // These three words win over fields of the same name; such a field can still be reached
        // with its connection's name in front, as in "orders.date".
        if (name.compare(QLatin1String("page"), Qt::CaseInsensitive) == 0)
            return QString::number(m_report.pageNumber());
        if (name.compare(QLatin1String("date"), Qt::CaseInsensitive) == 0)
            return pattern.isEmpty() ? shortDate(os::today()) : formatDate(pattern, os::today());
        if (name.compare(QLatin1String("count"), Qt::CaseInsensitive) == 0)
            return QString::number(m_frames.isEmpty() ? 0 : m_frames.last().count);
        return formatValue(field(name), pattern);
    }

    void element(const QJsonObject &e)
    {
        const QString type = e.value(QLatin1String("type")).toString();
        if (type == QLatin1String("text")) {
            // The font is not put back afterwards, so it holds for the following elements too. It
            // is set before printing so that this text already uses it.
            if (e.contains(QLatin1String("font")))
                m_report.setFontSpec(fontOf(e.value(QLatin1String("font")).toObject(), m_report.font()));
            const QString text = expand(e.value(QLatin1String("text")).toString());
            const double width = e.value(QLatin1String("width")).toDouble(0);
            const Align align = alignOf(e.value(QLatin1String("align")).toString());
            m_report.printInBox(text, x(e, "x", m_report.xPos()), width, align, width > 0);
        } else if (type == QLatin1String("font")) {
            m_report.setFontSpec(fontOf(e, m_report.font()));
        } else if (type == QLatin1String("newline")) {
            // A count of zero or less still moves down one line.
            m_report.newLines(std::max(1, e.value(QLatin1String("count")).toInt(1)));
        } else if (type == QLatin1String("rule")) {
            // Adding the descent puts the rule below letters such as g and p, and the offset
            // leaves a small gap.
            const double y = m_report.yPos() + m_report.metrics().descent() + e.value(QLatin1String("offset")).toDouble(0.02);
            const double from = x(e, "from", m_report.leftMargin());
            const double to = x(e, "to", m_report.marginRight());
            if (e.value(QLatin1String("double")).toBool(false))
                m_report.doubleRule(from, to, y);
            else
                m_report.rule(from, to, y);
        } else if (type == QLatin1String("ensure")) {
            m_report.ensureLines(e.value(QLatin1String("lines")).toInt(1));
        } else if (type == QLatin1String("newpage")) {
            m_report.newPage();
        } else if (type == QLatin1String("band")) {
            band(e);
        }
    }

    void band(const QJsonObject &e)
    {
        DataConnection *connection = m_connections.value(e.value(QLatin1String("connection")).toString().toLower());
        const QJsonArray header = e.value(QLatin1String("header")).toArray();
        const QJsonArray row = e.value(QLatin1String("row")).toArray();
        const QJsonArray footer = e.value(QLatin1String("footer")).toArray();
        // The frame goes on before the header runs, so header and footer can also read the band's
        // fields and {count}.
        m_frames << Frame {connection, 0};
        // Takes the frame off on every way out, early returns and exceptions included. Otherwise
        // later elements would still see this band as the current one.
        struct Pop { QList<Frame> &f; ~Pop() { f.removeLast(); } } pop {m_frames};
        if (!connection) {
            // A connection the caller did not give has no rows: headers and footers still print.
            run(header);
            run(footer);
            return;
        }
        if (e.contains(QLatin1String("grid"))) {
            grid(e.value(QLatin1String("grid")).toObject(), *connection, header, row, footer);
            return;
        }
        // Rows come straight from the connection's own cursor. A band nested over the same
        // connection would share that cursor and move the outer band's row.
        FunctionRows rows([connection] { return connection->first(); }, [connection] { return connection->next(); });
        Sections s;
        // Header and footer are set only when they have elements, so an empty list leaves the
        // section without a function.
        if (!header.isEmpty())
            s.bodyHeader = [this, header](Report &) { run(header); };
        // Nested bands have removed their frames before the next row starts, so the last frame is
        // this band's own. Counting before the elements run makes {count} 1 in the first row and
        // the total in the footer.
        s.row = [this, row](Report &) {
            ++m_frames.last().count;
            run(row);
        };
        if (!footer.isEmpty())
            s.bodyFooter = [this, footer](Report &) { run(footer); };
        s.keepLines = e.value(QLatin1String("keepLines")).toInt(0);
        s.repeatHeader = e.value(QLatin1String("repeatHeader")).toBool(false);
        printSections(m_report, rows, s);
    }

    // Prints the band's rows as cells of a sheet, by default two across and two down. The spacing
    // falls back on the report's margins and the pitch on the cell size, so cells touch unless the
    // layout says otherwise. The header runs once before the first cell and the footer once after
    // the last.
    void grid(const QJsonObject &g, DataConnection &connection, const QJsonArray &header, const QJsonArray &row,
              const QJsonArray &footer)
    {
        LabelSheet sheet;
        sheet.across = g.value(QLatin1String("across")).toInt(2);
        sheet.down = g.value(QLatin1String("down")).toInt(2);
        sheet.leftSpacing = g.value(QLatin1String("left")).toDouble(m_report.leftMargin());
        sheet.topSpacing = g.value(QLatin1String("top")).toDouble(m_report.topMargin());
        sheet.labelWidth = g.value(QLatin1String("width")).toDouble(3.5);
        sheet.labelHeight = g.value(QLatin1String("height")).toDouble(4.5);
        sheet.horizPitch = g.value(QLatin1String("hPitch")).toDouble(sheet.labelWidth);
        sheet.vertPitch = g.value(QLatin1String("vPitch")).toDouble(sheet.labelHeight);
        sheet.border = g.value(QLatin1String("border")).toDouble(0.1);
        run(header);
        LabelPrinter p;
        p.first = [&connection] { return connection.first(); };
        p.next = [&connection] { return connection.next(); };
        p.print = [this, row](Report &r, const QRectF &area) {
            ++m_frames.last().count;
            // The old values are kept, not assumed to be zero or the page margin, because a grid
            // may itself stand inside a cell of another grid.
            const double oldOrigin = m_originX;
            const double oldLeft = r.leftMargin();
            m_originX = area.left();
            r.setLeftMargin(area.left());
            const bool oldBreak = r.autoPageBreak();
            r.setAutoPageBreak(false);   // a cell never breaks the page it is on
            // The position is a baseline, so the font's ascent is added to bring the top of the
            // first line to the top of the area.
            r.gotoXY(area.left(), area.top() + r.metrics().ascent());
            run(row);
            r.setAutoPageBreak(oldBreak);
            r.setLeftMargin(oldLeft);
            m_originX = oldOrigin;
        };
        printLabels(m_report, sheet, p);
        run(footer);
    }
};

} // namespace

QVariant ListConnection::value(const QString &field) const
{
    if (m_index < 0 || m_index >= m_rows.size())
        return {};
    const QVariantHash &row = m_rows.at(m_index);
    // The hash's own lookup would depend on case, so the keys are compared one by one. The result
    // is invalid when no row is current or no key matches.
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

DataSetConnection::DataSetConnection(db::DataSet &rows, std::function<bool(db::DataSet &)> acceptRow)
    : m_rows(rows), m_accept(std::move(acceptRow))
{
}

// Moves forward from the current row, which itself may be accepted, to the first one the filter
// takes. Without a filter each row counts. m_onRow then tells next() and value() whether there is
// a row to use.
bool DataSetConnection::skipRefused()
{
    while (!m_rows.eof() && m_accept && !m_accept(m_rows))
        m_rows.next();
    m_onRow = !m_rows.eof();
    return m_onRow;
}

bool DataSetConnection::first()
{
    // Cleared first, so that an inactive data set leaves no row current from an earlier pass.
    m_onRow = false;
    if (!m_rows.isActive())
        return false;
    m_rows.first();
    return skipRefused();
}

bool DataSetConnection::next()
{
    // Needs an earlier first() that found a row; once the end is reached, further calls keep
    // returning false without touching the data set.
    if (!m_onRow)
        return false;
    m_rows.next();
    return skipRefused();
}

QVariant DataSetConnection::value(const QString &field) const
{
    if (!m_onRow)
        return {};
    const db::Field f = m_rows.findField(field);
    return f.isValid() ? f.value() : QVariant();
}

LayoutProject::LayoutProject() = default;
LayoutProject::~LayoutProject() = default;

bool LayoutProject::load(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Unable to open %1").arg(fileName);
        // A file that can't be opened also drops the reports loaded before, just as unreadable
        // contents do.
        m_reports.clear();
        return false;
    }
    return loadFromData(file.readAll(), error);
}

bool LayoutProject::loadFromData(const QByteArray &json, QString *error)
{
    m_reports.clear();
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = QStringLiteral("Not a report layout file: %1").arg(parse.errorString());
        return false;
    }
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("format")).toString() != kFormat) {
        if (error)
            *error = QStringLiteral("Not a report layout file");
        return false;
    }
    // Collected in a local list and taken over only at the end, so one bad report leaves the
    // project empty and not half loaded.
    QList<QJsonObject> reports;
    for (const QJsonValue &v : root.value(QLatin1String("reports")).toArray()) {
        const QJsonObject r = v.toObject();
        const QString name = r.value(QLatin1String("name")).toString();
        if (name.isEmpty()) {
            if (error)
                *error = QStringLiteral("A report without a name");
            return false;
        }
        for (const char *part : {"pageHeader", "pageFooter", "body"})
            if (!checkElements(r.value(QLatin1String(part)), QStringLiteral("report \"%1\"").arg(name), error))
                return false;
        reports << r;
    }
    if (reports.isEmpty()) {
        if (error)
            *error = QStringLiteral("The file holds no report");
        return false;
    }
    m_reports = reports;
    return true;
}

QStringList LayoutProject::reportNames() const
{
    QStringList names;
    for (const QJsonObject &r : m_reports)
        names << r.value(QLatin1String("name")).toString();
    return names;
}

// Ignores case, and the first of several equal names wins. The pointer leads into m_reports and
// becomes invalid with the next load.
const QJsonObject *LayoutProject::find(const QString &name) const
{
    for (const QJsonObject &r : m_reports)
        if (r.value(QLatin1String("name")).toString().compare(name, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

bool LayoutProject::contains(const QString &name) const
{
    return find(name) != nullptr;
}

void LayoutProject::applyPage(const QString &name, PrintOptions &options) const
{
    const QJsonObject *r = find(name);
    if (!r)
        return;
    if (r->contains(QLatin1String("title")))
        options.title = r->value(QLatin1String("title")).toString();
    // Unlike title and margins, which keep the caller's value when the layout gives none, the
    // orientation is set either way: a layout that names none makes the page portrait.
    options.orientation = r->value(QLatin1String("orientation")).toString().compare(QLatin1String("landscape"),
                                                                                   Qt::CaseInsensitive) == 0
                              ? QPageLayout::Landscape : QPageLayout::Portrait;
    const QJsonObject m = r->value(QLatin1String("margins")).toObject();
    options.leftMargin = m.value(QLatin1String("left")).toDouble(options.leftMargin);
    options.topMargin = m.value(QLatin1String("top")).toDouble(options.topMargin);
    options.rightMargin = m.value(QLatin1String("right")).toDouble(options.rightMargin);
    options.bottomMargin = m.value(QLatin1String("bottom")).toDouble(options.bottomMargin);
}

bool LayoutProject::print(const QString &name, Report &report, const Connections &connections) const
{
    const QJsonObject *r = find(name);
    if (!r)
        return false;
    if (r->contains(QLatin1String("font")))
        report.setFontSpec(fontOf(r->value(QLatin1String("font")).toObject(), FontSpec {}));
    // Shared with the header and footer functions below, which the report keeps and may call
    // later, so the interpreter lives as long as any of them. Creating it also moves the given
    // connections to their first row.
    auto interpreter = std::make_shared<Interpreter>(report, connections);
    const FontSpec bodyFont = report.font();
    const QJsonArray header = r->value(QLatin1String("pageHeader")).toArray();
    const QJsonArray footer = r->value(QLatin1String("pageFooter")).toArray();
    // Header and footer print in their own fonts and leave the body's font as it was.
    if (!footer.isEmpty())
        report.setPageFooter([interpreter, footer](Report &rr) {
            const FontSpec keep = rr.font();
            interpreter->run(footer);
            rr.setFontSpec(keep);
        });
    if (!header.isEmpty())
        report.setPageHeader([interpreter, header](Report &rr) {
            const FontSpec keep = rr.font();
            interpreter->run(header);
            rr.setFontSpec(keep);
        });
    // The body starts in the font read above, whatever setting up header and footer did to it.
    report.setFontSpec(bodyFont);
    interpreter->run(r->value(QLatin1String("body")).toArray());
    return true;
}

JobResult LayoutProject::run(const QString &name, const Connections &connections, PrintOptions options) const
{
    // An unknown name is refused before a job is created, which is why the result of print() isn't
    // needed below. The options are a copy, so the layout's page settings don't reach the
    // caller's.
    if (!contains(name))
        return JobResult::Failed;
    applyPage(name, options);
    PrintJob job(options);
    return job.run([&](Report &r) { print(name, r, connections); });
}

} // namespace report
