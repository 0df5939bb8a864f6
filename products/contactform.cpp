/*
 * Lays out contact fields on a form panel, one row after another in a given column pair. Both
 * functions return the next free row, so a caller can pass one result on as the start of the next
 * block.
 */
#include "products/contactform.h"

#include "fieldnames/clientdata.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/formpanel.h"

namespace contactform {

int addAddress(ui::FormPanel &p, int row, int pair, const QString &zipCaption, const QString &cityCaption,
               ui::DBEdit **zip)
{
    p.addEdit(row++, pair, {QStringLiteral("Address 1"), COMPANY::Address1});
    p.addEdit(row++, pair, {QStringLiteral("Address 2"), COMPANY::Address2});
    p.addEdit(row++, pair, {cityCaption, COMPANY::City});
    p.addEdit(row++, pair, {QStringLiteral("State"), COMPANY::State, 3, QStringLiteral(">AA;_")});
    // Made separately from its row because the caller may want a pointer to it.
    ui::DBEdit *zipEdit = p.newEdit({{}, COMPANY::ZipCode, 6, QStringLiteral("99999;_")});
    p.put(row++, pair, zipCaption,
          {zipEdit, p.newLabel(QStringLiteral("+4")), p.newEdit({{}, COMPANY::PlusFour, 5, QStringLiteral("9999;_")})},
          ui::FormCell::packed());
    // Callers that do not need the edit pass null.
    if (zip)
        *zip = zipEdit;
    return row;
}

int addPhones(ui::FormPanel &p, int row, int pair, const QString &phoneCaption)
{
    const QString phones[] = {COMPANY::Phone1, COMPANY::Phone2, COMPANY::Phone3, COMPANY::Phone4};
    const QString exts[] = {COMPANY::Ext1, COMPANY::Ext2, COMPANY::Ext3, COMPANY::Ext4};
    // Captures `row` by reference, so each call moves down one row. Four phones and the fax take
    // five: starting at 2, the function returns 7.
    auto put = [&](const QString &caption, const QString &phone, const QString &ext) {
        p.put(row++, pair, caption,
              {p.newEdit({{}, phone, 13, PhoneMask}), p.newLabel(QStringLiteral("Ext")), p.newEdit({{}, ext, 7})},
              ui::FormCell::packed());
    };
    for (int i = 0; i < 4; ++i)
        put(phoneCaption + QString::number(i + 1), phones[i], exts[i]);
    put(QStringLiteral("Fax"), COMPANY::Fax, COMPANY::FaxExt);
    return row;
}

} // namespace contactform
