#pragma once

// "Purge Import Data": removes tracking rows and their staged records by process date and file
// type ("&OK"), or all of them, of one type or every type ("&All"). Asks first, shows a progress
// bar while it runs, says what it removed and closes.

#include <QDialog>

class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace db {
class Database;
}

namespace funddata {

class TfmPurgeImportData : public QDialog
{
    Q_OBJECT
public:
    // Fills the range with the earliest and latest process date of the tracking rows.
    explicit TfmPurgeImportData(db::Database &dbVYK, QWidget *parent = nullptr);

    QLineEdit *DateFrom = nullptr;   // "From"
    QLineEdit *DateThru = nullptr;   // "Thru"
    QListWidget *FileTypes = nullptr; // "Select All", then file types 1 to 8
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *AllBtn = nullptr;

    void OKBtnClick();
    void AllBtnClick();

    // The chosen internal file type; 0 for "Select All".
    int chosenFileType() const;

private:
    bool confirmed();
    void setRunning(bool running);

    db::Database &m_db;
};

} // namespace funddata
