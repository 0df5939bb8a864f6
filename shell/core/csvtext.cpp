#include "shell/core/csvtext.h"

QString CsvQuoted(const QString &value, QChar quote)
{
    QString out;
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

QStringList SplitCsvLine(const QString &line, QChar delimiter, QChar quote)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c != quote) {
                field += c;
            } else if (i + 1 < line.size() && line.at(i + 1) == quote) {
                field += quote;
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == delimiter) {
            fields << field;
            field.clear();
        } else if (c == quote && field.isEmpty()) {
            quoted = true;
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}
