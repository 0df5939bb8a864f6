#pragma once

// Errors of the dataset layer. Every failure of the engine or of the layer is thrown as a
// db::Error (or one of the kinds below); message() is the text a window shows the user, and for
// engine failures it is the engine's own message.
//
//   try { DBclient.post(); }
//   catch (const db::RecordChangedError &e) { ui::showError(e.message()); DBclient.refresh(); }
//   catch (const db::DuplicateKeyError &e)  { ui::showError(e.message()); }
//   catch (const db::Error &e)              { ui::showError(e.message()); }

#include <stdexcept>

#include <QString>

namespace db {

class Error : public std::runtime_error
{
public:
    // code and extendedCode are the engine's result codes (0 for errors of the layer itself).
    explicit Error(const QString &message, int code = 0, int extendedCode = 0);

    QString message() const { return m_message; }
    int code() const { return m_code; }
    int extendedCode() const { return m_extendedCode; }

private:
    QString m_message;
    int m_code;
    int m_extendedCode;
};

// A unique index (the primary key or another unique index) refused the row.
class DuplicateKeyError : public Error
{
public:
    using Error::Error;
};

// A post met a row that another user (or another dataset of this program) changed since it was
// read. Nothing was written; refresh and edit again.
class RecordChangedError : public Error
{
public:
    using Error::Error;
};

// A post or delete met a row that another user deleted since it was read. Nothing was written.
class RecordDeletedError : public RecordChangedError
{
public:
    using RecordChangedError::RecordChangedError;
};

// A trigger refused the change: a row frozen by its table's rule (schema.h, FrozenRowsDef) cannot
// be changed or deleted. message() is the rule's own text.
class FrozenRowError : public Error
{
public:
    using Error::Error;
};

// A lock was held by another connection for longer than the busy time-out.
class BusyError : public Error
{
public:
    using Error::Error;
};

// The file is encrypted with another key, or is not a database file at all.
class WrongKeyError : public Error
{
public:
    using Error::Error;
};

// The file holds something this program never makes and refuses to touch (virtual tables).
class HostileFileError : public Error
{
public:
    using Error::Error;
};

// A value that does not fit its field or key: text that is no number for a numeric field, a
// number out of a column's range, an unknown field or parameter name, a date that is no date.
class InvalidValueError : public Error
{
public:
    using Error::Error;
};

// Long work (a key change) was cancelled through its progress callback; nothing was changed.
class CancelledError : public Error
{
public:
    using Error::Error;
};

} // namespace db
