/*
 * Checks that a CUSIP list and its table are there, then loads the list into the table while two
 * counters and a progress bar follow. Open() makes the checks and hands back a dialog ready to
 * show; OKBtnClick() runs the import on the calling thread. After a line the import calls a hook
 * that keeps the counts, redraws now and then, and returns m_stop. Since redrawing processes
 * events, reject() can set m_stop during the run.
 */
#include "funddata/fmcusipupd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "funddata/cusipfile.h"
#include "platform/db/errors.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/core/appcontext.h"

namespace funddata {

TfmCusipUpd::TfmCusipUpd(AppContext &ctx, QWidget *parent, const QString &listPath) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("CUSIP Table Import/Update"));
    ListPath = listPath.isEmpty() ? ctx.ProgramFolder() + QLatin1Char('/') + kCusipListFileName : listPath;

    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("New:"), this), 0, 0);
    NewCount = new QLabel(QStringLiteral("0"), this);
    grid->addWidget(NewCount, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Updated:"), this), 1, 0);
    UpdatedCount = new QLabel(QStringLiteral("0"), this);
    grid->addWidget(UpdatedCount, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    Gauge = new QProgressBar(this);
    // A range of 0 to 0 would make QProgressBar show a moving busy bar, so the idle dialog uses 0
    // to 1.
    Gauge->setRange(0, 1);
    Gauge->setValue(0);
    layout->addWidget(Gauge);
    Hint = new QLabel(QStringLiteral("Load the CUSIP list file into the CUSIP table"), this);
    Hint->setWordWrap(true);
    layout->addWidget(Hint);
    const auto foot = ui::addFootButtons(this, layout,
                                         {.captions = {QStringLiteral("OK"), QStringLiteral("Cancel")},
                                          .alignment = ui::FootAlignment::Right,
                                          .leading = {},
                                          .firstIsDefault = true});
    OKBtn = foot[0];
    CancelBtn = foot[1];
    connect(OKBtn, &QPushButton::clicked, this, &TfmCusipUpd::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TfmCusipUpd::reject);
    resize(380, sizeHint().height());
}

TfmCusipUpd *TfmCusipUpd::Open(AppContext &ctx, QWidget *parent, const QString &listPath)
{
    // Built before the checks because the constructor works out ListPath, which the first check
    // needs. On a problem the dialog is deleted here; otherwise it goes to the caller, not yet
    // shown.
    auto *dialog = new TfmCusipUpd(ctx, parent, listPath);
    QString problem;
    if (!QFileInfo(dialog->ListPath).isFile())
        problem = QStringLiteral("%1 not found").arg(dialog->ListPath);
    else if (!ctx.dbPELK.isOpen() || !ctx.dbPELK.tableExists(QStringLiteral("CUSIP")))
        problem = QStringLiteral("CUSIP table not found");
    if (!problem.isEmpty()) {
        ui::showError(problem, parent);
        delete dialog;
        return nullptr;
    }
    return dialog;
}

void TfmCusipUpd::OKBtnClick()
{
    if (Running)
        return;
    Running = true;
    m_stop = false;
    OKBtn->setEnabled(false);
    Hint->setText(QStringLiteral("Working..."));
    NewCount->setText(QStringLiteral("0"));
    UpdatedCount->setText(QStringLiteral("0"));
    {
        ui::WaitCursor wait;
        const qint64 lines = countCusipListLines(ListPath);
        // A count of 0 lines gives a maximum of 1, for the same reason as in the constructor.
        Gauge->setRange(0, int(std::max<qint64>(lines, 1)));
        Gauge->setValue(0);
        QApplication::processEvents();

        QElapsedTimer shown;
        shown.start();
        CusipImportCounts last;
        CusipImportHooks hooks;
        hooks.afterLine = [&](const CusipImportCounts &counts) {
            // Kept at each call, drawn or not: if the import throws, the totals shown at the end
            // are those of the last line reported.
            last = counts;
            // The screen follows a few times a second; a large list is not held up by it.
            if (shown.elapsed() >= 40) {
                NewCount->setText(QString::number(counts.added));
                UpdatedCount->setText(QString::number(counts.updated));
                // 120 added, 30 updated and 5 skipped put the bar at 155. The skipped ones count
                // too, since the maximum comes from the line count of the list.
                Gauge->setValue(counts.added + counts.updated + counts.skipped);
                if (counts.skipped > 0)
                    Hint->setText(QString::number(counts.skipped) + QStringLiteral(" Records Skipped Because Of Errors"));
                // A click on Cancel handled here sets m_stop just before it is returned, so it
                // takes effect with this same line.
                QApplication::processEvents();
                shown.restart();
            }
            return m_stop;
        };
        try {
            last = importCusipList(m_ctx.dbPELK, ListPath, hooks);
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
        } catch (const std::exception &e) {
            ui::showError(QString::fromStdString(e.what()), this);
        }
        // Drawn once more without the time limit, since the last lines may have fallen within 40
        // ms of the previous drawing.
        NewCount->setText(QString::number(last.added));
        UpdatedCount->setText(QString::number(last.updated));
        Gauge->setValue(Gauge->maximum());
        // The box gives the number of skipped lines but the text of one error, last.firstError.
        if (last.skipped > 0) {
            Hint->setText(QString::number(last.skipped) + QStringLiteral(" Records Skipped Because Of Errors"));
            ui::showError(Hint->text() + QStringLiteral("\r\r") + last.firstError, this);
        }
    }
    ui::showInformation(QStringLiteral("Update Completed Successfully"), this);
    OKBtn->setEnabled(true);
    Running = false;
    accept();
}

// Escape and the window's close button arrive here too, so they also stop a run instead of closing
// the dialog under OKBtnClick(), which still writes to its labels.
void TfmCusipUpd::reject()
{
    // During a run, the run stops after its line and the dialog closes when it has ended.
    if (Running) {
        m_stop = true;
        return;
    }
    QDialog::reject();
}

} // namespace funddata
