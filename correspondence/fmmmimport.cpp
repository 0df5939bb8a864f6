/*
 * Imports a CSV file into the client table or into a mass-mailing list, after the user has
 * confirmed source and target. SelectImportFile comes first and sets FileName; exec then fills in
 * the title and labels, and OK loads the file, runs the import under a progress window and reports
 * the outcome. Tag decides the target throughout, and TableName matters just for a list. Result
 * keeps the counts for the caller after the dialog has closed.
 */
#include "correspondence/fmmmimport.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/config/inifile.h"
#include "platform/db/errors.h"
#include "platform/os/paths.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/core/appcontext.h"
#include "shell/core/fmprogress.h"

namespace {

// How many problems the closing report lists; the rest are counted.
constexpr int ReportedProblems = 20;

} // namespace

TfmMMImport::TfmMMImport(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmMMImport"));
    FromLabel = new QLabel(this);
    ToLabel = new QLabel(this);
    FromLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("From"), FromLabel);
    form->addRow(QStringLiteral("To"), ToLabel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout);
    OKBtn->setToolTip(QStringLiteral("Start The Import"));
    connect(OKBtn, &QPushButton::clicked, this, &TfmMMImport::OKBtnClick);
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);
}

// Returns true once the chosen file has both its schema and its mapping file. On a cancel or a
// missing companion file FileName keeps its earlier value, so the caller must check the result
// before going on to exec.
bool TfmMMImport::SelectImportFile()
{
    const QString folder = m_ctx.UserIni ? os::toLocalPath(m_ctx.UserIni->readString(QStringLiteral("Directories"),
                                                                                      QStringLiteral("Document")).trimmed())
                                         : QString();
    QFileDialog dlg(this, QStringLiteral("Open Import File"), folder, QStringLiteral("Comma Separated Values (*.csv)"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("csv"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    const QString file = dlg.selectedFiles().first();
    if (!QFileInfo::exists(ImportSchemaPath(file))) {
        ui::showError(QStringLiteral("Schema File Not Found"), this);
        return false;
    }
    if (!QFileInfo::exists(ImportMappingPath(file))) {
        ui::showError(QStringLiteral("Field Mapping File Not Found"), this);
        return false;
    }
    FileName = file;
    return true;
}

// The texts are set here and not in the constructor because Tag, FileName and TableName get their
// values in between. Opening the dialog with show() would leave title and labels blank.
int TfmMMImport::exec()
{
    setWindowTitle(Tag == ClientsTarget ? QStringLiteral("Client Import") : QStringLiteral("Mass Mailing Import"));
    FromLabel->setText(QDir::toNativeSeparators(FileName));
    ToLabel->setText((Tag == ClientsTarget ? QStringLiteral("CLIENT") : TableName).toUpper());
    return QDialog::exec();
}

void TfmMMImport::OKBtnClick()
{
    // The buttons are not enabled again: success ends in accept, and both caught errors end in
    // reject.
    OKBtn->setEnabled(false);
    CancelBtn->setEnabled(false);
    const ImportKind kind = Tag == ClientsTarget ? ImportKind::Clients : ImportKind::List;
    // Clears the counts of an earlier run, so a failure while loading does not leave old numbers
    // behind.
    Result = {};
    try {
        ImportJob job;
        {
            // The inner block ends the wait cursor before the progress window appears, where the
            // user needs a normal pointer to cancel.
            ui::WaitCursor wait;
            job = LoadImport(FileName, kind);
        }
        TfmProgress progress(this);
        progress.start(QStringLiteral("Importing ") + QFileInfo(FileName).fileName());
        // Returning true lets the import go on, false asks it to stop.
        const ImportProgress step = [&](int done, int total) {
            progress.setProgress(done, total);
            // A cancel keeps the records stored so far; the question is the progress window's.
            return !progress.CancelRequested();
        };
        Result = kind == ImportKind::Clients ? ImportClients(m_ctx.dbPELK, job, step)
                                             : ImportMassMailList(m_ctx.dbMM, TableName, job, step);
        // Closed before the report, so the progress window does not stand beside or over the
        // closing message.
        progress.close();
        report();
        // A cancelled import or one with skipped records is accepted too; a caller that needs to
        // know the difference must look at Result.
        accept();
    } catch (const ImportError &e) {
        // The progress window, if it was created, is already destroyed here, because leaving the
        // try block unwinds it.
        ui::showError(e.message(), this);
        reject();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        reject();
    }
}

// Any skipped record turns the report into a warning that lists the problems; otherwise it is
// plain information, with the cancel note if there was one.
void TfmMMImport::report()
{
    QString text = QStringLiteral("%1 Records Imported").arg(Result.imported);
    if (Result.cancelled)
        text += QStringLiteral("\rThe import was cancelled; the records imported before it are kept.");
    if (Result.skipped > 0) {
        text += QStringLiteral("\r%1 Records Skipped:").arg(Result.skipped);
        // With 25 problems, the first 20 get a line each and the text ends in "... and 5 more";
        // with 20 or fewer that last line is left out.
        for (int i = 0; i < Result.problems.size() && i < ReportedProblems; ++i)
            text += QLatin1Char('\r') + Result.problems.at(i).text();
        if (Result.problems.size() > ReportedProblems)
            text += QStringLiteral("\r... and %1 more").arg(Result.problems.size() - ReportedProblems);
        ui::showWarning(text, this);
    } else {
        ui::showInformation(text, this);
    }
}
