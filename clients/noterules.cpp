/*
 * Works out the lock state, the fixed texts and the descriptions of notes. The lock test reads the
 * comment kept in the stored document, and the text helpers build strings from what they are
 * given. UniqueNoteDescription formats the time and hands it to UniqueNoteDescriptionFrom, which
 * asks the CNOTE table until a description is free.
 */
#include "clients/noterules.h"

#include <QTextCursor>
#include <QTextDocument>

#include "fieldnames/clientdata.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/os/datetimeformat.h"
#include "platform/wp/storage.h"

bool IsNoteLocked(const QString &storedText)
{
    return wp::storedDocumentInfo(storedText).comment == QLatin1String(NoteLockComment);
}

QString NoteLockLine(const QDateTime &when, const QString &user)
{
    // Minutes are "nn" here because "mm" is the month.
    const QString stamp = os::formatDateTime(QStringLiteral("mm/dd/yyyy hh:nn:ss"), when);
    return user.isEmpty() ? QStringLiteral("This note was locked %1").arg(stamp)
                          : QStringLiteral("This note was locked %1 by %2").arg(stamp, user);
}

QString NoteHeaderName(db::DataSet &person)
{
    return person.field(CLIENT::ReportCompany).asBoolean() ? person.field(CLIENT::Company).asString()
                                                           : person.field(CLIENT::SearchName).asString();
}

void AddNoteHeader(QTextDocument &copy, const QString &name, const QString &description)
{
    QTextCursor c(&copy);
    c.movePosition(QTextCursor::Start);
    // The closing line breaks put the note's own first text in a paragraph below the header.
    c.insertText(QStringLiteral("\nNAME: %1\n\n\nDESCRIPTION: %2\n\n").arg(name, description));
}

QString UniqueNoteDescription(db::Database &db, PersonKey person, const QString &pattern, const QDateTime &when)
{
    return UniqueNoteDescriptionFrom(db, person, os::formatDateTime(pattern, when));
}

QString UniqueNoteDescriptionFrom(db::Database &db, PersonKey person, const QString &base, int width)
{
    QString description = base.left(width);
    for (int n = 2;; ++n) {
        const bool taken = db.scalar(QStringLiteral("SELECT count(*) FROM CNOTE WHERE ClientID = :c AND DependentID = :d "
                                                    "AND NoteDesc = :n"),
                                     {{QStringLiteral("c"), person.ClientID},
                                      {QStringLiteral("d"), person.DependentID},
                                      {QStringLiteral("n"), description}})
                               .toLongLong()
                           > 0;
        if (!taken)
            return description;
        // The suffix must survive the column's width, or every try would read the same.
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        // Cut from base, not from the last try, so suffixes do not pile up. With width 40, " (2)"
        // leaves 36 characters of base and " (10)" leaves 35.
        description = base.left(width - suffix.size()) + suffix;
    }
}
