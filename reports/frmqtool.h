#pragma once

// "SQL Query Tool": SQL typed by the user, run on a database file of the user's choice (the
// client-data file at first) under a connection of the tool's own. A statement that the engine
// says writes is run as a command; anything else is opened and its rows shown. The rows can be
// exported to a CSV file, printed in a layout of the user's own, and the query kept with its
// layout in a query file (.iqf).
//
// Running the user's SQL is the tool's purpose; a query file, which may come from someone else,
// is shown first and what in it would change data is run only when the user agrees.

#include <functional>

#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/db/database.h"
#include "reports/queryfile.h"

class AppContext;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableView;
class QToolButton;

namespace db {
class DataSetModel;
class Query;
}
namespace ui {
class FormStorage;
}

class TfrmQTool : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmQTool(AppContext &ctx, QWidget *parent = nullptr);
    ~TfrmQTool() override;

    db::Database TVDB{QStringLiteral("dbTblViewer")};
    db::Query *query = nullptr;
    db::DataSetModel *GridModel = nullptr;

    QLineEdit *FileEdit1 = nullptr;      // "Database L&ocation": chosen through its file dialog only
    QToolButton *FileBtn = nullptr;
    QPlainTextEdit *queryLines = nullptr; // "S&QL Query"
    QTableView *Grid = nullptr;           // "SQL Query &Results"
    QLabel *ResultLabel = nullptr;        // what the last run did
    QSplitter *Splitter = nullptr;        // the query panel above the results
    QPushButton *cmdActivate = nullptr, *cmdPrint = nullptr, *cmdExport = nullptr, *cmdSave = nullptr,
                *cmdLoad = nullptr, *cmdClose = nullptr;

    // The print layout of the current result (the print window works on it; query files keep it).
    reports::QueryPrintSettings QueryPrintSettings;
    // The keys tried when a file is opened (the program's own unless set).
    QStringList Keys;

    // A file was picked: the connection goes to it, or to the configured client-data file when it
    // does not exist.
    void FileEdit1AfterDialog(const QString &file);
    void cmdActivateClick();
    // Runs the memo's SQL; `rebuildColumns` gives every column of the result a fresh layout.
    // False when nothing ran (empty, refused or failed; a failure is shown).
    bool ExecuteQuery(bool rebuildColumns);
    void cmdSaveClick();
    void cmdLoadClick();
    void cmdExportClick();
    void cmdPrintClick();

    // Writes the open result's query file; false (with a message) when there is no result or the
    // file cannot be written.
    bool SaveIQF(const QString &fileName);
    // Reads a query file whole and only then takes its database, SQL and layout; a file that
    // cannot be read is refused with a message and changes nothing.
    bool OpenIQF(const QString &fileName);
    // Writes every row of the result (RFC 4180, UTF-8 with byte-order mark); false on failure,
    // which is shown.
    bool ExportToCsv(const QString &fileName);

    // Where the print window is opened; a test may put its own.
    std::function<void(TfrmQTool &)> ShowPrintWindow;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void openConnection(const QString &file);
    void resultChanged();
    QStringList resultFieldNames() const;
    QString sqlText() const;
    void storeState();

    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;
    // The SQL of a query file as loaded, on the database it names: while the memo still holds it,
    // a run that would change data asks first.
    QString m_loadedSql;
    QString m_loadedDatabase;
};

// The open tool window; nullptr while none is open.
extern TfrmQTool *frmQTool;

// The text of a result's rows as the CSV file holds them: the header of field names, then one
// record per row, blob and memo fields left out.
QString QueryResultCsv(db::Query &query);
