/*
 * Turns a query, its database name and its print layout into a text file of one value per line and
 * back. The lines carry no field names, so a value is known only by its position, and the writer
 * and the parser must go through the same values in the same order. Lists of varying length are
 * preceded by their count. While parsing, the line reader throws a QString at the first bad line;
 * the parser catches it and returns nullopt, so a half-filled result never gets out. Failed writes
 * throw QueryFileError instead.
 */
#include "reports/queryfile.h"

#include <cmath>
#include <limits>

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include "platform/os/text1252.h"

namespace reports {

namespace {

const char *const kBom = "\xEF\xBB\xBF";

// The lines of a file, read one by one; every read names the line it failed on.
class LineReader
{
public:
    explicit LineReader(QStringList lines) : m_lines(std::move(lines)) {}

    QString text(const char *what)
    {
        if (m_next >= m_lines.size())
            throw QStringLiteral("the file ends before %1 (line %2)").arg(QLatin1String(what)).arg(m_next + 1);
        return m_lines.at(m_next++);
    }
    // Takes the line whole and then converts it, so m_next is already past it and equals its
    // number counted from 1, which is what the message needs.
    int integer(const char *what, int least = std::numeric_limits<int>::min())
    {
        const QString line = text(what);
        bool ok = false;
        const int value = line.trimmed().toInt(&ok);
        // The last two texts go in with one arg call, so a "%2" or "%3" inside the faulty line is
        // shown as it stands and not replaced.
        if (!ok || value < least)
            throw QStringLiteral("line %1 should hold %2 but reads \"%3\"").arg(m_next).arg(QLatin1String(what), line);
        return value;
    }
    // A count of the lines that follow: never more than there are.
    int count(const char *what)
    {
        const int n = integer(what, 0);
        // Checked before block() runs, so a huge count is refused here at once. It covers one
        // block only; where several blocks share a count, text() catches the early end.
        if (n > m_lines.size() - m_next)
            throw QStringLiteral("line %1 counts %2 %3, but the file ends sooner").arg(m_next).arg(n).arg(QLatin1String(what));
        return n;
    }
    double decimal(const char *what)
    {
        const QString line = text(what);
        QString t = line.trimmed();
        // "1,25" becomes "1.25". A number with both marks, such as "1,234.5", turns into "1.234.5"
        // and is refused.
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double value = t.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            throw QStringLiteral("line %1 should hold %2 but reads \"%3\"").arg(m_next).arg(QLatin1String(what), line);
        return value;
    }
    QStringList block(int n, const char *what)
    {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << text(what);
        return out;
    }
    // Only blank lines may follow the last value.
    void requireEnd() const
    {
        for (qsizetype i = m_next; i < m_lines.size(); ++i)
            if (!m_lines.at(i).trimmed().isEmpty())
                throw QStringLiteral("line %1 follows the last value of the file").arg(i + 1);
    }

private:
    QStringList m_lines;
    // Index of the next line to read, and so also the number of lines already taken.
    qsizetype m_next = 0;
};

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// Sets the four column lists together so that they keep equal lengths; titles, fonts and page
// settings stay as they are.
void QueryPrintSettings::resetColumns(const QStringList &fieldNames)
{
    ColumnFieldNames = fieldNames;
    ColumnTitles = fieldNames;
    ColumnSizes = QStringList(fieldNames.size(), QStringLiteral("1.0"));
    ColumnChecks = QStringList(fieldNames.size(), QStringLiteral("0"));
}

int ColorNumber(const QColor &color)
{
    // Red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023. Alpha is not kept.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

QColor ColorFromNumber(int number)
{
    // A number with its high byte set names one of the desktop's own colours (the text colour,
    // as a rule): printed as black.
    if (number < 0 || (number >> 24) != 0)
        return Qt::black;
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

QByteArray QueryFileBytes(const QueryFile &file)
{
    const QueryPrintSettings &s = file.settings;
    QStringList lines;
    lines << file.database << QString::number(s.Orientation) << QString::number(s.LeftMargin, 'g', 15)
          << QString::number(s.LinesLeftForNewPage) << QString::number(file.sql.size()) << file.sql;
    lines << QString::number(s.ColumnFieldNames.size());
    // Each block holds exactly one line per field name, so that the file reads back whatever a
    // list of another length held.
    const qsizetype m = s.ColumnFieldNames.size();
    // value(i) gives an empty string past a list's end, so short lists are padded and longer ones
    // cut. With two columns this writes eight lines, in the order ParseQueryFile reads them.
    for (const QStringList *list : {&s.ColumnSizes, &s.ColumnChecks, &s.ColumnFieldNames, &s.ColumnTitles})
        for (qsizetype i = 0; i < m; ++i)
            lines << list->value(i);
    // Sizes are stored as whole numbers: 10.5 is written as 11.
    for (const report::FontSpec &f : s.SectionFonts)
        lines << f.name << QString::number(ColorNumber(f.color)) << QString::number(qRound(f.size)) << flag(f.italic)
              << flag(f.underline) << flag(f.strikeOut) << flag(f.bold);
    lines << QString::number(s.TitleLines.size()) << s.TitleLines;
    QByteArray bytes(kBom);
    for (const QString &line : std::as_const(lines))
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

std::optional<QueryFile> ParseQueryFile(const QByteArray &bytes, QString *error)
{
    QString text = os::decodeExternalText(bytes);
    // Takes off just one line end, the one closing the last line. Otherwise split would add an
    // empty line; taking more would lose an empty last title line that the count includes.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(text.endsWith(QLatin1String("\r\n")) ? 2 : 1);
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n"));
    // Splitting an empty text would give one empty line, so an empty file is passed on as no lines
    // and fails at the first read.
    LineReader in(text.isEmpty() ? QStringList() : text.split(lineEnd));
    try {
        QueryFile f;
        QueryPrintSettings &s = f.settings;
        f.database = in.text("the database file");
        s.Orientation = in.integer("the orientation", 0);
        if (s.Orientation > 1)
            throw QStringLiteral("the orientation on line 2 is neither 0 nor 1");
        s.LeftMargin = in.decimal("the left margin");
        s.LinesLeftForNewPage = in.integer("the lines left for a new page", 0);
        f.sql = in.block(in.count("SQL lines"), "the SQL");
        const int m = in.count("columns");
        s.ColumnSizes = in.block(m, "the column sizes");
        s.ColumnChecks = in.block(m, "the column checks");
        s.ColumnFieldNames = in.block(m, "the column field names");
        s.ColumnTitles = in.block(m, "the column titles");
        // Seven lines per font, in the order QueryFileBytes writes them. A style is on only when
        // its line is exactly "1"; other text counts as off and is not refused.
        for (report::FontSpec &font : s.SectionFonts) {
            font.name = in.text("a font name");
            font.color = ColorFromNumber(in.integer("a font colour"));
            font.size = in.integer("a font size", 1);
            font.italic = in.text("a font style") == QLatin1String("1");
            font.underline = in.text("a font style") == QLatin1String("1");
            font.strikeOut = in.text("a font style") == QLatin1String("1");
            font.bold = in.text("a font style") == QLatin1String("1");
        }
        s.TitleLines = in.block(in.count("title lines"), "the title");
        in.requireEnd();
        return f;
    } catch (const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    }
}

void WriteQueryFile(const QueryFile &file, const QString &path)
{
    // Written aside and put in place whole: a failure halfway leaves the old file as it was.
    QSaveFile out(path);
    // The steps run left to right and stop at the first failure, so commit() is reached only after
    // a successful write. Without it QSaveFile drops its temporary file.
    if (!out.open(QIODevice::WriteOnly) || out.write(QueryFileBytes(file)) < 0 || !out.commit())
        throw QueryFileError(QStringLiteral("The query file \"%1\" cannot be written: %2")
                                 .arg(path, out.errorString())
                                 .toStdString());
}

std::optional<QueryFile> ReadQueryFile(const QString &path, QString *error)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return std::nullopt;
    }
    // Opened without text mode, so the bytes arrive unchanged and the parser deals with both kinds
    // of line end.
    return ParseQueryFile(in.readAll(), error);
}

} // namespace reports
