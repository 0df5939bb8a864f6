#pragma once

// "Startup Settings": which windows open by themselves at start-up. Each entry of the list stands
// for the AutoStart key of its window's section in the user configuration file; "&Save" writes
// every entry's tick, Cancel writes nothing.

#include <QDialog>
#include <QList>

class QListWidget;
class QPushButton;

namespace config {
class IniFile;
}

namespace ui {
class FormStorage;
}

struct StartupEntry
{
    const char *caption;  // as the list shows it
    const char *section;  // the window's section in the user configuration file
};

class TfmStartup : public QDialog
{
    Q_OBJECT
public:
    // `userIni`: the user configuration file to edit (the context's).
    explicit TfmStartup(QWidget *parent = nullptr, config::IniFile *userIni = nullptr);

    // The entries in list order.
    static const QList<StartupEntry> &Entries();

    QListWidget *StartupList = nullptr;  // a check list
    QPushButton *SaveBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    void SaveBtnClick();

private:
    config::IniFile *m_ini;
    ui::FormStorage *m_storage = nullptr;
};
