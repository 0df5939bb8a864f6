/*
 * Shows a progress window while the linear client table is rebuilt, then closes itself. The first
 * show starts a one-second timer, and its handler runs the whole rebuild on the user interface
 * thread, pumping events so the window keeps painting. Flags in the startup configuration file,
 * when there is one, mark the rebuild as in progress. Failures for single persons are gathered and
 * shown at the end.
 */
#include "shell/fmlinearclientcreate.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/config/inifile.h"
#include "platform/db/errors.h"
#include "platform/ui/messages.h"
#include "platform/ui/screen.h"
#include "platform/ui/waitcursor.h"
#include "shell/core/linearclientrebuild.h"

namespace {

// Failures listed in the message; the rest are counted.
constexpr int ListedFailures = 20;

} // namespace

TfmLinearClientCreate::TfmLinearClientCreate(db::Database &dbPELK, config::IniFile *startupIni, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_dbPELK(dbPELK), m_startupIni(startupIni)
{
    setWindowTitle(QStringLiteral("Updating Linear Client Table"));
    auto *layout = new QVBoxLayout(this);
    TitleLabel = new QLabel(QStringLiteral("Updating Linear Client Table"), this);
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    TitleLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(TitleLabel);
    layout->addSpacing(TitleLabel->sizeHint().height());
    WaitLabel = new QLabel(QStringLiteral("Please Wait....."), this);
    WaitLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(WaitLabel);
    layout->addStretch();
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);
    resize(360, 140);

    Timer1 = new QTimer(this);
    // One shot with a delay, so the window can appear before the long work blocks the event loop.
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfmLinearClientCreate::Timer1Timer);
}

TfmLinearClientCreate::~TfmLinearClientCreate() = default;

void TfmLinearClientCreate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::centreOnScreen(this);
    // A window hidden and shown again gets another show event; the flag keeps that from starting a
    // second rebuild.
    if (!m_started) {
        m_started = true;
        Timer1->start();
    }
}

// QDialog also sends a window close request through reject(), so that is ignored too. The handler
// ends the dialog with done(), which does not pass through here.
void TfmLinearClientCreate::reject()
{
    // The window closes itself once the rebuild has ended; Escape must not close it before.
}

void TfmLinearClientCreate::Timer1Timer()
{
    Timer1->stop();
    m_positions.clear();
    {
        ui::WaitCursor hourglass;
        const QString section = QString::fromLatin1(RebuildSection);
        if (m_startupIni)
            m_startupIni->writeInteger(section, QString::fromLatin1(RebuildInUseKey), 1);
        // Paints the window before the work starts. User input is held back, so no click or key
        // can act on the program during the rebuild.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        try {
            m_result = RebuildLinearClientTable(m_dbPELK, [this](int percent) {
                ProgressBar1->setValue(percent);
                // Records a percentage only when it differs from the last one: reports of 0, 0, 1,
                // 1, 2 leave 0, 1, 2.
                if (m_positions.isEmpty() || m_positions.last() != percent)
                    m_positions << percent;
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
            // Kept for other copies of the program that read it: the table has been emptied.
            if (m_startupIni)
                m_startupIni->writeInteger(section, QString::fromLatin1(RebuildEmptyKey), 0);
        } catch (const db::Error &e) {
            // The empty flag is not written on this path and keeps its value, while the in-use
            // flag below is still cleared.
            ui::showError(e.message(), this);
        }
        if (m_startupIni)
            m_startupIni->writeInteger(section, QString::fromLatin1(RebuildInUseKey), 0);
    }
    if (!m_result.failures.isEmpty()) {
        // With 25 failures the message lists 20 and ends with "... and 5 more"; with 20 or fewer,
        // mid() returns them all and no count is added.
        QStringList listed = m_result.failures.mid(0, ListedFailures);
        if (m_result.failures.size() > ListedFailures)
            listed << QStringLiteral("... and %1 more").arg(m_result.failures.size() - ListedFailures);
        ui::showError(QStringLiteral("These persons could not be copied into the linear client table:\r") +
                          listed.join(QLatin1Char('\r')),
                      this);
    }
    // Accepted means the run has ended, not that it succeeded: a database error also arrives here.
    done(QDialog::Accepted);
}
