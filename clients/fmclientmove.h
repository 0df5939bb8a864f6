#pragma once

// The move of a person, shown while it runs: Tag 0 makes client SourceClientID a new dependent of
// client TargetClientID (chosen in the client picker); Tag 1 makes dependent (SourceClientID,
// SourceDependentID) a client of its own under a new client number. The whole move is one
// transaction: an error leaves the person where it was.
//
//   TfmClientMove move(fmMain->dbPELK, this);
//   move.Tag = 0;
//   move.TargetClientID = picker.ClientID;  move.TargetDependentID = picker.DependentID;
//   move.SourceClientID = id;               move.SourceDependentID = 0;
//   move.exec();                            // runs, reports, closes
//   if (move.Moved) ...                     // the new key: TargetClientID, TargetDependentID

#include "clients/personworkwindow.h"

namespace db {
class Database;
}

class TfmClientMove : public PersonWorkWindow
{
    Q_OBJECT
public:
    explicit TfmClientMove(db::Database &db, QWidget *parent = nullptr);

    int Tag = 0;                // 0: client to dependent of another client; 1: dependent to new client
    int TargetClientID = 0;
    int TargetDependentID = 0;  // Tag 0: not used on the way in; both hold the new key afterwards
    int SourceClientID = 0;
    int SourceDependentID = 0;

    bool Moved = false;         // the move went through

protected:
    void runWork() override;

private:
    db::Database &m_db;
};
