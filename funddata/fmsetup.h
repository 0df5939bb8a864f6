#pragma once

// "Vyk Tide Post Setup": the fund-data service settings of section [VYK] (and the fund-data
// database file of [Databases]). Save writes them and closes; Cancel closes without writing.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace config {
class IniFile;
}

namespace funddata {

class TfmSetup : public QDialog
{
    Q_OBJECT
public:
    // `userIni` is the user configuration file (the main window's UserIni).
    explicit TfmSetup(config::IniFile &userIni, QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    // File Locations
    QLineEdit *ArchiveFolder;
    QLineEdit *ImportFolder;
    QLineEdit *DatabaseFolder;
    QLineEdit *LogFilesFolder;
    // Account Setup
    QLineEdit *HostName;
    QLineEdit *UserName;
    QLineEdit *Password;
    QLineEdit *Port;
    QCheckBox *BinaryMode;
    QCheckBox *PassiveMode;
    QLineEdit *TidePostFolder;
    QLineEdit *ZipPassword;
    QLineEdit *ClientID;

    QPushButton *SaveBtn;
    QPushButton *CancelBtn;

private:
    void FormShow();
    void SaveBtnClick();

    config::IniFile &m_ini;
};

} // namespace funddata
