/*
 * Shows a modal window that runs its work once, by itself, and then closes. The first show queues
 * start(), which calls the subclass's runWork() on the same thread; the work reports through the
 * callbacks of progress(), which update the label and bar and let the window repaint. While
 * m_working is set, closing is refused.
 */
#include "clients/personworkwindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/waitcursor.h"

PersonWorkWindow::PersonWorkWindow(const QString &caption, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(caption);
    // A title bar without buttons: the work must not be interrupted.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    StatusLabel = new QLabel(this);
    StatusLabel->setAlignment(Qt::AlignCenter);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    layout->addWidget(StatusLabel);
    layout->addWidget(ProgressBar);
    setMinimumWidth(420);
}

PersonWorkProgress PersonWorkWindow::progress()
{
    // The work blocks the event loop, so pending events are handled here for the repaint; user
    // input is held back.
    auto repaint = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    // The callbacks capture this window and must not be used after it is gone.
    return {[this, repaint](const QString &status) {
                StatusLabel->setText(status);
                repaint();
            },
            [this, repaint](int position, int maximum) {
                // A maximum of 0 makes the range 0 to 0, which Qt shows as a busy bar.
                ProgressBar->setRange(0, std::max(0, maximum));
                ProgressBar->setValue(position);
                repaint();
            }};
}

void PersonWorkWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A later show must not run the work again.
    if (!m_started) {
        m_started = true;
        // Starts from the event loop, so the show finishes before the work blocks.
        QTimer::singleShot(0, this, [this] { start(); });
    }
}

void PersonWorkWindow::start()
{
    m_working = true;
    {
        ui::WaitCursor hourglass;
        try {
            runWork();
        } catch (...) {
            // Cleared before closing, because closeEvent refuses while it is set.
            m_working = false;
            done(QDialog::Rejected);
            throw;
        }
    }
    m_working = false;
    accept();
}

void PersonWorkWindow::closeEvent(QCloseEvent *event)
{
    if (m_working)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void PersonWorkWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape would reject the dialog while the work still runs.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
