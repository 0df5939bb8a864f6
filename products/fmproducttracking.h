#pragma once

// "Product Tracking": the tracking items of one product, oldest start first, where items are
// added (several types at once), changed, annotated, deleted and printed. The Control Center
// opens it modally on its current product.
//
// The window keeps its placement and the looks of its grid under "ProductTrackingWindow".

#include <memory>

#include <QDialog>

#include "platform/db/query.h"
#include "platform/report/printjob.h"
#include "products/core/tracking.h"

class AppContext;
class QPushButton;
class QTableView;

namespace ui {
class GridLooks;
}

namespace products {
class EqualButtonBar;
class TrackingGridModel;
} // namespace products

class TfmProductTracking : public QDialog
{
    Q_OBJECT

public:
    // `product`: the product's key and kind (its uwType is not used); the person's name and the
    // account number make the caption.
    TfmProductTracking(AppContext &ctx, const products::TrackingItemKey &product, const QString &searchName,
                       const QString &accountNumber, QWidget *parent = nullptr);
    ~TfmProductTracking() override;

    db::Query qTracking; // the product's items
    products::TrackingGridModel *Model = nullptr;
    QTableView *TrackingList = nullptr;
    ui::GridLooks *Looks = nullptr;
    products::EqualButtonBar *ButtonPanel = nullptr;
    QPushButton *AddBtn = nullptr, *EditBtn = nullptr, *NotesBtn = nullptr, *DeleteBtn = nullptr,
                *PrintBtn = nullptr, *CloseBtn = nullptr;

    // Reads the items again; the cursor goes to the item of type `uwType` when it is listed.
    void RebuildList(const QString &uwType = {});

    void AddBtnClick();
    void EditBtnClick();
    void NotesBtnClick();
    void DeleteBtnClick();
    void PrintBtnClick();

    // The item under the cursor; nullopt when the list is empty.
    std::optional<products::TrackingItemKey> currentItem();

    // Where the report goes; tests print into memory.
    report::PrintOptions PrintSettings;
    const report::Document *lastReport() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppContext &m_ctx;
    products::TrackingItemKey m_product;
    QString m_searchName;
    QString m_accountNumber;
    std::unique_ptr<report::PrintJob> m_lastPrint;
    bool m_shown = false;
};
