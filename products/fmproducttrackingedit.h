#pragma once

// "Product Tracking Information": one tracking item's type, description, dates and the user who
// looks after it. The opener sets EditMode (2: change the item of Key; anything else: a new item
// of Key's product) and shows it modally; "&Save" stores the item.

#include <optional>

#include <QDialog>

#include "platform/db/query.h"
#include "platform/db/table.h"
#include "products/core/tracking.h"

class AppContext;
class QLabel;
class QPushButton;

namespace ui {
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class FormPanel;
} // namespace ui

class TfmProductTrackingEdit : public QDialog
{
    Q_OBJECT

public:
    explicit TfmProductTrackingEdit(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmProductTrackingEdit() override;

    // ---- inputs set by the opener ----
    int EditMode = 0;
    products::TrackingItemKey Key;

    db::Table DBunderw;   // UNDERW in key order
    db::Query qUWTypes;   // the types by TypeID
    db::Query qUsers;     // the users' logins, while a user is logged in

    ui::FormPanel *Panel = nullptr;
    ui::DBLookupComboBox *db_uwtype = nullptr, *db_username = nullptr;
    QLabel *UserNameLabel = nullptr;
    ui::DBEdit *db_description = nullptr;
    ui::DBDateEdit *db_startdate = nullptr, *db_statusdate = nullptr, *db_completedate = nullptr;
    QPushButton *SaveBtn = nullptr, *CancelBtn = nullptr;

    void SaveBtnClick();

    // "&Edit" of the tracking windows: the dialog on the item of `key`; the item's tracking type
    // after "&Save" (it may have been changed), nullopt when nothing was saved.
    static std::optional<QString> EditItem(AppContext &ctx, const products::TrackingItemKey &key, QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void startItem();

    AppContext &m_ctx;
    bool m_started = false;
};
