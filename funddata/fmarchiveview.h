#pragma once

// "Archive Folder": the fund-data archives lying in the archive folder ([VYK] Zip), the contents
// of the one last clicked, and what can be done with the selected ones: unpack and stage them
// again ("&Extract", under the status window with its Cancel), delete them ("&Delete"), or find
// one by name ("&Find"). It is how archives downloaded earlier, or copied into the folder by
// hand, reach the staging table. Only an archive's own text member is ever unpacked, by its
// bare name, as in the download window.
//
// Opened modally by the download manager, which rebuilds its list when it closes.

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;
class QSplitter;
class QTableWidget;

namespace ui {
class FormStorage;
}

namespace funddata {

class TfmVykMain;

class TfmArchiveView : public QDialog
{
    Q_OBJECT
public:
    explicit TfmArchiveView(TfmVykMain &manager, QWidget *parent = nullptr);

    QListWidget *FileList = nullptr;      // the archives, several selectable
    QTableWidget *Contents = nullptr;     // the entries of the archive last clicked
    QPushButton *DeleteBtn = nullptr;
    QPushButton *CloseBtn = nullptr;
    QPushButton *ExtractBtn = nullptr;
    QPushButton *FindBtn = nullptr;
    QSplitter *Splitter = nullptr;

    // The archive folder as the window read it last.
    QString Folder;

    // Reads the archive list again from the folder, keeping the selection of names still there.
    // False (after "Error: Check File Location For Zip Folder", unless `quiet`) when the folder
    // cannot be read.
    bool ReadFolder(bool quiet = false);
    // The selected archive names, in list order.
    QStringList selectedNames() const;
    void ShowContents(const QString &archiveName);

    void ExtractBtnClick();
    void DeleteBtnClick();
    void FindBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void reject() override;

private:
    void setBusy(bool busy);
    void select(const QString &name, bool on);

    TfmVykMain &m_manager;
    ui::FormStorage *m_storage = nullptr;
    bool m_busy = false;
    bool m_shownOnce = false;
};

// The first archive of `names`, in their order, whose name without ".ZIP" occurs in `typed`
// (letter case ignored): a whole archive name, with or without ".ZIP", finds that archive, a part
// of one finds nothing. -1 when none matches.
int findArchiveByName(const QStringList &names, const QString &typed);

} // namespace funddata
