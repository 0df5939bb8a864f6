#pragma once

// "Product Tracking": the agent's work list of tracking items across every client, for one
// product category, by default only the open items, filtered by tracking type and by the
// product's agent and sorted as chosen. It is built again whenever a choice changes, after every
// change made from it and once a minute. From it items are changed, completed, deleted and
// annotated, the list is printed, the tracking types are kept, and the product of an item is shown
// in the Product Control Center.
//
// A modeless child window that exists at most once (fmProductTrackingGlobal); it frees itself when
// it closes. It keeps its placement, the grid's looks, the category, the order and "&Hide
// Completed" under "ProductTrackingGlobalWindow"; the two filters start at "(No Filter)".
//
// The minute's rebuild waits while a question or a dialog of the window is open, and every command
// takes its item's key before it asks anything, so a rebuild never changes which item a command
// acts on.

#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

#include "platform/db/query.h"
#include "platform/report/printjob.h"
#include "products/core/tracking.h"

class AppContext;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class QToolButton;

namespace ui {
class FormStorage;
class GridLooks;
} // namespace ui

namespace products {
class EqualButtonBar;
class TrackingGridModel;
} // namespace products

class TfmProductTrackingGlobal : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *StorageSection = "ProductTrackingGlobalWindow";
    static constexpr int RefreshInterval = 60000; // ms

    explicit TfmProductTrackingGlobal(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmProductTrackingGlobal() override;

    db::Query qTracking; // the list
    products::TrackingGridModel *Model = nullptr;

    // ---- controls ----
    QComboBox *CategoryList = nullptr;
    QLineEdit *EditNumber = nullptr;
    QComboBox *FilterList = nullptr; // "(No Filter)", then "TypeID-TypeName" with the TypeID as data
    QComboBox *AgentList = nullptr;  // "(No Filter)", then the commission agents
    QComboBox *OrderList = nullptr;
    QCheckBox *HideCompleted = nullptr;
    QToolButton *ProductSBtn = nullptr;
    QTableView *TrackingList = nullptr;
    ui::GridLooks *Looks = nullptr;
    products::EqualButtonBar *ButtonPanel = nullptr;
    QPushButton *AddBtn = nullptr, *EditBtn = nullptr, *NotesBtn = nullptr, *DeleteBtn = nullptr,
                *CompleteBtn = nullptr, *PrintBtn = nullptr, *TypesBtn = nullptr, *CloseBtn = nullptr;
    QTimer *RefreshTimer = nullptr;

    // The choices on screen.
    products::TrackingListChoice choice() const;
    // Builds the list from the choices; the cursor goes to the first row (back to where it was
    // when building fails).
    void BuildList();
    // The minute's rebuild, held back while a command of the window is under way.
    void RefreshTimerTimer();

    void AddBtnClick();
    void EditBtnClick();
    void NotesBtnClick();
    void DeleteBtnClick();
    void CompleteBtnClick();
    void PrintBtnClick();
    void TypesBtnClick();
    void ProductSBtnClick();

    // The item under the cursor; nullopt when the list is empty.
    std::optional<products::TrackingItemKey> currentItem();

    // Shows a product in the Product Control Center (the program's wiring sets it).
    static std::function<void(int clientId, int dependentId, int sequenceNo, int kind)> ShowProduct;

    // Where the report goes; tests print into memory.
    report::PrintOptions PrintSettings;
    const report::Document *lastReport() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    class Busy;
    void buildTopPanel();
    void fillFilters();
    void numberChanged(const QString &text);
    void choiceChanged();

    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;
    std::unique_ptr<report::PrintJob> m_lastPrint;
    int m_busy = 0;              // commands under way
    bool m_refreshDue = false;   // a rebuild held back meanwhile
    bool m_loading = false;      // the choices change under the window's own hand
    bool m_shown = false;
};

// The list while it is open; nullptr otherwise.
extern TfmProductTrackingGlobal *fmProductTrackingGlobal;
