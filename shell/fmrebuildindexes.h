#pragma once

// Pack and reindex: the indexes of the chosen tables rebuilt from their rows, then the whole
// database file rewritten without the room its deleted rows left. Nobody else may be reading or
// writing the file meanwhile: a file that another user (or another window) is working in is
// refused before anything changes.

#include <functional>

#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace db {
class Database;
}

// The message of a file that is in use elsewhere.
inline constexpr const char *DatabaseInUseMessage =
    "The database is in use on this or another station.\rClose it everywhere, then try again.";

// How long a pack waits for another user's short lock before it gives up.
inline constexpr int PackLockWaitMs = 1000;

// Rebuilds every index of each of `tables` (names checked against the file's own table list;
// db::InvalidValueError for one that is not there), calling `tableDone` with the number of tables
// done after each, then compacts the file. The rebuild holds the file exclusively, and so does the
// compaction. A file that another connection holds throws db::BusyError with
// DatabaseInUseMessage, the rebuild having changed nothing.
void PackAndReindexTables(db::Database &db, const QStringList &tables,
                          const std::function<void(int tablesDone)> &tableDone = {});

class TfmRebuildIndexes : public QDialog
{
    Q_OBJECT
public:
    TfmRebuildIndexes(db::Database &dbPELK, db::Database &dbMM, QWidget *parent = nullptr);
    ~TfmRebuildIndexes() override;

    enum Choice { ClientDatabase = 0, MassMailing = 1, VykDatabase = 2 };

    QLabel *NoteLabel = nullptr;
    QGroupBox *DatabaseRadioGroup = nullptr;     // "Select Database"
    QRadioButton *ClientDatabaseButton = nullptr; // "C&lient Database": dbPELK
    QRadioButton *MassMailButton = nullptr;       // "&Mass Mailing": dbMM
    QRadioButton *VykButton = nullptr;            // "&VYK Database": no tables offered
    QListWidget *TableList = nullptr;
    QPushButton *OKBtn = nullptr;                 // "&OK"
    QPushButton *CloseBtn = nullptr;
    QProgressBar *ProgressBar = nullptr;          // 0 to 100; stays full after a run that ended well
    QStatusBar *StatusBar = nullptr;              // what the last "&OK" did

    int itemIndex() const;
    void setItemIndex(int index);
    void FillTableList();
    // "&OK": the selected tables, in list order.
    void OKBtnClick();

    // The bar positions the last "&OK" showed, in order (for the tests of its steps).
    const QList<int> &barPositions() const { return m_positions; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setBar(int position);

    db::Database &m_dbPELK;
    db::Database &m_dbMM;
    QButtonGroup *m_choice = nullptr;
    QList<int> m_positions;
};
