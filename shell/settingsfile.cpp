#include "shell/settingsfile.h"

#include <QDir>
#include <QLineEdit>

#include "platform/config/inifile.h"
#include "platform/ui/messages.h"

void MaskWithStars(QLineEdit *edit)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

void ReportSettingsNotSaved(const config::IniFile &ini, QWidget *parent)
{
    ui::showError(QStringLiteral("The settings could not be saved to \"%1\".").arg(QDir::toNativeSeparators(ini.fileName())),
                  parent);
}
