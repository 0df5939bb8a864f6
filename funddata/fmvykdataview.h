#pragma once

// "Detail Data View": every staged record of the download manager's current tracked file, with
// the lines of the chosen record below the list.

#include <QDialog>

class QPushButton;
class QTableView;

namespace db {
class DataSetModel;
}
namespace ui {
class DBEdit;
}

namespace funddata {

class TfmVykDataView : public QDialog
{
    Q_OBJECT
public:
    // Loads the records of `manager`'s current import-log row, imported or not, into its
    // staged-record query and shows them.
    explicit TfmVykDataView(class TfmVykMain &manager, QWidget *parent = nullptr);

    QTableView *DBGrid1 = nullptr;
    ui::DBEdit *Rec1 = nullptr;
    ui::DBEdit *Rec2 = nullptr;
    ui::DBEdit *Rec3 = nullptr;
    ui::DBEdit *Rec4 = nullptr;
    QPushButton *CloseBtn = nullptr;

private:
    db::DataSetModel *m_model = nullptr;
};

} // namespace funddata
