#include "products/producteditor.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "products/core/productcommands.h"
#include "products/fmproducte1.h"
#include "shell/core/appcontext.h"

TProductEditor::TProductEditor(AppContext &ctx, const QString &caption, const QString &storageSection, QWidget *parent)
    : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(caption);
    m_storage = ui::attachPlacement(this, storageSection);
}

TProductEditor::~TProductEditor() = default;

void TProductEditor::addFootRow(QBoxLayout *layout)
{
    std::tie(OKBtn, CancelBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("&Save"), QStringLiteral("&Cancel"));
    OKBtn->setToolTip(QStringLiteral("Save Changes & Close"));
    CancelBtn->setToolTip(QStringLiteral("Cancel Changes & Close"));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    updateSave();
}

void TProductEditor::setMaster(db::Table *row)
{
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = row;
    if (row) {
        connect(row, &db::DataSet::stateChanged, this, &TProductEditor::updateSave);
        bindMaster(*row);
    }
    updateSave();
}

void TProductEditor::updateSave()
{
    if (OKBtn)
        OKBtn->setEnabled(m_master && m_master->isEditing());
}

void TProductEditor::detailRowStored()
{
    ListChanged = true;
    if (CancelBtn)
        CancelBtn->setEnabled(false);
}

bool TProductEditor::cancelAsks() const
{
    return m_master && (m_master->isEditing() || m_master->isModified());
}

void TProductEditor::reject()
{
    // Once a detail row is stored the product must be saved with it.
    if (CancelBtn && !CancelBtn->isEnabled())
        return;
    if (cancelAsks() && !ui::askYesNo(QStringLiteral("Discard Changes?"), this))
        return;
    QDialog::reject();
}

QStringList PaymentModeTexts()
{
    QStringList out;
    for (std::string_view m : schema::PaymentModes)
        out << QString::fromLatin1(m.data(), qsizetype(m.size()));
    return out;
}

void TProductEditor::done(int result)
{
    if (m_storage)
        m_storage->savePlacement();
    QDialog::done(result);
}

bool RunProductEditor(TfmProductE1 &host, TProductEditor &editor, products::ProductKind kind, int mode)
{
    db::Table &table = host.productTable(kind);
    const products::ProductKey key{table.field(POLICY::ClientID).asInteger(), table.field(POLICY::DependentID).asInteger(),
                                   kind, table.field(POLICY::SequenceNo).asInteger()};
    try {
        table.edit();
        editor.EditMode = mode;
        editor.setMaster(&table);
        editor.setWindowTitle(editor.windowTitle() + QStringLiteral(" - ")
                              + host.DBlclient.field(LCLIENT::SearchName).asString());
    } catch (const db::Error &e) {
        ui::showError(e.message(), &host);
        if (table.isEditing())
            table.cancel();
        return false;
    }
    const bool saved = editor.exec() == QDialog::Accepted;
    editor.setMaster(nullptr);
    try {
        if (saved) {
            table.post();
            host.ClientID = table.field(POLICY::ClientID).asInteger();
            host.DependentID = table.field(POLICY::DependentID).asInteger();
            host.SequenceNo = table.field(POLICY::SequenceNo).asInteger();
            host.RebuildProductList();
            host.SelectProduct(host.SequenceNo, kind);
            return true;
        }
        if (table.isEditing())
            table.cancel();
        if (mode == EditModeNew) {
            products::DeleteProduct(table.database(), key);
            table.refresh();
        }
        if (editor.ListChanged || mode == EditModeNew)
            host.RebuildProductList();
    } catch (const db::Error &e) {
        ui::showError(e.message(), &host);
    }
    return false;
}
