#include "shell/fmmain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/os/logon.h"
#include "platform/os/paths.h"
#include "platform/os/programname.h"
#include "platform/os/usb.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/hints.h"
#include "platform/ui/messages.h"
#include "shell/fminitializationstartup.h"
#include "shell/program.h"
#include "shell/settingsfile.h"
#include "shell/schema/codedvalues.h"
#include "shell/schema/connections.h"
#include "shell/core/utils.h"

TfmMain *fmMain = nullptr;

namespace {

const QString kPlaceholder = QStringLiteral("%username%");

} // namespace

QStringList DeploymentMethodTexts()
{
    return {QStringLiteral("Single User"),    QStringLiteral("Peer To Peer"),
            QStringLiteral("Windows Server"), QStringLiteral("Novell/Netware Server"),
            QStringLiteral("Linux SMB Server"), QStringLiteral("Windows Terminal Server")};
}

QString ApplicationRootKey()
{
    return os::registryRoot();
}

QString InitializeKey()
{
    return ApplicationRootKey() + QStringLiteral("\\Initialize");
}

bool IsUsbDrive(const QString &path)
{
    return os::isUsbDrive(path);
}

TfmMain::TfmMain(const StartupEnvironment &env, QWidget *parent)
    : QMainWindow(parent), AppContext(env.programFolder), m_env(env)
{
    setRegistry(env.registry);
    fmMain = this;
    setWindowTitle(QString::fromLatin1(ProductName));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createMenus();
    createToolPanel();
    layout->addWidget(ToolPanel);
    MdiArea = new QMdiArea(central);
    layout->addWidget(MdiArea, 1);
    setCentralWidget(central);
    createStartupPanel();

    for (int i = 0; i < 3; ++i) {
        auto *panel = new QLabel(this);
        statusBar()->addWidget(panel, i == 2 ? 1 : 0);
        m_statusPanels << panel;
    }
    // Shown only while there is something to remind of (the event reminder).
    statusBar()->hide();

    SystemInitializationTimer = new QTimer(this);
    SystemInitializationTimer->setSingleShot(true);
    SystemInitializationTimer->setInterval(50);
    connect(SystemInitializationTimer, &QTimer::timeout, this, &TfmMain::SystemInitializationTimerTimer);
    EventReminderTimer = new QTimer(this);
    EventReminderTimer->setInterval(1000);

    clearContext();
    openStartupIni();
    SystemDbPassword = schema::SystemDbPasswordSetting(
        StartupIni->readString(QString::fromLatin1(schema::SystemDbPasswordSection),
                               QString::fromLatin1(schema::SystemDbPasswordKey)));

    const bool usb = m_env.isUsbDrive ? m_env.isUsbDrive(StartupIni->fileName()) : IsUsbDrive(StartupIni->fileName());
    FlashDriveMode = usb;
    if (FlashDriveMode) {
        // Drive letters in a portable copy's files name the drive it runs from.
        m_previousDriveRoot = os::driveLetterRoot();
        m_driveRootChanged = true;
        os::setDriveLetterRoot(os::mountPointOf(m_programFolder));
    } else {
        ReadDeploymentMethod();
    }

    const QString path = findUserIniPath();
    if (path.isEmpty()) {
        EndRequested = true;
        return;
    }
    openUserIni(path);
    m_defaultUserIniPath = path;

    ui::setHintDelays(UserIni->readInteger(QStringLiteral("Defaults"), QStringLiteral("HintPause"), 200),
                      UserIni->readInteger(QStringLiteral("Defaults"), QStringLiteral("HintHidePause"), 2500));

    readSystemDir();

    // A first start opens at a size that shows the tool panel's captions; a stored placement
    // replaces it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(DefaultMainWindowSize(screen->availableGeometry().size(), ToolPanel->preferredWidth()));
    Placement = ui::attachPlacement(this, QStringLiteral("MainWindow"));
    Placement->activate();
    // A height stored before the buttons had icons would cut them off.
    const int panelHeight = Placement->readInteger(QString::fromLatin1(TToolPanel::HeightKey), ToolPanel->height());
    ToolPanel->setFixedHeight(std::max(panelHeight, ToolPanel->preferredHeight()));
    // The event reminder's two check marks are kept with the placement: "Enabled" is on at the
    // first start, the audible notification off.
    EventReminderEnabled1->setChecked(Placement->readBool(QString::fromLatin1(ReminderEnabledKey), true));
    EnableAudibleNotification1->setChecked(Placement->readBool(QString::fromLatin1(ReminderAudibleKey), false));
}

void TfmMain::readSystemDir()
{
    const QString system = UserIni->readString(QStringLiteral("Directories"), QStringLiteral("System"), m_programFolder);
    SystemDir = os::withoutTrailingSeparator(os::toLocalPath(system.isEmpty() ? m_programFolder : system, m_programFolder));
    HelpFile = os::joinPath(SystemDir, QStringLiteral("PELKW1.HLP"));
}

TfmMain::~TfmMain()
{
    // Child windows go first, while the main window can still take their items back.
    for (QMdiSubWindow *sub : MdiArea->subWindowList())
        delete sub;
    SystemInitializationTimer->stop();
    if (m_driveRootChanged)
        os::setDriveLetterRoot(m_previousDriveRoot);
    if (fmMain == this)
        fmMain = nullptr;
}

void TfmMain::clearContext()
{
    EncryptionKey.clear();
    LoginUser.clear();
    LoginLevelText.clear();
    LoginLevel = 0;
    LoginRequired = false;
    Locked = false;
    DeploymentMethod = dmSingleUser;
}

void TfmMain::openStartupIni()
{
    // The file need not exist: its keys then give their defaults, and nothing is created.
    StartupIni = std::make_unique<config::IniFile>(
        os::toLocalPath(os::joinPath(m_programFolder, QStringLiteral("STARTUP.INI"))));
}

void TfmMain::SystemKeysChanged()
{
    if (DBsystemae && DBsystemae->isActive())
        DBsystemae->refresh();
}

QString TfmMain::findUserIniPath()
{
    QString folder = UserFolderSetting();
    // Only the lower-case spelling is the placeholder.
    const qsizetype at = folder.indexOf(kPlaceholder, 0, Qt::CaseSensitive);
    if (DeploymentMethod == dmTerminalServer && at >= 0) {
        const QString logon = m_env.logonUserName ? m_env.logonUserName() : os::logonUserName();
        folder.replace(at, kPlaceholder.size(), logon);
        StatusPanel(2)->setText(folder);
    } else if (DeploymentMethod == dmTerminalServer) {
        // The folder as it stands.
    } else if (at >= 0) {
        ui::showError(QStringLiteral("Invalid Deployment Method Selected"));
        return {};
    }
    // An empty folder makes "\PELKW.INI": the root of the drive.
    const QString local = folder.isEmpty() ? os::driveLetterRoot() : os::toLocalPath(folder, m_programFolder);
    return os::toLocalPath(os::joinPath(local, QStringLiteral("PELKW.INI")));
}

void TfmMain::openUserIni(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        ui::showWarning(QStringLiteral("ERROR Opening Application Configuration File (pelkw.ini)"));
        if (!WriteNewUserIni(path))
            ui::showWarning(QStringLiteral("ERROR Creating PELKW.INI"));
    }
    UserIni = std::make_unique<config::IniFile>(path);
    UserIniPath = path;
}

QLabel *TfmMain::StatusPanel(int index) const
{
    return m_statusPanels.value(index);
}

bool TfmMain::ReadDeploymentMethod()
{
    config::Registry &reg = registry();
    const QString key = InitializeKey();
    const QString value = QString::fromLatin1(DeploymentMethodValue);
    auto fail = [] {
        ui::showError(QStringLiteral("Error During Initialization"));
        return false;
    };

    if (reg.keyExists(key)) {
        if (!reg.isReadable()) {
            ui::showError(QStringLiteral("Error Opening Initialization Parameters"));
            return fail();
        }
        const std::optional<int> method = reg.readInteger(key, value);
        // A number outside the list is no method at all: ask again, as for an unreadable value.
        if (method && *method >= dmSingleUser && *method <= dmTerminalServer) {
            DeploymentMethod = *method;
            return false;
        }
        return askDeploymentMethod();
    }

    const QString root = ApplicationRootKey();
    if (!reg.keyExists(root) && !reg.createKey(root)) {
        ui::showError(QStringLiteral("Error Creating Application Root Key"));
        return false;
    }
    if (!reg.createKey(key)) {
        ui::showError(QStringLiteral("Error Creating Application Root Key"));
        return fail();
    }
    if (!reg.keyExists(key)) {
        ui::showError(QStringLiteral("Error Creating Application Initialization Key"));
        return fail();
    }
    // Stored before asking: a Cancel on a new workstation keeps this default and is not asked again.
    if (!reg.writeInteger(key, value, DeploymentMethod))
        ui::showError(QStringLiteral("Error Writing Default Initialization Parameters"));
    return askDeploymentMethod();
}

bool TfmMain::askDeploymentMethod()
{
    TfmInitializationStartup dlg;
    dlg.setSelectedMethod(DeploymentMethod);
    // The start-up shows the hourglass; the question wants the pointer.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int result = dlg.exec();
    QApplication::restoreOverrideCursor();
    if (result != QDialog::Accepted)
        return false;
    DeploymentMethod = dlg.selectedMethod();
    if (!registry().writeInteger(InitializeKey(), QString::fromLatin1(DeploymentMethodValue),
                                 DeploymentMethod))
        ui::showError(QStringLiteral("Error Writing Default Initialization Parameters"));
    return true;
}
