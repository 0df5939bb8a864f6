// Fund performance comparison: which prices make a fund's line (both days of the range count),
// the list search, deleting a line by clicking it, the bitmap, the printed page, the kept
// settings and the Report Center's item that opens it.

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeAxis>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QValueAxis>

#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "reportcenter/frmfundcompare.h"
#include "reportcenter/frmmain.h"
#include "reportcenter/tests/rctesting.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/screenshot.h"
#include "testsupport/support/scriptedmessages.h"

using namespace reportcenter;

namespace {

// Text that is not a date in the form 2024-02-29 gives an invalid date, not an error.
QDate d(const char *iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// Funds in key order: 023135106(AMZ), 123456789(F1), 123456789(F2), 12X000001(Q), AB1234567(LOW).
// F1 has month-end prices from January to April 2024, F2 two of its own; Q has none.
struct Funds : rctest::Databases
{
    Funds()
    {
        // The rows go in out of key order, so the order of the grid cannot come from the order of
        // the table. The tests choose funds by grid row: 0 is AMZ, 1 is F1, 2 is F2, 3 is Q and 4
        // is LOW. The first pair is written with its type because the bare braces after it have
        // none to deduce.
        for (const auto &[cusip, code] : {std::pair{"AB1234567", "LOW"}, {"123456789", "F2"}, {"023135106", "AMZ"},
                                          {"12X000001", "Q"}, {"123456789", "F1"}})
            addRow(ctx.dbPELK, QStringLiteral("CUSIP"),
                   {{QStringLiteral("CUSIP"), QString::fromLatin1(cusip)}, {QStringLiteral("FundCode"), QString::fromLatin1(code)}});
        price("123456789", "F1", "2024-01-31", 10.0);
        price("123456789", "F1", "2024-02-29", 10.5);
        price("123456789", "F1", "2024-03-28", 11.25);
        price("123456789", "F1", "2024-04-30", 10.75);
        price("123456789", "F2", "2024-02-29", 20.0);
        price("123456789", "F2", "2024-03-28", 19.0);
        // AMZ has a single price, which the test of a one-day range draws.
        price("023135106", "AMZ", "2024-03-01", 150.0);
    }
    // A price belongs to the CUSIP and the fund code together. F1 and F2 share a CUSIP, so a
    // search by CUSIP alone would mix their prices.
    void price(const char *cusip, const char *code, const char *date, double nav)
    {
        addRow(ctx.dbPELK, QStringLiteral("VYKSPHST"),
               {{QStringLiteral("CUSIP"), QString::fromLatin1(cusip)},
                {QStringLiteral("FundCode"), QString::fromLatin1(code)},
                {QStringLiteral("PriceDate"), d(date)},
                {QStringLiteral("Nav"), nav}});
    }
};

// Writes each price as date=value, so a failed comparison can be read. QString::number leaves out
// trailing zeros: 10.0 becomes "2024-01-31=10".
QStringList pricesText(const QList<FundPrice> &prices)
{
    QStringList out;
    for (const FundPrice &p : prices)
        out << p.date.toString(Qt::ISODate) + QLatin1Char('=') + QString::number(p.nav);
    return out;
}

// The chart keeps a date as milliseconds since 1970 in x. Turning it back into a date gives the
// same form as pricesText, so both tests can state their expectations alike.
QStringList pointsText(const QLineSeries *s)
{
    QStringList out;
    for (const QPointF &p : s->points())
        out << QDateTime::fromMSecsSinceEpoch(qint64(p.x())).date().toString(Qt::ISODate) + QLatin1Char('=')
                   + QString::number(p.y());
    return out;
}

// The window over the funds, showing, with the range set and a fund chosen by its row.
struct Window : Funds
{
    Window()
    {
        w = std::make_unique<TfrmFundCompare>(ctx);
        w->PrintOutput.destination = report::Destination::Memory;
        w->PrintOutput.showStatus = false;
        w->show();
        // The clicks and point positions in these tests need a window that is laid out and on
        // screen. EXPECT is used because ASSERT returns from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void range(const char *from, const char *to)
    {
        w->startDate->setDate(d(from));
        w->endDate->setDate(d(to));
    }
    // The line is made from the range as it stands at the click, so range() has to come first.
    void add(int row)
    {
        w->prodGrid->selectRow(row);
        w->cmdAddToGraph->click();
    }
    // Columns 0 and 1 are the CUSIP and the fund code, giving "123456789/F1". Both are needed, as
    // two rows share that CUSIP.
    QString currentFund() const
    {
        const QModelIndex i = w->prodGrid->currentIndex();
        return w->prodGrid->model()->index(i.row(), 0).data().toString() + QLatin1Char('/')
               + w->prodGrid->model()->index(i.row(), 1).data().toString();
    }
    // Where a point of a line is on the screen (the chart view's coordinates).
    QPoint onScreen(QLineSeries *s, int point) const
    {
        // A point takes three steps to the screen: from its date and price to the chart, from the
        // chart to the scene, and from the scene to the view.
        const QPointF inChart = w->cChart->mapToPosition(s->points().at(point), s);
        return w->chartView->mapFromScene(w->cChart->mapToScene(inChart));
    }

    // Declared before the window, so it is destroyed after it and still takes any message shown
    // while the window goes away.
    testsupport::ScriptedMessages msgs;
    std::unique_ptr<TfrmFundCompare> w;
};

TEST(FundPrices, BothDaysOfTheRangeCountAndOnlyTheFundsOwnPricesInDateOrder)
{
    Funds f;
    // Both bounds count: 29 February to 29 February gives the one price of that day. A start after
    // the end gives nothing, as the dates are not swapped. The CUSIP with a quote and OR would
    // find every price if it became part of the statement; bound as a value it finds none.
    const struct
    {
        const char *name;
        const char *cusip;
        const char *code;
        const char *from;
        const char *to;
        QStringList expected;
    } cases[] = {
        {"the whole history, in date order", "123456789", "F1", "2024-01-01", "2024-12-31",
         {"2024-01-31=10", "2024-02-29=10.5", "2024-03-28=11.25", "2024-04-30=10.75"}},
        {"prices on both bounds", "123456789", "F1", "2024-01-31", "2024-04-30",
         {"2024-01-31=10", "2024-02-29=10.5", "2024-03-28=11.25", "2024-04-30=10.75"}},
        {"a one-day range on a price day", "123456789", "F1", "2024-02-29", "2024-02-29", {"2024-02-29=10.5"}},
        {"a one-day range without a price", "123456789", "F1", "2024-02-28", "2024-02-28", {}},
        {"the same CUSIP's other fund code", "123456789", "F2", "2024-01-01", "2024-12-31",
         {"2024-02-29=20", "2024-03-28=19"}},
        {"a start after the end", "123456789", "F1", "2024-04-30", "2024-01-31", {}},
        {"a fund without prices", "12X000001", "Q", "2000-01-01", "2030-12-31", {}},
        {"a CUSIP that reads as SQL stays a value", "' OR 1=1 --", "F1", "2000-01-01", "2030-12-31", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The history is asked for directly, without a window, so these cases test the query
        // alone.
        EXPECT_EQ(pricesText(FundPriceHistory(f.ctx.dbPELK, QString::fromLatin1(c.cusip), QString::fromLatin1(c.code),
                                              d(c.from), d(c.to))),
                  c.expected);
    }
}

TEST(FundCompareWindow, EachAddIsALineOfTheFundsPricesInTheRange)
{
    Window t;
    EXPECT_EQ(t.w->windowTitle(), "Fund Performance Comparison");
    EXPECT_EQ(t.w->cChart->title(), "Performance History");
    // The later steps choose funds by row number, so the test stops here if the grid does not hold
    // the five funds.
    ASSERT_EQ(t.w->prodGrid->model()->rowCount(), 5);
    EXPECT_EQ(t.w->prodGrid->model()->headerData(1, Qt::Horizontal).toString(), "Fund Code");

    // The range begins on the day of F1's second price, so the line has three of its four points
    // and 31 January is left out.
    t.range("2024-02-29", "2024-04-30");
    t.add(1);
    ASSERT_EQ(t.w->fundSeries().size(), 1);
    QLineSeries *first = t.w->fundSeries().at(0);
    EXPECT_EQ(first->name(), "123456789(F1)");
    EXPECT_EQ(pointsText(first), QStringList({"2024-02-29=10.5", "2024-03-28=11.25", "2024-04-30=10.75"}));

    // The same fund again is a second line of the same name, in a colour of its own; the other
    // fund code of the CUSIP is a fund of its own.
    t.add(1);
    t.add(2);
    ASSERT_EQ(t.w->fundSeries().size(), 3);
    EXPECT_EQ(t.w->fundSeries().at(1)->name(), "123456789(F1)");
    // The two lines have the same name in the legend, so the colour is what tells them apart.
    EXPECT_NE(t.w->fundSeries().at(1)->color(), first->color());
    EXPECT_EQ(t.w->fundSeries().at(2)->name(), "123456789(F2)");
    EXPECT_EQ(pointsText(t.w->fundSeries().at(2)), QStringList({"2024-02-29=20", "2024-03-28=19"}));
    EXPECT_EQ(t.msgs.count(), 0);

    // Every point is inside the axes.
    const auto *dates = qobject_cast<QDateTimeAxis *>(t.w->cChart->axes(Qt::Horizontal).value(0));
    // The cast gives null for an axis of another type, which the ASSERT below catches before the
    // pointers are used.
    const auto *navs = qobject_cast<QValueAxis *>(t.w->cChart->axes(Qt::Vertical).value(0));
    ASSERT_TRUE(dates && navs);
    EXPECT_LE(dates->min().date(), d("2024-02-29"));
    EXPECT_GE(dates->max().date(), d("2024-04-30"));
    // The axes must fit all lines together: the lowest price, 10.5, comes from F1 and the highest,
    // 20, from F2.
    EXPECT_LE(navs->min(), 10.5);
    EXPECT_GE(navs->max(), 20.0);
}

TEST(FundCompareWindow, AOneDayRangeDrawsThatDaysPriceAndNoPricesAddNothing)
{
    Window t;
    t.range("2024-03-01", "2024-03-01");
    // Row 0 is AMZ, whose only price is on this very day.
    t.add(0);
    ASSERT_EQ(t.w->fundSeries().size(), 1);
    EXPECT_EQ(pointsText(t.w->fundSeries().at(0)), QStringList{"2024-03-01=150"});
    // A single day still has room around it on the date axis.
    const auto *dates = qobject_cast<QDateTimeAxis *>(t.w->cChart->axes(Qt::Horizontal).value(0));
    // With equal ends the axis would have no width and the point no place on it, so the axis must
    // reach beyond the day on both sides.
    EXPECT_LT(dates->min().date(), d("2024-03-01"));
    EXPECT_GT(dates->max().date(), d("2024-03-01"));

    for (int row : {1, 3}) {   // F1 has no price that day; Q none at all
        SCOPED_TRACE(row);
        // Cleared on each pass, so the message checked below comes from this add and not from the
        // one before.
        t.msgs.clear();
        t.add(row);
        // The line of AMZ from before is still the only one; a fund without prices in the range
        // does not even leave an empty line.
        EXPECT_EQ(t.w->fundSeries().size(), 1);
        EXPECT_EQ(t.msgs.lastText(), "No price history data available for this fund. No data will be added.");
        EXPECT_EQ(t.msgs.lastKind(), ui::MsgKind::Information);
    }
}

TEST(FundCompareWindow, SearchMovesToTheFirstCusipBeginningWithTheText)
{
    Window t;
    // The search starts from the last row, so the first case passes only if the list really moves.
    t.w->prodGrid->selectRow(4);
    // The cases run on one window and build on each other. "ab" moves to the last row, and "99"
    // and the empty text must then leave it there. Three CUSIPs begin with "12", and the first of
    // them in the grid is taken.
    const struct
    {
        const char *typed;
        const char *expected;
    } cases[] = {
        {"12", "123456789/F1"},
        {"12x", "12X000001/Q"},       // letter case aside
        {"ab", "AB1234567/LOW"},
        {"99", "AB1234567/LOW"},      // no CUSIP begins so: the list stays
        {"", "AB1234567/LOW"},
        {"0", "023135106/AMZ"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Changing the text is enough to move the list; no key or button follows.
        t.w->txtSearch->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(t.currentFund(), QString::fromLatin1(c.expected));
    }
}

TEST(FundCompareWindow, ClickingALineAsksAndYesDeletesThatLineOnly)
{
    Window t;
    t.range("2024-01-01", "2024-12-31");
    t.add(1);
    t.add(2);
    ASSERT_EQ(t.w->fundSeries().size(), 2);
    // The pointers are taken before the deletion, so the test can tell afterwards which of the two
    // lines is left. f2 must not be used after Yes.
    QLineSeries *f1 = t.w->fundSeries().at(0);
    QLineSeries *f2 = t.w->fundSeries().at(1);

    // A click on empty plot asks nothing.
    const QPoint empty = t.w->chartView->mapFromScene(t.w->cChart->mapToScene(t.w->cChart->plotArea().topLeft() + QPointF(3, 3)));
    // Mouse events go to the viewport, because a graphics view receives them there and not on its
    // own frame.
    QTest::mouseClick(t.w->chartView->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_EQ(t.msgs.count(), 0);

    // Between two points of F2, a pixel or two off the line: No keeps it.
    const QPoint between = (t.onScreen(f2, 0) + t.onScreen(f2, 1)) / 2 + QPoint(0, 2);
    // The answer is queued before the click, since the question is asked and answered while the
    // click is handled.
    t.msgs.answerNext(ui::MsgButton::No);
    QTest::mouseClick(t.w->chartView->viewport(), Qt::LeftButton, {}, between);
    EXPECT_EQ(t.msgs.lastText(), "Delete this series?");
    EXPECT_EQ(t.msgs.shown().last().buttons, (QList<ui::MsgButton>{ui::MsgButton::Yes, ui::MsgButton::No}));
    EXPECT_EQ(t.w->fundSeries().size(), 2);

    t.msgs.answerNext(ui::MsgButton::Yes);
    QTest::mouseClick(t.w->chartView->viewport(), Qt::LeftButton, {}, t.onScreen(f2, 1));
    // The remaining line is compared by its address, so it must be the very object of F1 and not
    // one drawn anew.
    EXPECT_EQ(t.w->fundSeries(), QList<QLineSeries *>{f1});
    EXPECT_TRUE(t.msgs.allAnswersUsed());

    // The axes now fit the line that is left.
    const auto *navs = qobject_cast<QValueAxis *>(t.w->cChart->axes(Qt::Vertical).value(0));
    // F2 never goes below 19 and F1 never above 11.25, so a top under 19 shows that the axis was
    // fitted again after the deletion.
    EXPECT_LT(navs->max(), 19.0);
    // Whole dates under the ticks.
    QApplication::processEvents();
    EXPECT_FALSE(t.w->cChart->axes(Qt::Horizontal).value(0)->labelsTruncated());
    testsupport::shoot(*t.w, QStringLiteral("fund-comparison"));
}

TEST(FundCompareWindow, DraggingOverThePlotZoomsInAndARightClickShowsTheWholeLinesAgain)
{
    Window t;
    t.range("2024-01-01", "2024-12-31");
    t.add(1);
    const auto *dates = qobject_cast<QDateTimeAxis *>(t.w->cChart->axes(Qt::Horizontal).value(0));
    // The ends are copied now, because the zoom changes the same axis objects.
    const QDateTime first = dates->min(), last = dates->max();
    const QRectF plot = t.w->cChart->plotArea();
    const auto onView = [&](const QPointF &inChart) { return t.w->chartView->mapFromScene(t.w->cChart->mapToScene(inChart)); };
    QWidget *viewport = t.w->chartView->viewport();
    // The drag goes from a quarter to three quarters of the width and stays five pixels inside the
    // plot, so both ends of the date axis must move inwards.
    const QPoint from = onView(plot.topLeft() + QPointF(plot.width() * 0.25, 5));
    const QPoint to = onView(plot.bottomLeft() + QPointF(plot.width() * 0.75, -5));
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // A move halfway makes this a drag with a path, as a hand would make it, and not a jump from
    // press to release.
    QTest::mouseMove(viewport, (from + to) / 2);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    EXPECT_GT(dates->min(), first);
    EXPECT_LT(dates->max(), last);
    EXPECT_EQ(t.msgs.count(), 0);   // a drag is no click on a line

    QTest::mouseClick(viewport, Qt::RightButton, {}, onView(plot.center()));
    // The axis returns to exactly the ends it had before, not to some wider range around the line.
    EXPECT_EQ(dates->min(), first);
    EXPECT_EQ(dates->max(), last);
}

TEST(FundCompareWindow, TheBitmapIsAReadablePictureOfTheChart)
{
    Window t;
    t.range("2024-01-01", "2024-12-31");
    t.add(1);
    const QString file = t.dir.file(QStringLiteral("out/mygraph.bmp"));
    // The folder has to exist before the dialog is asked to save into it.
    ASSERT_TRUE(QDir().mkpath(t.dir.file(QStringLiteral("out"))));

    QString title, proposed;
    QStringList filters;
    // The handler is set up before the click, because the click does not return until the dialog
    // is closed.
    testsupport::whenModal<QFileDialog>([&](QFileDialog *dlg) {
        title = dlg->windowTitle();
        filters = dlg->nameFilters();
        proposed = dlg->selectedFiles().value(0);
        // The name is given without an ending, and the file is expected as mygraph.bmp, so the
        // ending has to be added on the way.
        dlg->selectFile(t.dir.file(QStringLiteral("out/mygraph")));
        // QFileDialog keeps accept() protected, so it is called by name as a slot.
        QMetaObject::invokeMethod(dlg, "accept");
    });
    t.w->cmdSaveBMP->click();
    EXPECT_EQ(title, "Save Graph to Bitmap");
    EXPECT_EQ(filters, QStringList{"Bitmap (*.bmp)"});
    EXPECT_EQ(QFileInfo(proposed).completeBaseName(), "mygraph");
    ASSERT_TRUE(QFile::exists(file));
    QImageReader reader(file);
    EXPECT_EQ(reader.format(), "bmp");
    const QImage picture = reader.read();
    ASSERT_FALSE(picture.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(picture.size(), t.w->chartView->size());
    // The line is in it: some pixel carries the line's colour.
    const QColor line = t.w->fundSeries().at(0)->color();
    // The search ends at the first pixel of exactly the line's colour; one is enough to show that
    // the line was drawn into the picture.
    bool found = false;
    for (int y = 0; y < picture.height() && !found; ++y)
        for (int x = 0; x < picture.width() && !found; ++x)
            found = picture.pixelColor(x, y) == line;
    EXPECT_TRUE(found);

    // A cancelled dialog writes nothing.
    QFile::remove(file);
    testsupport::whenModal<QFileDialog>([](QFileDialog *dlg) { QMetaObject::invokeMethod(dlg, "reject"); });
    t.w->cmdSaveBMP->click();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(t.msgs.count(), 0);

    // A folder that is not there: told, and nothing pretends it was saved.
    EXPECT_FALSE(t.w->SaveGraph(t.dir.file(QStringLiteral("missing/graph.bmp"))));
    // The failed save returns false and also tells the user, so a caller need not show a message
    // of its own.
    EXPECT_EQ(t.msgs.lastKind(), ui::MsgKind::Error);
}

TEST(FundCompareWindow, ThePrinterGetsTheChartOnAPageOfTheChosenOrientation)
{
    Window t;
    t.range("2024-01-01", "2024-12-31");
    t.add(1);
    const struct
    {
        const char *option;
        bool landscape;
    } cases[] = {{"Landscape", true}, {"Portrait", false}};
    EXPECT_EQ(t.w->cboPOptions->currentText(), "Landscape");
    EXPECT_EQ(t.w->PrintOutput.printerName, QString());   // the default printer
    EXPECT_FALSE(t.w->PrintOutput.showSetupDialog);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.option);
        t.w->cboPOptions->setCurrentText(QString::fromLatin1(c.option));
        t.w->cmdPrint->click();
        // Taken again on each pass, since every print puts a new document here.
        const report::Document &doc = t.w->LastDocument;
        ASSERT_EQ(doc.pages.size(), 1);
        // The orientation shows only in the shape of the paper: landscape is wider than high.
        EXPECT_EQ(doc.paperSize.width() > doc.paperSize.height(), c.landscape);
        QList<report::PictureItem> pictures;
        // An item can hold different kinds of content, and get_if gives null for those that are no
        // picture. Whatever else is on the page is passed over.
        for (const report::Item &item : doc.pages.at(0).items)
            if (const auto *p = std::get_if<report::PictureItem>(&item.data))
                pictures << *p;
        // Sizes are in inches. A sheet of 11 by 8.5 would leave a picture of 10 by 7.5, half an
        // inch in from each edge.
        ASSERT_EQ(pictures.size(), 1);
        // The chart fills the page inside the half-inch margins.
        EXPECT_EQ(pictures.at(0).rect, QRectF(0.5, 0.5, doc.paperSize.width() - 1, doc.paperSize.height() - 1));
        if (testsupport::shotsWanted()) {
            // The page is drawn at 90 dots to the inch, so 8.5 inches become 765 pixels. This part
            // runs only when pictures are wanted and checks nothing.
            QImage page((doc.paperSize * 90).toSize(), QImage::Format_RGB32);
            page.fill(Qt::white);
            QPainter painter(&page);
            report::paintPage(painter, doc.pages.first(), 90, 90, false);
            painter.end();
            page.save(qEnvironmentVariable("PELK_SHOTS") + QStringLiteral("/fund-comparison-") + c.option + QStringLiteral(".png"));
        }
    }
    // Printing leaves the chart on screen as it was.
    EXPECT_EQ(t.w->cChart->size(), t.w->chartView->size());
}

TEST(FundCompareWindow, LegendDatesAndDepthAreKeptForTheNextOpening)
{
    // The funds and their globals outlive both windows, so the second one finds what the first one
    // kept.
    Funds f;
    testsupport::ScriptedMessages msgs;
    {
        TfrmFundCompare w(f.ctx);
        // A first opening: today in both dates, the legend on, Landscape.
        EXPECT_EQ(w.startDate->date(), os::today());
        EXPECT_EQ(w.endDate->date(), os::today());
        EXPECT_TRUE(w.chkLegend->isChecked());
        // The year is shown with four digits, so a date typed in another century cannot be taken
        // for this one.
        EXPECT_EQ(w.startDate->text().right(4), QString::number(os::today().year()));
        w.show();
        EXPECT_TRUE(w.cChart->legend()->isVisible());
        w.chkLegend->setChecked(false);
        EXPECT_FALSE(w.cChart->legend()->isVisible());
        w.startDate->setDate(d("2023-02-03"));
        w.endDate->setDate(d("2024-11-30"));
        // The value is away from both ends of the bar, so a setting pushed to a limit would not
        // pass unnoticed.
        w.ScrollBar1->setValue(42);
        EXPECT_EQ(w.chartDepth(), 42);
        // The window is closed by its button and then destroyed at the end of the block, before
        // the next one is built.
        w.cmdClose->click();
    }
    TfrmFundCompare again(f.ctx);
    EXPECT_FALSE(again.chkLegend->isChecked());
    EXPECT_FALSE(again.cChart->legend()->isVisible());
    EXPECT_EQ(again.startDate->date(), d("2023-02-03"));
    EXPECT_EQ(again.endDate->date(), d("2024-11-30"));
    EXPECT_EQ(again.ScrollBar1->value(), 42);
    // The depth is checked besides the bar, as restoring the bar's position must also reach the
    // chart.
    EXPECT_EQ(again.chartDepth(), 42);
    EXPECT_EQ(again.ScrollBar1->minimum(), 1);
    EXPECT_EQ(again.ScrollBar1->maximum(), 99);
}

TEST(FundCompareWindow, TheReportCentersFundComparisonOpensItModally)
{
    Funds f;
    TfrmMain rc(f.ctx);
    EXPECT_TRUE(rc.FundComparison1->isEnabled());
    int opened = 0;
    QString title;
    bool modal = false;
    // Runs while the window is open and the caller waits. It notes the title and the modal state,
    // which cannot be asked for later, and then closes the window so that the caller can go on.
    const auto closeIt = [&](TfrmFundCompare *w) {
        ++opened;
        title = w->windowTitle();
        modal = w->isModal();
        w->cmdClose->click();
    };
    // Set up before the trigger, which returns only when the window is closed, and set up again
    // for the second opening.
    testsupport::whenModal<TfrmFundCompare>(closeIt);
    rc.FundComparison1->trigger();
    // And from its icon in the list, again a new window.
    testsupport::whenModal<TfrmFundCompare>(closeIt);
    // The item is found by its place in the list, so an icon put in before it changes this number.
    rc.lstRpts->setCurrentItem(rc.lstRpts->item(11));
    rc.lstRptsDblClick();
    // Each way opened one window. A count of 1 would mean that either the menu item or the icon
    // did nothing.
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(title, "Fund Performance Comparison");
    EXPECT_TRUE(modal);
    EXPECT_TRUE(rc.FundComparison1->isEnabled());
}

} // namespace
