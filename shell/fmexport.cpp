/*
 * Writes database tables to CSV files, one table at a time, and runs the dialog where the user
 * picks the database and tables. Data flows from OKBtnClick through askFileName, which supplies a
 * path, to ExportTableToCsvFile, which opens the table and a save file, and on to WriteTableAsCsv,
 * which formats the rows. The lower functions report trouble by throwing; OKBtnClick catches it,
 * shows the message and ends the run. The checked radio button is the single record of which
 * database is in use, and the table list is refilled whenever it changes.
 */
#include "shell/fmexport.h"

#include <stdexcept>

#include <QButtonGroup>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QVBoxLayout>

#include "platform/config/inifile.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/fieldtype.h"
#include "platform/db/table.h"
#include "platform/os/paths.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "platform/ui/savefolder.h"
#include "platform/ui/waitcursor.h"
#include "shell/admincontrols.h"
#include "shell/core/csvtext.h"
#include "shell/core/appcontext.h"

namespace {

// Types missing from this list fall to the default and are quoted, so a new numeric type has to be
// added here to be written bare.
bool isBareNumber(db::FieldType type)
{
    switch (type) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::Float:
    case db::FieldType::Currency:
        return true;
    default:
        return false;
    }
}

bool isLeftOut(db::FieldType type)
{
    return type == db::FieldType::Memo || type == db::FieldType::Blob;
}

void writeOut(QIODevice &out, const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    // A failed write returns -1 and a short one returns fewer bytes; comparing with the full size
    // turns both into an exception.
    if (out.write(bytes) != bytes.size())
        throw std::runtime_error(out.errorString().toStdString());
}

} // namespace

// The table must already be open, and its cursor ends at eof. No byte-order mark is written here;
// a caller that wants one writes it to the device first.
qint64 WriteTableAsCsv(db::Table &table, QIODevice &out, QChar delimiter, QChar quote)
{
    const QString lineEnd = QStringLiteral("\r\n");
    QList<int> columns;
    QStringList names;
    // Keeps the field positions beside the names, because skipped fields leave gaps. With fields
    // ID, a memo and Name, columns holds 0 and 2, and the row loop reads exactly those.
    for (int i = 0; i < table.fieldCount(); ++i) {
        if (isLeftOut(table.fieldDef(i).type))
            continue;
        columns << i;
        names << table.fieldDef(i).name;
    }
    // Goes out before the first row is read, so an empty table still yields a line of names, and
    // the function returns 0.
    writeOut(out, names.join(delimiter) + lineEnd);

    table.disableControls();
    // The destructor calls enableControls on every way out, including an exception from writeOut
    // or from reading a row halfway through the table.
    struct Enable
    {
        db::Table &t;
        ~Enable() { t.enableControls(); }
    } enable{table};
    QString line;
    qint64 rows = 0;
    for (table.first(); !table.eof(); table.next()) {
        line.clear();
        for (int n = 0; n < columns.size(); ++n) {
            if (n > 0)
                line += delimiter;
            const db::Field field = table.field(columns[n]);
            // A number, date or flag column of a file made elsewhere may hold text its type cannot
            // read; it is written as it stands, quoted, rather than as the 0 or the date it is not.
            const QVariant stored = field.storedValue();
            const bool foreign = db::isUnreadableAs(field.def(), stored);
            const QString text = foreign ? stored.toString() : CsvValueText(field);
            // The && binds before the ?:, so a value goes out bare only if its column is numeric
            // and its content readable. An Integer column holding 42 gives 42 without quotes; the
            // same column holding the text n/a gives "n/a" in quotes.
            line += isBareNumber(field.type()) && !foreign ? text : CsvQuoted(text, quote);
        }
        line += lineEnd;
        writeOut(out, line);
        ++rows;
    }
    return rows;
}

qint64 ExportTableToCsvFile(db::Database &db, const QString &tableName, const QString &fileName)
{
    // A name from a list or a file goes no further than the file's own table list.
    const QString name = db.checkedTableName(tableName);
    // A table object of its own, so the export moves no other table object's cursor. Read-only
    // mode and the index name are set before open().
    db::Table table(db, name);
    table.setReadOnly(true);
    table.setIndexName(QString());
    table.open();

    // QSaveFile writes to a temporary file and replaces the target in commit(). If anything below
    // throws, the object is destroyed uncommitted and the temporary file is discarded.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("The file \"%1\" cannot be written: %2")
                                     .arg(QDir::toNativeSeparators(fileName), file.errorString())
                                     .toStdString());
    // The mark tells every reader of the file (ours included) that it is UTF-8.
    writeOut(file, QString(QChar(0xFEFF)));
    const qint64 rows = WriteTableAsCsv(table, file);
    if (!file.commit())
        throw std::runtime_error(QStringLiteral("The file \"%1\" cannot be written: %2")
                                     .arg(QDir::toNativeSeparators(fileName), file.errorString())
                                     .toStdString());
    return rows;
}

// The default radio button is checked before the toggle signal is connected, so the list is not
// filled during construction until the explicit call at the end, when the widgets it uses exist.
TfmExport::TfmExport(AppContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_dbPELK(ctx.dbPELK), m_dbMM(ctx.dbMM)
{
    setWindowTitle(QStringLiteral("Data Export"));
    auto *layout = new QVBoxLayout(this);

    DatabaseRadioGroup = new QGroupBox(QStringLiteral("Select &Database"), this);
    auto *radios = new QHBoxLayout(DatabaseRadioGroup);
    ClientBaseButton = new QRadioButton(QStringLiteral("C&lient Base"), DatabaseRadioGroup);
    MassMailButton = new QRadioButton(QStringLiteral("&Mass Mailing"), DatabaseRadioGroup);
    radios->addWidget(ClientBaseButton);
    radios->addWidget(MassMailButton);
    m_choice = new QButtonGroup(this);
    m_choice->addButton(ClientBaseButton, ClientBase);
    m_choice->addButton(MassMailButton, MassMailing);
    ClientBaseButton->setChecked(true);
    layout->addWidget(DatabaseRadioGroup);

    TableGroup = new QGroupBox(QStringLiteral("Select &Table"), this);
    auto *tables = new QVBoxLayout(TableGroup);
    TableList = new QListWidget(TableGroup);
    TableList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tables->addWidget(TableList);
    layout->addWidget(TableGroup, 1);

    std::tie(OKBtn, CloseBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("&OK"), QStringLiteral("Close"));
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    layout->addWidget(StatusBar);

    // Held as a replaceable function, so a caller can supply file names without the save dialog
    // being shown.
    askFileName = [this](const QString &table) { return askSaveFileName(table); };

    // Switching databases toggles two buttons, one off and one on; reacting only to the one turned
    // on fills the list once per switch.
    connect(m_choice, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            FillTableList();
    });
    connect(OKBtn, &QPushButton::clicked, this, &TfmExport::OKBtnClick);
    resize(360, 420);
    FillTableList();
}

TfmExport::~TfmExport() = default;

int TfmExport::itemIndex() const
{
    return MassMailButton->isChecked() ? MassMailing : ClientBase;
}

// Any index other than MassMailing selects the client base. The list is refilled through the
// toggle signal, so choosing the database already chosen leaves the list and its selection alone.
void TfmExport::setItemIndex(int index)
{
    (index == MassMailing ? MassMailButton : ClientBaseButton)->setChecked(true);
}

db::Database &TfmExport::database() const
{
    return itemIndex() == MassMailing ? m_dbMM : m_dbPELK;
}

// The list is cleared before the open check, so a closed database shows an empty list rather than
// the tables of the one chosen before.
void TfmExport::FillTableList()
{
    TableList->clear();
    db::Database &db = database();
    if (!db.isOpen())
        return;
    QStringList names = db.tableNames();
    names.sort(Qt::CaseInsensitive);
    TableList->addItems(names);
    TableList->clearSelection();
    TableList->setCurrentRow(-1);
}

// The table name is not used: the dialog looks the same for every table. Without a user
// configuration file, saveDialogFolder receives an empty folder.
QString TfmExport::askSaveFileName(const QString &)
{
    QString documents;
    if (m_ctx.UserIni)
        documents = os::toLocalPath(
            m_ctx.UserIni->readString(QStringLiteral("Directories"), QStringLiteral("Document")).trimmed(),
            m_ctx.ProgramFolder());
    QFileDialog dlg(this, QStringLiteral("Save As"), ui::saveDialogFolder(documents),
                    QStringLiteral("Comma Separated Values (*.CSV *.csv)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(QStringLiteral("CSV"));
    dlg.selectFile(QString());
    // Cancelling returns an empty string, which OKBtnClick takes as "skip this table".
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    ui::rememberSaveFolder(dlg.selectedFiles().first());
    return dlg.selectedFiles().first();
}

void TfmExport::OKBtnClick()
{
    // Cleared before the question, so answering No leaves writtenFiles() empty rather than showing
    // the previous run.
    m_written.clear();
    if (!ui::askYesNo(QStringLiteral("About to export selected table(s)\r\rContinue?"), this))
        return;
    const QStringList selected = SelectedItemTexts(TableList);

    OKBtn->setEnabled(false);
    CloseBtn->setEnabled(false);
    // Turns both buttons back on at every exit, including the early returns in the catch blocks.
    struct Restore
    {
        TfmExport *w;
        ~Restore()
        {
            w->OKBtn->setEnabled(true);
            w->CloseBtn->setEnabled(true);
        }
    } restore{this};

    StatusBar->clearMessage();
    db::Database &db = database();
    qint64 rows = 0;
    // Each table's file is named in the status line as it is written; a run of several ends
    // with the whole.
    auto report = [&] {
        // Uses the totals of the run so far, so it also serves a run cut short by an error. Two
        // files of 10 and 5 rows are reported as 15 rows in 2 files.
        if (m_written.isEmpty())
            StatusBar->showMessage(QStringLiteral("Nothing exported"));
        else if (m_written.size() == 1)
            StatusBar->showMessage(CountText(rows, "row", "rows") + QStringLiteral(" exported to ")
                                   + QDir::toNativeSeparators(m_written.first()));
        else
            StatusBar->showMessage(CountText(rows, "row", "rows") + QStringLiteral(" exported to ")
                                   + CountText(m_written.size(), "file", "files"));
    };
    for (const QString &table : std::as_const(selected)) {
        const QString file = askFileName(table);
        // Skips only this table; the next one still gets its own question.
        if (file.isEmpty())
            continue;
        try {
            ui::WaitCursor hourglass;
            const qint64 written = ExportTableToCsvFile(db, table, file);
            // Totals grow only after the export has returned, so a failed table counts neither its
            // rows nor its file. Files finished before the failure stay on disk and in m_written.
            rows += written;
            m_written << file;
            StatusBar->showMessage(CountText(written, "row", "rows") + QStringLiteral(" exported to ")
                                   + QDir::toNativeSeparators(file));
        } catch (const db::Error &e) {
            // The remaining tables are not exported: the user sees why and starts again.
            report();
            ui::showError(e.message(), this);
            return;
        } catch (const std::exception &e) {
            report();
            ui::showError(QString::fromStdString(e.what()), this);
            return;
        }
    }
    report();
}
