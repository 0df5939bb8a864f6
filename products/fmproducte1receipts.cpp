// The Control Center's receipt commands: "Chec&ks" (the current product's records) and the
// "&New" menu's "Check Receipt/Disbursement" (one record added at once).

#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/messages.h"
#include "products/fmpaymentedit.h"
#include "products/fmpaymentsview.h"
#include "products/fmproducte1.h"
#include "shell/core/appcontext.h"

namespace {

// The refusals both commands share; the product's owner when it may have records.
std::optional<ReceiptOwner> receiptOwner(const products::ProductRow *row, QWidget *parent)
{
    // The kind is read only when there is a row, so an empty list falls through to the second
    // refusal. Either way the message is shown here and the callers just stop on nullopt.
    if (row && (row->kind() == products::ProductKind::OtherAssets || row->kind() == products::ProductKind::AgentAppointment)) {
        ui::showInformation(QStringLiteral("Check Receipts/Disbursements not available for\nthe product type selected"),
                            parent);
        return std::nullopt;
    }
    if (!row) {
        ui::showError(QStringLiteral("Empty Product List"), parent);
        return std::nullopt;
    }
    return ReceiptOwner{row->ID, row->Dep, row->Seq, row->Typ, row->Number};
}

// PCRD opened on the product's records only: its key and its kind.
void openRecords(db::Table &pcrd, const ReceiptOwner &owner)
{
    // Index and open come first because the range is set on the key of the open table. Both ends
    // of the range are equal, so client 12, dependent 0, sequence 3 admits just that key. The kind
    // is not in the range, so the filter keeps out records with the same three numbers but another
    // FileType.
    pcrd.setIndexName(QStringLiteral("idxPrimaryKey"));
    pcrd.open();
    pcrd.setRange({owner.clientId, owner.dependentId, owner.sequenceNo},
                  {owner.clientId, owner.dependentId, owner.sequenceNo});
    pcrd.setFilter(QStringLiteral("FileType = :Kind"), {{QStringLiteral("Kind"), owner.fileType}});
    pcrd.first();
}

} // namespace

QString TfmProductE1::receiptHeading(const QString &number)
{
    // With the person table closed or empty the name stays blank, so number 4711 gives "4711 - ".
    const QString searchName =
        DBlclient.isActive() && !DBlclient.isEmpty() ? DBlclient.field(LCLIENT::SearchName).asString() : QString();
    return number + QStringLiteral(" - ") + searchName;
}

// On a returned owner, pcrd is open, limited to that product and on its first record; on nullopt
// the user has already seen the reason.
std::optional<ReceiptOwner> TfmProductE1::openReceipts(db::Table &pcrd)
{
    std::optional<ReceiptOwner> owner = receiptOwner(currentProduct(), this);
    if (!owner)
        return std::nullopt;
    try {
        openRecords(pcrd, *owner);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return std::nullopt;
    }
    return owner;
}

// The table is declared before the view that works on it and exec blocks, so it outlives the view.
void TfmProductE1::CRDBtnClick()
{
    db::Table pcrd(m_ctx.dbPELK, QStringLiteral("PCRD"));
    if (const std::optional<ReceiptOwner> owner = openReceipts(pcrd)) {
        TfmPaymentsView view(m_ctx, pcrd, *owner, receiptHeading(owner->number), this);
        view.exec();
    }
}

void TfmProductE1::NewReceiptClick()
{
    db::Table pcrd(m_ctx.dbPELK, QStringLiteral("PCRD"));
    if (const std::optional<ReceiptOwner> owner = openReceipts(pcrd))
        EditReceipt(m_ctx, this, pcrd, 1, *owner, receiptHeading(owner->number));
}
