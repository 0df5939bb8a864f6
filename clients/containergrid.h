#pragma once

// The grid of a person's or a product's document containers (CIMAGE rows) with its "Add", "Edit",
// "Delete" and "Open" buttons, as the client screen, the dependent editor and every product
// editor show it. The grid follows its owner row (a master-detail link on the owner's key) and,
// for a product, shows only the rows of the product's own document kind; a row added through its
// table gets the owner's key, the kind, ImageType 1 (PDF) and the moment it was made.
//
//   Containers = new TContainerGrid(ctx.dbPELK, this);
//   Containers->setOwner(&DBoasset, schema::ImageKind::OtherAssets);
//
// Adding, editing and opening a document go through the document windows, which the program's
// wiring names (they build on this grid); Delete asks first.

#include <functional>

#include <QWidget>

#include "shell/schema/codedvalues.h"

class QPushButton;
class QTableView;

namespace db {
class DataSet;
class DataSetModel;
class Database;
class Table;
}

// The "Type" text of a document kind: its label, "Agent Appointment" for 12, "ERROR!" for a kind
// that has none.
QString ContainerTypeText(int imageKind);

class TContainerGrid : public QWidget
{
    Q_OBJECT
public:
    TContainerGrid(db::Database &dbPELK, QWidget *parent = nullptr);
    ~TContainerGrid() override;

    // The owner row (positioned on the owner) and the kind of its documents. A product's grid
    // follows ClientID, DependentID and SequenceNo and shows its kind alone.
    void setOwner(db::DataSet *owner, schema::ImageKind kind);

    db::Table &DBcimage() { return *m_table; }
    QTableView *Grid = nullptr;
    QPushButton *AddBtn = nullptr, *EditBtn = nullptr, *DeleteBtn = nullptr, *OpenBtn = nullptr;

    // The container description dialog on the grid's table (mode 3 adds a row, 2 edits the
    // current one), and the opening of the current container's document. Unset, Add, Edit and
    // Open say that the document windows are missing.
    static inline std::function<void(db::Table &containers, int mode, QWidget *parent)> EditContainer;
    static inline std::function<void(db::Table &containers, QWidget *parent)> OpenContainer;

    // "Add" (tag 1) and "Edit" (tag 2).
    void AddClick(int tag);
    void DeleteClick();
    void OpenClick();

private:
    db::Table *m_table = nullptr;
    db::DataSetModel *m_model = nullptr;
    schema::ImageKind m_kind = schema::ImageKind::Client;
};
