#pragma once

// The printing of a mass-mailing list: "Reports", "Mail Merge", "Labels", "Envelopes" or
// "Fax Merge" (by Tag). The user chooses a range, sort columns and where to start, processes the
// selection, checks it on the preview page and prints it. The list editor makes it, shows it
// modally and frees it:
//
//   TfmLeadReports dlg(ctx, this);
//   dlg.Tag = TfmLeadReports::Labels;
//   dlg.ListName = listName;
//   dlg.FieldList = sortable fields;
//   dlg.CustomerMode = marker file present;
//   dlg.exec();

#include <memory>

#include <QDialog>
#include <QStringList>

#include "correspondence/listselection.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/report/printjob.h"

class AppContext;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPrinter;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QAbstractTableModel;

class TfmLeadReports : public QDialog
{
    Q_OBJECT
public:
    enum Kind { Reports = 0, MailMerge = 1, Labels = 2, Envelopes = 3, FaxMerge = 4 };

    explicit TfmLeadReports(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmLeadReports() override;

    // ---- set by the opener before the window is shown ----
    int Tag = Reports;
    QString ListName;
    QStringList FieldList;       // the fields offered for sorting
    bool CustomerMode = false;   // the donation columns and the pledge sheet

    // Where the prints go: the report, label and envelope jobs (the user chooses unless these
    // say otherwise) and the printer of the merges (the program's printer unless set).
    report::PrintOptions ReportOutput;
    report::PrintOptions LabelOutput;
    report::PrintOptions EnvelopeOutput;
    QPrinter *MergePrinter = nullptr;

    // ---- the selection ----
    ListSelection selection() const;
    db::Query DBquery;                 // the processed selection
    QList<qint64> Records;             // its records that passed the filter (DataSet::recNo)
    db::Table DBqwrite;                // QWRITE, the merge documents
    // The pages of the last list report (for the caller and the tests).
    const report::Document *printedReport() const;
    int MergedCount = 0;               // documents printed by the last merge

    // ---- controls ----
    QTabWidget *Notebook = nullptr;
    QLineEdit *StartRecord = nullptr;  // "Start At Record #"
    QGroupBox *RangeGroup = nullptr;   // "&Range"
    QButtonGroup *RangeButtons = nullptr;
    QList<QRadioButton *> RangeItems;  // by ListRange
    QGroupBox *RangeValues = nullptr;  // "Range &Values"
    QLabel *FromLabel = nullptr, *ThruLabel = nullptr;
    QLineEdit *FromEdit = nullptr, *ThruEdit = nullptr;
    QCheckBox *CumulativeTags = nullptr;
    QListWidget *FieldsList = nullptr;
    QListWidget *SortList = nullptr;
    QPushButton *AddSortBtn = nullptr, *RemoveSortBtn = nullptr;
    QGroupBox *StyleGroup = nullptr;   // "Report Style"
    QList<QRadioButton *> StyleItems;  // by ListReportStyle
    QGroupBox *LibraryGroup = nullptr; // "Document &Library"
    QListWidget *DocumentLibrary = nullptr;
    QPushButton *DocumentsBtn = nullptr;
    QTableView *PreviewGrid = nullptr;
    QPushButton *ProcessBtn = nullptr, *PrintBtn = nullptr, *SetupBtn = nullptr, *CancelBtn = nullptr;

    // ---- commands ----
    void ProcessClick();
    void PrintClick();
    void AddSortClick();
    void RemoveSortClick();
    void DocumentsClick();
    // The start record as typed; false (after saying why, with "1" back in the box) when it is
    // no whole number.
    bool StartRecordExit();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rangeChanged();
    void fillLibrary(int index = 0);
    bool locateDocument();
    // The records a print runs through: from the start record, or all of them.
    QList<qint64> recordsToPrint(bool fromStart) const;
    void printReport();
    void printMerge(bool fromStart);
    void printLabels();
    void printEnvelopes();
    void setRunning(bool running);
    QPrinter &mergePrinter();

    AppContext &m_ctx;
    QAbstractTableModel *m_preview = nullptr;
    std::unique_ptr<report::PrintJob> m_lastReport;
    int m_startRecord = 1;
    bool m_shown = false;
};
