#pragma once

// Copies the persons of a report's result into a new mass-mailing list, so that letters, labels
// and e-mail campaigns can work on them: one list record per row, with the address the person
// wants mail at, the company only for a person who wants it on mail, and the person's key
// ("ID:1042,0") in the record's comments.
//
//   TransferResultToMassMailing(ctx, this, QStringLiteral("Client List"), false, qResultSet,
//                               passingRecords());
//
// The list is made whole or not at all: it is created and filled in one transaction of the
// mass-mailing database, and a cancel rolls the list back with its rows.

#include <QList>
#include <QString>

class AppContext;
class QWidget;

namespace db {
class DataSet;
class Table;
} // namespace db

// Appends one record for the current row of `row` to the open `list` and stores it. The
// client's company is read from "Company_1" when `companyFromProduct` (a product row carries its
// own "Company"), else from "Company". False when the record was stored; true when a database
// error stopped it, after its message was shown (the record is discarded).
bool TransferToMassMailing(db::Table &list, db::DataSet &row, int clientId, int dependentId, bool companyFromProduct,
                           QWidget *owner = nullptr);

enum class TransferOutcome {
    NoList,     // the user cancelled the name, or the list could not be created (shown)
    Copied,     // the list holds the rows that could be copied
    Cancelled,  // the user stopped it: no list was left behind
    Failed,     // a database error stopped it (shown): no list was left behind
};

struct TransferResult
{
    TransferOutcome outcome = TransferOutcome::NoList;
    QString listName;
    int copied = 0;   // records stored in the new list
};

// Asks for the new list's name ("Table Name"), creates the list and copies the rows `records`
// (record numbers of `rows`) into it under the cancellable "Mass Mailing Transfer" window, which
// shows `captionText` and how far the copy has come.
TransferResult TransferResultToMassMailing(AppContext &ctx, QWidget *owner, const QString &captionText,
                                           bool companyFromProduct, db::DataSet &rows, const QList<qint64> &records);
