/*
 * Lets the user choose two options and runs one bulk update of company names and product types
 * with them, showing the progress in the dialog. OKBtnClick() does the whole run on the calling
 * thread and gives UpdateCompanyProductType() three hooks, for progress, cancelling and failed
 * rows. The progress hook also processes events, which is how a click on Cancel reaches reject()
 * in the middle of the run. There reject() just sets m_stop, and the cancel hook passes that flag
 * on to the update.
 */
#include "funddata/fmcoptupdate.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "funddata/cusipupdates.h"
#include "platform/db/errors.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/core/appcontext.h"

namespace funddata {

TfmCOPTUpdate::TfmCOPTUpdate(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Company Name/Product Type Update"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    const auto row = [&](int r, const QString &caption, QLabel *&value, const QString &text) {
        grid->addWidget(new QLabel(caption, this), r, 0);
        value = new QLabel(text, this);
        value->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Click OK To Begin Updating")) + 20);
        grid->addWidget(value, r, 1);
    };
    row(0, QStringLiteral("Account #"), AccountNo, {});
    row(1, QStringLiteral("Status:"), Status, {});
    row(2, QStringLiteral("Table Name:"), TableName, QStringLiteral("Click OK To Begin Updating"));
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    NotFoundOnly = new QCheckBox(QStringLiteral("Update Only \"%1\"").arg(kCusipNotFound), this);
    UnassignedOnly = new QCheckBox(QStringLiteral("Update Only \"<Unassigned>\""), this);
    // Set before toggled is connected, so the start state is written out by hand: both options
    // checked and the second locked, just as the handler leaves them when the first is checked.
    NotFoundOnly->setChecked(true);
    UnassignedOnly->setChecked(true);
    UnassignedOnly->setEnabled(false);
    layout->addWidget(NotFoundOnly);
    layout->addWidget(UnassignedOnly);
    // The placeholder mode fills placeholders only, whatever the other option says.
    connect(NotFoundOnly, &QCheckBox::toggled, this, [this](bool on) {
        UnassignedOnly->setChecked(true);
        UnassignedOnly->setEnabled(!on);
    });
    const auto foot = ui::addFootButtons(this, layout,
                                         {.captions = {QStringLiteral("&OK"), QStringLiteral("&Cancel")},
                                          .alignment = ui::FootAlignment::Right,
                                          .leading = {},
                                          .firstIsDefault = true});
    OKBtn = foot[0];
    CancelBtn = foot[1];
    connect(OKBtn, &QPushButton::clicked, this, &TfmCOPTUpdate::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TfmCOPTUpdate::reject);
}

void TfmCOPTUpdate::OKBtnClick()
{
    if (Running)
        return;
    // Set before anything processes events, since a second click delivered during the run must
    // find it. The controls are not enabled again, as the run ends in accept().
    Running = true;
    m_stop = false;
    OKBtn->setEnabled(false);
    NotFoundOnly->setEnabled(false);
    UnassignedOnly->setEnabled(false);
    CompanyProductTypeOptions options;
    options.notFoundOnly = NotFoundOnly->isChecked();
    options.unassignedOnly = UnassignedOnly->isChecked();

    QStringList failures;
    BulkRunHooks hooks;
    QElapsedTimer shown;
    shown.start();
    // The hooks capture locals by reference, so they must not be kept beyond this call of
    // OKBtnClick(). Rows passed over by the 40 ms limit process no events here either, so a click
    // on Cancel waits for the next row drawn.
    hooks.showRow = [&](const QString &pass, qint64 row, qint64 rows, const QString &number) {
        // The labels follow a few times a second, and always at a pass's start and its first and last rows.
        if (row <= 1 || row == rows || shown.elapsed() >= 40) {
            TableName->setText(pass);
            Status->setText(QStringLiteral("%1 of %2").arg(row).arg(rows));
            AccountNo->setText(number);
            QApplication::processEvents();
            shown.restart();
        }
    };
    hooks.cancelled = [this] { return m_stop; };
    hooks.rowFailed = [&](const QString &message) { failures << message; };

    // Stays empty when the update throws db::Error; the error box is then the only message, and
    // both branches below are skipped.
    std::optional<BulkRunResult> result;
    qint64 changed = 0;
    {
        ui::WaitCursor wait;
        try {
            result = UpdateCompanyProductType(m_ctx.dbPELK, options, hooks, &changed);
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
        }
    }
    Running = false;
    // With 25 failed rows the error box names 25 and lists the first ten; the count of changed
    // records follows in a second box.
    if (result == BulkRunResult::Cancelled) {
        ui::showInformation(QStringLiteral("The update was cancelled; nothing was changed."), this);
    } else if (result == BulkRunResult::Done) {
        // The sub-accounts that could not be written, all at once: a message box per row would
        // keep the whole run waiting on the user.
        if (!failures.isEmpty())
            ui::showError(QStringLiteral("%1 sub-account(s) could not be updated:\r\r%2")
                              .arg(failures.size())
                              .arg(failures.mid(0, 10).join(QStringLiteral("\r"))),
                          this);
        ui::showInformation(QStringLiteral("Update complete: %1 record(s) changed.").arg(changed), this);
    }
    accept();
}

// Escape and the window's close button come here as well as Cancel. The dialog must stay open
// during a run, because OKBtnClick() is still on the stack and uses its labels; it closes through
// accept() once the update has returned.
void TfmCOPTUpdate::reject()
{
    if (Running) {
        m_stop = true;
        return;
    }
    QDialog::reject();
}

} // namespace funddata
