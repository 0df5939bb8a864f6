/*
 * Runs one search over the activities and hands the chosen row back through public fields. The
 * constructor builds the widgets and leaves the query closed; the caller fills in SearchText and
 * UserName, and the first show prepares and opens qSearch, so both inputs must be set before that.
 * The grid works on the query's own cursor, which is why GoToClick can read the chosen row
 * straight from qSearch without asking the grid.
 */
#include "clients/fmactivitysearch.h"

#include <exception>

#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "clients/activitygrid.h"
#include "clients/activityrules.h"
#include "fieldnames/clientdata.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "shell/core/appcontext.h"
#include "shell/schema/codedvalues.h"

TfmActivitySearch::TfmActivitySearch(AppContext &ctx, QWidget *parent) : QDialog(parent), qSearch(ctx.dbPELK)
{
    setObjectName(QStringLiteral("fmActivitySearch"));
    setWindowTitle(QStringLiteral("Activity Search"));
    resize(620, 380);
    auto *layout = new QVBoxLayout(this);
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("SearchGrid"));
    layout->addWidget(Grid, 1);
    std::tie(GoToBtn, CancelBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("&Go To"), QStringLiteral("&Cancel"));
    // Drops any connection made from this button to the dialog, so that the dialog cannot close
    // before GoToClick has copied the results.
    disconnect(GoToBtn, nullptr, this, nullptr);
    connect(GoToBtn, &QPushButton::clicked, this, &TfmActivitySearch::GoToClick);
    connect(Grid, &QTableView::doubleClicked, this, &TfmActivitySearch::GoToClick);

    Model = new ActivityGridModel(&qSearch, ACTIVITY::Status, QStringLiteral("HasNotes"), this);
    ui::attachPlacement(this, QStringLiteral("ActivitySearchWindow"))->activate();
}

TfmActivitySearch::~TfmActivitySearch() = default;

void TfmActivitySearch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    try {
        PrepareActivitySearch(qSearch, SearchText, UserName);
        qSearch.open();
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
    // After a failed open the dialog stays up with an empty grid, and Go To then accepts without a
    // UniqueID.
    if (!qSearch.isActive())
        return;
    Model->setColumns({
        {ACTIVITY::Description, QStringLiteral("Description")},
        {ACTIVITY::ADate, QStringLiteral("Date"), &ActivityDateText},
        {ACTIVITY::ATime, QStringLiteral("Time"), [](const QVariant &v) { return ActivityTimeText(v, QStringLiteral("h:mm a/p")); }},
        {ACTIVITY::AType, QStringLiteral("Type"), [](const QVariant &v) { return schema::ActivityTypeText(v.toInt()); }},
        {ACTIVITY::Status, QStringLiteral("Status")},
        {QStringLiteral("HasNotes"), QStringLiteral("Notes")},
    });
    showActivityGrid(Grid, Model);
    Grid->setColumnHidden(Model->columnOfField(ACTIVITY::Status), true);
    Grid->resizeColumnsToContents();
    Grid->setFocus();
}

void TfmActivitySearch::GoToClick()
{
    UniqueID = -1;
    if (qSearch.isActive() && !qSearch.isEmpty()) {
        UniqueID = qSearch.field(ACTIVITY::UniqueID).asLargeInt();
        FoundDate = qSearch.field(ACTIVITY::ADate).asDate();
        // A null time becomes an invalid QTime, which a caller can tell from midnight.
        FoundTime = qSearch.field(ACTIVITY::ATime).isNull() ? QTime() : qSearch.field(ACTIVITY::ATime).asTime();
        FoundStatus = qSearch.field(ACTIVITY::Status).asInteger();
    }
    accept();
}
