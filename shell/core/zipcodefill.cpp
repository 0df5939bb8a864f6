/*
 * Watches a zip-code edit and passes the city and state found for its text to a fill function. The
 * focus events drive it: entering the edit stores its text, and leaving it runs zipExit, which
 * looks the code up only when the text differs. The AttachZipCodeFill overloads differ just in the
 * fill they supply, for plain edits or for the fields of a data row.
 */
#include "shell/core/zipcodefill.h"

#include <QEvent>
#include <QLineEdit>

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/ui/messages.h"
#include "shell/core/utils.h"

std::optional<ZipCodePlace> LookupZipCode(db::Database &dbPELK, const QString &zip)
{
    db::Query q(dbPELK, QStringLiteral(R"(SELECT City, State FROM "ZIPCODE" WHERE ZipCode = :Zip)"));
    // The typed text goes in as a parameter, so quotes in it cannot change the statement.
    q.setParam(QStringLiteral("Zip"), TrimStr(zip));
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return ZipCodePlace{q.field(0).asString(), q.field(1).asString()};
}

// The edit is the parent and deletes the watcher with itself. The database is held by reference
// and must outlive both.
ZipCodeFill::ZipCodeFill(QLineEdit *zipEdit, db::Database &dbPELK, Fill fill)
    : QObject(zipEdit), m_edit(zipEdit), m_db(dbPELK), m_fill(std::move(fill))
{
    m_entered = zipEdit->text();
    zipEdit->installEventFilter(this);
}

bool ZipCodeFill::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn)
            m_entered = m_edit->text();
        else if (event->type() == QEvent::FocusOut)
            zipExit();
    }
    // The event is only observed; handing it on lets the edit do its own focus handling.
    return QObject::eventFilter(watched, event);
}

void ZipCodeFill::zipExit()
{
    if (!m_edit)
        return;
    const QString text = m_edit->text();
    if (text == m_entered)
        return;
    // Stored before the lookup, so leaving again with the same text does not repeat a lookup that
    // failed or found nothing.
    m_entered = text;
    try {
        if (const std::optional<ZipCodePlace> place = LookupZipCode(m_db, text); place && m_fill)
            m_fill(*place);
    } catch (const db::Error &e) {
        // Caught here because an exception must not pass through Qt's event handling; errors of
        // this type from the fill end here too.
        ui::showError(e.message(), m_edit);
    }
}

ZipCodeFill *AttachZipCodeFill(QLineEdit *zipEdit, db::Database &dbPELK, ZipCodeFill::Fill fill)
{
    return new ZipCodeFill(zipEdit, dbPELK, std::move(fill));
}

ZipCodeFill *AttachZipCodeFill(QLineEdit *zipEdit, db::Database &dbPELK, QLineEdit *cityEdit, QLineEdit *stateEdit)
{
    // The watcher lives as long as the zip-code edit, and the other two may be gone sooner; the
    // guarded pointers turn null then.
    QPointer<QLineEdit> city(cityEdit), state(stateEdit);
    return AttachZipCodeFill(zipEdit, dbPELK, [city, state](const ZipCodePlace &place) {
        if (city)
            city->setText(place.City);
        if (state)
            state->setText(place.State);
    });
}

ZipCodeFill *AttachZipCodeFill(QLineEdit *zipEdit, db::Database &dbPELK, db::DataSet &row, const QString &cityField,
                               const QString &stateField)
{
    QPointer<db::DataSet> ds(&row);
    return AttachZipCodeFill(zipEdit, dbPELK, [ds, cityField, stateField](const ZipCodePlace &place) {
        // The data set may have been closed or destroyed since the watcher was attached; the fill
        // then does nothing.
        if (!ds || !ds->isActive())
            return;
        if (!ds->isEditing())
            ds->edit();
        ds->field(cityField).setString(place.City);
        ds->field(stateField).setString(place.State);
    });
}
