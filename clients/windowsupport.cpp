#include "clients/windowsupport.h"

#include <QLineEdit>

#include "platform/db/dataset.h"
#include "platform/ui/messages.h"
#include "shell/core/utils.h"

void setUpperCase(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int pos = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(pos);
    });
}

bool AppendTagToField(db::Field tags, const QString &entry, QWidget *owner)
{
    const QString old = tags.asString();
    const QString joined = old.isEmpty() ? entry : old + QLatin1Char(',') + entry;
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

QString AgeYearsText(double years)
{
    QString text = QString::number(RoundDecimals(2, years), 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}
