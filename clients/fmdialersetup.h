#pragma once

// "Dialer Setup": the modem's port and initialisation string, the agent's area code, the dial
// prefix and suffix, and the three lists of local exchanges and area codes (TfmDialPrefix). The
// fields are read again from the user configuration whenever the dialog becomes active, so that
// what a list editor saved is what the dialog shows.

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace config {
class IniFile;
}

// The editor of one list: Tag 0 [Local Prefixes], 1 [Local Area Prefixes], 2 [Local Area Codes].
class TfmDialPrefix : public QDialog
{
    Q_OBJECT
public:
    TfmDialPrefix(config::IniFile &ini, int tag, QWidget *parent = nullptr);

    QListWidget *cPrefixList = nullptr;
    QLineEdit *cPrefix = nullptr;      // "&Prefix": three digits
    QPushButton *AddBtn = nullptr;     // "&Add"
    QPushButton *DeleteBtn = nullptr;  // "&Delete"
    QPushButton *SaveBtn = nullptr;    // "&Save": writes the list, stays open
    QPushButton *CloseBtn = nullptr;   // "&Close"

    void AddClick();
    void DeleteClick();
    void SaveClick();
    QString section() const;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    config::IniFile &m_ini;
    int m_tag;
};

class TfmDialerSetup : public QDialog
{
    Q_OBJECT
public:
    explicit TfmDialerSetup(config::IniFile &ini, QWidget *parent = nullptr);

    QButtonGroup *PortButtons = nullptr;  // " COM&1" .. " COM&4"
    QLineEdit *InitString = nullptr;      // "&Modem Initialization String"
    QLineEdit *AreaCode = nullptr;        // "Your &Area Code"
    QLineEdit *DialPrefix = nullptr;      // "Dial &Prefix"
    QLineEdit *DialSuffix = nullptr;      // "Dial S&uffix"
    QPushButton *LocalPrefixesBtn = nullptr, *LocalAreaPrefixesBtn = nullptr, *LocalAreaCodesBtn = nullptr;
    QPushButton *SaveBtn = nullptr, *CancelBtn = nullptr;

    void SaveClick();
    // Opens the list editor of `tag` modally.
    void EditList(int tag);
    // Reads the fields from the configuration file.
    void load();

protected:
    bool event(QEvent *event) override;

private:
    config::IniFile &m_ini;
};
