#pragma once

// "Global Update - Investment Class": sets the investment class of every product of one category
// chosen by company and product type (variable contracts' sub-accounts by product type alone).
// Each of the three lists counts as chosen once the user has picked in it, so that a class is
// never set from a list's first row by mistake. The classes are those of the client-data file,
// the list the program's lookup-list editor keeps.
//
// Modal; its placement is kept under "InvestmentClassGlobalUpdateWindow".

#include <QDialog>

#include "platform/db/table.h"

class AppContext;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace ui {
class FormStorage;
}

class TfmIClassUpdate : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *StorageSection = "InvestmentClassGlobalUpdateWindow";

    explicit TfmIClassUpdate(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmIClassUpdate() override;

    db::Table DBiclass, DBptype, DBcompany;

    QGroupBox *ProductCategory = nullptr;
    QButtonGroup *Categories = nullptr; // ids 0 annuity, 1 stock/fund, 2 variable annuity, 3 variable life
    QListWidget *IClassList = nullptr, *ProductTypeList = nullptr, *CompanyList = nullptr;
    QLabel *ResultLabel = nullptr;
    QPushButton *UpdateBtn = nullptr, *CloseBtn = nullptr;

    bool IClassChosen = false, ProductTypeChosen = false, CompanyChosen = false;

    void UpdateBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;
};
