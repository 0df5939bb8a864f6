#pragma once

// "System ID/Management Code Table": the management companies of the fund-data service (FUNDID)
// in a grid the user edits directly, searched by name. "&Scan" rebuilds the company list from the
// CUSIP list file "cusip.csv", writes it to "fundid.csv" and adds or renames the companies;
// "&Import" copies the funds of the selected company that the CUSIP table lacks. Both can be
// stopped with Cancel, which is shown only while they run.

#include <QWidget>

class AppContext;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableView;

namespace db {
class DataSetModel;
class Table;
}
namespace ui {
class DBNavigator;
}

namespace funddata {

class TfmFundIDEdit : public QWidget
{
    Q_OBJECT
public:
    // Opens FUNDID of the context's fund-data database; the window frees itself when closed.
    explicit TfmFundIDEdit(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmFundIDEdit() override;

    ui::DBNavigator *DBNavigator1 = nullptr;
    QTableView *DBGrid1 = nullptr;
    QLineEdit *SearchName = nullptr;     // "Search Name"
    QPushButton *CloseBtn = nullptr;
    QPushButton *ScanBtn = nullptr;      // "&Scan"
    QPushButton *ImportBtn = nullptr;    // "&Import"
    QPushButton *CancelBtn = nullptr;    // "Cancel", shown while a scan or import runs
    QStatusBar *StatusBar = nullptr;     // shown while a scan or import runs
    QLabel *StatusText = nullptr;        // its second panel: what is being done

    db::Table &DBfundid() const { return *m_table; }
    // Where "cusip.csv" is read and "fundid.csv" written: the program folder.
    QString Folder;

    void ScanBtnClick();
    void ImportBtnClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The code takes 15 and the name 75 percent of the grid's width.
    void fitColumns();
    bool postPendingEdit();
    void beginWork();
    void endWork();
    void status(const QString &text);

    AppContext &m_ctx;
    db::Table *m_table = nullptr;
    db::DataSetModel *m_model = nullptr;
    bool m_cancel = false;
};

// The open window; null while there is none. Both openers show this one rather than a second.
extern TfmFundIDEdit *fmFundIDEdit;

} // namespace funddata
