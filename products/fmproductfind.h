#pragma once

// "Find Product": a product of any person by its account or policy number, in one of six
// categories, shown on the Control Center's own product tables in account-number order. The
// search moves to the nearest number at or after what is typed; it does not filter.

#include <array>

#include <QDialog>

class AppContext;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace db {
class DataSetModel;
class Table;
}
namespace ui {
class FormStorage;
}

class TfmProductFind : public QDialog
{
    Q_OBJECT
public:
    // `tables`: the tables of the six categories in their order (policy, fixed annuity,
    // stock/fund, variable annuity, variable life, other assets), already in ByNumber order.
    TfmProductFind(AppContext &ctx, const std::array<db::Table *, 6> &tables, QWidget *parent = nullptr);

    // Set by OK: the chosen product's key (0, 0, 0 when the category was empty).
    int ClientID = 0;
    int DependentID = 0;
    int SequenceNo = 0;

    QComboBox *CategoryList = nullptr; // "&Product Category"
    QLineEdit *Edit1 = nullptr;        // "&Search Value"
    QTableView *DBGrid1 = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    // Binds the grid to the chosen category's table and positions it.
    void ShowCategory();
    // The product kind of a category index (1, 2, 3, 4, 5, 10).
    static int kindOfCategory(int index);

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void search();
    db::Table *current() const;

    std::array<db::Table *, 6> m_tables;
    std::array<db::DataSetModel *, 6> m_models{};
    bool m_shown = false;
    ui::FormStorage *m_storage = nullptr;
};
