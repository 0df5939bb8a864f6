#pragma once

// Mass-mailing lists: each list is one table of the mass-mailing database, named by the user and
// laid out as every list is (schema::MassMailListTable). These are the four doors to them: ask for
// a new list's name, create the list, pick a list, drop a list.
//
//   const QString name = AskMassMailTableName(this);              // new list
//   if (!name.isEmpty() && CreateMassMailTable(ctx.dbMM, name, this) == 0) openList(name);
//   const QString doomed = SelectMassMailTable(ctx.dbMM, QStringLiteral(" Delete"), this);
//   if (!doomed.isEmpty()) { closeListIfOpen(doomed); DropMassMailTable(ctx.dbMM, doomed, this); }
//
// A list name reaches SQL only as one quoted identifier: blanks, quotes and semicolons in it are
// part of the name. A window that has the list open closes it before it is dropped.

#include <QString>

class QWidget;

namespace db {
class Database;
}

// The longest list name.
inline constexpr int MassMailNameMaxLength = 255;

// Why `name` cannot name a list (empty or too long: "Invalid Table Name"; a name the database
// keeps for itself), or an empty text when it can.
QString MassMailNameProblem(const QString &name);

// Asks "Table Name" until the user gives a name that can name a list; each refused one is
// answered with a warning. Empty when the user cancels.
QString AskMassMailTableName(QWidget *owner = nullptr);

// Creates the list table with its columns and indexes, all or nothing. 0 when it was made; 1
// when not, after the reason was shown (the database's own message for a name that is taken).
int CreateMassMailTable(db::Database &dbMM, const QString &name, QWidget *owner = nullptr);

// The picker "Mass Mailing -" + `action` (" Open", " Delete") over every list, in name order,
// the first chosen. The chosen name, or empty when cancelled.
QString SelectMassMailTable(db::Database &dbMM, const QString &action, QWidget *owner = nullptr);

// Drops the list. 0 when it is gone; 1 after a database error, whose message was shown.
int DropMassMailTable(db::Database &dbMM, const QString &name, QWidget *owner = nullptr);
