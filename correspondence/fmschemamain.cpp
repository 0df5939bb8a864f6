/*
 * Offers two buttons that each open a modal editor on top of this dialog. The schema editor starts
 * empty, while the mapping editor needs a schema file, so that one is picked first. Tag decides
 * which kind of target the mapping is for.
 */
#include "correspondence/fmschemamain.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "correspondence/fmmapedit.h"
#include "correspondence/fmschemaedit.h"
#include "platform/ui/footbuttons.h"
#include "shell/core/appcontext.h"

TfmSchemaMain::TfmSchemaMain(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmSchemaMain"));
    setWindowTitle(QStringLiteral("Schema and Mapping File Editor"));
    auto *layout = new QVBoxLayout(this);
    const auto buttons = ui::addFootButtons(this, layout, {.captions = {"&Schema Files", "&Mapping Files", "Close"},
                                                           .alignment = ui::FootAlignment::Fill, .firstIsDefault = false});
    // Taken by position, in the order of the captions above.
    SchemaBtn = buttons.at(0);
    MappingBtn = buttons.at(1);
    CloseBtn = buttons.at(2);
    connect(SchemaBtn, &QPushButton::clicked, this, &TfmSchemaMain::SchemaBtnClick);
    connect(MappingBtn, &QPushButton::clicked, this, &TfmSchemaMain::MappingBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(fontMetrics().averageCharWidth() * 50);
}

void TfmSchemaMain::SchemaBtnClick()
{
    TfmSchemaEdit dlg(m_ctx, this);
    dlg.exec();
}

void TfmSchemaMain::MappingBtnClick()
{
    const QString file = PickSchemaFile(m_ctx, this);
    // A cancelled file dialog ends here, before the mapping editor is built.
    if (file.isEmpty())
        return;
    // Tag is read at the click, so setting it after construction is early enough. Any value but
    // ClientFields means a list.
    TfmMapEdit dlg(m_ctx, file, Tag == ClientFields ? ImportKind::Clients : ImportKind::List, this);
    dlg.exec();
}
