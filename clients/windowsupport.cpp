/*
 * Holds small helpers for input windows: an upper-case filter on a line edit, the routing of a
 * chosen lookup entry into a person row, and a fixed suggestion list. Only a tag entry can be
 * refused, because ApplyLookupEntry hands it to AppendTagToField for the width check.
 */
#include "clients/windowsupport.h"

#include <QLineEdit>
#include <QString>
#include <QStringList>

#include "fieldnames/clientdata.h"
#include "platform/db/dataset.h"
#include "platform/ui/messages.h"

void setUpperCase(QLineEdit *edit)
{
    // textEdited fires for typing but not for setText, so the rewrite below does not call this
    // lambda again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int pos = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(pos);
    });
}

bool ApplyLookupEntry(db::DataSet &person, int tag, const QString &entry, QWidget *parent)
{
    if (tag == 1) {
        person.field(CLIENT::Company).setString(entry);
    } else if (tag == 3) {
        person.field(CLIENT::AgentName).setString(entry);
    } else if (tag == 9) {
        return AppendTagToField(person.field(CLIENT::Tag), entry, parent);
    }
    // Any other tag number leaves the row alone and still counts as success.
    return true;
}

bool AppendTagToField(db::Field tags, const QString &entry, QWidget *owner)
{
    const QString old = tags.asString();
    const QString joined = old.isEmpty() ? entry : old + QLatin1Char(',') + entry;
    // With a width of 10, "AB,CD" plus "EFGH" makes 10 characters and fits; "EFGHI" makes 11 and
    // is refused.
    if (joined.size() > tags.def().width) {
        ui::showWarning(QStringLiteral("The tag %1 does not fit: the tags may hold no more than %2 characters.")
                            .arg(entry)
                            .arg(tags.def().width),
                        owner);
        return false;
    }
    tags.setString(joined);
    return true;
}

const QStringList &BestCallTimes()
{
    static const QStringList times = {
        "Nights",  "Days",   "Weekends", "Monday",        "Tuesday",          "Wednesday",
        "Thursday", "Friday", "Saturday", "Sunday",       "AM",               "PM",
        "Morning", "Early Morning", "Late Morning", "Just Before Lunch", "After Lunch", "End Of Work Day",
        "Supper Time", "", " ",
    };
    return times;
}
