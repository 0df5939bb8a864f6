#include "shell/core/appcontext.h"

#include <QDir>
#include <QWidget>

#include "platform/config/registry.h"
#include "platform/os/paths.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "shell/core/utils.h"
#include "shell/schema/codedvalues.h"

AppContext::AppContext(const QString &programFolder)
    : IraTypeChars(schema::IraTypeChars()),
      IraTypeStrings(schema::IraTypeStrings()),
      PolicyStatusChars(schema::PolicyStatusChars()),
      PolicyStatusStrings(schema::PolicyStatusStrings()),
      ProductStatusChars(schema::ProductStatusChars()),
      ProductStatusStrings(schema::ProductStatusStrings()),
      ImageTypeStrings(schema::ImageTypeStrings()),
      m_programFolder(os::withoutTrailingSeparator(programFolder.isEmpty() ? os::programFolder() : programFolder))
{
}

AppContext::~AppContext() = default;

QString AppContext::IraTypeText(const QString &code) const
{
    return ::IraTypeText(code, IraTypeChars, IraTypeStrings);
}

config::Registry &AppContext::registry()
{
    if (m_registry)
        return *m_registry;
    if (!m_ownRegistry)
        m_ownRegistry = std::make_unique<config::Registry>(config::Registry::defaultStoreFile());
    return *m_ownRegistry;
}

ui::FormStorage *AppContext::attachFormStorage(QWidget *form, const QString &section)
{
    auto *storage = new ui::FormStorage(form, section);
    keepPlacement(*storage);
    return storage;
}

void AppContext::keepPlacement(ui::FormStorage &storage)
{
    // From a USB drive the placement travels with the configuration; the registry of the
    // machine the drive is plugged into is not touched.
    if (FlashDriveMode && UserIni)
        storage.useIniFile(UserIni.get());
    else if (!FlashDriveMode)
        storage.useRegistry(&registry());
}

void AppContext::ShowChildWindow(QWidget *window)
{
    if (!window)
        return;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

void AppContext::ShowHelpContents(QWidget *parent) const
{
    ui::showInformation(
        QStringLiteral("The help file %1 cannot be shown on this system.").arg(QDir::toNativeSeparators(HelpFile)), parent);
}
