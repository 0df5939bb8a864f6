#pragma once

// "View/Edit Image": the document of one container (a CIMAGE row) in a PDF viewer, and the ways
// to change it. Scanned pages (SANE, through our own scanner dialog) and imported PDF, TIFF and
// JPEG files go at the end, in front of the current page, over the current and following pages,
// or in place of the whole document, and each such change is stored in the row at once; pages
// turned, deleted or moved in the viewer are stored only when the user agrees at "&Close". Undo
// shows the document as it was when the window opened (Close then offers to store it again).
//
// The opener points DScimage at its CIMAGE table (standing on the container), fills Container
// and the heading, shows the window modally and frees it; ShowImageEditor does all that.

#include <functional>

#include <QDialog>

#include "correspondence/pageplacement.h"
#include "platform/scan/scanner.h"

class AppContext;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

namespace db {
class DataSet;
}
namespace pdf {
class Viewer;
}
namespace ui {
class FormStorage;
}

class TfmImageEdit2 : public QDialog
{
    Q_OBJECT
public:
    explicit TfmImageEdit2(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmImageEdit2() override;

    struct ContainerFields
    {
        QString BlobField;  // the document column, ImageStore
        int ClientID = 0;
        int DependentID = 0;
        int SequenceNo = 0;
        int FileType = 0;
        int ImageType = 1;
    };

    db::DataSet *DScimage = nullptr;
    ContainerFields Container;
    QLabel *ImageDescriptionLabel = nullptr;

    pdf::Viewer *Viewer = nullptr;
    QToolBar *ToolBar = nullptr;
    QToolButton *ScanBtn = nullptr;    // "&Scan": a menu of the four placements
    QToolButton *ImportBtn = nullptr;  // a click imports a PDF file; its menu, the four placements
    QAction *SelectScanner = nullptr, *Print = nullptr, *Export = nullptr, *Email = nullptr, *RotateRight = nullptr,
            *RotateLeft = nullptr, *ZoomIn = nullptr, *ZoomOut = nullptr, *Invert = nullptr, *OriginalSize = nullptr,
            *FitWidth = nullptr, *FitPage = nullptr, *Thumbnails = nullptr, *DeletePage = nullptr, *Undo = nullptr,
            *CloseAction = nullptr;
    QMenu *ScanMenu = nullptr, *ImportMenu = nullptr, *ViewerMenu = nullptr;
    QAction *EnableScannerInterface = nullptr, *SkipBlankPages = nullptr, *SetDefaultImportFolder = nullptr;
    QComboBox *ScanType = nullptr, *ScanSource = nullptr, *ScanResolution = nullptr, *ZoomList = nullptr;
    QLabel *StatusPanel0 = nullptr, *StatusPanel1 = nullptr;

    QString DefaultImportFolder;
    QString ScanDevice;  // the scanner chosen with "Select Scanner"; empty: the first one found

    // File choices; tests put their own in place of the desktop's dialogs (empty: cancelled).
    std::function<QString(const QString &folder)> ChooseImportFile;
    std::function<QString(const QString &folder, const QString &proposedName)> ChooseExportFile;

    // ---- commands ----
    void ScanClick(PlacementMode mode);
    void ImportClick(PlacementMode mode);
    void QuickImportClick();
    void RotateClick(int quarterTurns);
    void DeleteClick();
    void ZoomInClick();
    void ZoomOutClick();
    void ZoomListChange(int index);
    void ExportClick();
    void EmailClick();
    void UndoClick();
    void CloseClick();
    void SelectScannerClick();
    void SetImportFolderClick();

    // The scan's settings as the toolbar and the viewer's menu hold them.
    scan::Settings ScanSettings() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    bool storeDocument(const QByteArray &pdf, int showPage);
    bool placePages(PlacementMode mode, const QByteArray &newPages, int current);
    QByteArray storedDocument() const;
    QString importFolder() const;
    QString chooseImportFile();
    bool readImportFile(const QString &file, QByteArray &pdf);
    bool askWarning(const QString &text);
    void setBusy(bool busy);
    void showPageStatus();
    void selectZoomEntry();
    void buildToolBar();
    void saveSettings();

    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;
    QString m_privateFolder;
    QByteArray m_original;
    bool m_shown = false;
    bool m_busy = false;
};

// Opens the editor on the container `containers` stands on, with the container's heading; modal.
void ShowImageEditor(AppContext &ctx, db::DataSet &containers, QWidget *parent);
