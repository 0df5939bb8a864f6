/*
 * Reads one label or envelope style by name from the system database and copies its measurements
 * into plain members. Each constructor opens its table through openStyleTable, which places the
 * cursor on the named style, and then reads the fields of that row. Because an unknown name leaves
 * the cursor on the first style, the caller gets that style's sizes and no error.
 */
#include "shell/printstyles.h"

#include "platform/db/table.h"
#include "shell/schema/codedvalues.h"

namespace {

std::unique_ptr<db::Table> openStyleTable(db::Database &systemDb, const QString &table, const QString &styleName)
{
    auto t = std::make_unique<db::Table>(systemDb, table);
    t->setIndexName(QStringLiteral("idxPrimaryKey"));
    t->setReadOnly(true);
    t->open();
    t->findKey({styleName}); // not found: the cursor stays on the first style
    return t;
}

float floatOf(db::Table &t, const char *field)
{
    return float(t.field(QString::fromLatin1(field)).asFloat());
}

} // namespace

TLabelStyle::TLabelStyle(db::Database &systemDb, const QString &styleName)
    : m_table(openStyleTable(systemDb, QStringLiteral("LABELS"), styleName))
{
    db::Table &t = *m_table;
    // With no row to read, the members keep the values they had before this body ran.
    if (t.isEmpty())
        return;
    LabelType = qint16(t.field(QStringLiteral("LabelType")).asInteger());
    NumberDown = t.field(QStringLiteral("NumberDown")).asInteger();
    NumberAcross = t.field(QStringLiteral("NumberAcross")).asInteger();
    LabelHeight = floatOf(t, "LabelHeight");
    LabelWidth = floatOf(t, "LabelWidth");
    TopMargin = floatOf(t, "TopMargin");
    SideMargins = floatOf(t, "SideMargins");
    HorizPitch = floatOf(t, "HorizPitch");
    VertPitch = floatOf(t, "VertPitch");
}

// Defaulted here, where db::Table is a complete type, as deleting it through the unique_ptr
// requires.
TLabelStyle::~TLabelStyle() = default;

TEnvelopeStyle::TEnvelopeStyle(db::Database &systemDb, const QString &styleName)
    : m_table(openStyleTable(systemDb, QStringLiteral("ENVELOPE"), styleName))
{
    db::Table &t = *m_table;
    if (t.isEmpty())
        return;
    Width = floatOf(t, "Width");
    Height = floatOf(t, "Height");
    ReturnFromLeft = floatOf(t, "ReturnFromLeft");
    ReturnFromTop = floatOf(t, "ReturnFromTop");
    DeliveryFromLeft = floatOf(t, "DeliveryFromLeft");
    DeliveryFromTop = floatOf(t, "DeliveryFromTop");
}

TEnvelopeStyle::~TEnvelopeStyle() = default;

QString LabelTypeText(int labelType)
{
    return schema::codeText(schema::LabelTypes, QString::number(labelType));
}
