#pragma once

// "Global Update - List of products to be updated": the holdings or sub-accounts a unit-value
// update is about to change, read only, with "&OK" to go on and "&Cancel" to stop. Its placement
// is kept under "GlobalUpdateViewDataWindow".

#include <QDialog>

#include "platform/db/query.h"
#include "products/core/globalupdate.h"

class AppContext;
class QPushButton;
class QTableView;

namespace db {
class DataSetModel;
}

class TfmGlobalUpdateViewData : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *StorageSection = "GlobalUpdateViewDataWindow";

    TfmGlobalUpdateViewData(AppContext &ctx, products::FundCategory category, const products::FundSelection &fund,
                            QWidget *parent = nullptr);
    ~TfmGlobalUpdateViewData() override;

    db::Query qRows;
    QTableView *Grid = nullptr;
    db::DataSetModel *Model = nullptr;
    QPushButton *OkBtn = nullptr, *CancelBtn = nullptr;
};
