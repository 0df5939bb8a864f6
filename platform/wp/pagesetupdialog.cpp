/*
 * Lets the user edit a page setup in inches and hands it back in twips. The constructor builds the
 * controls, fills them, looks the paper up in a table of named sizes and then connects the
 * signals. From there the size list and the orientation buttons drive the width and height boxes,
 * and pageSetup reads the result from the boxes alone. accept checks that result and keeps the
 * dialog open when the page is too small. The page-number flag has no control and passes through
 * unchanged.
 */
#include "platform/wp/pagesetupdialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"

namespace wp {

namespace {

// Inches, upright: width must be the shorter side, as the search in the constructor relies on it.
struct Paper
{
    const char *name;
    double width;
    double height;
};

// Row i is entry i of the size list, and the entry after the last row is Custom, so the list must
// be filled in this order.
const Paper Papers[] = {
    {"Letter (8.5 x 11 in)", 8.5, 11}, {"Legal (8.5 x 14 in)", 8.5, 14}, {"Executive (7.25 x 10.5 in)", 7.25, 10.5},
    {"A4 (210 x 297 mm)", 8.268, 11.693}, {"A5 (148 x 210 mm)", 5.827, 8.268}, {"Envelope #10 (4.125 x 9.5 in)", 4.125, 9.5},
};

QDoubleSpinBox *inches(QWidget *parent, const char *name, double max)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(3);
    box->setRange(0, max);
    box->setSingleStep(0.125);
    box->setSuffix(QStringLiteral(" in"));
    return box;
}

double toInches(int twips)
{
    return twips / double(TwipsPerInch);
}

// Adding a half and cutting rounds to the nearest twip, which holds because the boxes allow no
// negative values: 8.268 in is 11905.92 and becomes 11906.
int toTwips(double inches)
{
    return int(inches * TwipsPerInch + 0.5);
}

} // namespace

PageSetupDialog::PageSetupDialog(const PageSetup &setup, QWidget *parent) : QDialog(parent), m_pageNumbers(setup.pageNumbersInFooter)
{
    setWindowTitle(tr("Page Setup"));
    auto *layout = new QVBoxLayout(this);

    auto *paperBox = new QGroupBox(tr("Paper"), this);
    auto *paperForm = new QFormLayout(paperBox);
    m_paper = new QComboBox(paperBox);
    m_paper->setObjectName(QStringLiteral("paper"));
    for (const Paper &p : Papers)
        m_paper->addItem(QString::fromLatin1(p.name));
    m_paper->addItem(tr("Custom"));
    paperForm->addRow(tr("&Size:"), m_paper);
    m_width = inches(paperBox, "paperWidth", 44);
    m_height = inches(paperBox, "paperHeight", 44);
    paperForm->addRow(tr("&Width:"), m_width);
    paperForm->addRow(tr("&Height:"), m_height);
    auto *orientation = new QHBoxLayout;
    m_portrait = new QRadioButton(tr("&Portrait"), paperBox);
    m_portrait->setObjectName(QStringLiteral("portrait"));
    m_landscape = new QRadioButton(tr("&Landscape"), paperBox);
    m_landscape->setObjectName(QStringLiteral("landscape"));
    orientation->addWidget(m_portrait);
    orientation->addWidget(m_landscape);
    paperForm->addRow(tr("Orientation:"), orientation);
    layout->addWidget(paperBox);

    auto *marginBox = new QGroupBox(tr("Margins"), this);
    auto *marginForm = new QFormLayout(marginBox);
    m_left = inches(marginBox, "leftMargin", 20);
    m_right = inches(marginBox, "rightMargin", 20);
    m_top = inches(marginBox, "topMargin", 20);
    m_bottom = inches(marginBox, "bottomMargin", 20);
    marginForm->addRow(tr("L&eft:"), m_left);
    marginForm->addRow(tr("&Right:"), m_right);
    marginForm->addRow(tr("&Top:"), m_top);
    marginForm->addRow(tr("&Bottom:"), m_bottom);
    layout->addWidget(marginBox);

    auto *buttons = new QVBoxLayout;
    connect(ui::addAcceptCancel(this, buttons).first, &QPushButton::clicked, this, &QDialog::accept);
    layout->addLayout(buttons);

    m_width->setValue(toInches(setup.paperWidth));
    m_height->setValue(toInches(setup.paperHeight));
    m_left->setValue(toInches(setup.leftMargin));
    m_right->setValue(toInches(setup.rightMargin));
    m_top->setValue(toInches(setup.topMargin));
    m_bottom->setValue(toInches(setup.bottomMargin));
    (setup.landscape() ? m_landscape : m_portrait)->setChecked(true);
    // Custom, the last entry, stands unless a size matches.
    int index = m_paper->count() - 1;
    // Comparing the shorter and the longer side finds Letter for a page of 11 x 8.5 as well. The
    // tolerance of 0.01 in takes up the rounding to twips: A4 stored as 11906 twips reads 8.26806
    // against 8.268 in the table.
    const double shortSide = std::min(toInches(setup.paperWidth), toInches(setup.paperHeight));
    const double longSide = std::max(toInches(setup.paperWidth), toInches(setup.paperHeight));
    for (int i = 0; i < int(std::size(Papers)); ++i)
        if (std::abs(Papers[i].width - shortSide) < 0.01 && std::abs(Papers[i].height - longSide) < 0.01)
            index = i;
    m_paper->setCurrentIndex(index);
    // Connected after the controls are filled, so filling them sets off nothing; the direct call
    // below then locks or unlocks the boxes and replaces a near match by the table's exact
    // figures.
    connect(m_paper, &QComboBox::currentIndexChanged, this, &PageSetupDialog::paperChosen);
    // One button's signal is enough, since checking either of the two changes both.
    connect(m_portrait, &QRadioButton::toggled, this, &PageSetupDialog::orientationChosen);
    paperChosen(index);
}

// Custom, or no selection (-1), unlocks the boxes and keeps their figures as a starting point. A
// named size overwrites them, turned when landscape is checked: Letter then gives 11 x 8.5.
void PageSetupDialog::paperChosen(int index)
{
    const bool custom = index < 0 || index >= int(std::size(Papers));
    m_width->setEnabled(custom);
    m_height->setEnabled(custom);
    if (custom)
        return;
    const Paper &p = Papers[index];
    const bool landscape = m_landscape->isChecked();
    m_width->setValue(landscape ? p.height : p.width);
    m_height->setValue(landscape ? p.width : p.height);
}

// Swaps the sides when they contradict the chosen orientation, for custom sizes too: 8.5 x 11
// becomes 11 x 8.5 for landscape. A square page stays as it is.
void PageSetupDialog::orientationChosen()
{
    const double w = m_width->value();
    const double h = m_height->value();
    const bool landscape = m_landscape->isChecked();
    if ((landscape && w < h) || (!landscape && w > h)) {
        m_width->setValue(h);
        m_height->setValue(w);
    }
}

PageSetup PageSetupDialog::pageSetup() const
{
    PageSetup s;
    s.paperWidth = toTwips(m_width->value());
    s.paperHeight = toTwips(m_height->value());
    s.leftMargin = toTwips(m_left->value());
    s.rightMargin = toTwips(m_right->value());
    s.topMargin = toTwips(m_top->value());
    s.bottomMargin = toTwips(m_bottom->value());
    s.pageNumbersInFooter = m_pageNumbers;
    return s;
}

// Tests the rounded twips the caller will get, not the inches typed. The paper is checked before
// the margins, so a tiny sheet is reported as such; exactly 2 inches passes.
void PageSetupDialog::accept()
{
    const PageSetup s = pageSetup();
    if (s.paperWidth < 2 * TwipsPerInch || s.paperHeight < 2 * TwipsPerInch) {
        ui::showWarning(tr("The paper must be at least 2 inches wide and high."), this);
        return;
    }
    if (s.printableWidth() < TwipsPerInch || s.printableHeight() < TwipsPerInch) {
        ui::showWarning(tr("The margins leave less than an inch of the page for text."), this);
        return;
    }
    QDialog::accept();
}

} // namespace wp
