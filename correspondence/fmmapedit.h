#pragma once

// The mapping file editor: which column of the import file goes into which target field. The
// import fields are the schema file's columns; the maps are the lines of the mapping file beside
// it (same name, .MAP), written back whole by Save.
//
//   TfmMapEdit dlg(ctx, schemaPath, ImportKind::Clients, this);
//   dlg.exec();

#include <QDialog>

#include "correspondence/csvimport.h"

class AppContext;
class QListWidget;
class QPushButton;
class QSplitter;

namespace ui {
class FormStorage;
}

class TfmMapEdit : public QDialog
{
    Q_OBJECT
public:
    TfmMapEdit(AppContext &ctx, const QString &schemaPath, ImportKind kind, QWidget *parent = nullptr);

    QListWidget *TargetList = nullptr;      // "&Mass Mailing Fields" or "Cl&ient Fields"
    QListWidget *ImportFieldList = nullptr; // "&Import Fields"
    QListWidget *MapList = nullptr;         // "&Field Maps"
    QPushButton *AddBtn = nullptr, *RemoveBtn = nullptr, *EditBtn = nullptr, *SaveBtn = nullptr, *CloseBtn = nullptr;
    QSplitter *Splitter = nullptr;

    QString MappingPath() const { return m_mappingPath; }
    QStringList mapLines() const;

    void AddBtnClick();
    void RemoveBtnClick();
    void EditBtnClick();
    bool SaveBtnClick();

private:
    AppContext &m_ctx;
    QString m_mappingPath;
    ui::FormStorage *m_storage = nullptr;
    void keepPanelSizes();
};
