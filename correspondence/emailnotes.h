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

// One note per person among `addresses` (To, Cc and Bcc lines, in that order): a person reached
// under two addresses, or twice, gets one note. A person who already has a note of that
// description gets it with " (2)", " (3)" ... An address of nobody is listed and passed over;
// a note the database refuses is listed and the others are still written.
MailNotesResult SaveMailAsNotes(db::Database &dbPELK, const QStringList &addresses, const QString &description,
                                const QString &noteText);

// The composer with "Save To Notes" for `address`; after a sent mail with the box ticked, asks
// for the description and writes the notes, telling the user of any address it could not file.
void SendMailSavedAsNotes(AppContext &ctx, QWidget *parent, const QString &address);

// The composer with a note's rich text as the body; nothing is kept afterwards.
void SendNoteAsEmail(AppContext &ctx, QWidget *parent, const QString &address, const QString &noteText);
