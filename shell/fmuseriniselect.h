#pragma once

// The user configurations of this installation, kept in STARTUP.INI: [Directories] User is the
// folder of the default PELKW.INI, [Directories] User1, User2, ... the paths of further
// configuration files, and [Descriptions] User, User1, ... describe them. The list ends at the
// first number whose description is empty or missing.
//
// "Select User Setup" lists them and adds new ones ("&New"); its OK names the configuration for
// the change of configuration (TfmMain::SwitchUserConfig).

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace config {
class IniFile;
}

// The lines of the list: "User = <description>", then "User<n> = <description>" for n = 1, 2, ...
// while the description is not empty.
QStringList UserConfigLines(const config::IniFile &startupIni);
// The configuration name of a line (the text before " = ").
QString UserConfigName(const QString &line);
// Adds a configuration under the first free number (the first n >= 1 whose description is empty)
// and returns that number; the file is made with the empty sections when it does not exist.
// 0 when STARTUP.INI cannot be written.
int AddUserConfig(config::IniFile &startupIni, const QString &description, const QString &localPath);

class AppContext;

class TfmUserIniSelect : public QDialog
{
    Q_OBJECT
public:
    // Lists and adds to the context's STARTUP.INI, which must be there.
    explicit TfmUserIniSelect(AppContext &ctx, QWidget *parent = nullptr);

    QListWidget *lbConfigs = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *NewBtn = nullptr;

    // The name of the selected configuration ("User", "User2"); empty when none is selected.
    QString selectedName() const;
    void fillList();

private:
    void NewBtnClick();

    AppContext &m_ctx;
    config::IniFile &m_startupIni;
};

// Shows "Select User Setup" on the context's STARTUP.INI; the chosen configuration's name, or
// empty when the user cancelled (or there is no STARTUP.INI).
QString SelectUserConfig(AppContext &ctx, QWidget *parent);
