/*
 * Lets the user edit the table of management companies and runs two long jobs, a scan and an
 * import, on the window's own thread. Each job first saves a pending edit, then runs between
 * beginWork() and endWork(), which switch the buttons, cursor and status bar over and back. While
 * a job runs, its callbacks report through status(), which also processes waiting events; that is
 * how a click on Cancel gets to set m_cancel. The callbacks hand that flag back to the routine
 * doing the work as the request to stop.
 */
#include "funddata/fmfundidedit.h"

#include <algorithm>

#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTableView>

#include "fieldnames/funddata.h"
#include "funddata/cusipfile.h"
#include "funddata/fundidtable.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/core/appcontext.h"

namespace funddata {

TfmFundIDEdit *fmFundIDEdit = nullptr;

TfmFundIDEdit::TfmFundIDEdit(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    fmFundIDEdit = this;
    // Closing deletes the object, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("System ID/Management Code Table"));
    resize(560, 440);
    Folder = ctx.ProgramFolder();

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    DBNavigator1 = new ui::DBNavigator(this);
    const char *hints[] = {"First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Save", "Cancel", "Refresh"};
    // The hints go by position: one for each button, in the order of the Button values.
    for (int i = 0; i < ui::DBNavigator::ButtonCount; ++i)
        DBNavigator1->button(ui::DBNavigator::Button(i))->setToolTip(QLatin1String(hints[i]));
    top->addWidget(DBNavigator1);
    top->addStretch(1);
    auto *searchLabel = new QLabel(QStringLiteral("Search Name"), this);
    SearchName = new QLineEdit(this);
    searchLabel->setBuddy(SearchName);
    top->addWidget(searchLabel);
    top->addWidget(SearchName);
    layout->addLayout(top);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    layout->addWidget(DBGrid1, 1);

    auto *buttons = new QHBoxLayout;
    ScanBtn = new QPushButton(QStringLiteral("&Scan"), this);
    ScanBtn->setToolTip(QStringLiteral("Scan cusip.csv and update Fund ID table"));
    ImportBtn = new QPushButton(QStringLiteral("&Import"), this);
    ImportBtn->setToolTip(QStringLiteral("Import cusips for selected management company"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->hide();
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(ScanBtn);
    buttons->addWidget(ImportBtn);
    buttons->addStretch(1);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(CloseBtn);
    layout->addLayout(buttons);

    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    // An empty label takes the first panel; StatusText comes second and gets the remaining width.
    StatusBar->addWidget(new QLabel(this), 0);
    StatusText = new QLabel(this);
    StatusBar->addWidget(StatusText, 1);
    StatusBar->hide();
    layout->addWidget(StatusBar);

    ui::attachPlacement(this, QStringLiteral("VYK-FundIDEditWindow"))->activate();

    m_table = new db::Table(ctx.dbVYK, QStringLiteral("fundid"), this);
    m_model = new db::DataSetModel(m_table, this);
    m_model->setColumns({
        {fundid::SYSMGT, QStringLiteral("SYSID-MGMT CODE")},
        {fundid::MGTNAME, QStringLiteral("Management Name")},
    });
    connect(m_model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    try {
        // Chosen before opening, so that the rows come in name order and the search box looks up
        // names.
        m_table->setIndexName(QStringLiteral("ByName"));
        m_table->open();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    m_model->attachView(DBGrid1);
    DBNavigator1->setDataSet(m_table);

    // textEdited fires for the user's typing but not for setText(), and each keystroke moves to
    // the nearest match. The isActive() test covers a table that failed to open.
    connect(SearchName, &QLineEdit::textEdited, this, [this](const QString &text) {
        try {
            if (m_table->isActive())
                m_table->findNearest({text});
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
        }
    });
    connect(ScanBtn, &QPushButton::clicked, this, &TfmFundIDEdit::ScanBtnClick);
    connect(ImportBtn, &QPushButton::clicked, this, &TfmFundIDEdit::ImportBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { m_cancel = true; });
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
}

TfmFundIDEdit::~TfmFundIDEdit()
{
    // The pointer is cleared only if it still names this window; had a newer window taken it over,
    // that one must stay reachable.
    if (fmFundIDEdit == this)
        fmFundIDEdit = nullptr;
    m_table->close();
}

// Returns false when the save fails, after showing the error; callers then stop before
// beginWork(), so there is nothing to undo.
bool TfmFundIDEdit::postPendingEdit()
{
    // A row the user is typing in is saved first: the scan and the refresh after it would
    // otherwise throw the typing away.
    try {
        if (m_table->state() == db::DataSet::State::Edit || m_table->state() == db::DataSet::State::Insert)
            m_table->post();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return false;
    }
    return true;
}

void TfmFundIDEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitColumns();
}

void TfmFundIDEdit::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fitColumns();
}

void TfmFundIDEdit::fitColumns()
{
    // Multiplying before dividing keeps the integer arithmetic from giving 0. A viewport 600 wide
    // gives 90 for the code, or its title's width if larger, and 450 for the name.
    const int width = DBGrid1->viewport()->width();
    // Never narrower than its title, which a small window would otherwise clip.
    DBGrid1->setColumnWidth(0, std::max(width * 15 / 100, DBGrid1->horizontalHeader()->sectionSizeHint(0)));
    DBGrid1->setColumnWidth(1, width * 75 / 100);
}

void TfmFundIDEdit::status(const QString &text)
{
    StatusText->setText(text);
    // The work holds up the normal event loop, so this call is what repaints the text and delivers
    // a Cancel click. Other input is handled here too, which is why beginWork() disables buttons.
    QApplication::processEvents();
}

void TfmFundIDEdit::beginWork()
{
    // Cleared before Cancel is shown and before status() processes events, so a stop from an
    // earlier run is forgotten but a new click is kept.
    m_cancel = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CancelBtn->show();
    // With these disabled, a click handled inside status() cannot start a second job within the
    // first.
    for (QPushButton *b : {ScanBtn, CloseBtn, ImportBtn})
        b->setEnabled(false);
    StatusBar->show();
    status(QStringLiteral("Opening Tables..."));
}

// Must be called once for each beginWork(), because override cursors are stacked. The refresh has
// its own try block so that a database error there still leaves the buttons enabled and the cursor
// restored.
void TfmFundIDEdit::endWork()
{
    CancelBtn->hide();
    StatusBar->hide();
    try {
        // Selects the order the constructor chose, which the name search relies on, before the
        // rows are read again.
        m_table->setIndexName(QStringLiteral("ByName"));
        m_table->refresh();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    for (QPushButton *b : {ScanBtn, CloseBtn, ImportBtn})
        b->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

void TfmFundIDEdit::ScanBtnClick()
{
    if (!postPendingEdit())
        return;
    beginWork();
    try {
        const QString list = Folder + QLatin1Char('/') + kCusipListFileName;
        status(QStringLiteral("Scanning CUSIP Table..."));
        // status() comes before the return, so a Cancel click waiting at that moment already
        // counts for this company.
        const QStringList companies = scanFundCompanies(list, [this](const QString &sysId, const QString &mgmtCode) {
            status(QStringLiteral("Scanning %1 - %2...").arg(sysId, mgmtCode));
            return m_cancel;
        });
        status(QStringLiteral("Processing Results"));
        // The file and the table are both written from the same list. If writing the file throws,
        // the table update is skipped.
        writeFundIdFile(Folder + QLatin1Char('/') + kFundIdFileName, companies);
        updateFundIdTable(m_ctx.dbVYK, companies, [this](const QString &text) { status(text); });
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    } catch (const std::exception &e) {
        ui::showError(QString::fromStdString(e.what()), this);
    }
    endWork();
}

void TfmFundIDEdit::ImportBtnClick()
{
    // The order matters: a row just typed in is posted before the table is tested for being empty.
    if (!postPendingEdit() || m_table->isEmpty())
        return;
    // Read before the work starts, so the import keeps to this company even if the current row
    // changes while events are processed.
    const QString code = m_table->field(fundid::SYSMGT).asString();
    beginWork();
    try {
        // Thrown inside the try block so that a closed database or a lacking table is reported
        // like other errors and endWork() still runs.
        if (!m_ctx.dbPELK.isOpen() || !m_ctx.dbPELK.tableExists(QStringLiteral("CUSIP")))
            throw db::Error(QStringLiteral("CUSIP table not found"));
        status(QStringLiteral("Copying CUSIP List..."));
        importCompanyCusips(m_ctx.dbPELK, Folder + QLatin1Char('/') + kCusipListFileName, code,
                            [this](const CusipListLine &line) {
                                status(QStringLiteral("Adding %1 - %2...").arg(line.cusip, line.fundCode));
                                return m_cancel;
                            });
        status(QStringLiteral("Import Complete"));
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    } catch (const std::exception &e) {
        ui::showError(QString::fromStdString(e.what()), this);
    }
    endWork();
}

} // namespace funddata
