#pragma once

// "Select Commissions": the rows a commission report run found, each marked to be reported, for
// the user to untick the ones that are not wanted. When the dialog closes, the unticked rows are
// removed from the run's work table; the report then prints only what is left.
//
//   CommissionSelectDialog dlg(dbPELK, "COMMRPT", headings, {3, 4, 6}, this);
//   dlg.AgentSelected->setText("5/31/2024 - Bob");
//   for (...) dlg.addRow(rowNo, cells);
//   dlg.exec();                                   // unticked rows are gone from COMMRPT

#include <QDialog>
#include <QList>
#include <QSet>
#include <QStringList>

class QLabel;
class QPushButton;
class QTableWidget;

namespace db {
class Database;
}

class CommissionSelectDialog : public QDialog
{
    Q_OBJECT
public:
    // `headings`: the two heading lines of columns 1 and up ("Policy\nNumber"); column 0 holds the
    // mark. `rightAligned`: the columns whose texts are aligned to the right.
    CommissionSelectDialog(db::Database &db, const QString &workTable, const QStringList &headings,
                           const QSet<int> &rightAligned, QWidget *parent = nullptr);

    QLabel *AgentSelected = nullptr;
    QTableWidget *SelectList = nullptr;
    QPushButton *ToggleBtn = nullptr;      // "&Toggle"
    QPushButton *SelectAllBtn = nullptr;   // "Select &All"
    QPushButton *DeselectAllBtn = nullptr; // "&Deselect All"
    QPushButton *CloseBtn = nullptr;

    // A row of the work table (its row number) with the texts of columns 1 and up; marked.
    void addRow(qint64 rowNo, const QStringList &cells);
    bool isMarked(int row) const;
    void toggle(int row);
    void setAllMarks(bool marked);

    void done(int result) override;

private:
    db::Database &m_db;
    QString m_table;
    QList<qint64> m_rowNos;
    QSet<int> m_right;
    void releaseUnmarked();
};
