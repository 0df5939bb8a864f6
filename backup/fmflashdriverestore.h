#pragma once

// "Restore Databases From Flash Drive": copies the databases of the portable copy on a USB drive
// over the installed ones (the client data, Shared, mass-mailing and fund-data databases).

#include "backup/filecopy.h"
#include "backup/portablecopy.h"

class QWidget;

namespace ui {
class FormStorage;
}

namespace backup {

class TfmFlashDriveRestore : public PortableCopyWindow
{
    Q_OBJECT
public:
    TfmFlashDriveRestore(const PortableCopyContext &context, QWidget *owner = nullptr);

    void btnRestoreClick();

    QPushButton *btnRestore = nullptr, *btnCancel = nullptr;
    QWidget *PanelBottom = nullptr;
    TFileCopy FileCopy;

protected:
    void done(int result) override;

private:
    void setControlsEnabled(bool enabled);
    ui::FormStorage *m_storage = nullptr;
};

} // namespace backup
