/*
 * Sends a mail through the composer dialog and, when asked, files its text as CNOTE rows.
 * SendMailSavedAsNotes runs the composer, builds a description with MailNoteDescription and hands
 * the recipient lines to SaveMailAsNotes, which looks up each address in LCLIENT and inserts one
 * note per match. Failures are collected in a MailNotesResult instead of being thrown, so the
 * dialogs appear only after the whole list has been worked through. SendNoteAsEmail uses the same
 * composer in the other direction and writes nothing.
 */
#include "correspondence/emailnotes.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

#include "clients/noterules.h"
#include "correspondence/fmemail2cnote.h"
#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/ui/messages.h"
#include "platform/wp/editor.h"
#include "shell/core/appcontext.h"

QString MailNoteDescription(const QDateTime &when, const QString &subject)
{
    // The date pattern is fixed, but the time follows the system locale, so the same minute can
    // read differently on two machines.
    return when.toString(QStringLiteral("yyyy/MM/dd")) + QLatin1Char(' ')
           + QLocale::system().toString(when.time(), QLocale::ShortFormat) + QLatin1Char('-') + subject;
}

MailNotesResult SaveMailAsNotes(db::Database &dbPELK, const QStringList &addresses, const QString &description,
                                const QString &noteText, bool dependentsMail)
{
    MailNotesResult result;
    db::Query person(dbPELK, QStringLiteral("SELECT ClientID, DependentID FROM LCLIENT "
                                            "WHERE lower(trim(Email)) = lower(:Address) ORDER BY ClientID, DependentID"));
    db::Table notes(dbPELK, QStringLiteral("CNOTE"));
    try {
        // Without an open table no note can be stored, so the run ends here with one failure and
        // nothing written.
        notes.open();
    } catch (const db::Error &e) {
        result.failures << e.message();
        return result;
    }
    // 40 stands in only when the table's definition gives NoteDesc no positive width.
    int width = 40;
    for (const db::FieldDef &f : notes.fieldDefs())
        if (f.name.compare(CNOTE::NoteDesc, Qt::CaseInsensitive) == 0 && f.width > 0)
            width = f.width;
    for (const QString &line : addresses) {
        const QString address = line.trimmed();
        if (address.isEmpty())
            continue;
        PersonKey key;
        try {
            // The one query object serves every address, so the previous result is closed before
            // the parameter changes.
            person.close();
            person.setParam(QStringLiteral("Address"), address);
            person.open();
            if (person.isEmpty()) {
                if (!result.unmatched.contains(address, Qt::CaseInsensitive))
                    result.unmatched << address;
                continue;
            }
            key.ClientID = person.field(LCLIENT::ClientID).asInteger();
            // If the first match is client 12, dependent 3, the note goes to 12/0 for a client's
            // mail and to 12/3 for a dependent's.
            key.DependentID = dependentsMail ? person.field(LCLIENT::DependentID).asInteger() : 0;
        } catch (const db::Error &e) {
            result.failures << e.message();
            continue;
        }
        try {
            notes.insert();
            notes.field(CNOTE::ClientID).setInteger(key.ClientID);
            notes.field(CNOTE::DependentID).setInteger(key.DependentID);
            notes.field(CNOTE::NoteDesc).setString(UniqueNoteDescriptionFrom(dbPELK, key, description, width));
            notes.field(CNOTE::NoteText).setString(noteText);
            notes.post();
            ++result.written;
        } catch (const db::Error &e) {
            // A refused post can leave the inserted row in edit mode; cancelling drops it so the
            // next address starts with a clean insert.
            if (notes.isEditing())
                notes.cancel();
            result.failures << e.message();
        }
    }
    return result;
}

void SendMailSavedAsNotes(AppContext &ctx, QWidget *parent, const QString &address, bool dependentsMail)
{
    TfmEmail2Cnote composer(ctx, parent);
    composer.SaveToNotesCheckBox->setVisible(true);
    composer.EditTo->setPlainText(address);
    composer.exec();
    // Both conditions are needed: an unsent mail leaves no note even with the box ticked.
    if (composer.SendResult != TfmEmail2Cnote::Sent || !composer.SaveToNotesCheckBox->isChecked())
        return;
    QString description = MailNoteDescription(os::now(), composer.EditSubject->text());
    // Cancel keeps the proposed description: the mail is gone, its copy is kept either way.
    ui::inputQuery(QStringLiteral("Email Save To Notes"), QStringLiteral("Enter Description"), description, parent);
    // The lines are read after the dialog closes, so recipients the user added or changed there
    // count, not just the address passed in.
    const QStringList addresses = TfmEmail2Cnote::Lines(composer.EditTo) + TfmEmail2Cnote::Lines(composer.EditCc)
                                  + TfmEmail2Cnote::Lines(composer.EditBcc);
    const MailNotesResult result = SaveMailAsNotes(ctx.dbPELK, addresses, description, composer.NoteCopy(), dependentsMail);
    if (!result.unmatched.isEmpty())
        ui::showWarning(QStringLiteral("Client not found with matching E-Mail Address\r\r") + result.unmatched.join(QStringLiteral("\r")),
                        parent);
    for (const QString &failure : result.failures)
        ui::showError(failure, parent);
}

void SendNoteAsEmail(AppContext &ctx, QWidget *parent, const QString &address, const QString &noteText)
{
    TfmEmail2Cnote composer(ctx, parent);
    composer.EditTo->setPlainText(address.trimmed());
    composer.wpMemo->loadStorageText(noteText);
    composer.exec();
}
