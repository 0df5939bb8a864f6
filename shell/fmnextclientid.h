#pragma once

// "Client ID": the last client number given out (LastClientID of the first CLIENTID row of the
// client data), which the next new client follows. A number below the highest client number in
// use is refused, since the next clients would take numbers that are already someone's.

#include <QDialog>

class QPushButton;

namespace db {
class Database;
class Table;
}
namespace ui {
class DBEdit;
}

class TfmNextClientID : public QDialog
{
    Q_OBJECT
public:
    explicit TfmNextClientID(db::Database &clientData, QWidget *parent = nullptr);
    ~TfmNextClientID() override;

    db::Table *DBclientid = nullptr;
    ui::DBEdit *LastClientID = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // False when the counter could not be read (the message has been shown).
    bool isOpen() const { return m_open; }
    // Shows the dialog modally once the counter is open; Rejected at once when it is not.
    int exec() override;

    // The highest ClientID of the client table; 0 when there is none.
    static qint64 HighestClientIDInUse(db::Database &clientData);

    // Posts the number (after the check) and closes with OK.
    void OKBtnClick();
    void reject() override;

private:
    db::Database &m_db;
    bool m_open = false;
};
