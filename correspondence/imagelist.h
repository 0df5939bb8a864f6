#pragma once

// The imaging browser's list: every container of every person (LCLIENT joined to CIMAGE on the
// person's key; a container whose person is missing is not listed), narrowed by the filter's
// patterns and type and put in the order the browser's column titles chose. Patterns are LIKE
// patterns exactly as typed ("%" any run of characters, "_" any one character), passed as
// bound values; SQLite's LIKE ignores letter case for A to Z only.

#include <QString>
#include <QVariantMap>

struct ImageListFilter
{
    QString name;         // SearchName LIKE
    QString description;  // ImageDesc LIKE
    QString keyWords;     // KeyWords LIKE
    int typePosition = 0; // the type list's position: 0 any, then the kinds in the list's order

    bool isSet() const;
};

// The types of the filter list, in order: "<No Filter>", "Client", ... "Other Assets".
QStringList ImageFilterTypeTexts();
// The kind code a type position selects; -1 for "<No Filter>".
int ImageFilterTypeCode(int position);

enum class ImageListColumn { Type, Description };

struct ImageListOrder
{
    bool byName = true;                  // the "&Name" button is down
    ImageListColumn column = ImageListColumn::Description;
    bool descending = false;             // of `column`
    bool initial = true;                 // the order the window opens with
};

struct ImageListQuery
{
    QString sql;
    QVariantMap params;
};

ImageListQuery BuildImageListQuery(const ImageListFilter &filter, const ImageListOrder &order);

// The list's "Type" text: the kind's label, or the code's digits when it has none.
QString ImageListTypeText(int kind);
