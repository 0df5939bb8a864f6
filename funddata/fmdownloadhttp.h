#pragma once

// "Downloading": the fund-data service's waiting files, fetched into the archive folder and
// unpacked into the staging tables. The window holds the download component (created by its
// class identity as any host creates it) and fills its connection from [VYK]; it lists the
// server's files with their kind, company and whether they are held already, retrieves the
// chosen ones (a partial copy resumes) and extracts the chosen archives: the one text member into
// the work folder, staged, logged in the received-file log, and deleted again.
//
// The download manager opens it modally. The component works synchronously here unless the
// stored window option "UseAsyncDownload" says otherwise.

#include <memory>

#include <QDialog>
#include <QList>
#include <QString>

#include "funddata/vyksettings.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableWidget;

namespace ui {
class FormStorage;
}

namespace funddata {

class DownloadControl;
class TfmVykMain;

class TfmDownloadHttp : public QDialog
{
    Q_OBJECT
public:
    // Creates the component; throws std::runtime_error (with a message for the user) when it
    // cannot be had.
    explicit TfmDownloadHttp(TfmVykMain &manager, QWidget *parent = nullptr);
    ~TfmDownloadHttp() override;

    // The grid's columns.
    enum Column { NameColumn, FileTypeColumn, CompanyColumn, DownloadedColumn };

    // Asks the service for its list of waiting files and shows it (run once when first shown).
    void RequestFileList();
    bool ListRequested = false;
    // Applies "&Show All Files" and the file-type check list to every row, looking again at
    // which files the archive folder holds.
    void FilterFileList();
    // The names of the selected (shown) rows, in the order the user selected them.
    QStringList selectedNames() const;
    // Retrieve and Extract share this handler.
    void RetrieveOrExtract(bool extract);
    void ExtractSelectedFiles(const QStringList &names);

    // The check list entry a service file-type number stands for; -1 when none.
    static int checkEntryOfServiceType(int serviceNumber);
    static QStringList FileTypeCheckCaptions();

    DownloadControl &control() const { return *m_control; }
    const VykSettings &settings() const { return m_settings; }

    QSplitter *Splitter = nullptr;
    QListWidget *FileTypeList = nullptr;
    QCheckBox *ShowAllFiles = nullptr;         // "&Show All Files"
    QPushButton *SelectAllTypesBtn = nullptr;  // "Select All File &Types"
    QPushButton *DeselectAllTypesBtn = nullptr; // "Deselect All File Ty&pes"
    QPushButton *SelectAllBtn = nullptr;       // "Select &All"
    QPushButton *DeselectAllBtn = nullptr;     // "&Deselect All"
    QTableWidget *FileGrid = nullptr;
    QPlainTextEdit *Log = nullptr;             // shown while an operation runs
    QLabel *StatusPanel0 = nullptr;
    QLabel *StatusPanel1 = nullptr;
    QPushButton *RetrieveBtn = nullptr;        // "&Retrieve"
    QPushButton *ExtractBtn = nullptr;         // "&Extract"
    QPushButton *CancelBtn = nullptr;          // "Ca&ncel", while an extraction runs
    QPushButton *CloseBtn = nullptr;           // "&Close"
    bool UseAsyncDownload = false;             // the stored hidden option
    bool Cancelled = false;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void addLog(const QString &line);
    void setBusy(bool busy);
    void showComponentError(const QString &what);
    QString archivePath(const QString &name) const;
    void onEvent(int event, const QString &message, int code);
    void saveChoices();

    TfmVykMain &m_manager;
    VykSettings m_settings;
    std::unique_ptr<DownloadControl> m_control;
    ui::FormStorage *m_storage = nullptr;
    class SelectionOrder *m_selectionOrder = nullptr;
    bool m_busy = false;
    bool m_zipPasswordAsked = false;
};

} // namespace funddata
