/*
 * Lets the user edit one set of graph options on three tab pages while a chart beside them is
 * redrawn. The controls report into m_shown, and applyPreview draws Preview from it; StoreOptions
 * combines m_shown with values read again from the controls. EditGraphOptions runs the whole
 * cycle: stored lines become options, the preview gets its data, LoadOptions sets the controls,
 * exec waits for the user, and the resulting options become lines again. m_turningPage is raised
 * while code turns a page, so that pageChanging answers only the user's own page turns.
 */
#include "reportcenter/frmgraphopts.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/ui/messages.h"

namespace reportcenter {

namespace {

const QString Ask3DText = QStringLiteral("Checked the 3 Dimensional box to adjust 3D settings\r\rShall I check it for you?");

// The direction list's items by position, as stored codes.
constexpr int DirectionOfItem[4] = {GradientFromBottom, GradientFromLeft, GradientFromBottomLeft, GradientFromCenter};

// One entry of the colour lists. The value is 0xRRGGBB without an alpha part: Maroon's 0x800000 is
// red 128, green 0, blue 0.
struct NamedColor
{
    const char *name;
    QRgb rgb;
};
const NamedColor StandardColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x800000}, {"Green", 0x008000},   {"Olive", 0x808000},
    {"Navy", 0x000080},   {"Purple", 0x800080}, {"Teal", 0x008080},    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0xFF0000},    {"Lime", 0x00FF00},    {"Yellow", 0xFFFF00},
    {"Blue", 0x0000FF},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0x00FFFF},   {"White", 0xFFFFFF},
};

QIcon swatch(const QColor &color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size, so
    // the 16 by 12 picture gets a 15 by 11 rectangle. With the full rectangle those two edges
    // would fall outside the picture.
    painter.setPen(Qt::gray);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

void fillColorList(QComboBox *box)
{
    // A QColor built from a QRgb is opaque whatever the alpha bits hold, so the item data can
    // equal an opaque colour passed to selectColor.
    for (const NamedColor &c : StandardColors)
        box->addItem(swatch(QColor(c.rgb)), QString::fromLatin1(c.name), QColor(c.rgb));
}

// Selects the colour in a colour list; a colour the list lacks is added under "Custom".
void selectColor(QComboBox *box, const QColor &color)
{
    // Colours are compared whole, alpha included. A custom colour added earlier is found here
    // again, so it is not added twice; a different one gets a further "Custom" item.
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).value<QColor>() == color) {
            box->setCurrentIndex(i);
            return;
        }
    box->addItem(swatch(color), QStringLiteral("Custom"), color);
    box->setCurrentIndex(box->count() - 1);
}

// Reads the item's data and not its text, so "Custom" items work like the named ones. With no
// current item the result is an invalid QColor.
QColor colorOf(const QComboBox *box)
{
    return box->currentData().value<QColor>();
}

// Spreads one scroll bar over two grid rows: the caption at row * 2, the bar and its number below.
// Row 2 therefore takes grid rows 4 and 5.
QScrollBar *addScroll(QGridLayout *grid, int row, const QString &caption, int maximum)
{
    auto *bar = new QScrollBar(Qt::Horizontal);
    bar->setRange(0, maximum);
    bar->setSingleStep(1);
    bar->setPageStep(10);
    bar->setMinimumWidth(160);
    auto *value = new QLabel;
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QObject::connect(bar, &QScrollBar::valueChanged, value, [value](int v) { value->setNum(v); });
    // A new bar already stands at 0 and sends no signal for it, so the label gets its first number
    // by hand.
    value->setNum(0);
    grid->addWidget(new QLabel(caption), row * 2, 0, 1, 2);
    grid->addWidget(bar, row * 2 + 1, 0);
    grid->addWidget(value, row * 2 + 1, 1);
    return bar;
}

} // namespace

TfrmGraphOpts::TfrmGraphOpts(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Graph Options"));
    // QColorDialog reports a cancel as an invalid colour; it becomes nullopt here, which
    // fillColorClick takes as "no change".
    ChooseColor = [](const QColor &current, QWidget *parent) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(current, parent);
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    };

    PageControl1 = new QTabWidget;
    PageControl1->addTab(buildChartTypePage(), QStringLiteral("Chart Type"));
    PageControl1->addTab(build3DPage(), QStringLiteral("3D Settings"));
    PageControl1->addTab(buildFillPage(), QStringLiteral("Fill Options"));
    // Connected after the pages are added: the first addTab makes its page current, and the signal
    // for that would reach pageChanging.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmGraphOpts::pageChanging);

    cmdOk = new QPushButton(QStringLiteral("&OK"));
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmGraphOpts::cmdOkClick);

    // QChartView takes ownership of the chart it is given, so from here on the chart is deleted
    // with the view.
    chartPreview = new QChartView(Preview.releaseChart());
    chartPreview->setRenderHint(QPainter::Antialiasing);
    chartPreview->setMinimumSize(420, 280);
    chartPreview->setFrameShape(QFrame::StyledPanel);

    auto *left = new QVBoxLayout;
    left->addWidget(PageControl1);
    left->addWidget(cmdOk, 0, Qt::AlignHCenter);
    left->addStretch(1);
    auto *outer = new QHBoxLayout(this);
    outer->addLayout(left);
    outer->addWidget(chartPreview, 1);
    // The dialog keeps to the size its layout asks for and cannot be resized by hand.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // The scroll bars start where the preview's design values are.
    const TGraphOptions design;
    // A value other than 0 goes through the bar's valueChanged handlers, so the number beside the
    // bar and m_shown follow it.
    scrollElevation->setValue(design.Elevation);
    scrollPerspective->setValue(design.Perspective);
    scrollTilt->setValue(design.Tilt);
    applyPreview();
}

TfrmGraphOpts::~TfrmGraphOpts() = default;

QWidget *TfrmGraphOpts::buildChartTypePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    chkPieChart = new QRadioButton(QStringLiteral("Pie Chart"));
    chkLineChart = new QRadioButton(QStringLiteral("Line Chart"));
    chkBarChart = new QRadioButton(QStringLiteral("Bar Chart"));
    chkHBarChart = new QRadioButton(QStringLiteral("Horizontal Bar Chart"));
    // Checked before the signals are connected, so building the page does not draw the preview.
    chkPieChart->setChecked(true);
    for (QRadioButton *b : {chkPieChart, chkLineChart, chkBarChart, chkHBarChart}) {
        layout->addWidget(b);
        // A switch sends toggled twice, for the button going off and for the one coming on.
        // Reacting to the second alone redraws once.
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                chartTypeClicked();
        });
    }
    chk3d = new QCheckBox(QStringLiteral("3 Dimensional"));
    // Only recorded, with no redraw, as graphs are drawn flat.
    connect(chk3d, &QCheckBox::toggled, this, [this](bool on) { m_shown.View3D = on; });
    layout->addSpacing(8);
    layout->addWidget(chk3d);
    layout->addStretch(1);
    return page;
}

QWidget *TfrmGraphOpts::build3DPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    scrollElevation = addScroll(grid, 0, QStringLiteral("Elevation"), 360);
    scrollPerspective = addScroll(grid, 1, QStringLiteral("Perspective"), 100);
    scrollTilt = addScroll(grid, 2, QStringLiteral("Tilt"), 100);
    auto *flat = new QLabel(QStringLiteral("Graphs are drawn flat: these values are kept with the options but do not change the graph."));
    flat->setWordWrap(true);
    // The three bars fill grid rows 0 to 5, hence row 6 for the note and row 7 for the stretch. A
    // fourth bar would push both down by two.
    grid->addWidget(flat, 6, 0, 1, 2);
    grid->setRowStretch(7, 1);
    connect(scrollElevation, &QScrollBar::valueChanged, this, [this](int v) { m_shown.Elevation = v; });
    connect(scrollPerspective, &QScrollBar::valueChanged, this, [this](int v) { m_shown.Perspective = v; });
    connect(scrollTilt, &QScrollBar::valueChanged, this, [this](int v) { m_shown.Tilt = v; });
    return page;
}

QWidget *TfrmGraphOpts::buildFillPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    cmdFillColor = new QPushButton(QStringLiteral("&Fill Color"));
    connect(cmdFillColor, &QPushButton::clicked, this, &TfrmGraphOpts::fillColorClick);
    layout->addWidget(cmdFillColor, 0, Qt::AlignLeft);

    auto *group = new QGroupBox(QStringLiteral("Gradient Fill"));
    auto *grid = new QGridLayout(group);
    chkUseGradient = new QCheckBox(QStringLiteral("Use Gradient"));
    cboStartColor = new QComboBox;
    cboEndColor = new QComboBox;
    // Filling an empty combo box makes its first item current and signals that. The connections
    // are made further down so that this does not write the first colour over the gradient in
    // m_shown.
    fillColorList(cboStartColor);
    fillColorList(cboEndColor);
    cboDirection = new QComboBox;
    // The texts must stay in the order of DirectionOfItem, which turns the position into the
    // stored code: item 2 is GradientFromBottomLeft.
    cboDirection->addItems({QStringLiteral("Bottom To Top"), QStringLiteral("Left To Right"),
                            QStringLiteral("Bottom Left To Top Right"), QStringLiteral("From Center")});
    grid->addWidget(chkUseGradient, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Start Color")), 1, 0);
    grid->addWidget(cboStartColor, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("End Color")), 2, 0);
    grid->addWidget(cboEndColor, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Direction")), 3, 0);
    grid->addWidget(cboDirection, 3, 1);
    layout->addWidget(group);
    layout->addStretch(1);

    connect(chkUseGradient, &QCheckBox::toggled, this, &TfrmGraphOpts::gradientChanged);
    connect(cboStartColor, &QComboBox::currentIndexChanged, this, &TfrmGraphOpts::gradientChanged);
    connect(cboEndColor, &QComboBox::currentIndexChanged, this, &TfrmGraphOpts::gradientChanged);
    // The index is -1 when LoadOptions finds no item for a direction; the code in m_shown then
    // stays as it is.
    connect(cboDirection, &QComboBox::currentIndexChanged, this, [this](int item) {
        if (item >= 0 && item < 4)
            m_shown.GradientDirection = DirectionOfItem[item];
        applyPreview();
    });
    return page;
}

void TfrmGraphOpts::showEvent(QShowEvent *event)
{
    // Each showing starts on the chart type page. The flag keeps pageChanging out of it, so m_page
    // is set by hand.
    m_turningPage = true;
    PageControl1->setCurrentIndex(ChartTypePage);
    m_page = ChartTypePage;
    m_turningPage = false;
    QDialog::showEvent(event);
}

void TfrmGraphOpts::applyPreview()
{
    ApplyGraphOptions(Preview, m_shown);
}

int TfrmGraphOpts::checkedChartType(int otherwise) const
{
    const std::pair<QRadioButton *, int> buttons[] = {
        {chkPieChart, PieChart}, {chkLineChart, LineChart}, {chkBarChart, BarChart}, {chkHBarChart, HorizontalBarChart}};
    for (const auto &[button, type] : buttons)
        if (button->isChecked())
            return type;
    return otherwise;
}

void TfrmGraphOpts::chartTypeClicked()
{
    // The current type is passed as the fallback, so a type without a button is kept.
    m_shown.ChartType = checkedChartType(m_shown.ChartType);
    applyPreview();
}

// The signal comes when the page has already turned, so a refusal has to turn it back. Going from
// the fill options (2) to the 3-D page (1) and answering no sets the index to 2 again; m_page was
// 2 all along.
void TfrmGraphOpts::pageChanging(int index)
{
    if (m_turningPage)
        return;
    // The 3-D values mean nothing while the 3-D view is off, so the way to them offers to turn
    // it on. The fill options do not depend on it and are always reachable.
    if (index == Settings3DPage && !chk3d->isChecked()) {
        if (!ui::askYesNo(Ask3DText, this)) {
            m_turningPage = true;
            PageControl1->setCurrentIndex(m_page);
            m_turningPage = false;
            return;
        }
        chk3d->setChecked(true);
    }
    m_page = index;
}

void TfrmGraphOpts::fillColorClick()
{
    if (!ChooseColor)
        return;
    if (const std::optional<QColor> chosen = ChooseColor(ColorFromValue(m_shown.BackColor), this)) {
        m_shown.BackColor = ColorValue(*chosen);
        applyPreview();
    }
}

// Shared by the check box and both colour lists: whichever changed, all three are read together.
// The direction has a handler of its own.
void TfrmGraphOpts::gradientChanged()
{
    m_shown.UseGradient = chkUseGradient->isChecked();
    m_shown.GradientStart = ColorValue(colorOf(cboStartColor));
    m_shown.GradientEnd = ColorValue(colorOf(cboEndColor));
    applyPreview();
}

void TfrmGraphOpts::FillSampleData()
{
    Preview.clear();
    for (int n = 0; n < 6; ++n)
        Preview.addPoint(QStringLiteral("Data ") + QString::number(n), QRandomGenerator::global()->bounded(30), SliceColor(n));
    applyPreview();
}

void TfrmGraphOpts::FillSeries(const QStringList &labels, const QStringList &values)
{
    Preview.clear();
    FillChartSeries(labels, values, Preview);
    applyPreview();
}

void TfrmGraphOpts::LoadOptions(const TGraphOptions &options)
{
    // Every control below reports its change into the preview state; that state is set last,
    // as a whole, so nothing of `options` is lost to a control's own range or list.
    for (QRadioButton *b : {chkPieChart, chkLineChart, chkBarChart, chkHBarChart})
        b->setAutoExclusive(false);
    // Qt does not let the checked button of an exclusive group be unchecked. With exclusion off
    // all four can be clear, as they are for a chart type that has no button; checkedChartType
    // then falls back on the type in m_shown.
    chkPieChart->setChecked(options.ChartType == PieChart);
    chkLineChart->setChecked(options.ChartType == LineChart);
    chkBarChart->setChecked(options.ChartType == BarChart);
    chkHBarChart->setChecked(options.ChartType == HorizontalBarChart);
    for (QRadioButton *b : {chkPieChart, chkLineChart, chkBarChart, chkHBarChart})
        b->setAutoExclusive(true);
    // setValue clamps to the bar's range: an elevation of 400 becomes 360.
    scrollPerspective->setValue(options.Perspective);
    scrollElevation->setValue(options.Elevation);
    scrollTilt->setValue(options.Tilt);
    chkUseGradient->setChecked(options.UseGradient);
    selectColor(cboStartColor, ColorFromValue(options.GradientStart));
    selectColor(cboEndColor, ColorFromValue(options.GradientEnd));
    // -1 stands for a direction the list lacks and leaves the combo box without a current item.
    int item = -1;
    for (int i = 0; i < 4; ++i)
        if (DirectionOfItem[i] == options.GradientDirection)
            item = i;
    cboDirection->setCurrentIndex(item);
    chk3d->setChecked(options.View3D);

    // Replaces what the handlers wrote meanwhile, so a direction or chart type without a control
    // of its own still reaches StoreOptions.
    m_shown = options;
    // The preview shows the 3-D values as the scroll bars hold them.
    m_shown.Perspective = scrollPerspective->value();
    m_shown.Elevation = scrollElevation->value();
    m_shown.Tilt = scrollTilt->value();
    applyPreview();
}

TGraphOptions TfrmGraphOpts::StoreOptions() const
{
    // The copy brings along what is not read from a control here, such as the background colour
    // and the gradient; their handlers have kept m_shown current.
    TGraphOptions o = m_shown;
    o.ChartType = checkedChartType(m_shown.ChartType);
    o.Perspective = scrollPerspective->value();
    o.Elevation = scrollElevation->value();
    o.Tilt = scrollTilt->value();
    o.View3D = chk3d->isChecked();
    return o;
}

void TfrmGraphOpts::cmdOkClick()
{
    // Stored before accept() ends exec, so EditGraphOptions finds the options as soon as exec
    // returns.
    m_accepted = StoreOptions();
    accept();
}

bool EditGraphOptions(QWidget *window, QStringList &strChart, const GraphClasses *classes)
{
    TGraphOptions options;
    // The default lines are read first and the window's lines over them, so a setting the second
    // call leaves alone keeps its default.
    StringsToGraphOptions(DefaultGraphOptionLines(), options);
    StringsToGraphOptions(strChart, options);
    TfrmGraphOpts dialog(window);
    if (classes)
        dialog.FillSeries(classes->labels, classes->values);
    else
        dialog.FillSampleData();
    // The data goes in first, because LoadOptions ends by applying the options to the preview as
    // filled.
    dialog.LoadOptions(options);
    dialog.exec();
    // Without an OK, options still holds what was read above, and strChart is rewritten from that.
    if (dialog.accepted())
        options = *dialog.accepted();
    GraphOptionsToStrings(options, strChart);
    return dialog.accepted().has_value();
}

} // namespace reportcenter
