/*
 * Runs one long update at a time under a progress window: m_running is set before the work and
 * cleared once it ends, and while it is set a second run, a close and a reject are turned away.
 */
#include "products/globalupdatedialog.h"

#include <QCloseEvent>
#include <QPushButton>

#include "platform/db/errors.h"
#include "platform/ui/messages.h"
#include "shell/core/fmprogress.h"

namespace products {

void GlobalUpdateDialog::runUpdate(const QString &task, const QList<QPushButton *> &buttons,
                                   const std::function<GlobalRunResult(const RunProgress &)> &work)
{
    if (m_running)
        return;
    m_running = true;
    for (QPushButton *b : buttons)
        b->setEnabled(false);
    GlobalRunResult result;
    bool ended = true;
    {
        // The inner block destroys the progress window before the buttons come back and the
        // closing message is shown.
        TfmProgress progress(this);
        progress.start(task);
        try {
            result = work([&progress](qint64 done, qint64 total) {
                progress.setProgress(done, total);
                return !progress.CancelRequested();
            });
        } catch (const db::Error &e) {
            progress.close();
            ui::showError(e.message(), this);
            ended = false;
        }
    }
    m_running = false;
    for (QPushButton *b : buttons)
        b->setEnabled(true);
    if (!ended)
        return;
    if (result.Cancelled)
        ui::showInformation(QStringLiteral("The update was cancelled. Nothing was changed."), this);
    else
        ui::showInformation(RunSummaryText(result), this);
}

void GlobalUpdateDialog::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void GlobalUpdateDialog::reject()
{
    // Escape calls reject() without a close event, so the check in closeEvent alone would let the
    // dialog go.
    if (m_running)
        return;
    QDialog::reject();
}

} // namespace products
