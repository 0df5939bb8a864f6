// The main window's initialisation after it is shown, its database connections, the start-up
// panel, the exit and the change of configuration.

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "fieldnames/system.h"
#include "platform/db/errors.h"
#include "platform/os/paths.h"
#include "platform/ui/application.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/fmexitprogram.h"
#include "shell/fmlogindlg.h"
#include "shell/fmmain.h"
#include "shell/keychange.h"
#include "shell/program.h"
#include "shell/schema/catalogue.h"
#include "shell/schema/systemdatabase.h"

namespace {

const QString kDatabases = QStringLiteral("Databases");

// How a message names each data database.
QString databaseDescription(schema::DatabaseId id)
{
    switch (id) {
    case schema::DatabaseId::ClientData: return QStringLiteral("client data");
    case schema::DatabaseId::MassMail: return QStringLiteral("mass mailing");
    case schema::DatabaseId::FundData: return QStringLiteral("fund data");
    case schema::DatabaseId::Shared: return QStringLiteral("shared");
    case schema::DatabaseId::System: break;
    }
    return QStringLiteral("System");
}

} // namespace

// ---- start-up panel -----------------------------------------------------------------------------

void TfmMain::createStartupPanel()
{
    StartupPanel = new QFrame(centralWidget() ? centralWidget() : this);
    StartupPanel->setObjectName(QStringLiteral("StartupPanel"));
    StartupPanel->setFrameShape(QFrame::Panel);
    StartupPanel->setFrameShadow(QFrame::Raised);
    StartupPanel->setAutoFillBackground(true);
    DisableAutoStart = new QCheckBox(QStringLiteral("&Disable Autostart Windows"), StartupPanel);
    auto *layout = new QVBoxLayout(StartupPanel);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->addWidget(DisableAutoStart, 0, Qt::AlignHCenter);
    const auto buttons = ui::addFootButtons(StartupPanel, layout,
                                            {.captions = {QStringLiteral("&OK"), QStringLiteral("&Cancel")},
                                             .alignment = ui::FootAlignment::Centre});
    StartupOKBtn = buttons.at(0);
    StartupCancelBtn = buttons.at(1);
    StartupPanel->adjustSize();
    StartupPanel->hide();
    connect(StartupOKBtn, &QPushButton::clicked, this, &TfmMain::FinishStartup);
    connect(StartupCancelBtn, &QPushButton::clicked, this, &TfmMain::StartupCancelClick);
    // The panel's default and cancel buttons: Enter and Esc anywhere in it.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto *ok = new QShortcut(key, StartupPanel, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(ok, &QShortcut::activated, StartupOKBtn, &QPushButton::click);
    }
    auto *cancel = new QShortcut(QKeySequence(Qt::Key_Escape), StartupPanel, nullptr, nullptr,
                                 Qt::WidgetWithChildrenShortcut);
    connect(cancel, &QShortcut::activated, StartupCancelBtn, &QPushButton::click);
}

void TfmMain::centreStartupPanel()
{
    if (!StartupPanel || !StartupPanel->parentWidget())
        return;
    const QRect area = StartupPanel->parentWidget()->rect();
    StartupPanel->move(area.center() - StartupPanel->rect().center());
}

void TfmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    centreStartupPanel();
}

void TfmMain::StartupCancelClick()
{
    // The close query is not installed yet: the program ends without a question.
    close();
}

// ---- initialisation -----------------------------------------------------------------------------

void TfmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The data dictionary is a tool of the maker's own installations.
    DataDictionary1->setVisible(
        QFileInfo::exists(os::toLocalPath(os::joinPath(SystemDir, QStringLiteral("RUVUR.INI")))));
    if (!m_initialisationStarted && !EndRequested) {
        m_initialisationStarted = true;
        SystemInitializationTimer->start();
    }
}

void TfmMain::SystemInitializationTimerTimer()
{
    SystemInitializationTimer->stop();
    if (!OpenSystemDatabase()) {
        close();
        return;
    }
    m_loginSystemFile = dbSYS.databaseFileName();
    if (LoginRequired) {
        TfmLoginDlg login(*this, this);
        login.Tag = 0;
        if (login.exec() != QDialog::Accepted) {
            close();
            return;
        }
    }
    if (!ReadSystemRecord() || !OpenAgentRecord() || !OpenDataDatabases()) {
        close();
        return;
    }
    centreStartupPanel();
    StartupPanel->show();
    StartupPanel->raise();
    StartupOKBtn->setFocus();
}

bool TfmMain::OpenSystemDatabase()
{
    ui::WaitCursor hourglass;
    try {
        if (DBsystema)
            DBsystema->close();
        dbSYS.setConnected(false);
        dbSYS.setPassword(SystemDbPassword);
        // A System folder copied from Windows may spell the file in other letter case.
        const QString file = os::toLocalPath(schema::systemDatabasePath(SystemDir));
        dbSYS.setDatabaseFileName(file);
        // The System database comes with the installation; an empty one made here would only hide
        // that it is missing.
        if (!QFileInfo::exists(file)) {
            ui::showError(QStringLiteral("The System database was not found:\r%1").arg(QDir::toNativeSeparators(file)),
                          this);
            return false;
        }
        dbSYS.setConnected(true);
        if (!dbSYS.tableExists(QStringLiteral("SYSTEMAE")))
            CreateSystemAETable();
        // Without these the later steps could not even look for a user or the agency record.
        schema::CreateMissingSystemTables(dbSYS);
        if (dbSYS.tableExists(QStringLiteral("SYSTEMA"))) {
            openSystemTable(DBsystema, QStringLiteral("SYSTEMA"), true);
            LoginRequired = !DBsystema->isEmpty();
        }
        return true;
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return false;
    }
}

void TfmMain::CreateSystemAETable()
{
    schema::CreateSystemAETable(dbSYS);
}

void TfmMain::openSystemTable(std::unique_ptr<db::Table> &table, const QString &name, bool readOnly)
{
    if (!table)
        table = std::make_unique<db::Table>(dbSYS, name);
    table->close();
    table->setReadOnly(readOnly);
    table->open();
    table->first();
}

bool TfmMain::ReadSystemRecord()
{
    try {
        if (FlashDriveMode)
            m_flashInCaption = true;
        updateCaption();
        openSystemTable(DBsystemae, QStringLiteral("SYSTEMAE"), false);
        EncryptionKey = DBsystemae->isEmpty() ? QString() : DBsystemae->field(SYSTEMAE::Key1).asString().left(64);
        DBsystemae->close();
        openSystemTable(DBsystema, QStringLiteral("SYSTEMA"), true);
        return true;
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return false;
    }
}

bool TfmMain::OpenAgentRecord()
{
    try {
        openSystemTable(DBagent, QStringLiteral("AGENT"), true);
        return true;
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return false;
    }
}

QString TfmMain::DBagentName() const
{
    if (!DBagent || !DBagent->isActive() || DBagent->eof())
        return {};
    return DBagent->findField(AGENT::Name).asString();
}

bool TfmMain::OpenDataDatabases()
{
    ui::WaitCursor hourglass;
    DatabaseConnection *current = nullptr;
    try {
        const QList<DatabaseConnection *> data = {&dbPELK, &dbMM, &dbVYK, &dbShared};
        for (DatabaseConnection *c : data)
            c->setConnected(false);
        for (DatabaseConnection *c : data) {
            current = c;
            const schema::ConnectionDef &def = c->definition();
            QString stored = UserIni->readString(def.iniSection, def.iniKey);
            if (stored.trimmed().isEmpty() && c == &dbShared) {
                // Beside the client-data file, and remembered where the user can see it.
                stored = schema::sharedDatabaseFallbackPath(
                    UserIni->readString(kDatabases, dbPELK.definition().iniKey));
                UserIni->writeString(def.iniSection, def.iniKey, stored);
            }
            if (stored.trimmed().isEmpty()) {
                ui::showError(QStringLiteral("No %1 database file is named in the user configuration file:\r%2\r"
                                             "(section [%3], key %4)")
                                  .arg(databaseDescription(def.database), QDir::toNativeSeparators(UserIniPath),
                                       def.iniSection, def.iniKey),
                              this);
                return false;
            }
            c->setDatabaseFileName(os::toLocalPath(stored, m_programFolder));
            // The four data databases share one key; a new file is made under it from the start.
            c->setPassword(EncryptionKey);
            // A key change that a crash interrupted is settled under the key the System database
            // holds before the file is opened under it. Its page size is read from the file, as
            // the connection reads it: a file the program did not make may have another.
            FinishInterruptedKeyChange(c->databaseFileName(), EncryptionKey, 0);
            if (QFileInfo::exists(c->databaseFileName())) {
                c->setConnected(true);
                continue;
            }
            QDir().mkpath(QFileInfo(c->databaseFileName()).absolutePath());
            c->createDatabase();
            if (def.createsTablesWhenNew) {
                try {
                    CreateFundDataTables();
                } catch (...) {
                    // A file left without its tables would never get them: it goes, and the next
                    // start makes it again.
                    const QString file = c->databaseFileName();
                    c->setConnected(false);
                    QFile::remove(file);
                    throw;
                }
            }
        }
        return true;
    } catch (const db::Error &e) {
        QString text = e.message();
        if (current && !text.contains(QDir::toNativeSeparators(current->databaseFileName())))
            text += QStringLiteral("\r%1").arg(QDir::toNativeSeparators(current->databaseFileName()));
        ui::showError(text, this);
        return false;
    }
}

void TfmMain::CreateFundDataTables()
{
    schema::CreateFundDataTables(dbVYK);
}

void TfmMain::EnableMenus(bool enabled)
{
    ui::WaitCursor hourglass;
    m_menusEnabled = enabled;
    for (QMenu *menu : {File1, Agent1, Reports1, Utilities1, Setup1, Window1, Help1})
        menu->menuAction()->setEnabled(enabled);
    for (QAction *item : std::as_const(m_commandItems))
        updateCommandState(item);
    ToolPanel->setVisible(enabled);
}

void TfmMain::FinishStartup()
{
    m_agentInCaption = true;
    updateCaption();
    if (DBsystema)
        DBsystema->close();
    EnableMenus(true);
    if (!DisableAutoStart->isChecked()) {
        const std::pair<const char *, QAction *> autoStart[] = {
            {"MassMailingWindow", MassMailingEdit1},   {"QuickDialWindow", QuickDial1},
            {"WordProcessorWindow", WordProcessing1},  {"AgentNotesWindow", AgentNotes1},
            {"ProductTrackingWindow", ProductTracking1}, {"ControlCenterWindow", Products1},
            {"ClientWindow", ClientsEdit},             {"ContactManagerWindow", ContactManager2},
        };
        for (const auto &[section, item] : autoStart) {
            const QString value = UserIni->readString(QString::fromLatin1(section), QStringLiteral("AutoStart")).trimmed();
            // Written as "1" or as "True" depending on who wrote it.
            const bool on = value.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || value.toInt() != 0;
            if (!on)
                continue;
            // One window that fails to open keeps neither the others nor the program from starting.
            QAction *command = item;
            ui::Application::runGuarded([this, command] {
                runCommand(command);
                return true;
            });
        }
        const int interval = UserIni->readInteger(QStringLiteral("Defaults"), QStringLiteral("ReminderInterval"), 30000);
        EventReminderTimer->setInterval(interval > 0 ? interval : 30000);
        if (EventReminderEnabled1->isChecked())
            EventReminderTimer->start();
    }
    StartupPanel->hide();
    m_running = true;
}

void TfmMain::updateCaption()
{
    QString caption = QString::fromLatin1(ProductName);
    if (m_flashInCaption)
        caption += QStringLiteral(" - Flash Drive Edition");
    if (m_agentInCaption)
        caption += QStringLiteral(" - ") + DBagentName();
    setWindowTitle(caption);
}

// ---- exit ---------------------------------------------------------------------------------------

bool TfmMain::FormCloseQuery()
{
    const QString stored = UserIni ? UserIni->readString(QString::fromLatin1(TfmExitProgram::Section),
                                                         QString::fromLatin1(TfmExitProgram::CheckedKey))
                                   : QString();
    if (stored != QStringLiteral("True")) {
        if (!fmExitProgram)
            new TfmExitProgram(*this, this);
        if (fmExitProgram->exec() != QDialog::Accepted)
            return false;
    }
    // Newest first; a window that refuses to close (unsaved changes) keeps the program running.
    QList<QMdiSubWindow *> children = MdiArea->subWindowList(QMdiArea::CreationOrder);
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        const QPointer<QMdiSubWindow> child(*it);
        if (child && !child->close())
            return false;
    }
    return true;
}

void TfmMain::closeEvent(QCloseEvent *event)
{
    SystemInitializationTimer->stop();
    if (m_running && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    if (Placement) {
        Placement->writeInteger(QString::fromLatin1(TToolPanel::HeightKey), ToolPanel->height());
        Placement->writeBool(QString::fromLatin1(ReminderEnabledKey), EventReminderEnabled1->isChecked());
        Placement->writeBool(QString::fromLatin1(ReminderAudibleKey), EnableAudibleNotification1->isChecked());
    }
    FormClose();
    QMainWindow::closeEvent(event);
}

void TfmMain::FormClose()
{
    m_running = false;
    EventReminderTimer->stop();
    // The configuration objects stay until the window is destroyed: they hold nothing unwritten,
    // and windows that close after this one may still read them.
    CloseDatabases();
}

void TfmMain::CloseDatabases()
{
    for (auto *dataset : {DBagent.get(), DBsystema.get(), DBsystemae.get()})
        if (dataset)
            dataset->close();
    for (DatabaseConnection *c : {&dbSYS, &dbPELK, &dbShared, &dbMM, &dbVYK})
        c->setConnected(false);
}

// ---- change of configuration ----------------------------------------------------------------------

bool TfmMain::openConfiguration(const QString &iniPath)
{
    CloseDatabases();
    if (UserIni)
        m_retiredUserIni.push_back(std::move(UserIni));
    UserIni = std::make_unique<config::IniFile>(iniPath);
    UserIniPath = iniPath;
    if (FlashDriveMode && Placement)
        Placement->useIniFile(UserIni.get());
    // The System folder belongs to the configuration: another configuration may keep another
    // System database.
    readSystemDir();
    if (!OpenSystemDatabase() || !ReadSystemRecord() || !OpenAgentRecord() || !OpenDataDatabases())
        return false;
    if (DBsystema)
        DBsystema->close();
    updateCaption();
    return true;
}

void TfmMain::SwitchUserConfig(const QString &name)
{
    const QString directories = QStringLiteral("Directories");
    QString path = m_defaultUserIniPath;
    if (name.compare(QStringLiteral("User"), Qt::CaseInsensitive) != 0) {
        const QString stored = StartupIni->readString(directories, name);
        path = stored.trimmed().isEmpty() ? QString() : os::toLocalPath(stored, m_programFolder);
        if (path.isEmpty())
            ui::showError(QStringLiteral("No configuration file is named for %1 in %2\r(section [%3], key %1)")
                              .arg(name, QDir::toNativeSeparators(StartupIni->fileName()), directories),
                          this);
    }
    const auto endWithoutQuestion = [this] {
        m_running = false;
        QTimer::singleShot(0, this, &QWidget::close);
    };
    if (!path.isEmpty() && openConfiguration(path)) {
        if (!loginForSystemDatabase())
            endWithoutQuestion();
        return;
    }
    if (openConfiguration(m_defaultUserIniPath)) {
        ui::showInformation(QStringLiteral("User Setup Reverted Back To Last Good Setup"), this);
        if (!loginForSystemDatabase())
            endWithoutQuestion();
        return;
    }
    // Without a System database and its data no window can work: better to say so and stop than
    // to run on and fail in every window.
    ui::showError(QStringLiteral("Neither the chosen user setup nor the last good setup can be opened.\r"
                                 "The program will close."),
                  this);
    endWithoutQuestion();
}

bool TfmMain::loginForSystemDatabase()
{
    const QString file = dbSYS.databaseFileName();
    if (QFileInfo(file) == QFileInfo(m_loginSystemFile))
        return true;
    // The rights of a user of one System database are no rights in another.
    LoginUser.clear();
    LoginLevelText.clear();
    LoginLevel = 0;
    m_loginSystemFile = file;
    if (!LoginRequired)
        return true;
    TfmLoginDlg login(*this, this);
    login.Tag = 0;
    // As at start-up, Cancel ends the program.
    return login.exec() == QDialog::Accepted;
}
