#pragma once

// "Image Containers Report": the containers of the imaging browser's list as cards, four to a
// row on landscape pages: a blank frame where a picture of the document would go, and under it
// the type, the description and the key words. The browser prints at most ContainerCardLimit
// cards; a longer list asks for a filter first.

#include <QDate>
#include <QList>
#include <QString>

namespace report {
class Report;
}

constexpr int ContainerCardLimit = 200;

struct ContainerCard
{
    QString type;
    QString description;
    QString keyWords;
};

// Prints the cards on `r` (a landscape page, from its first page), dated `today`; the report's
// status gets "Printing record: n of count" and a step per card.
void PrintContainerCards(report::Report &r, const QList<ContainerCard> &cards, const QDate &today);
