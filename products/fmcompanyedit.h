#pragma once

// The product companies ("Company Information"): the rows of COMPANY, whose names fill the
// company lookups, kept through a record navigator with a search that moves to the nearest name
// as it is typed. A tool window of the main window that exists at most once.

#include <QWidget>

#include "platform/db/table.h"

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace ui {
class ControlScaling;
class DBEdit;
class DBNavigator;
class FormPanel;
class FormStorage;
} // namespace ui

class AppContext;

class TfmCompanyEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TfmCompanyEdit(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmCompanyEdit() override;

    db::Table DBcompany;
    ui::DBNavigator *Navigator = nullptr;
    QLineEdit *SearchEdit = nullptr;
    QPushButton *CloseBtn = nullptr;
    QTabWidget *Notebook = nullptr;
    ui::FormPanel *PanelGeneral = nullptr, *PanelMore = nullptr;
    ui::DBEdit *db_name = nullptr, *db_zipcode = nullptr;
    ui::ControlScaling *Scaling = nullptr;

    // Moves to the first company whose name is at or after the search text.
    void SearchEditChange();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ui::FormStorage *m_storage = nullptr;
};
