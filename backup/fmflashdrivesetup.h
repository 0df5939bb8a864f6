#pragma once

// "USB Flash Drive Setup": makes or refreshes a run-ready copy of the program and its data in
// the folder quorvin7 at the top of a USB drive, with its configuration rewritten to paths
// relative to that folder.

#include "backup/filecopy.h"
#include "backup/portablecopy.h"

class QCheckBox;
class QGroupBox;
class QWidget;

namespace ui {
class FormStorage;
}

namespace backup {

// The files that make up an installation in the program folder, in copying order.
QStringList PortableProgramFiles();

class TfmFlashDriveSetup : public PortableCopyWindow
{
    Q_OBJECT
public:
    TfmFlashDriveSetup(const PortableCopyContext &context, QWidget *owner = nullptr);

    void btnCreateClick();

    QGroupBox *ContentGroup = nullptr;
    QCheckBox *cbFolders = nullptr, *cbProgramFiles = nullptr, *cbSkipCusip = nullptr, *cbDatabases = nullptr,
              *cbDocuments = nullptr, *cbDataBackup = nullptr, *cbQTool = nullptr, *cbVykWork = nullptr, *cbVykZip = nullptr,
              *cbVykLog = nullptr;
    QPushButton *btnCreate = nullptr, *btnCancel = nullptr;
    QWidget *PanelRight = nullptr;
    TFileCopy FileCopy;

protected:
    void done(int result) override;

private:
    // Copies one file and logs it; false when the user cancelled it.
    bool copy(const QString &source, const QString &destination);
    void setControlsEnabled(bool enabled);

    ui::FormStorage *m_storage = nullptr;
};

} // namespace backup
