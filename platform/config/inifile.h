#pragma once

// A configuration file of sections and keys (STARTUP.INI, PELKW.INI, email.ini, schema files),
// read and written the way Windows programs read and write them:
//
//  - section and key names are compared without regard to letter case;
//  - a missing file, section or key reads as the caller's default; a key that is present with
//    an empty value reads as the empty text (not the default);
//  - blanks around names and values are ignored, and one pair of matching quotes around a value
//    is removed;
//  - a value that is not a number reads as the default of readInteger / readFloat / readBool;
//    booleans are stored as "1" and "0" and read as integers (non-zero is true);
//  - lines starting with ';' are comments; lines before the first section belong to no section;
//  - every write goes to disk at once and leaves every other line where it was, comments and
//    blank lines included. Another object (or program) that has the same file open sees the
//    change at its next read, because reads notice when the file changed on disk.
//
// Files without a UTF-8 byte-order mark are Windows-1252 and stay so while every character fits;
// a write of a character that does not fit turns the file into UTF-8 with a byte-order mark.
// Line ends stay as the file has them; a new file gets "\r\n". A value cannot hold a line
// break: breaks in a written value become blanks, or they would start new lines in the file.
//
// Dates, times and date-times are written as US Windows programs write them: "M/d/yyyy",
// "h:mm:ss AM" (AM or PM), and the date and time separated by a blank; a date-time at midnight
// is written as the date alone.

#include <memory>
#include <optional>
#include <utility>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

namespace config {

class IniFile
{
public:
    // Opens the file at `path` (a local path); the file need not exist.
    explicit IniFile(const QString &path);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    const QString &fileName() const { return m_path; }

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    double readFloat(const QString &section, const QString &key, double def) const;
    QDate readDate(const QString &section, const QString &key, const QDate &def) const;
    QTime readTime(const QString &section, const QString &key, const QTime &def) const;
    QDateTime readDateTime(const QString &section, const QString &key, const QDateTime &def) const;

    // Each write returns true when the file on disk holds the new value; false when it could not
    // be written (the folder is missing or not writable). The file is never left half-written.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);
    bool writeFloat(const QString &section, const QString &key, double value);
    bool writeDate(const QString &section, const QString &key, const QDate &value);
    bool writeTime(const QString &section, const QString &key, const QTime &value);
    bool writeDateTime(const QString &section, const QString &key, const QDateTime &value);

    // Names of the sections, in file order (each once).
    QStringList sections() const;
    // Names of the keys of a section, in file order.
    QStringList keys(const QString &section) const;
    // The key-value pairs of a section, in file order.
    QList<std::pair<QString, QString>> sectionValues(const QString &section) const;
    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;

    // Removes the section with its header and every line in it; true when the file is as asked
    // (also when there was no such section).
    bool eraseSection(const QString &section);
    // Removes the key's line; true when the file is as asked (also when there was no such key).
    bool deleteKey(const QString &section, const QString &key);

private:
    struct Content;
    const Content &content() const;
    bool save(const Content &c);

    QString m_path;
    mutable std::unique_ptr<Content> m_cache;
};

// The value texts of the typed reads and writes, for other files of the same format.
namespace ini {
std::optional<int> parseInteger(const QString &text);   // decimal, or hexadecimal after "$" or "0x"
std::optional<double> parseFloat(const QString &text);
std::optional<QDate> parseDate(const QString &text);     // M/d/yyyy (two-digit years: see .cpp)
std::optional<QTime> parseTime(const QString &text);     // h:mm[:ss] [AM|PM]
std::optional<QDateTime> parseDateTime(const QString &text);
QString formatFloat(double value);
QString formatDate(const QDate &value);
QString formatTime(const QTime &value);
QString formatDateTime(const QDateTime &value);
} // namespace ini

} // namespace config
