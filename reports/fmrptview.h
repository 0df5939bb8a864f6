#pragma once

// TfmRptView ("Report View"): the lines of a report in a grid laid out by a stored report
// definition, to be looked at on screen before they are printed.
//
//   TfmRptView view(ctx, this);                         // its System connection
//   view.ReportTitle->setText(title);
//   view.LoadReportLayout("CRPC");
//   view.ResultList->setRowCount(2 + lines.size());    // rows 0 and 1 are the headings
//   for (int i = 0; i < lines.size(); ++i) view.AddRow(lines[i], 2 + i);
//   view.exec();

#include <QDialog>
#include <QPointer>
#include <QStringList>

class AppContext;
class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;

namespace db {
class Database;
class Table;
}

class TfmRptView : public QDialog
{
    Q_OBJECT
public:
    // The report definitions are read from the context's System connection.
    explicit TfmRptView(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmRptView() override;

    QFrame *HeaderPanel = nullptr;
    QLabel *ReportTitle = nullptr;
    QLabel *ReportDate = nullptr;
    // Rows 0 and 1 hold the column headings and stay in view as the grid's header; the report's
    // lines go from row 2 on.
    QTableWidget *ResultList = nullptr;
    QFrame *BottomPanel = nullptr;
    QPushButton *CloseBtn = nullptr;
    QPointer<db::Table> DBheading;   // REPORT
    QPointer<db::Table> DBreport1;   // REPORT1, the columns of the current definition

    // Lays the grid out by the definition; false (after the message, the window closing) when
    // the definition or its tables cannot be read.
    bool LoadReportLayout(const QString &reportId);
    // Puts cell i into grid column i of `row`; a row or column outside the grid is reported.
    void AddRow(const QStringList &cells, int row);

    QString ReportId() const { return m_reportId; }
    int AverageCharWidth() const { return m_avgCharWidth; }
    // The data alignment letter of each grid column.
    const QStringList &Alignments() const { return m_alignments; }
    // What a cell shows: its text, or nothing when its column's alignment letter is not "L",
    // "C" or "R"; `alignment` receives where the text is drawn.
    QString ShownText(int row, int column, Qt::Alignment *alignment = nullptr) const;

    int exec() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    db::Database *m_db = nullptr;
    QStringList m_alignments;
    QString m_reportId;
    int m_avgCharWidth = 0;
    bool m_refused = false;   // the layout could not be loaded: the window does not show
    void FormCreate();
    void FormClose();
    void refuse(const QString &message);
    friend class RptViewDelegate;
};

extern TfmRptView *fmRptView;
