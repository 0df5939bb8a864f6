#pragma once

// "Add Tracking Records": the tracking types to add to a product, chosen with Ctrl+click, with the
// start date and description the new items share. The opener sets the product's key and kind and
// shows it modally; OK adds one item per chosen type (a type the product has already is reported
// and the others are added) and closes the dialog.

#include <QDialog>

#include "platform/db/table.h"

class AppContext;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableView;

namespace db {
class DataSetModel;
}

class TfmProductTrackingAdd : public QDialog
{
    Q_OBJECT

public:
    explicit TfmProductTrackingAdd(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmProductTrackingAdd() override;

    // ---- inputs set by the opener: the product ----
    int ClientID = 0;
    int DependentID = 0;
    int SequenceNo = 0;
    int FileType = 0;

    db::Table DBuwtypes; // UWTYPES by TypeID
    db::DataSetModel *Model = nullptr;
    QSplitter *Splitter = nullptr;
    QTableView *TypeGrid = nullptr;
    QDateEdit *StartDate = nullptr;
    QLineEdit *Description = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    // The chosen types' codes, in the list's order.
    QStringList selectedTypes() const;
    void OKBtnClick();

private:
    AppContext &m_ctx;
};
