/*
 * Rebuilds the indexes of chosen tables and then compacts their database, with a dialog to pick
 * the tables and show progress. Choosing a database refills the table list, and OK hands the
 * selected names to PackAndReindexTables(). That function reindexes them in one exclusive
 * transaction, reports after each table through a callback that moves the bar, and compacts once
 * the transaction has ended. While it runs, the connection uses a different busy time-out,
 * restored on every way out.
 */
#include "shell/fmrebuildindexes.h"

#include <optional>

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/transaction.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/admincontrols.h"

namespace {

// The connection's own busy time-out comes back however the work ends.
class ShortLockWait
{
public:
    // The old time-out is saved in the initialiser list, before the body replaces it.
    explicit ShortLockWait(db::Database &db) : m_db(db), m_saved(db.busyTimeout()) { db.setBusyTimeout(PackLockWaitMs); }
    ~ShortLockWait() { m_db.setBusyTimeout(m_saved); }

private:
    db::Database &m_db;
    int m_saved;
};

// Swaps the text for the in-use message but keeps both error codes, so a caller can still tell
// what kind of lock was met.
[[noreturn]] void throwInUse(const db::BusyError &e)
{
    throw db::BusyError(QString::fromLatin1(DatabaseInUseMessage), e.code(), e.extendedCode());
}

} // namespace

void PackAndReindexTables(db::Database &db, const QStringList &tables, const std::function<void(int)> &tableDone)
{
    QStringList names;
    // All the names go through checkedTableName() before the time-out is changed or a lock is
    // taken, so a name it throws on stops the work with nothing touched.
    for (const QString &t : tables)
        names << db.checkedTableName(t);
    // Declared outside the block below, so the changed time-out covers both the transaction and
    // compact().
    ShortLockWait wait(db);
    {
        // Exclusive: another user who is reading is refused here, before any index is touched.
        std::optional<db::Transaction> tx;
        // The optional lets this try cover only the opening of the transaction, while the
        // transaction itself lives on to the commit. An error in a later REINDEX therefore passes
        // to the caller unchanged.
        try {
            tx.emplace(db, db::Transaction::Mode::Exclusive);
        } catch (const db::BusyError &e) {
            throwInUse(e);
        }
        for (int i = 0; i < names.size(); ++i) {
            db.execute(QStringLiteral("REINDEX %1").arg(db::quoteIdentifier(names[i])));
            // The callback gets the count of tables finished, from 1 to the number of names, and
            // may be empty. It runs while the exclusive transaction is still open, so it should be
            // quick and leave this database alone.
            if (tableDone)
                tableDone(i + 1);
        }
        tx->commit();
    }
    // With no tables named, the database is not compacted either.
    if (names.isEmpty())
        return;
    try {
        // Works on the whole database, not just the named tables, and runs after the block above
        // has ended its transaction. It needs its own busy check, since another user may have come
        // in after the commit.
        db.compact();
    } catch (const db::BusyError &e) {
        throwInUse(e);
    }
}

TfmRebuildIndexes::TfmRebuildIndexes(db::Database &dbPELK, db::Database &dbMM, QWidget *parent)
    : QDialog(parent), m_dbPELK(dbPELK), m_dbMM(dbMM)
{
    setWindowTitle(QStringLiteral("Pack And Reindex"));
    auto *layout = new QVBoxLayout(this);
    NoteLabel = new QLabel(QStringLiteral("All database tables/files must be opened in exclusive mode for this operation "
                                          "to complete successfully.  If any tables/files are active on this or any "
                                          "other station, select Cancel and close them first."),
                           this);
    NoteLabel->setWordWrap(true);
    layout->addWidget(NoteLabel);

    auto *middle = new QHBoxLayout;
    DatabaseRadioGroup = new QGroupBox(QStringLiteral("Select Database"), this);
    auto *radios = new QVBoxLayout(DatabaseRadioGroup);
    ClientDatabaseButton = new QRadioButton(QStringLiteral("C&lient Database"), DatabaseRadioGroup);
    MassMailButton = new QRadioButton(QStringLiteral("&Mass Mailing"), DatabaseRadioGroup);
    VykButton = new QRadioButton(QStringLiteral("&VYK Database"), DatabaseRadioGroup);
    radios->addWidget(ClientDatabaseButton);
    radios->addWidget(MassMailButton);
    radios->addWidget(VykButton);
    radios->addStretch();
    m_choice = new QButtonGroup(this);
    // The ids given here are the values that itemIndex() returns and setItemIndex() accepts.
    m_choice->addButton(ClientDatabaseButton, ClientDatabase);
    m_choice->addButton(MassMailButton, MassMailing);
    m_choice->addButton(VykButton, VykDatabase);
    ClientDatabaseButton->setChecked(true);
    middle->addWidget(DatabaseRadioGroup);
    TableList = new QListWidget(this);
    TableList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    middle->addWidget(TableList, 1);
    layout->addLayout(middle, 1);

    std::tie(OKBtn, CloseBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("&OK"), QStringLiteral("Close"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    layout->addWidget(ProgressBar);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    layout->addWidget(StatusBar);

    // A change of choice signals twice, once for the button going off and once for the one coming
    // on; only the second refills the list. The first button was checked before this connection
    // existed, which is why the constructor fills the list itself at the end.
    connect(m_choice, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            FillTableList();
    });
    connect(OKBtn, &QPushButton::clicked, this, &TfmRebuildIndexes::OKBtnClick);
    resize(460, 380);
    FillTableList();
}

TfmRebuildIndexes::~TfmRebuildIndexes() = default;

int TfmRebuildIndexes::itemIndex() const
{
    return m_choice->checkedId();
}

void TfmRebuildIndexes::setItemIndex(int index)
{
    // An index without a button is ignored. Checking another button also refills the list, through
    // the toggle signal.
    if (QAbstractButton *b = m_choice->button(index))
        b->setChecked(true);
}

void TfmRebuildIndexes::FillTableList()
{
    TableList->clear();
    db::Database *db = itemIndex() == ClientDatabase ? &m_dbPELK : itemIndex() == MassMailing ? &m_dbMM : nullptr;
    // The list has been cleared by now, so a closed database leaves it empty and OK then finds
    // nothing selected.
    if (!db || !db->isOpen())
        return;
    ui::WaitCursor hourglass;
    QStringList names = db->tableNames();
    names.sort(Qt::CaseInsensitive);
    TableList->addItems(names);
}

void TfmRebuildIndexes::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    TableList->setFocus();
}

void TfmRebuildIndexes::setBar(int position)
{
    ProgressBar->setValue(position);
    // Records each position set during a run; OKBtnClick() empties the record when it starts.
    m_positions << position;
}

void TfmRebuildIndexes::OKBtnClick()
{
    m_positions.clear();
    const QStringList selected = SelectedItemTexts(TableList);
    if (selected.isEmpty()) {
        ui::showInformation(QStringLiteral("Select the tables to pack and reindex first."), this);
        return;
    }
    db::Database &db = itemIndex() == MassMailing ? m_dbMM : m_dbPELK;

    ui::WaitCursor hourglass;
    OKBtn->setEnabled(false);
    CloseBtn->setEnabled(false);
    StatusBar->clearMessage();
    // Whole-number division, safe from zero because an empty selection has returned above. Three
    // tables give a step of 33, so the bar shows 33, 66 and 99, and the final setBar(100) closes
    // the gap.
    const int step = 100 / int(selected.size());
    setBar(0);
    bool done = false;
    try {
        PackAndReindexTables(db, selected, [this, step](int done) {
            setBar(done * step);
            // Lets the bar repaint between tables, while clicks and keys are held back so that the
            // user cannot act in the middle of the transaction.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        done = true;
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    OKBtn->setEnabled(true);
    CloseBtn->setEnabled(true);
    // A full bar and the line below it are the sign that the work is done; after a failure the
    // bar goes back to its start.
    if (done) {
        setBar(100);
        StatusBar->showMessage(CountText(selected.size(), "table", "tables") + QStringLiteral(" packed and reindexed"));
    } else {
        setBar(0);
        StatusBar->showMessage(QStringLiteral("Nothing packed: the database is as it was"));
    }
}
