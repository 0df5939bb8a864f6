#pragma once

// The data export: every row of the chosen tables of the client-data or mass-mailing database
// written to CSV files, one file per table.
//
// The file format: a first line of column names, then one line per row in the order the table
// holds its rows. MEMO and BLOB columns are left out. Numbers (SMALLINT, INTEGER, FLOAT,
// CURRENCY) are written bare; every other value is put between quote characters with the quote
// characters inside it doubled, so a value with a comma, a quote or a line break reads back as
// one field. Numbers and dates are written the same on every machine whatever its regional
// settings: a decimal point and no thousands separators, dates as M/D/YYYY, times as H:MM:SS AM,
// flags as "True" and "False". Lines end with CR LF; the file is UTF-8 with a byte-order mark.

#include <functional>

#include <QChar>
#include <QDialog>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QIODevice;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace db {
class Database;
class Table;
}

// Writes the open `table` from its first row as above into `out`. Throws db::Error when a row
// cannot be read and std::runtime_error when `out` refuses a write.
// Returns the rows written.
qint64 WriteTableAsCsv(db::Table &table, QIODevice &out, QChar delimiter = QLatin1Char(','),
                       QChar quote = QLatin1Char('"'));

// Exports table `tableName` of `db` (checked against the file's own table list first: a name
// that is not one of its tables throws db::InvalidValueError) in the order its rows were added,
// into `fileName`. An existing file is replaced only once the new one is complete, so a failure
// leaves it as it was. Returns the rows written.
qint64 ExportTableToCsvFile(db::Database &db, const QString &tableName, const QString &fileName);

class AppContext;

class TfmExport : public QDialog
{
    Q_OBJECT
public:
    // The two databases it offers are the context's client data (dbPELK) and mass-mailing lists
    // (dbMM); the file dialog starts in its document folder.
    explicit TfmExport(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmExport() override;

    enum Choice { ClientBase = 0, MassMailing = 1 };

    QGroupBox *DatabaseRadioGroup = nullptr;   // "Select &Database"
    QRadioButton *ClientBaseButton = nullptr;  // "C&lient Base": dbPELK
    QRadioButton *MassMailButton = nullptr;    // "&Mass Mailing": dbMM
    QGroupBox *TableGroup = nullptr;           // "Select &Table"
    QListWidget *TableList = nullptr;          // the chosen database's tables, sorted
    QPushButton *OKBtn = nullptr;              // "&OK"
    QPushButton *CloseBtn = nullptr;
    QStatusBar *StatusBar = nullptr;           // what the last "&OK" wrote

    // Asks for the file of one table; an empty answer skips the table. By default the save
    // dialog "Save As" in the user's document folder.
    std::function<QString(const QString &table)> askFileName;

    int itemIndex() const;
    void setItemIndex(int index);
    // The connection of the chosen database.
    db::Database &database() const;

    // Fills the table list from the chosen database, nothing selected.
    void FillTableList();
    // "&OK": asks, then exports each selected table in list order.
    void OKBtnClick();

    // The files the last "&OK" wrote, in order.
    const QStringList &writtenFiles() const { return m_written; }

private:
    QString askSaveFileName(const QString &table);

    AppContext &m_ctx;
    db::Database &m_dbPELK;
    db::Database &m_dbMM;
    QButtonGroup *m_choice = nullptr;
    QStringList m_written;
};
