/*
 * Lets the user type SQL, run it on a chosen database file, and print, export or save what comes
 * back. ExecuteQuery is the centre: it has TVDB inspect the statement, runs one that writes or
 * returns no rows directly, and opens any other in the query object that the grid, the CSV export
 * and the print window share. openConnection closes that query before it changes the database, so
 * an old result does not stay on screen. The SQL text, database and panel height are read from the
 * placement storage in the constructor and written back on closing.
 */
#include "reports/frmqtool.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/config/inifile.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/os/paths.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/savefolder.h"
#include "platform/ui/waitcursor.h"
#include "reports/csvoutput.h"
#include "reports/frmqueryprint.h"
#include "shell/core/appcontext.h"
#include "shell/core/csvtext.h"
#include "shell/core/databasefiles.h"

TfrmQTool *frmQTool = nullptr;

namespace {

const QString kSection = QStringLiteral("QueryNReportToolWindow");
const QString kDatabaseKey = QStringLiteral("DatabaseName");
const QString kSqlLinesKey = QStringLiteral("SQLLines");
const QString kPanelKey = QStringLiteral("QueryPanelHeight");
const QString kQueryFileFilter = QStringLiteral("Quorvin Query File (*.iqf)");

// A long statement is shown cut in a question: the question must still fit the screen.
QString shownSql(const QString &sql)
{
    // A text of 800 characters is shown whole; one of 801 is cut to 800 and gets the dots.
    constexpr int most = 800;
    return sql.size() <= most ? sql : sql.left(most) + QStringLiteral(" ...");
}

// Blob and memo columns are dropped from the header and the records alike, because QueryResultCsv
// asks here once and then works from the kept indexes.
bool leftOutOfCsv(const db::FieldDef &def)
{
    return def.type == db::FieldType::Blob || def.type == db::FieldType::Memo;
}

// A folder of [Directories] in the user configuration, as a local path.
QString queryToolFolder(const AppContext &ctx, const QString &key)
{
    // With no user configuration the folder is empty, and the choice is left to
    // ui::saveDialogFolder.
    if (!ctx.UserIni)
        return {};
    return os::toLocalPath(ctx.UserIni->readString(QStringLiteral("Directories"), key).trimmed(), ctx.ProgramFolder());
}

} // namespace

QString QueryResultCsv(db::Query &query)
{
    // The indexes of the columns that are written. For Name, Photo (a blob) and City it holds 0
    // and 2, so the header and each record have two values in the same order.
    QList<int> fields;
    QStringList header;
    for (int i = 0; i < query.fieldCount(); ++i)
        if (!leftOutOfCsv(query.fieldDef(i))) {
            fields << i;
            header << query.fieldDef(i).name;
        }
    QString text = CsvRecordLine(header);
    // The rows are read under the grid's feet: it must not follow the cursor through them, and
    // finds it on its row again afterwards.
    const bool blocked = query.blockSignals(true);
    const qint64 at = query.recNo();
    for (query.first(); !query.eof(); query.next()) {
        QStringList record;
        for (int i : std::as_const(fields))
            record << CsvValueText(query.field(i));
        text += CsvRecordLine(record);
    }
    // The loop leaves the cursor at the end. Only a positive record number is a place to return
    // to.
    if (at > 0)
        query.setRecNo(at);
    // The earlier state is restored instead of a plain false, so that a caller that had blocked
    // the signals itself keeps them blocked.
    query.blockSignals(blocked);
    return text;
}

TfrmQTool::TfrmQTool(AppContext &ctx, QWidget *parent)
    : QWidget(parent), Keys(KnownDatabaseKeys(ctx)), m_ctx(ctx)
{
    frmQTool = this;
    setWindowTitle(QStringLiteral("SQL Query Tool"));

    auto *location = new QGroupBox(QStringLiteral("Database L&ocation"), this);
    FileEdit1 = new QLineEdit(location);
    FileEdit1->setReadOnly(true);
    FileBtn = new QToolButton(location);
    FileBtn->setText(QStringLiteral("..."));
    FileBtn->setToolTip(QStringLiteral("Choose the database file"));
    auto *locationRow = new QHBoxLayout(location);
    locationRow->addWidget(FileEdit1, 1);
    locationRow->addWidget(FileBtn);
    // Focus given to the group passes to the button, since the path field is read-only.
    location->setFocusProxy(FileBtn);

    auto *queryPanel = new QWidget(this);
    queryLines = new QPlainTextEdit(queryPanel);
    queryLines->setToolTip(QStringLiteral("Enter your query here"));
    queryLines->setPlaceholderText(QStringLiteral("Enter your query here"));
    queryLines->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the next control instead of being typed into the SQL.
    queryLines->setTabChangesFocus(true);
    auto *queryLabel = new QLabel(QStringLiteral("S&QL Query"), queryPanel);
    queryLabel->setBuddy(queryLines);
    auto *queryLayout = new QVBoxLayout(queryPanel);
    queryLayout->setContentsMargins(0, 0, 0, 0);
    queryLayout->addWidget(queryLabel);
    queryLayout->addWidget(queryLines, 1);

    auto *resultPanel = new QWidget(this);
    Grid = new QTableView(resultPanel);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grid->verticalHeader()->setVisible(true);
    auto *gridLabel = new QLabel(QStringLiteral("SQL Query &Results"), resultPanel);
    gridLabel->setBuddy(Grid);
    ResultLabel = new QLabel(resultPanel);
    auto *resultLayout = new QVBoxLayout(resultPanel);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->addWidget(gridLabel);
    resultLayout->addWidget(Grid, 1);
    resultLayout->addWidget(ResultLabel);

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->addWidget(queryPanel);
    Splitter->addWidget(resultPanel);
    Splitter->setChildrenCollapsible(false);
    Splitter->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(location);
    layout->addWidget(Splitter, 1);
    const QList<QPushButton *> buttons = ui::addFootButtons(
        this, layout,
        {.captions = {QStringLiteral("&Activate"), QStringLiteral("&Print"), QStringLiteral("E&xport"),
                      QStringLiteral("&Save "), QStringLiteral("&Load"), QStringLiteral("&Close")},
         .firstIsDefault = false});
    // The buttons come back in the order of the captions, so a caption added or moved above must
    // be matched in these indexes.
    cmdActivate = buttons.at(0);
    cmdPrint = buttons.at(1);
    cmdExport = buttons.at(2);
    cmdSave = buttons.at(3);
    cmdLoad = buttons.at(4);
    cmdClose = buttons.at(5);
    cmdExport->setToolTip(QStringLiteral("Export Result Set To .CSV File"));
    // Both wait for a result: ExecuteQuery enables Print, and resultChanged enables Export.
    cmdPrint->setEnabled(false);
    cmdExport->setEnabled(false);

    query = new db::Query(TVDB, QString(), this);
    query->setReadOnly(true);
    GridModel = new db::DataSetModel(query, this);
    GridModel->attachView(Grid);
    connect(GridModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });

    connect(FileBtn, &QToolButton::clicked, this, [this] {
        QFileDialog dlg(this, QStringLiteral("Database Location"), QFileInfo(FileEdit1->text()).absolutePath(),
                        QStringLiteral("Database Files (*.abs)"));
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setDefaultSuffix(QStringLiteral("abs"));
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            FileEdit1AfterDialog(dlg.selectedFiles().first());
    });
    connect(cmdActivate, &QPushButton::clicked, this, &TfrmQTool::cmdActivateClick);
    connect(cmdPrint, &QPushButton::clicked, this, &TfrmQTool::cmdPrintClick);
    connect(cmdExport, &QPushButton::clicked, this, &TfrmQTool::cmdExportClick);
    connect(cmdSave, &QPushButton::clicked, this, &TfrmQTool::cmdSaveClick);
    connect(cmdLoad, &QPushButton::clicked, this, &TfrmQTool::cmdLoadClick);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    // Kept as a callable so that the window behind Print can be replaced; cmdPrintClick skips it
    // when it is empty.
    ShowPrintWindow = [](TfrmQTool &tool) { ShowQueryPrint(tool.QueryPrintSettings, *tool.query, &tool); };

    resize(760, 560);
    // This split holds unless a stored panel height above 0 replaces it below.
    Splitter->setSizes({180, 340});
    QString file;
    m_storage = ui::attachPlacement(this, kSection);
    if (m_storage) {
        m_storage->activate();
        QStringList lines;
        // storeState keeps the text as a count and the entries SQL1, SQL2 and so on. A count of 2
        // reads SQL1 and SQL2 and joins them with a newline.
        const int count = m_storage->readInteger(kSqlLinesKey, 0);
        for (int i = 1; i <= count; ++i)
            lines << m_storage->readString(QStringLiteral("SQL%1").arg(i));
        queryLines->setPlainText(lines.join(QLatin1Char('\n')));
        file = m_storage->readString(kDatabaseKey);
        const int panel = m_storage->readInteger(kPanelKey, 0);
        // A stored 200 in a window 560 high asks for 200 and 360. The result part is given at
        // least 100, even if the stored height is larger than the window.
        if (panel > 0)
            Splitter->setSizes({panel, std::max(100, height() - panel)});
    }
    // Called with an empty name too, because openConnection then falls back to the configured data
    // file. It uses the query and the buttons, so it must come after they are created.
    openConnection(file);
}

TfrmQTool::~TfrmQTool()
{
    // Taken apart from the user down to the used: the grid lets go of the model, then the model
    // goes, then the query it reads. Left to QWidget, these children would be deleted only after
    // the members of this class are gone.
    Grid->setModel(nullptr);
    delete GridModel;
    GridModel = nullptr;
    delete query;
    query = nullptr;
    if (frmQTool == this)
        frmQTool = nullptr;
}

QString TfrmQTool::sqlText() const
{
    return queryLines->toPlainText();
}

void TfrmQTool::openConnection(const QString &file)
{
    // The query goes first because it reads through TVDB, which is closed a few lines below.
    query->close();
    resultChanged();
    // resultChanged looks after Export and the row label only, so Print is switched off
    // separately.
    cmdPrint->setEnabled(false);
    TVDB.close();
    QString chosen = file.trimmed();
    // An empty path, or one whose file has been moved or deleted, falls back to the configured
    // data file.
    if (chosen.isEmpty() || !QFileInfo(chosen).isFile())
        chosen = ConfiguredDataFile(m_ctx);
    FileEdit1->setText(QDir::toNativeSeparators(chosen));
    // With no configured file either, TVDB stays closed and ExecuteQuery asks for a file instead
    // of running.
    if (chosen.isEmpty())
        return;
    try {
        ui::WaitCursor hourglass;
        OpenDatabaseFile(TVDB, chosen, Keys);
    } catch (const db::Error &e) {
        // After a failed open the connection is closed, which ExecuteQuery checks, while the path
        // stays visible in the field.
        TVDB.close();
        ui::showError(e.message(), this);
    }
}

void TfrmQTool::FileEdit1AfterDialog(const QString &file)
{
    openConnection(file);
}

void TfrmQTool::resultChanged()
{
    // An open result without rows is labelled "0 rows" but leaves Export disabled.
    cmdExport->setEnabled(query->isActive() && !query->isEmpty());
    if (!query->isActive())
        ResultLabel->clear();
    else
        ResultLabel->setText(query->recordCount() == 1 ? QStringLiteral("1 row")
                                                       : QStringLiteral("%1 rows").arg(query->recordCount()));
}

QStringList TfrmQTool::resultFieldNames() const
{
    QStringList names;
    for (const db::FieldDef &f : query->fieldDefs())
        names << f.name;
    return names;
}

void TfrmQTool::cmdActivateClick()
{
    ExecuteQuery(true);
}

bool TfrmQTool::ExecuteQuery(bool rebuildColumns)
{
    // The old result is closed before anything is checked, so that no failure below leaves the
    // rows of an earlier statement under the new text.
    query->close();
    resultChanged();
    const QString sql = sqlText();
    if (sql.trimmed().isEmpty()) {
        cmdPrint->setEnabled(false);
        return false;
    }
    if (!TVDB.isOpen()) {
        ui::showError(QStringLiteral("No database is open: choose the database file first."), this);
        return false;
    }
    try {
        ui::WaitCursor hourglass;
        const db::Database::SqlTraits traits = TVDB.inspectSql(sql);
        // A statement that writes takes this path even if it would also return rows; those rows
        // are not shown. The query object stays closed, so there is nothing to print, export or
        // save.
        if (traits.writes || !traits.returnsRows) {
            // SQL from a query file is not the user's own: it is shown, and what would change
            // data runs only when the user agrees.
            if (traits.writes && !m_loadedSql.isEmpty() && sql == m_loadedSql && TVDB.fileName() == m_loadedDatabase) {
                if (!ui::askYesNo(QStringLiteral("This query changes data in the database\r%1\r\r%2\r\rRun it?")
                                      .arg(QDir::toNativeSeparators(TVDB.fileName()), shownSql(sql)),
                                  this, {}, ui::MsgButton::No))
                    return false;
                // One Yes is enough: the same text runs again without the question until a query
                // file is next loaded.
                m_loadedSql.clear();
            }
            // The count goes into the label below, with its own wording for exactly one row.
            const qint64 changed = TVDB.execute(sql);
            cmdPrint->setEnabled(false);
            if (TVDB.inTransaction()) {
                // A transaction left open would keep every other user of the file waiting.
                TVDB.execute(QStringLiteral("ROLLBACK"));
                ResultLabel->setText(QStringLiteral("Done; the transaction it left open was rolled back"));
                ui::showWarning(QStringLiteral("The SQL left a transaction open; it was rolled back, and "
                                               "nothing of it was kept."),
                                this);
                return true;
            }
            ResultLabel->setText(changed == 1 ? QStringLiteral("Done: 1 row changed")
                                              : QStringLiteral("Done: %1 rows changed").arg(changed));
            return true;
        }
        query->setSql(sql);
        query->open();
    } catch (const db::Error &e) {
        query->close();
        // An error between the start and the end of a transaction jumps past the check above, so
        // the transaction is ended here as well.
        if (TVDB.isOpen() && TVDB.inTransaction())
            TVDB.execute(QStringLiteral("ROLLBACK"));
        cmdPrint->setEnabled(false);
        ResultLabel->clear();
        ui::showError(e.message(), this);
        return false;
    }
    resultChanged();
    // New SQL brings new field names, so the print columns start afresh from them. The settings of
    // a query file are kept by passing false.
    if (rebuildColumns)
        QueryPrintSettings.resetColumns(resultFieldNames());
    cmdPrint->setEnabled(true);
    return true;
}

bool TfrmQTool::SaveIQF(const QString &fileName)
{
    // Only a query with an open result can be saved, so a statement that merely changed data is
    // turned away here.
    if (!query->isActive()) {
        ui::showInformation(QStringLiteral("No Query Active\r\rClick \"Activate\""), this);
        return false;
    }
    reports::QueryFile f;
    f.database = FileEdit1->text();
    // One list entry per line; OpenIQF joins them with the same newline.
    f.sql = sqlText().split(QLatin1Char('\n'));
    f.settings = QueryPrintSettings;
    try {
        reports::WriteQueryFile(f, fileName);
    } catch (const reports::QueryFileError &e) {
        ui::showError(QString::fromStdString(e.what()), this);
        return false;
    }
    return true;
}

bool TfrmQTool::OpenIQF(const QString &fileName)
{
    QString why;
    std::optional<reports::QueryFile> f;
    {
        ui::WaitCursor hourglass;
        // The file is read completely before the window is touched, so an unreadable one leaves
        // the text, the connection and the result as they were.
        f = reports::ReadQueryFile(fileName, &why);
    }
    if (!f) {
        ui::showError(QStringLiteral("The query file \"%1\" cannot be read: %2.\r\rNothing of it was loaded.")
                          .arg(QDir::toNativeSeparators(fileName), why),
                      this);
        return false;
    }
    query->close();
    queryLines->setPlainText(f->sql.join(QLatin1Char('\n')));
    openConnection(os::toLocalPath(f->database, m_ctx.ProgramFolder()));
    QueryPrintSettings = f->settings;
    // Read back from the editor, not from the file, so that ExecuteQuery later compares two texts
    // that have both passed through the editor.
    m_loadedSql = sqlText();
    // Taken from TVDB because openConnection may have fallen back to another file than the one
    // named in the query file.
    m_loadedDatabase = TVDB.fileName();
    return true;
}

void TfrmQTool::cmdSaveClick()
{
    QFileDialog dlg(this, QStringLiteral("Save Quorvin Query File"),
                    ui::saveDialogFolder(queryToolFolder(m_ctx, QStringLiteral("QueryTool"))), kQueryFileFilter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("iqf"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    const QString file = dlg.selectedFiles().first();
    // The folder is remembered once chosen, whether or not the save then succeeds.
    ui::rememberSaveFolder(file);
    SaveIQF(file);
}

void TfrmQTool::cmdLoadClick()
{
    QFileDialog dlg(this, QStringLiteral("Open Quorvin Query File"),
                    ui::saveDialogFolder(queryToolFolder(m_ctx, QStringLiteral("QueryTool"))), kQueryFileFilter);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("iqf"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    if (OpenIQF(dlg.selectedFiles().first()) && ui::askYesNo(QStringLiteral("Activate This Query?"), this)) {
        // False keeps the print settings that OpenIQF has just read; true would replace them with
        // columns made from the result.
        ExecuteQuery(false);
    }
}

void TfrmQTool::cmdExportClick()
{
    if (!ui::askYesNo(QStringLiteral("About to export selected table(s)\r\rContinue?"), this))
        return;
    QFileDialog dlg(this, QStringLiteral("Export"),
                    ui::saveDialogFolder(queryToolFolder(m_ctx, QStringLiteral("Document"))),
                    QStringLiteral("Comma Separated Values (*.CSV *.csv)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("CSV"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    const QString file = dlg.selectedFiles().first();
    ui::rememberSaveFolder(file);
    ExportToCsv(file);
}

bool TfrmQTool::ExportToCsv(const QString &fileName)
{
    if (!query->isActive())
        return false;
    QString text;
    {
        // The inner block ends the wait cursor before an error message can appear.
        ui::WaitCursor hourglass;
        text = QueryResultCsv(*query);
    }
    QString why;
    if (!reports::WriteCsvFile(fileName, text, &why)) {
        ui::showError(QStringLiteral("The file \"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(fileName), why),
                      this);
        return false;
    }
    return true;
}

void TfrmQTool::cmdPrintClick()
{
    if (!query->isActive())
        return;
    // The grid stays where it is while the print window reads the rows; the result is back on its
    // first row afterwards.
    Grid->setUpdatesEnabled(false);
    if (ShowPrintWindow)
        ShowPrintWindow(*this);
    Grid->setUpdatesEnabled(true);
    query->first();
}

void TfrmQTool::storeState()
{
    if (!m_storage)
        return;
    const QStringList lines = sqlText().split(QLatin1Char('\n'));
    // The old count must be read before it is overwritten, as it tells how many entries to empty.
    // Going from 5 lines to 3 writes SQL1 to SQL3 and empties SQL4 and SQL5.
    const int before = m_storage->readInteger(kSqlLinesKey, 0);
    m_storage->writeInteger(kSqlLinesKey, int(lines.size()));
    for (int i = 0; i < lines.size(); ++i)
        m_storage->writeString(QStringLiteral("SQL%1").arg(i + 1), lines.at(i));
    // Lines of a longer text kept before are emptied, so that nothing of it comes back.
    for (int i = int(lines.size()) + 1; i <= before; ++i)
        m_storage->writeString(QStringLiteral("SQL%1").arg(i), QString());
    // If no database is open, the path in the field is kept, so that a file that failed to open is
    // tried again next time.
    m_storage->writeString(kDatabaseKey, TVDB.isOpen() ? TVDB.fileName() : FileEdit1->text());
    // A missing size is stored as 0, which the constructor ignores.
    m_storage->writeInteger(kPanelKey, Splitter->sizes().value(0));
}

void TfrmQTool::closeEvent(QCloseEvent *event)
{
    // The state is stored first, while TVDB is still open and can give its file name. The query is
    // then closed before the connection it reads from.
    storeState();
    query->close();
    TVDB.close();
    QWidget::closeEvent(event);
}
