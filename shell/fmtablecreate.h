#pragma once

// The Create Tables tool: gives the client-data database every table of the catalogue that it
// lacks. Existing tables are never altered or emptied, so running it again only adds what is
// missing (an older database is brought up to the current set of tables that way).

#include <functional>

#include <QDialog>
#include <QStringList>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace config {
class IniFile;
}
namespace db {
class Database;
}

// Creates the missing client-data tables in the tool's groups and order on `dbPELK`, and gives the
// counter table CLIENTID its one row (0, 0, 0, 0, 0) whenever it has none, so that client numbers
// can always be taken from it. `gauge` is told the gauge position (10, 20, ... 100) after each
// group. Returns the tables made. A failing statement throws db::Error: the tables before it stay
// made, and a second run carries on from there.
QStringList CreateClientDataTables(db::Database &dbPELK, const std::function<void(int gauge)> &gauge = {});

class TfmTableCreate : public QDialog
{
    Q_OBJECT
public:
    // `userIni` names the database files shown in the folder box (may be null: the box stays
    // empty).
    TfmTableCreate(db::Database &dbPELK, config::IniFile *userIni, QWidget *parent = nullptr);
    ~TfmTableCreate() override;

    enum Choice { ClientData = 0, MassMailing = 1 };

    QGroupBox *DatabaseRadioGroup = nullptr;   // "Select Database"
    QRadioButton *ClientDataButton = nullptr;  // "C&lient Data"
    QRadioButton *MassMailButton = nullptr;    // "Mass Mailing"
    QLineEdit *dbPath = nullptr;               // the chosen database's file, for information
    QPushButton *OKBtn = nullptr;              // "Cr&eate"
    QPushButton *CloseBtn = nullptr;
    QStatusBar *StatusBar = nullptr;           // what the last "Cr&eate" did

    int itemIndex() const;
    void setItemIndex(int index);

    // "Cr&eate": the tables of the chosen database, with the progress window.
    void OKBtnClick();
    // The tables the last "Cr&eate" made.
    const QStringList &createdTables() const { return m_created; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showPath();

    db::Database &m_dbPELK;
    config::IniFile *m_userIni;
    QStringList m_created;
};
