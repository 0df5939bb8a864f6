/*
 * Converts between field values and delimited text in both directions. Writing goes from a list of
 * fields through per-field quoting to a record ending in CR LF. Reading goes through one character
 * scanner, used both for a single line, where line breaks are ordinary text, and by the reader
 * class, where an unquoted break ends the record. The reader keeps its position in the text
 * between calls and counts physical lines beside it.
 */
#include "shell/core/csvtext.h"

#include "platform/config/inifile.h"
#include "platform/db/dataset.h"

QString CsvQuoted(const QString &value, QChar quote)
{
    QString out;
    // Room for the two outer quotes; each doubled quote inside may still make the string grow.
    out.reserve(value.size() + 2);
    out += quote;
    for (const QChar c : value) {
        if (c == quote)
            out += quote;
        out += c;
    }
    out += quote;
    return out;
}

namespace {

// The fields of one record from `pos` on; `pos` ends past the record. With `breaksEndRecord` an
// unquoted CR, LF or CR LF ends the record (and is consumed); without it line breaks are text.
QStringList readRecord(const QString &text, qsizetype &pos, QChar delimiter, QChar quote, bool breaksEndRecord)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    const qsizetype n = text.size();
    while (pos < n) {
        const QChar c = text.at(pos++);
        if (quoted) {
            // Inside quotes only the quote character matters. With a comma as delimiter, "a,""b"
            // is read as the single field a,"b: the comma is kept and the doubled quote becomes
            // one.
            if (c != quote) {
                field += c;
            } else if (pos < n && text.at(pos) == quote) {
                field += quote;
                ++pos;
            } else {
                quoted = false;
            }
        } else if (c == delimiter) {
            fields << field;
            field.clear();
        } else if (breaksEndRecord && (c == QLatin1Char('\r') || c == QLatin1Char('\n'))) {
            if (c == QLatin1Char('\r') && pos < n && text.at(pos) == QLatin1Char('\n'))
                ++pos;
            // A quote opens a quoted field only while the field is still empty, so 5"x stays as it
            // stands.
            break;
        } else if (c == quote && field.isEmpty()) {
            quoted = true;
        } else {
            field += c;
        }
    }
    // The last field has no delimiter after it and is added here, so "a," gives two fields and an
    // empty line gives one.
    fields << field;
    return fields;
}

} // namespace

QStringList SplitCsvLine(const QString &line, QChar delimiter, QChar quote)
{
    qsizetype pos = 0;
    return readRecord(line, pos, delimiter, quote, false);
}

QString CsvField(const QString &value, QChar delimiter, QChar quote)
{
    for (const QChar c : value)
        if (c == delimiter || c == quote || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return CsvQuoted(value, quote);
    return value;
}

QString CsvRecordLine(const QStringList &fields, QChar delimiter, QChar quote)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += delimiter;
        line += CsvField(fields.at(i), delimiter, quote);
    }
    line += QStringLiteral("\r\n");
    return line;
}

CsvReader::CsvReader(QString text, QChar delimiter, QChar quote)
    : m_text(std::move(text)), m_delimiter(delimiter), m_quote(quote)
{
}

QStringList CsvReader::next()
{
    if (atEnd())
        return {};
    const qsizetype start = m_pos;
    m_recordLine = m_nextLine;
    QStringList fields = readRecord(m_text, m_pos, m_delimiter, m_quote, true);
    for (qsizetype i = start; i < m_pos; ++i) {
        const QChar c = m_text.at(i);
        if (c == QLatin1Char('\r')) {
            if (i + 1 < m_pos && m_text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            ++m_nextLine;
        } else if (c == QLatin1Char('\n')) {
            ++m_nextLine;
        }
    }
    return fields;
}

QString CsvValueText(const db::Field &field)
{
    // Tested before the type, so that a null flag gives empty text and not False.
    if (field.isNull())
        return {};
    switch (field.type()) {
    case db::FieldType::Float:
        return config::ini::formatFloat(field.asFloat());
    case db::FieldType::Currency:
        return field.asCurrency().toString();
    case db::FieldType::Date:
        return config::ini::formatDate(field.asDate());
    case db::FieldType::Time:
        return config::ini::formatTime(field.asTime());
    case db::FieldType::DateTime:
        return config::ini::formatDateTime(field.asDateTime());
    case db::FieldType::Boolean:
        return field.asBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return field.asString();
    }
}
