#pragma once

// TfmRptEdit ("Report Editor"): keeps the report definitions of REPORT and REPORT1 in the System
// database: fonts, margins and orientation of each definition and its columns. Creating,
// renaming, saving through the button and deleting whole definitions is offered only where the
// marker file MAKEDISK.INI lies in the system folder.
//
// The main window's "&Report Setup" item calls ShowReportSetup().

#include <QDialog>
#include <QPointer>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace ui {
class FormStorage;
}

namespace db {
class Database;
class DataSetModel;
class Table;
}

class AppContext;

class TfmRptEdit : public QDialog
{
    Q_OBJECT
public:
    // Works on the context's System database; the marker file is looked for in its system folder.
    explicit TfmRptEdit(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmRptEdit() override;

    QTabWidget *TNreport = nullptr;
    // Page "&1 Reports".
    QTreeWidget *ReportList = nullptr;
    QToolButton *ExpandSBtn = nullptr;
    QToolButton *CollapseSBtn = nullptr;
    QComboBox *HeadingFontList = nullptr;
    QSpinBox *HeadingFontSize = nullptr;
    QComboBox *BodyFontList = nullptr;
    QSpinBox *BodyFontSize = nullptr;
    QLineEdit *TopMarginEdit = nullptr;
    QLineEdit *BottomMarginEdit = nullptr;
    QLineEdit *LeftMarginEdit = nullptr;
    QLineEdit *RightMarginEdit = nullptr;
    QRadioButton *PortraitBtn = nullptr;
    QRadioButton *LandscapeBtn = nullptr;
    QPushButton *AddReportBtn = nullptr;
    QPushButton *DeleteReportBtn = nullptr;
    QPushButton *SaveReportBtn = nullptr;
    QPushButton *EditReportBtn = nullptr;
    QPushButton *CloseBtn = nullptr;
    // Page "&2 Columns".
    QTableView *ColumnGrid = nullptr;
    QPushButton *AddColumnBtn = nullptr;
    QPushButton *EditColumnBtn = nullptr;
    QPushButton *DeleteColumnBtn = nullptr;

    QPointer<db::Table> DBheading;   // REPORT
    QPointer<db::Table> DBcolumn;    // REPORT1, the columns of the current definition
    db::DataSetModel *ColumnModel = nullptr;

    // Columns were added, edited or deleted since the Columns page was entered.
    bool ColumnsChanged = false;

    // The outline's key of a line: the report id, and the column number for a column line (0
    // for a definition line).
    static QString lineReportId(const QTreeWidgetItem *item);
    static int lineColumnNo(const QTreeWidgetItem *item);

    void BuildReportList();
    void ShowReportSettings();
    // Writes the fonts, sizes, margins and orientation into the current REPORT row and posts
    // it; false (after the message) when a value is refused or the database fails.
    bool StoreFonts();
    void EditHeading(int mode);
    void EditColumn(int mode);

    // The handlers, as the controls call them.
    void ReportListClick();
    void SaveReportBtnClick();
    void CloseBtnClick();
    void AddReportBtnClick() { EditHeading(0); }
    void EditReportBtnClick();
    void DeleteReportBtnClick();
    void ExpandSBtnClick();
    void CollapseSBtnClick();
    // The page change: false when it is refused.
    bool TNreportChange(int page);
    void TNreportClick(int page);
    void AddColumnBtnClick() { EditColumn(0); }
    void EditColumnBtnClick() { EditColumn(1); }
    void DeleteColumnBtnClick();
    void DBcolumnAfterPost() { ColumnsChanged = true; }
    void EnableSaveButton();

    bool markerFilePresent() const { return m_marker; }

public slots:
    // Escape, the close box and "&Close" all end here: settings waiting to be saved are asked
    // about first, and a save that fails keeps the window open.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    db::Database *m_db = nullptr;
    QString m_systemDir;
    bool m_marker = false;
    bool m_loading = false;        // settings are being put into the controls
    bool m_shown = false;
    ui::FormStorage *m_storage = nullptr;
    int m_page = 0;
    QTreeWidgetItem *m_lastLine = nullptr;
    void FormShow();
    void FormClose();
    void openTables();
    bool askToSaveChanges();
    QTreeWidgetItem *selectedLine() const;
    QString definitionLineText() const;
    QString columnLineText() const;
    QString columnHintText() const;
    void selectLine(QTreeWidgetItem *item);
};

extern TfmRptEdit *fmRptEdit;

// Opens the report definition editor modally (the main window's "&Report Setup").
void ShowReportSetup(AppContext &ctx, QWidget *parent = nullptr);
