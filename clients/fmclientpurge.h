#pragma once

// The purge of a person, shown while it runs: DependentID 0 purges client ClientID with all its
// dependents, a positive DependentID that one dependent. The purge is one transaction: when a
// delete fails the window says which table and the person stays whole.
//
//   TfmClientPurge purge(fmMain->dbPELK, this);
//   purge.ClientID = id;  purge.DependentID = 0;
//   purge.exec();
//   if (purge.Purged) { refresh(); UpdateLinearClient(DBclient, lcDelete); }

#include "clients/personworkwindow.h"

namespace db {
class Database;
}

class TfmClientPurge : public PersonWorkWindow
{
    Q_OBJECT
public:
    explicit TfmClientPurge(db::Database &db, QWidget *parent = nullptr);

    int ClientID = 0;
    int DependentID = 0;

    bool Purged = false; // the purge went through

protected:
    void runWork() override;

private:
    db::Database &m_db;
};
