/*
 * Reads one label or envelope style from its table into plain numbers while a style object is
 * being built. Both constructors go through one opener, which places a read-only table on the
 * named row and reports whether the name matched; they then copy the fields of the current row.
 * The object keeps that table, so the row stays reachable through it.
 */
#include "shell/core/printstyles.h"

#include "fieldnames/system.h"
#include "platform/db/table.h"
#include "shell/schema/codedvalues.h"

namespace {

std::unique_ptr<db::Table> openStyleTable(db::Database &systemDb, const QString &table, const QString &styleName, bool &found)
{
    auto t = std::make_unique<db::Table>(systemDb, table);
    t->setIndexName(QStringLiteral("idxPrimaryKey"));
    t->setReadOnly(true);
    t->open();
    found = t->findKey({styleName}); // not found: the cursor stays on the first style
    return t;
}

float floatOf(db::Table &t, const QString &field)
{
    return float(t.field(field).asFloat());
}

} // namespace

// Found is declared before m_table, so its default of false is set first and the opener's result
// then replaces it. Declared the other way round, the default would wipe out the result.
TLabelStyle::TLabelStyle(db::Database &systemDb, const QString &styleName)
    : m_table(openStyleTable(systemDb, QStringLiteral("LABELS"), styleName, Found))
{
    db::Table &t = *m_table;
    if (t.isEmpty())
        return;
    LabelType = qint16(t.field(LABELS::LabelType).asInteger());
    NumberDown = t.field(LABELS::NumberDown).asInteger();
    NumberAcross = t.field(LABELS::NumberAcross).asInteger();
    LabelHeight = floatOf(t, LABELS::LabelHeight);
    LabelWidth = floatOf(t, LABELS::LabelWidth);
    TopMargin = floatOf(t, LABELS::TopMargin);
    SideMargins = floatOf(t, LABELS::SideMargins);
    HorizPitch = floatOf(t, LABELS::HorizPitch);
    VertPitch = floatOf(t, LABELS::VertPitch);
}

// Defined here, where db::Table is a complete type: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
TLabelStyle::~TLabelStyle() = default;

TEnvelopeStyle::TEnvelopeStyle(db::Database &systemDb, const QString &styleName)
    : m_table(openStyleTable(systemDb, QStringLiteral("ENVELOPE"), styleName, Found))
{
    db::Table &t = *m_table;
    if (t.isEmpty())
        return;
    Width = floatOf(t, ENVELOPE::Width);
    Height = floatOf(t, ENVELOPE::Height);
    ReturnFromLeft = floatOf(t, ENVELOPE::ReturnFromLeft);
    ReturnFromTop = floatOf(t, ENVELOPE::ReturnFromTop);
    DeliveryFromLeft = floatOf(t, ENVELOPE::DeliveryFromLeft);
    DeliveryFromTop = floatOf(t, ENVELOPE::DeliveryFromTop);
}

TEnvelopeStyle::~TEnvelopeStyle() = default;

QString LabelTypeText(int labelType)
{
    return schema::codeText(schema::LabelTypes, QString::number(labelType));
}
