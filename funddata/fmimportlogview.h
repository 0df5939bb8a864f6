#pragma once

// "Import Log Viewer": the tracking rows of the fund-data database (VYKTRAK) in an editable grid
// under a navigator bar, with "&Purge" to remove old import data.

#include <QDialog>

class AppContext;
class QPushButton;
class QTableView;

namespace db {
class DataSetModel;
class Table;
}
namespace ui {
class DBNavigator;
}

namespace funddata {

class TfmImportLogView : public QDialog
{
    Q_OBJECT
public:
    // Opens VYKTRAK of the context's fund-data database; closes it with the window.
    explicit TfmImportLogView(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmImportLogView() override;

    enum Column { FileNameColumn, ProcessDateColumn, SubFileTypeColumn, SysMgmtColumn, ReqNoColumn,
                  DateLoadedColumn, TimeLoadedColumn, FileTypeColumn, GoodCountColumn, BadCountColumn };

    ui::DBNavigator *DBNavigator1 = nullptr;
    QTableView *DBGrid1 = nullptr;
    QPushButton *CloseBtn = nullptr;
    QPushButton *PurgeBtn = nullptr;
    db::Table &DBvyktrak() const { return *m_table; }

    // Purges through the purge dialog and comes back to the row shown before, or to the first.
    void PurgeBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext &m_ctx;
    db::Table *m_table = nullptr;
    db::DataSetModel *m_model = nullptr;
};

} // namespace funddata
