#include "correspondence/fmmassmailexport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSaveFile>
#include <QVBoxLayout>

#include "correspondence/massmailrecords.h"
#include "platform/config/inifile.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/os/paths.h"
#include "platform/ui/messages.h"
#include "platform/ui/savefolder.h"
#include "platform/ui/waitcursor.h"
#include "shell/core/appcontext.h"
#include "shell/core/csvtext.h"
#include "shell/core/utils.h"

namespace {

void writeOut(QSaveFile &file, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size())
        throw std::runtime_error(file.errorString().toStdString());
}

} // namespace

TfmMassMailExport::TfmMassMailExport(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmMassMailExport"));
    setWindowTitle(QStringLiteral("Export"));
    // The run cannot be stopped, so the window offers no way to close it while it works.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    TotalCount = new QLabel(QStringLiteral("0"), this);
    CurrentCount = new QLabel(QStringLiteral("0"), this);
    Gauge = new QProgressBar(this);
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Total Records To Export:"), TotalCount);
    form->addRow(QStringLiteral("Current Record:"), CurrentCount);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Gauge);
    setMinimumWidth(fontMetrics().averageCharWidth() * 48);
}

QStringList TfmMassMailExport::ListColumns(bool withDonations)
{
    QStringList columns = {"ClientID", "LastName", "FirstName", "MI", "Company", "Address1", "Address2",
                           "City", "State", "ZipCode", "PlusFour", "PhoneHome", "PhoneOffice", "PhoneFax",
                           "Email", "DOB", "SSN", "Tag", "Greeting", "Title"};
    if (withDonations)
        columns << "LastPaidAmount" << "Year2005pd" << "year2006pd";
    return columns;
}

QString TfmMassMailExport::CleanFileName(const QString &name)
{
    QString clean = name;
    clean.replace(QLatin1Char('/'), QLatin1Char('_'));
    clean.replace(QLatin1Char('\\'), QLatin1Char('_'));
    // The save dialog reads quoted parts of a name as several files.
    clean.replace(QLatin1Char('"'), QLatin1Char('_'));
    while (clean.contains(QStringLiteral("..")))
        clean.replace(QStringLiteral(".."), QStringLiteral("_"));
    // A list name may be longer than a file name can be once ".csv" is added (255 bytes).
    while (clean.toUtf8().size() > 251) {
        clean.chop(1);
        if (!clean.isEmpty() && clean.back().isHighSurrogate())
            clean.chop(1);
    }
    return clean;
}

db::Database &TfmMassMailExport::database() const
{
    return Tag == ClientTableSource ? m_ctx.dbPELK : m_ctx.dbMM;
}

QString TfmMassMailExport::chooseFile()
{
    // The program folder is no place for the user's files (and not writable for them): the
    // file goes where the user says, proposed in the documents folder under the list's name.
    const QString folder = m_ctx.UserIni ? os::toLocalPath(m_ctx.UserIni->readString(QStringLiteral("Directories"),
                                                                                      QStringLiteral("Document")).trimmed())
                                         : QString();
    QFileDialog dlg(this, QStringLiteral("Save As"), ui::saveDialogFolder(folder),
                    QStringLiteral("Comma Separated Values (*.csv)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(QStringLiteral("csv"));
    dlg.selectFile(CleanFileName(TableName) + QStringLiteral(".csv"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    ui::rememberSaveFolder(dlg.selectedFiles().first());
    return dlg.selectedFiles().first();
}

void TfmMassMailExport::ExportTable()
{
    ui::WaitCursor wait;
    m_fileName.clear();
    const bool marker = QFile::exists(QDir(m_ctx.ProgramFolder()).filePath(QStringLiteral("qelt.txt")));
    db::Database &db = database();
    db::Query q(db);
    try {
        // The name goes into the statement only as the name of a table the file holds.
        const QString table = db::quoteIdentifier(db.checkedTableName(TableName));
        if (Tag == ClientTableSource) {
            q.setSql(QStringLiteral("SELECT * FROM %1").arg(table));
        } else {
            QStringList columns;
            for (const QString &c : ListColumns(marker))
                columns << db::quoteIdentifier(c);
            QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), table);
            if (marker) {
                if (ui::askYesNo(QStringLiteral("Include only prior donators?"), this))
                    sql += QStringLiteral(" WHERE Year2006pd > 0");
                else if (ui::askYesNo(QStringLiteral("Include only Zero Donators?"), this))
                    sql += QStringLiteral(" WHERE (Year2006pd = 0 OR Year2006pd IS NULL)");
            }
            q.setSql(sql);
        }
        q.open();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }

    // The records that go out, counted before the first is written.
    QList<qint64> records;
    const bool filtered = TagFilter.on && Tag == ListSource;
    for (q.first(); !q.eof(); q.next()) {
        if (!filtered || PassesListTagFilter(q.field(QStringLiteral("Tag")).asString(), TagFilter.include, TagFilter.exclude))
            records << q.recNo();
    }
    TotalCount->setText(QString::number(records.size()));
    QApplication::processEvents();
    if (!WriteFile)
        return;

    const QString fileName = chooseFile();
    if (fileName.isEmpty())
        return;
    QSaveFile file(fileName);
    try {
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error(file.errorString().toStdString());
        // The client table holds every person's birth date, social security number and
        // telephones: its copy is for the user alone, also when it replaces an older file.
        if (Tag == ClientTableSource && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw std::runtime_error(file.errorString().toStdString());
        // The mark tells spreadsheets and the program's own import that the text is UTF-8; a
        // file with nothing in it stays empty.
        bool marked = false;
        auto put = [&file, &marked](const QString &text) {
            writeOut(file, marked ? text : QString(QChar(0xFEFF)) + text);
            marked = true;
        };
        // A list's columns under the names the export gives them; the client table's as it has them.
        QStringList names = Tag == ListSource ? ListColumns(marker) : QStringList();
        if (Tag != ListSource)
            for (int i = 0; i < q.fieldCount(); ++i)
                names << q.fieldDef(i).name;
        if (IncludeFieldNames)
            put(names.join(QLatin1Char(',')) + QStringLiteral("\r\n"));
        int running = 1;
        for (const qint64 recNo : std::as_const(records)) {
            try {
                q.setRecNo(recNo);
                QStringList values;
                for (int i = 0; i < q.fieldCount(); ++i)
                    values << CsvValueText(q.field(i));
                put(CsvRecordLine(values));
            } catch (const db::Error &e) {
                ui::showError(e.message(), this);
            }
            ++running;
            CurrentCount->setText(QString::number(running));
            Gauge->setValue(int(std::min<qint64>(100, running * 100 / std::max<qint64>(1, records.size()))));
            QApplication::processEvents();
        }
        if (!file.commit())
            throw std::runtime_error(file.errorString().toStdString());
    } catch (const std::runtime_error &e) {
        file.cancelWriting();
        ui::showError(QStringLiteral("The file \"%1\" cannot be written: %2")
                          .arg(QDir::toNativeSeparators(fileName), QString::fromStdString(e.what())),
                      this);
        return;
    }
    m_fileName = fileName;
    ui::showInformation(QStringLiteral("Successfully exported %1 as %2").arg(TableName, QDir::toNativeSeparators(fileName)), this);
}
