#pragma once

// "Fax Setup": the fax settings of the user configuration file's section [FaxSetup]. OK checks
// the two numbers first and writes nothing until both are whole numbers; a refused number keeps
// the dialog open with what the user typed.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace config {
class IniFile;
}

class TfmFaxSetup : public QDialog
{
    Q_OBJECT
public:
    // `userIni`: the user configuration file to edit (the context's).
    explicit TfmFaxSetup(QWidget *parent = nullptr, config::IniFile *userIni = nullptr);

    static constexpr const char *Section = "FaxSetup";

    QLineEdit *EditStationID = nullptr;
    QLineEdit *EditHeader = nullptr;
    QLineEdit *EditDialAttempts = nullptr;
    QLineEdit *EditRetryWait = nullptr;
    QCheckBox *UseEnhText = nullptr;
    QGroupBox *FaxClassBox = nullptr;
    QButtonGroup *FaxClass = nullptr;   // ids 0 to 3: "auto detect", "class 1", "class 2", "class 2.0"
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    void OKBtnClick();

private:
    void load();

    config::IniFile *m_ini;
};
