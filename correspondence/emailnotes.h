#pragma once

// E-mail kept as client notes: the client screen's own mail ("Send Mail...", "Use &Quorvin
// Mail") sends through the composer and, when the user ticks "Save To Notes", files the note
// copy of the sent mail under every person it went to (found by LCLIENT's e-mail address); the
// notes' "Send Note As E-Mail" sends a note's text and keeps nothing.

#include <QDateTime>
#include <QString>
#include <QStringList>

class AppContext;
class QWidget;

namespace db {
class Database;
}

// The description proposed for the notes: the date "yyyy/mm/dd", a blank, the time as the
// system writes it, "-" and the subject.
QString MailNoteDescription(const QDateTime &when, const QString &subject);

struct MailNotesResult
{
    int written = 0;
    QStringList unmatched;  // addresses of nobody in LCLIENT, once each
    QStringList failures;   // the database's messages, one per note not stored
};

// One note for every line of `addresses` (To, Cc and Bcc lines, in that order), filed under the
// first person of LCLIENT with that e-mail address: under the client's own notes (DependentID 0),
// or under that person's own when `dependentsMail` (the mail was written to a dependent). No
// line is passed over: where the person already has a note of that description, the new one
// gets " (2)", " (3)" ... An address of nobody is listed once and passed over; a note the
// database refuses is listed and the others are still written.
MailNotesResult SaveMailAsNotes(db::Database &dbPELK, const QStringList &addresses, const QString &description,
                                const QString &noteText, bool dependentsMail);

// The composer with "Save To Notes" for `address` (a dependent's when `dependentsMail`); after a
// sent mail with the box ticked, asks for the description and writes the notes, telling the user
// of any address it could not file.
void SendMailSavedAsNotes(AppContext &ctx, QWidget *parent, const QString &address, bool dependentsMail);

// The composer with a note's rich text as the body; nothing is kept afterwards.
void SendNoteAsEmail(AppContext &ctx, QWidget *parent, const QString &address, const QString &noteText);
