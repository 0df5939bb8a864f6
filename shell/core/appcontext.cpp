#include "shell/core/appcontext.h"

#include <vector>

#include <QDir>
#include <QWidget>

#include "platform/config/registry.h"
#include "platform/os/paths.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "shell/core/utils.h"
#include "shell/schema/codedvalues.h"

namespace {

// Every window keeps its placement through ui::attachPlacement, whether it knows the context or
// is a kit window that cannot; the home is the context made last (the program has one, the main
// window; a test may make its own beside it).
std::vector<AppContext *> &livingContexts()
{
    static std::vector<AppContext *> contexts;
    return contexts;
}

} // namespace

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
    livingContexts().push_back(this);
    ui::setPlacementHome([](ui::FormStorage &storage) { livingContexts().back()->keepPlacement(storage); });
}

AppContext::~AppContext()
{
    std::erase(livingContexts(), this);
    if (livingContexts().empty())
        ui::setPlacementHome({});
}

QString AppContext::IraTypeText(const QString &code) const
{
    return ::IraTypeText(code, IraTypeChars, IraTypeStrings);
}

QString AppContext::UserFolderSetting() const
{
    if (!StartupIni)
        return {};
    return StartupIni->readString(QStringLiteral("Directories"), QStringLiteral("User"),
                                  FlashDriveMode ? m_programFolder : QStringLiteral("C:\\QUORVIN7"));
}

config::Registry &AppContext::registry()
{
    if (m_registry)
        return *m_registry;
    if (!m_ownRegistry)
        m_ownRegistry = std::make_unique<config::Registry>(config::Registry::defaultStoreFile());
    return *m_ownRegistry;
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
