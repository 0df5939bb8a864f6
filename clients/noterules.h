#pragma once

// The rules of a person's notes (CNOTE) that need no window: when a note is locked, the line a
// lock leaves in it, the header of a printed note, and a description that no other note of the
// person has yet.

#include <QDateTime>
#include <QString>

#include "clients/personkeys.h"

class QTextDocument;

namespace db {
class DataSet;
class Database;
}

// A note is locked when its stored rich text keeps the document comment "L". Locked is final: the
// file refuses every change and delete of such a row (see the CNOTE table's rule).
bool IsNoteLocked(const QString &storedText);
inline constexpr const char *NoteLockComment = "L";

// "This note was locked <when> by <user>", without " by " when nobody is logged in.
QString NoteLockLine(const QDateTime &when, const QString &user);

// The name a printed note's header shows for its person: the company when the row's
// ReportCompany is set, else its SearchName.
QString NoteHeaderName(db::DataSet &person);
// Puts the printed header (NAME, DESCRIPTION) at the start of a copy of the note.
void AddNoteHeader(QTextDocument &copy, const QString &name, const QString &description);

// The description of a new note of `person`: `when` in `pattern`, then " (2)", " (3)" ... while
// the person already has a note of that description (two notes made in one second).
QString UniqueNoteDescription(db::Database &db, PersonKey person, const QString &pattern, const QDateTime &when);
// The same from a description already made (a typed one): `base`, cut to the column's `width`,
// or with " (2)", " (3)" ... in its last characters.
QString UniqueNoteDescriptionFrom(db::Database &db, PersonKey person, const QString &base, int width = 40);

// The patterns: a note added by hand, and one made from a Quick Write document. The seconds keep
// two notes of one minute apart.
inline constexpr const char *AddedNotePattern = "yyyy-mm-dd hh:nn:ssa/p";
inline constexpr const char *MergedNotePattern = "yyyy-mmm-dd hh:nn:ssa/p";
