#pragma once

// The rebuild of the linear client table LCLIENT from CLIENT and DEPEND: the remedy when the
// row-by-row upkeep has failed. The table is emptied and filled again inside one transaction, so
// rows of persons that no longer exist never stay, and other users see either the old table or
// the whole new one. A person row that cannot be copied is reported; the others are kept.

#include <functional>

#include <QDialog>
#include <QStringList>

class QLabel;
class QProgressBar;
class QTimer;

namespace config {
class IniFile;
}
namespace db {
class Database;
}

struct LinearClientRebuildResult
{
    qint64 clients = 0;     // CLIENT rows copied
    qint64 dependents = 0;  // DEPEND rows copied
    QStringList failures;   // "Client 12: ..." or "Dependent 12-3: ..." for each row not copied
};

// Empties LCLIENT of `dbPELK` and fills it from every CLIENT row and then every DEPEND row, in one
// transaction. `gauge` is told the percentage of the current source table done: from 0 to 100 for
// CLIENT, then again for DEPEND. A database error other than a refused row rolls everything back
// (LCLIENT stays as it was) and is thrown as db::Error.
LinearClientRebuildResult RebuildLinearClientTable(db::Database &dbPELK, const std::function<void(int percent)> &gauge = {});

// STARTUP.INI [System] keys of the rebuild.
inline constexpr const char *RebuildSection = "System";
inline constexpr const char *RebuildInUseKey = "UpdateClientInUse";
inline constexpr const char *RebuildEmptyKey = "UpdateClientRebuild";

class TfmLinearClientCreate : public QDialog
{
    Q_OBJECT
public:
    // `startupIni`: STARTUP.INI, where the rebuild marks that it runs (may be null).
    TfmLinearClientCreate(db::Database &dbPELK, config::IniFile *startupIni, QWidget *parent = nullptr);
    ~TfmLinearClientCreate() override;

    QLabel *TitleLabel = nullptr;      // "Updating Linear Client Table"
    QLabel *WaitLabel = nullptr;       // "Please Wait....."
    QProgressBar *ProgressBar1 = nullptr;
    QTimer *Timer1 = nullptr;          // one second after the window shows, the rebuild runs

    // The rebuild with its gauge and messages; closes the window at its end.
    void Timer1Timer();

    const LinearClientRebuildResult &result() const { return m_result; }
    // The gauge positions the rebuild showed, in order.
    const QList<int> &gaugePositions() const { return m_positions; }

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    db::Database &m_dbPELK;
    config::IniFile *m_startupIni;
    LinearClientRebuildResult m_result;
    QList<int> m_positions;
    bool m_started = false;
};
