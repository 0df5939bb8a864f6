#include "clients/windowsupport.h"

#include <QDir>
#include <QLineEdit>

#include "platform/config/registry.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "shell/fmmain.h"

ui::FormStorage *attachWindowStorage(QWidget *form, const QString &section)
{
    if (fmMain)
        return fmMain->attachFormStorage(form, section);
    static config::Registry userRegistry(config::Registry::defaultStoreFile());
    auto *storage = new ui::FormStorage(form, section);
    storage->useRegistry(&userRegistry);
    return storage;
}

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

void showHelpContext(QWidget *parent, int context)
{
    const QString file = fmMain ? QDir::toNativeSeparators(fmMain->HelpFile) : QStringLiteral("PELKW1.HLP");
    ui::showInformation(QStringLiteral("The help file %1 (topic %2) cannot be shown on this system.").arg(file).arg(context),
                        parent);
}
