#pragma once

// The window of the linear client table's rebuild (RebuildLinearClientTable does the work): a
// gauge, and a message naming the persons that could not be copied.

#include <QDialog>
#include <QStringList>

#include "shell/core/linearclientrebuild.h"

class QLabel;
class QProgressBar;
class QTimer;

namespace config {
class IniFile;
}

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
