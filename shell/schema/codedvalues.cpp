/*
 * Turns stored codes into table names, labels and list entries, and back where a reverse lookup
 * exists. Product kinds and table names share one table, searched linearly in both directions. The
 * code and text lists are built from the same constexpr sets in the same order, so an index into
 * one list of a pair fits the other. Nothing is cached or modified: each call builds its result
 * afresh.
 */
#include "shell/schema/codedvalues.h"

namespace schema {

namespace {

struct KindTable
{
    ProductKind kind;
    const char *table;
};

constexpr KindTable ProductTables[] = {
    {ProductKind::Policy, "POLICY"},
    {ProductKind::Annuity, "ANNUITY"},
    {ProductKind::Stock, "STOCK"},
    {ProductKind::VariableAnnuity, "VANN"},
    {ProductKind::VariableLife, "VLIFE"},
    {ProductKind::OtherAssets, "OASSETS"},
    {ProductKind::AgentAppointment, "AGENTAPP"},
};

// A main-window list pair: an empty first entry, then the set.
template<std::size_t N>
QStringList withEmptyFirst(const std::array<CodeText, N> &set, bool texts)
{
    QStringList out{QString()};
    out << (texts ? textsOf(set) : codesOf(set));
    return out;
}

} // namespace

QString productTableName(ProductKind kind)
{
    for (const KindTable &entry : ProductTables)
        if (entry.kind == kind)
            return QString::fromLatin1(entry.table);
    return {};
}

// `kind` may be null when only the yes/no answer matters; it is left untouched when no table
// matches.
bool productKindOfTable(const QString &tableName, ProductKind *kind)
{
    for (const KindTable &entry : ProductTables) {
        if (tableName.compare(QLatin1String(entry.table), Qt::CaseInsensitive) == 0) {
            if (kind)
                *kind = entry.kind;
            return true;
        }
    }
    return false;
}

ImageKind imageKindOf(ProductKind kind)
{
    if (kind == ProductKind::OtherAssets)
        return ImageKind::OtherAssets;
    // Stock (3) becomes 4 and AgentAppointment (11) becomes 12; without the test above,
    // OtherAssets would become 11 instead of 10.
    return ImageKind(int(kind) + 1);
}

QStringList ImageTypeStrings()
{
    // The empty strings hold positions 7 to 9, so that "Other Assets" lands on index 10.
    return {
        QStringLiteral("Client"),  QStringLiteral("Dep/Emp"),    QStringLiteral("Policy"),
        QStringLiteral("Annuity"), QStringLiteral("Stock/Fund"), QStringLiteral("V. Annuity"),
        QStringLiteral("V. Life"), QString(),                    QString(),
        QString(),                 QStringLiteral("Other Assets"),
    };
}

QString imageTypeText(int kind)
{
    const QStringList labels = ImageTypeStrings();
    // The list has 11 entries, so 12 and negative kinds give an empty text instead of an
    // out-of-range read.
    return kind >= 0 && kind < labels.size() ? labels.at(kind) : QString();
}

QStringList IraTypeChars()
{
    return withEmptyFirst(IraTypes, false);
}

QStringList IraTypeStrings()
{
    // The empty entry shifts the set by one, so index 1 is code "0"; this relies on "0" staying
    // first in IraTypes.
    QStringList out = withEmptyFirst(IraTypes, true);
    // The main window's list names the non-qualified code from the IRA side.
    out[1] = QStringLiteral("Not An IRA");
    return out;
}

QStringList PolicyStatusChars()
{
    return codesOf(PolicyStatuses);
}

QStringList PolicyStatusStrings()
{
    return textsOf(PolicyStatuses);
}

QStringList ProductStatusChars()
{
    return codesOf(ProductStatuses);
}

QStringList ProductStatusStrings()
{
    return textsOf(ProductStatuses);
}

int userLevelOf(const QString &levelText)
{
    bool ok = false;
    // Numbers too large for an int also fail here and yield 999.
    const int level = levelText.toInt(&ok);
    return ok ? level : UserLevelNotANumber;
}

QString LeadTimeText(int code)
{
    return schema::activityCodeText(schema::ActivityLeadTimes, code);
}

QString ActivityTypeText(int code)
{
    return schema::activityCodeText(schema::ActivityTypes, code);
}

QString PriorityText(int code)
{
    return schema::activityCodeText(schema::ActivityPriorities, code);
}

QString ActivityStatusText(int code)
{
    return schema::activityCodeText(schema::ActivityStatuses, code);
}

QString DurationText(int minutes)
{
    // Exactly 60 gives "1 hr 0 min"; zero and negative values take the minutes-only form.
    if (minutes >= 60)
        return QStringLiteral("%1 hr %2 min").arg(minutes / 60).arg(minutes % 60);
    return QString::number(minutes) + QStringLiteral(" min");
}

} // namespace schema
