/*
 * Turns the browser's filter and sort choices into one SQL text with its bound values, and
 * supplies the type texts that go with them. TypeCodes ties the parts together: a position in the
 * type list is an index into it, so texts and codes stay in step as long as both are taken from
 * it.
 */
#include "correspondence/imagelist.h"

#include <iterator>

#include <QStringList>

#include "shell/schema/codedvalues.h"

namespace {

using schema::ImageKind;

// "Other Assets" selects the kind the program stores for them (10).
const int TypeCodes[] = {-1,
                         int(ImageKind::Client),
                         int(ImageKind::Dependent),
                         int(ImageKind::Policy),
                         int(ImageKind::Annuity),
                         int(ImageKind::Stock),
                         int(ImageKind::VariableAnnuity),
                         int(ImageKind::VariableLife),
                         int(ImageKind::OtherAssets)};

} // namespace

bool ImageListFilter::isSet() const
{
    return !name.isEmpty() || !description.isEmpty() || !keyWords.isEmpty() || typePosition > 0;
}

QStringList ImageFilterTypeTexts()
{
    QStringList texts{QStringLiteral("<No Filter>")};
    for (int i = 1; i < int(std::size(TypeCodes)); ++i)
        texts << schema::imageTypeText(TypeCodes[i]);
    return texts;
}

// The array has nine entries, so positions 1 to 8 give a kind. 0, a negative position or 9 and up
// give -1, which BuildImageListQuery takes as no type condition.
int ImageFilterTypeCode(int position)
{
    return position > 0 && position < int(std::size(TypeCodes)) ? TypeCodes[position] : -1;
}

ImageListQuery BuildImageListQuery(const ImageListFilter &filter, const ImageListOrder &order)
{
    ImageListQuery q;
    q.sql = QStringLiteral("SELECT L.ClientID, L.DependentID, L.SearchName, C.SequenceNo, C.ImageDesc, C.FileType, "
                           "C.ImageType, C.ImageDate, C.KeyWords FROM LCLIENT L JOIN CIMAGE C "
                           "ON C.ClientID = L.ClientID AND C.DependentID = L.DependentID");
    // Each filter part that is set adds its condition and its bound value together. A description
    // pattern "Will%" alone gives "WHERE C.ImageDesc LIKE :Description"; with no part set there is
    // no WHERE.
    QStringList where;
    if (!filter.name.isEmpty()) {
        where << QStringLiteral("L.SearchName LIKE :Name");
        q.params.insert(QStringLiteral("Name"), filter.name);
    }
    if (!filter.description.isEmpty()) {
        where << QStringLiteral("C.ImageDesc LIKE :Description");
        q.params.insert(QStringLiteral("Description"), filter.description);
    }
    if (!filter.keyWords.isEmpty()) {
        where << QStringLiteral("C.KeyWords LIKE :KeyWords");
        q.params.insert(QStringLiteral("KeyWords"), filter.keyWords);
    }
    const int code = ImageFilterTypeCode(filter.typePosition);
    if (code >= 0) {
        where << QStringLiteral("C.FileType = :FileType");
        q.params.insert(QStringLiteral("FileType"), code);
    }
    if (!where.isEmpty())
        q.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));

    // Column names come from this fixed list only.
    const QString column = order.column == ImageListColumn::Type ? QStringLiteral("C.FileType") : QStringLiteral("C.ImageDesc");
    const QString sorted = column + (order.descending ? QStringLiteral(" DESC") : QString());
    // The initial order ignores `column` and `descending`. After that, sorting by type descending
    // gives "L.SearchName, C.FileType DESC" with byName on and "C.FileType DESC, L.SearchName"
    // with it off; the name itself stays ascending.
    if (order.initial)
        q.sql += order.byName ? QStringLiteral(" ORDER BY L.SearchName, C.ImageDesc") : QStringLiteral(" ORDER BY C.ImageDesc, L.SearchName");
    else if (order.byName)
        q.sql += QStringLiteral(" ORDER BY L.SearchName, ") + sorted;
    else
        q.sql += QStringLiteral(" ORDER BY ") + sorted + QStringLiteral(", L.SearchName");
    return q;
}

QString ImageListTypeText(int kind)
{
    const QString label = schema::imageTypeText(kind);
    return label.isEmpty() ? QString::number(kind) : label;
}
