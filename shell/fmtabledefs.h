#pragma once

// The data dictionary ("Database Information"): the tables of the program's databases with their
// columns and indexes, as the database files themselves hold them, and a printed copy of the
// structure of the chosen tables.

#include <memory>

#include <QDialog>
#include <QList>
#include <QStringList>

#include "platform/report/printjob.h"

class QListWidget;
class QPushButton;

namespace db {
class Database;
}

// One line of the index list: the index's name and its fields ("idxPrimaryKey (ClientID,
// DependentID)").
QString IndexDescription(const QString &name, const QStringList &fields);

class TfmTableDefs : public QDialog
{
    Q_OBJECT
public:
    // `databases`: the named connections offered (dbPELK and dbMM), listed by their names.
    explicit TfmTableDefs(const QList<db::Database *> &databases, QWidget *parent = nullptr);
    ~TfmTableDefs() override;

    QListWidget *DatabaseList = nullptr; // "&Databases"
    QListWidget *TableList = nullptr;    // "&Tables"
    QListWidget *FieldList = nullptr;    // "&Fields"
    QListWidget *IndexList = nullptr;    // "&Indexes"
    QPushButton *PrintBtn = nullptr;     // "&Print"
    QPushButton *CloseBtn = nullptr;

    // How the printed structure goes out (the preview by default).
    report::PrintOptions PrintSettings;

    void DatabaseListClick();
    void TableListClick();
    // "&Print": the structure of the selected tables of the chosen database.
    void PrintBtnClick();

    // The document of the last print (tests).
    const report::Document *printedDocument() const;

private:
    db::Database *chosenDatabase() const;

    QList<db::Database *> m_databases;
    std::unique_ptr<report::PrintJob> m_lastPrint;
};
