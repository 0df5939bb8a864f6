#pragma once

// "Schema and Mapping File Editor": the door to the schema file editor and to the mapping file
// editor for list targets (Tag 0) or client targets (Tag 1).
//
//   TfmSchemaMain dlg(ctx, this);
//   dlg.Tag = TfmSchemaMain::ClientFields;
//   dlg.exec();

#include <QDialog>

class AppContext;
class QPushButton;

class TfmSchemaMain : public QDialog
{
    Q_OBJECT
public:
    enum { ListFields = 0, ClientFields = 1 };

    explicit TfmSchemaMain(AppContext &ctx, QWidget *parent = nullptr);

    int Tag = ListFields;
    QPushButton *SchemaBtn = nullptr;   // "&Schema Files"
    QPushButton *MappingBtn = nullptr;  // "&Mapping Files"
    QPushButton *CloseBtn = nullptr;

private:
    AppContext &m_ctx;
    void SchemaBtnClick();
    void MappingBtnClick();
};
