/*
 * Replaces one CUSIP and fund number pair with another throughout the client database, from a
 * dialog with a "from" and a "to" group. Each group's picker button fills that group's two fields,
 * and the Update button reads both groups as text. After a yes/no question the replacement runs in
 * ReplaceCusipFund, which reports back through hooks into a progress window. The outcome, held in
 * an optional, decides the closing message.
 */
#include "funddata/fmglobalupdatecusipfund.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "funddata/cusippairfields.h"
#include "funddata/cusipupdates.h"
#include "platform/db/errors.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "shell/core/appcontext.h"
#include "shell/core/fmprogress.h"

namespace funddata {

namespace {

// A CUSIP field with its picker button, and the read-only fund number below it.
QGroupBox *pairGroup(QWidget *owner, const QString &title, QLineEdit *&cusip, QLineEdit *&fund, QToolButton *&pick)
{
    auto *group = new QGroupBox(title, owner);
    auto *form = new QFormLayout(group);
    // The fields are created as children of the group box, so they live as long as it does. The
    // reference parameters only hand the pointers back to the dialog's members.
    const CusipPairFields f = makeCusipPairFields(group);
    auto *cusipRow = new QHBoxLayout;
    cusipRow->addWidget(f.cusip, 1);
    cusipRow->addWidget(f.pick);
    form->addRow(QStringLiteral("CUSIP"), cusipRow);
    form->addRow(QStringLiteral("Fund #"), f.fund);
    cusip = f.cusip;
    fund = f.fund;
    pick = f.pick;
    return group;
}

} // namespace

TfmGlobalUpdateCusipFund::TfmGlobalUpdateCusipFund(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("CUSIP + Fund # Global Update"));
    auto *layout = new QVBoxLayout(this);
    auto *groups = new QHBoxLayout;
    groups->addWidget(pairGroup(this, QStringLiteral("CUSIP+Fund To Change From"), FromCusip, FromFund, FromPickBtn));
    groups->addWidget(pairGroup(this, QStringLiteral("CUSIP+Fund To Change To"), ToCusip, ToFund, ToPickBtn));
    layout->addLayout(groups);
    const auto foot = ui::addFootButtons(this, layout,
                                         {.captions = {QStringLiteral("&Update"), QStringLiteral("Close")},
                                          .alignment = ui::FootAlignment::Right,
                                          .leading = {},
                                          .firstIsDefault = false});
    UpdateBtn = foot[0];
    CloseBtn = foot[1];
    connect(FromPickBtn, &QToolButton::clicked, this, [this] { PickCusip(FromCusip, FromFund); });
    connect(ToPickBtn, &QToolButton::clicked, this, [this] { PickCusip(ToCusip, ToFund); });
    connect(UpdateBtn, &QPushButton::clicked, this, &TfmGlobalUpdateCusipFund::UpdateBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmGlobalUpdateCusipFund::PickCusip(QLineEdit *cusip, QLineEdit *fund)
{
    pickCusipPair(m_ctx, this, {cusip, nullptr, fund});
}

void TfmGlobalUpdateCusipFund::UpdateBtnClick()
{
    if (!ui::askYesNo(QStringLiteral("About to perform global update.\r\rAre You Sure?"), this))
        return;
    const CusipFundPair from{FromCusip->text(), FromFund->text()};
    const CusipFundPair to{ToCusip->text(), ToFund->text()};
    // The button stays off while the progress window is up, so a second click cannot start another
    // replacement inside the first.
    UpdateBtn->setEnabled(false);
    qint64 changed = 0;
    std::optional<BulkRunResult> result;
    {
        // The progress window lives in this block, outside the try, so it is still there when an
        // error is caught and is gone before the closing messages appear.
        TfmProgress progress(this);
        progress.start(QStringLiteral("Updating CUSIP + Fund #"));
        BulkRunHooks hooks;
        hooks.showRow = [&](const QString &table, qint64 step, qint64 steps, const QString &) {
            progress.setStatusText(QStringLiteral("Updating ") + table);
            // The hook names the step now starting, so the bar shows the steps finished before it:
            // step 1 of 4 gives 0 of 4, and step 4 gives 3 of 4.
            progress.setProgress(step - 1, steps);
        };
        hooks.cancelled = [&] { return progress.CancelRequested(); };
        try {
            result = ReplaceCusipFund(m_ctx.dbPELK, from, to, hooks, &changed);
        } catch (const db::Error &e) {
            // Closed by hand so that the error box does not share the screen with a progress
            // window that still looks busy.
            progress.close();
            ui::showError(e.message() + QStringLiteral("\r\rNothing was changed."), this);
        }
    }
    UpdateBtn->setEnabled(true);
    // After an error the optional is still empty and equals neither value, so no second message
    // follows the error box.
    if (result == BulkRunResult::Cancelled)
        ui::showInformation(QStringLiteral("The update was cancelled; nothing was changed."), this);
    else if (result == BulkRunResult::Done)
        ui::showInformation(QStringLiteral("Update complete: %1 record(s) changed.").arg(changed), this);
}

} // namespace funddata
