#pragma once

// "Product Tracking Types": the list of tracking types (UWTYPES), where types are added, changed,
// deleted (only while no item uses them) and printed. Opened modally by the tracking list; a
// double-click closes it.

#include <memory>

#include <QDialog>

#include "platform/db/table.h"
#include "platform/report/printjob.h"

class AppContext;
class QPushButton;
class QTableView;

namespace db {
class DataSetModel;
}
namespace products {
class EqualButtonBar;
}

class TfmUWTypeEdit;

class TfmUWTypeLookupEdit : public QDialog
{
    Q_OBJECT

public:
    explicit TfmUWTypeLookupEdit(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmUWTypeLookupEdit() override;

    db::Table DBuwtypes; // UWTYPES in key order
    db::DataSetModel *Model = nullptr;
    QTableView *UWTypeGrid = nullptr;
    products::EqualButtonBar *ButtonPanel = nullptr;
    QPushButton *AddBtn = nullptr, *EditBtn = nullptr, *DeleteBtn = nullptr, *PrintBtn = nullptr,
                *CloseBtn = nullptr;

    void AddBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    void PrintBtnClick();

    // The type dialog the list opens: the support variant when RUVUR.INI is in the system folder.
    std::unique_ptr<TfmUWTypeEdit> createTypeDialog();

    // Where the report goes; tests print into memory.
    report::PrintOptions PrintSettings;
    const report::Document *lastReport() const;

private:
    void openTypeDialog(int mode);

    AppContext &m_ctx;
    std::unique_ptr<report::PrintJob> m_lastPrint;
};
