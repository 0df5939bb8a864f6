// The "Graph Options" dialog as a user works it: the record shown and taken back, the preview
// following the controls, the question on the way to the 3-D values, and the statement window's
// button that keeps the stored lines.

#include <cmath>

#include <QApplication>
#include <QBarSeries>
#include <QHorizontalBarSeries>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "reportcenter/frmgraphopts.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/screenshot.h"

using namespace reportcenter;
using testsupport::ScriptedMessages;

namespace {

// Each field differs from the design record (pie chart, elevation 315, white colours, no gradient,
// no 3-D), so a control left at its starting state cannot pass for one that was loaded. Colours
// keep red in the low byte: 0x00FFFF is red 255 plus green 255, which gives yellow.
TGraphOptions storedRecord()
{
    TGraphOptions o;
    o.ChartType = HorizontalBarChart;
    o.Elevation = 45;
    o.Perspective = 70;
    o.Tilt = 15;
    o.BackColor = 0x00FFFF;          // yellow
    o.UseGradient = true;
    o.GradientStart = 0x800000;      // navy
    o.GradientEnd = 0x123456;        // not in the lists
    o.GradientDirection = GradientFromCenter;
    o.View3D = true;
    return o;
}

using testsupport::shoot;

} // namespace

TEST(GraphOptionsDialog, ARecordShownIsTheRecordTakenBack)
{
    TfrmGraphOpts dialog;
    dialog.LoadOptions(storedRecord());
    EXPECT_TRUE(dialog.chkHBarChart->isChecked());
    EXPECT_EQ(dialog.scrollElevation->value(), 45);
    EXPECT_EQ(dialog.scrollPerspective->value(), 70);
    EXPECT_TRUE(dialog.chk3d->isChecked());
    EXPECT_EQ(dialog.cboDirection->currentText(), "From Center");
    EXPECT_EQ(dialog.cboStartColor->currentText(), "Navy");
    // A colour missing from the list is shown as "Custom". The comparison below proves that the
    // exact value 0x123456 still comes back and is not replaced by a listed colour.
    EXPECT_EQ(dialog.cboEndColor->currentText(), "Custom");
    EXPECT_EQ(dialog.StoreOptions(), storedRecord());
    EXPECT_TRUE(dialog.Preview.Series5->isVisible());
    EXPECT_FALSE(dialog.Preview.Series1->isVisible());

    // The design record comes back as it went in too, with the 3-D view off.
    dialog.LoadOptions(TGraphOptions());
    // The design record is loaded over the earlier one in the same dialog, so anything left behind
    // from storedRecord() would show up here.
    EXPECT_EQ(dialog.StoreOptions(), TGraphOptions());
    EXPECT_EQ(dialog.cboDirection->currentText(), "Bottom Left To Top Right");
}

TEST(GraphOptionsDialog, ControlsActOnThePreviewAndOnTheRecordTakenBack)
{
    TfrmGraphOpts dialog;
    dialog.LoadOptions(TGraphOptions());
    // click() emits clicked as a user's press does, while setChecked() would emit only toggled.
    dialog.chkBarChart->click();
    EXPECT_TRUE(dialog.Preview.Series4->isVisible());
    EXPECT_FALSE(dialog.Preview.Series1->isVisible());

    QColor offered;
    // Replacing this hook keeps a real colour dialog from opening. It receives the current colour
    // and returns the chosen one, or nullopt for a cancelled dialog.
    dialog.ChooseColor = [&](const QColor &current, QWidget *) -> std::optional<QColor> {
        offered = current;
        return QColor(Qt::red);
    };
    dialog.cmdFillColor->click();
    EXPECT_EQ(offered, QColor(Qt::white));
    EXPECT_EQ(dialog.Preview.chart->backgroundBrush().color(), QColor(Qt::red));
    // A colour dialog cancelled changes nothing.
    dialog.ChooseColor = [](const QColor &, QWidget *) -> std::optional<QColor> { return std::nullopt; };
    // The result is checked further down: BackColor must still be 255, the red chosen by the first
    // click.
    dialog.cmdFillColor->click();

    dialog.chkUseGradient->setChecked(true);
    dialog.cboStartColor->setCurrentText(QStringLiteral("Lime"));
    dialog.cboEndColor->setCurrentText(QStringLiteral("Blue"));
    EXPECT_EQ(dialog.Preview.chart->backgroundBrush().style(), Qt::LinearGradientPattern);

    const struct
    {
        const char *item;
        int code;
    } directions[] = {{"Bottom To Top", 0}, {"Left To Right", 2}, {"Bottom Left To Top Right", 6}, {"From Center", 4}};
    for (const auto &d : directions) {
        SCOPED_TRACE(d.item);
        dialog.cboDirection->setCurrentText(QString::fromLatin1(d.item));
        // The record holds a code, not the list position or the caption. The loop ends on "From
        // Center", so the record taken later carries 4.
        EXPECT_EQ(dialog.StoreOptions().GradientDirection, d.code);
    }

    dialog.show();
    // The page is chosen after show(), because showing the dialog goes back to the first tab.
    dialog.PageControl1->setCurrentIndex(TfrmGraphOpts::FillOptionsPage);
    shoot(dialog, QStringLiteral("graph-options-fill"));
    dialog.scrollTilt->setValue(77);
    const TGraphOptions o = dialog.StoreOptions();
    EXPECT_EQ(o.ChartType, BarChart);
    // Red is 0x0000FF, or 255, because red sits in the low byte. For the same reason Lime is
    // 0x00FF00 and Blue is 0xFF0000 below.
    EXPECT_EQ(o.BackColor, 255);
    EXPECT_TRUE(o.UseGradient);
    EXPECT_EQ(o.GradientStart, 0x00FF00);
    EXPECT_EQ(o.GradientEnd, 0xFF0000);
    // The tilt is taken back even though the 3-D view is off, so the 3-D values do not depend on
    // that box.
    EXPECT_EQ(o.Tilt, 77);
    EXPECT_FALSE(o.View3D);
}

TEST(GraphOptionsDialog, TheWayToTheThreeDValuesOffersToTurnTheThreeDViewOn)
{
    ScriptedMessages msgs;
    TfrmGraphOpts dialog;
    dialog.LoadOptions(TGraphOptions());
    dialog.show();

    // The answer must be queued before the tab changes, because the question is asked inside
    // setCurrentIndex() and is already answered when that call returns.
    msgs.answerNext(ui::MsgButton::No);
    dialog.PageControl1->setCurrentIndex(TfrmGraphOpts::Settings3DPage);
    EXPECT_EQ(msgs.lastText(), "Checked the 3 Dimensional box to adjust 3D settings\r\rShall I check it for you?");
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Confirmation);
    // Refusing leads back to the chart type page and leaves the box unchecked. Accepting, further
    // down, checks the box and lets the page change go through.
    EXPECT_EQ(dialog.PageControl1->currentIndex(), int(TfrmGraphOpts::ChartTypePage));
    EXPECT_FALSE(dialog.chk3d->isChecked());

    // The fill options do not depend on the 3-D view.
    dialog.PageControl1->setCurrentIndex(TfrmGraphOpts::FillOptionsPage);
    EXPECT_EQ(msgs.count(), 1);
    EXPECT_EQ(dialog.PageControl1->currentIndex(), int(TfrmGraphOpts::FillOptionsPage));

    msgs.answerNext(ui::MsgButton::Yes);
    dialog.PageControl1->setCurrentIndex(TfrmGraphOpts::Settings3DPage);
    EXPECT_EQ(msgs.count(), 2);
    EXPECT_EQ(dialog.PageControl1->currentIndex(), int(TfrmGraphOpts::Settings3DPage));
    EXPECT_TRUE(dialog.chk3d->isChecked());
    EXPECT_TRUE(dialog.StoreOptions().View3D);
    shoot(dialog, QStringLiteral("graph-options-3d"));

    // With the box checked nothing is asked, and showing the dialog again opens the first tab.
    dialog.PageControl1->setCurrentIndex(TfrmGraphOpts::ChartTypePage);
    dialog.PageControl1->setCurrentIndex(TfrmGraphOpts::Settings3DPage);
    // The count stays at 2, and no further answer was queued for this second visit to the 3-D
    // page.
    EXPECT_EQ(msgs.count(), 2);
    dialog.hide();
    dialog.show();
    EXPECT_EQ(dialog.PageControl1->currentIndex(), int(TfrmGraphOpts::ChartTypePage));
}

TEST(GraphOptionsButton, BeforeAnyPrintRunThePreviewShowsSixSamplePointsAndOkWritesTheLines)
{
    QWidget window;
    QStringList strChart = DefaultGraphOptionLines();
    QStringList labels;
    QList<double> values;
    // The handler is registered first because EditGraphOptions() does not return until the dialog
    // closes. It runs while the dialog is open, so the captured lists are filled by the time the
    // call returns.
    testsupport::whenModal<TfrmGraphOpts>([&](TfrmGraphOpts *d) {
        for (QPieSlice *s : d->Preview.Series1->slices()) {
            labels << s->label();
            values << s->value();
        }
        shoot(*d, QStringLiteral("graph-options"));
        d->chkLineChart->click();
        d->cmdOk->click();
    });
    EXPECT_TRUE(EditGraphOptions(&window, strChart, nullptr));
    EXPECT_EQ(labels, QStringList({"Data 0", "Data 1", "Data 2", "Data 3", "Data 4", "Data 5"}));
    for (double v : values) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 29);
        // The sample values differ from run to run as far as this test cares: it asks for whole
        // numbers from 0 to 29, not for fixed ones.
        EXPECT_EQ(v, std::floor(v));
    }
    // Only the chart type was changed, to 2 for the line chart. The other nine lines are the
    // design values, where 16777215 is 0xFFFFFF, white, and "bl" stands for Bottom Left To Top
    // Right.
    EXPECT_EQ(strChart, QStringList({"2", "0", "315", "0", "16777215", "16777215", "16777215", "bl", "False", "False"}));
}

TEST(GraphOptionsButton, AfterAPrintRunThePreviewShowsTheClassesAndClosingWithoutOkKeepsTheOptions)
{
    QWidget window;
    QStringList strChart;
    GraphOptionsToStrings(storedRecord(), strChart);
    const QStringList before = strChart;
    const GraphClasses classes{{"Growth", "Income", "Bonds"}, {"50.00", "30.00", "20.00"}};
    QStringList labels;
    testsupport::whenModal<TfrmGraphOpts>([&](TfrmGraphOpts *d) {
        for (QPieSlice *s : d->Preview.Series1->slices())
            labels << s->label();
        // count() of a bar series is its number of bar sets, so each class has a set of its own.
        EXPECT_EQ(d->Preview.Series4->count(), 3);
        TGraphOptions bars;
        bars.ChartType = BarChart;
        d->LoadOptions(bars);
        shoot(*d, QStringLiteral("graph-options-bars"));
        d->LoadOptions(storedRecord());
        shoot(*d, QStringLiteral("graph-options-hbars"));
        // The dialog now differs from the stored record, so the unchanged list after reject()
        // shows that edits reach it through OK alone.
        d->chkPieChart->click();
        d->reject();
    });
    EXPECT_FALSE(EditGraphOptions(&window, strChart, &classes));
    EXPECT_EQ(labels, classes.labels);
    EXPECT_EQ(strChart, before);
}

TEST(GraphOptionsButton, ADamagedStoredListStartsFromTheDesignOptionsAndIsWrittenWhole)
{
    QWidget window;
    // Two lines are too few, since a whole record takes ten. Neither value is used: the dialog
    // opens with the design options.
    QStringList strChart {"1", "0"};
    testsupport::whenModal<TfrmGraphOpts>([](TfrmGraphOpts *d) {
        EXPECT_TRUE(d->chkPieChart->isChecked());
        EXPECT_EQ(d->scrollElevation->value(), 315);
        d->reject();
    });
    EXPECT_FALSE(EditGraphOptions(&window, strChart, nullptr));
    QStringList design;
    GraphOptionsToStrings(TGraphOptions(), design);
    // The repaired list is written back although the dialog was rejected and the function returned
    // false. A false result therefore does not mean that the list is untouched.
    EXPECT_EQ(strChart, design);
}
