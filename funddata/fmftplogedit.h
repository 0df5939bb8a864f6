#pragma once

// "FTP Log Viewer": the received-file log (FTPLOG) in a grid under a navigator bar.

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

class TfmFTPLogEdit : public QDialog
{
    Q_OBJECT
public:
    // Opens FTPLOG of the context's fund-data database; closes it with the window.
    explicit TfmFTPLogEdit(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmFTPLogEdit() override;

    ui::DBNavigator *DBNavigator1 = nullptr;
    QTableView *DBGrid1 = nullptr;
    QPushButton *CloseBtn = nullptr;
    db::Table &DBftplog() const { return *m_table; }

private:
    db::Table *m_table = nullptr;
    db::DataSetModel *m_model = nullptr;
};

} // namespace funddata
