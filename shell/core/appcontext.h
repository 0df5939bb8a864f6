#pragma once

// The application context: what every window shares and receives when it is made, instead of
// reaching into the main window. It holds the five database connections, the login, the code
// lists and the configuration (STARTUP.INI, the user configuration file, the program and system
// folders, where windows keep their placement). The main window is one (it fills it at start-up);
// a test or a tool makes one of its own.
//
// A new window is built from the screen kit (platform/ui/screenkit.h), receives the context and
// opens its tables on the context's connections.
//
// A table editor is a setup of the kit's TableEditorDialog (see screenkit.h), made on the
// connection it edits and wired to its menu item as a dialog (`m`: the main window, which is the
// context):
//
//   main.setCommand(main.TransactionTypes1, [m](int) {
//       TfmTxTypeEdit dlg(m->dbPELK, m);
//       dlg.exec();
//   });
//
// A record window takes the context, lays its fields out in a form panel by their generated
// names, and keeps its placement where the program keeps placements:
//
//   class TfmBroker : public QWidget
//   {
//   public:
//       explicit TfmBroker(AppContext &ctx, QWidget *parent = nullptr)
//           : QWidget(parent), m_ctx(ctx), DBbroker(ctx.dbSYS, QStringLiteral("BROKERS"))
//       {
//           DBbroker.setIndexName(QStringLiteral("idxPrimaryKey"));
//           DBbroker.open();
//           auto *form = new ui::FormPanel(&DBbroker);
//           form->finish(form->addColumn(0, 0, {{QStringLiteral("Number"), BROKERS::Number, 20},
//                                               {QStringLiteral("Name"), BROKERS::Name}}));
//           auto *layout = new QVBoxLayout(this);
//           layout->addWidget(form);
//           if (auto *placement = ui::attachPlacement(this, QStringLiteral("BrokerWindow")))
//               placement->activate();
//       }
//   private:
//       AppContext &m_ctx;
//       db::Table DBbroker;
//   };
//
//   // wired to its menu item: a tool window that exists at most once
//   main.setToolWindowCommand(main.Brokers1, [m](int) -> QWidget * { return new TfmBroker(*m, m); });
//
//   // in a test, without a main window:
//   AppContext ctx(folder);
//   ctx.dbSYS.setDatabaseFileName(file);
//   ctx.dbSYS.setConnected(true);
//   TfmBroker window(ctx);
//
// The connections and the login change only while no child window is open (start-up, a change of
// configuration), so a window may keep references to them for its life.

#include <memory>

#include <QString>
#include <QStringList>

#include "platform/config/inifile.h"
#include "shell/core/dbconnection.h"

class QWidget;

namespace config {
class Registry;
}
namespace ui {
class FormStorage;
}

class AppContext
{
public:
    // `programFolder`: the folder of STARTUP.INI and the program (empty: the program's own).
    explicit AppContext(const QString &programFolder = {});
    virtual ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    // ---- database connections (component names in brackets) ------------------------------
    DatabaseConnection dbSYS{schema::DatabaseId::System};        // [SYSDB] the System database
    DatabaseConnection dbPELK{schema::DatabaseId::ClientData};   // [DB1] client data
    DatabaseConnection dbMM{schema::DatabaseId::MassMail};       // [MMDB] mass-mailing lists
    DatabaseConnection dbVYK{schema::DatabaseId::FundData};      // [VYKDB] fund-data staging and tracking
    DatabaseConnection dbShared{schema::DatabaseId::Shared};     // [SHDB]

    // ---- the login ------------------------------------------------------------------------
    QString LoginUser;        // the logged-in user as typed; empty: nobody
    QString LoginLevelText;   // SYSTEMA.UserLevel of that user
    int LoginLevel = 0;       // LoginLevelText as a number; 999 when it is none
    bool LoginRequired = false; // SYSTEMA holds at least one user

    // ---- code/name lists, read by position (an empty first entry, then the codes and texts) --
    QStringList IraTypeChars;
    QStringList IraTypeStrings;
    QStringList PolicyStatusChars;
    QStringList PolicyStatusStrings;
    QStringList ProductStatusChars;
    QStringList ProductStatusStrings;
    QStringList ImageTypeStrings;
    // The text of an IRA or plan type code ("error" for a code not in the list).
    QString IraTypeText(const QString &code) const;

    // ---- configuration ----------------------------------------------------------------------
    std::unique_ptr<config::IniFile> StartupIni;  // STARTUP.INI in the program folder
    std::unique_ptr<config::IniFile> UserIni;     // the user configuration file (PELKW.INI)
    QString UserIniPath;                          // its full local path
    QString SystemDir;                            // the system folder, without final separator
    QString HelpFile;                             // SystemDir + "PELKW1.HLP"
    bool FlashDriveMode = false;                  // the program runs from a USB drive
    QString SystemDbPassword;                     // the System database password setting
    QString EncryptionKey;                        // the key of the data databases; empty: none

    // The folder of STARTUP.INI and the program, without final separator.
    const QString &ProgramFolder() const { return m_programFolder; }
    // STARTUP.INI [Directories] User as the start-up reads it: "C:\QUORVIN7" when the key is
    // missing, the program folder from a USB drive. Placeholders are left in.
    QString UserFolderSetting() const;
    // The user's registry (the user's registry store unless one was given). Never used while
    // FlashDriveMode is set.
    config::Registry &registry();
    void setRegistry(config::Registry *registry) { m_registry = registry; }
    // Points `storage` at the place of placements: the registry, or UserIni in USB-drive mode.
    // Windows do not call it: a context is the placement home of ui::attachPlacement while it
    // lives (the one made last, when there are several).
    void keepPlacement(ui::FormStorage &storage);

    // ---- windows ------------------------------------------------------------------------------
    // Shows a modeless window that a window opens (a list beside its record window): a child
    // window of the main window; without one, a window of its own. It frees itself when closed.
    virtual void ShowChildWindow(QWidget *window);
    // The agency's name (the AGENT record of the System database); empty while none is read.
    virtual QString DBagentName() const { return {}; }
    // The key row of the System database (SYSTEMAE) was written: whoever keeps it open reads it
    // again.
    virtual void SystemKeysChanged() {}
    // The Help command: the help file cannot be shown on this system.
    void ShowHelpContents(QWidget *parent) const;

protected:
    QString m_programFolder;

private:
    config::Registry *m_registry = nullptr;
    std::unique_ptr<config::Registry> m_ownRegistry;
};
