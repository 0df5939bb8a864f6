#pragma once

// The CSV export of a mass-mailing list (the list columns a mail merge needs) or of the whole
// linear client table, for spreadsheets and other mail-merge programs. The file is RFC 4180 CSV
// (the dialect the program's CSV import reads), UTF-8 with its mark, lines ending CR LF, written
// under a temporary name and renamed when whole. The window shows the count and the progress.
//
//   TfmMassMailExport w(ctx, this);
//   w.WriteFile = true;
//   w.IncludeFieldNames = ui::askYesNo("Include Field Names In First Record?", this);
//   w.TableName = listName;                // Tag 0: a list of the mass-mailing database
//   w.show();
//   w.ExportTable();

#include <QDialog>
#include <QStringList>

class AppContext;
class QLabel;
class QProgressBar;

namespace db {
class Database;
}

class TfmMassMailExport : public QDialog
{
    Q_OBJECT
public:
    enum { ListSource = 0, ClientTableSource = 1 };

    explicit TfmMassMailExport(AppContext &ctx, QWidget *parent = nullptr);

    // Set by the caller before ExportTable.
    int Tag = ListSource;
    QString TableName;              // the table; also the proposed file name
    bool WriteFile = false;
    bool IncludeFieldNames = false;
    struct
    {
        bool on = false;
        QString include;            // comma list: a record needs one of these tags (empty: any record)
        QString exclude;            // comma list: a record with one of these is left out
    } TagFilter;

    QLabel *TotalCount = nullptr;      // beside "Total Records To Export:"
    QLabel *CurrentCount = nullptr;    // beside "Current Record:"
    QProgressBar *Gauge = nullptr;

    // The whole run: the records, the questions of a list with donation columns, the file.
    void ExportTable();
    QString FileName() const { return m_fileName; }   // the file written by the last run

    // The columns of a list that the export writes; the donation columns follow while the
    // customer marker file is there.
    static QStringList ListColumns(bool withDonations);
    // A list name as a file name: no folder separators, no way up, no quotes, short enough.
    static QString CleanFileName(const QString &name);

private:
    AppContext &m_ctx;
    QString m_fileName;
    db::Database &database() const;
    QString chooseFile();
};
