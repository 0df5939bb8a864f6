#pragma once

// Field types of the dataset layer, taken from the column types as the schema declares them, and
// the one place where values are turned into their stored form and back.
//
// Stored forms: text as text; dates "YYYY-MM-DD", times "HH:MM:SS", date-times
// "YYYY-MM-DD HH:MM:SS" (text, so that they sort and compare in SQL); booleans 0 and 1; currency a
// number rounded to 4 decimals; blobs as bytes. Every value a caller hands to the layer (a field
// value, a key, a query parameter) goes through toStorage(); values read back are converted by
// the typed accessors of db::Field.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

namespace db {

enum class FieldType {
    Unknown,  // an expression column of a query: values as the engine holds them
    Text,     // VARCHAR(n), CHAR(n): width = n
    Memo,     // MEMO, TEXT, CLOB
    SmallInt, // 16-bit
    Integer,  // 32-bit
    LargeInt, // 64-bit (BIGINT, LARGEINT)
    AutoInc,  // 32-bit, numbered on insert when left empty
    Float,    // FLOAT, DOUBLE, REAL
    Currency, // CURRENCY, MONEY
    Date,
    Time,
    DateTime, // DATETIME, TIMESTAMP
    Boolean,  // LOGICAL, BOOLEAN
    Blob,     // BLOB, GRAPHIC
};

struct FieldDef
{
    QString name;
    QString declaredType; // as the schema writes it ("VARCHAR(25)"), empty for expressions
    FieldType type = FieldType::Unknown;
    int width = 0;        // characters, for Text; 0 = no limit

    bool isText() const { return type == FieldType::Text || type == FieldType::Memo; }
    bool isNumeric() const;
};

// The field type and width of a declared column type; case and blanks do not matter. Types the
// layer does not know give Unknown.
FieldType fieldTypeOf(const QString &declaredType, int *width = nullptr);
FieldDef fieldDefOf(const QString &name, const QString &declaredType);

// The stored form of `value` for a field of `def`'s type: converted, checked and (for text) cut to
// the field's width. Throws InvalidValueError when the value cannot be such a field's value
// ("abc" for an integer, 70000 for a SMALLINT, an invalid date). A null QVariant, and an empty
// text for any type but text, give null.
QVariant toStorage(const FieldDef &def, const QVariant &value);

// The stored form of a value whose field is not known (a query parameter): dates, times and
// date-times as their text, booleans as 0/1, Currency as its rounded number.
QVariant toStorage(const QVariant &value);

// The typed value of a stored value, for display and generic code: QString, qint64, double,
// db::Currency, QDate, QTime, QDateTime, bool, QByteArray, or a null QVariant.
QVariant fromStorage(const FieldDef &def, const QVariant &stored);

// True when `stored` holds something that fromStorage() cannot read as a value of `def`'s type:
// text in a number, date, time or flag column, which files made elsewhere (or SQL of their own)
// may hold. fromStorage() gives 0, false or null for it; whatever shows or writes such a value
// again must take the stored text itself, or the value is lost.
bool isUnreadableAs(const FieldDef &def, const QVariant &stored);

// Text forms of the stored dates and times.
QString dateToStorage(const QDate &d);
QString timeToStorage(const QTime &t);
QString dateTimeToStorage(const QDateTime &dt);
QDate dateFromStorage(const QString &text);          // also takes the date of a date-time text
QTime timeFromStorage(const QString &text);          // "HH:MM:SS", "HH:MM", or the time of a date-time
QDateTime dateTimeFromStorage(const QString &text);  // a date alone gives its midnight

} // namespace db
