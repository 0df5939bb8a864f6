/*
 * Lays the cards out in a grid by hand: x steps from card to card, y from row to row, and a new
 * page starts when y passes the last row start. The heading is drawn through the report's page
 * header callback, while the card loop decides where pages end.
 */
#include "correspondence/imagecardreport.h"

#include <QRectF>

#include "platform/report/report.h"

namespace {

constexpr double CardPitch = 2.45;       // from one card's left edge to the next
constexpr double LastCardStart = 9.0;    // a card starting further right goes to the next row
constexpr double TextWidth = 2.0;
constexpr double FrameWidth = 1.25;
constexpr double FrameHeight = 1.85;
constexpr double FrameGap = 0.15;        // between the frame and the card's first line
constexpr double RowGap = 2.75;
constexpr double FirstRowTop = 4.0;      // first text line of a page's first row (first page)
constexpr double NextPageRowTop = 3.25;  // ... on the pages after it
constexpr double LastRowStart = 7.5;

const QString FontName = QStringLiteral("Arial");

void heading(report::Report &r, const QDate &today)
{
    r.home();
    r.setFont(FontName, 8);
    r.print(QStringLiteral("Page: %1").arg(r.pageNumber()));
    r.printRight(today.toString(QStringLiteral("M/d/yyyy")), r.marginRight());
    r.newLine();
    r.setFont(FontName, 12);
    r.setBold(true);
    r.printCenter(QStringLiteral("Image Containers Report"), r.pageWidth() / 2);
    r.newLine();
    r.setFont(FontName, 8);
}

} // namespace

void PrintContainerCards(report::Report &r, const QList<ContainerCard> &cards, const QDate &today)
{
    // An automatic break inside a card would part the frame from its text, so the loop starts new
    // pages itself.
    r.setAutoPageBreak(false);
    r.setPageHeader([today](report::Report &page) { heading(page, today); });
    r.status().setGaugeMin(0);
    r.status().setGaugeMax(cards.size());
    r.setFont(FontName, 8);
    const double line = r.lineHeight();
    double x = r.leftMargin();
    double y = FirstRowTop;
    for (int i = 0; i < cards.size(); ++i) {
        if (x > LastCardStart) {
            x = r.leftMargin();
            // Five text lines and RowGap make up a row. With a line height of 0.125 the second row
            // starts at 4.0 + 0.625 + 2.75 = 7.375, within 7.5; a third would start at 10.75 and
            // moves to a new page at 3.25.
            y += 2 * line + 3 * line + RowGap;
            if (y > LastRowStart) {
                r.newPage();
                r.setFont(FontName, 8);
                y = NextPageRowTop;
            }
        }
        r.status().setInfoText(QStringLiteral("Printing record: %1 of %2").arg(i + 1).arg(cards.size()));
        const ContainerCard &card = cards[i];
        r.gotoXY(x, y);
        const double textTop = r.lineTop();
        // y is the text's position, so the frame reaches upward: its top lies 0.15 + 1.85 = 2.0
        // above the first line.
        r.box(QRectF(x, textTop - FrameGap - FrameHeight, FrameWidth, FrameHeight));
        for (const QString &text : {card.type, card.description, card.keyWords}) {
            r.printInBox(text, x, TextWidth, report::Align::Left);
            r.gotoXY(x, r.yPos() + line);
        }
        r.status().stepGauge();
        x += CardPitch;
    }
}
