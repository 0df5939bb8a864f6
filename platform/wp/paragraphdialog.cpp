/*
 * Edits alignment, indents, paragraph spacing and line height in inches and points, while
 * QTextBlockFormat holds lengths in layout units. The constructor fills the controls from the
 * given format, spacingChosen keeps the value box in step with the kind of line spacing, and
 * blockFormat builds a fresh format from the controls. Lengths pass through whole twips on the way
 * back. The result carries just the properties edited here, so merging it leaves a paragraph's
 * other properties alone.
 */
#include "platform/wp/paragraphdialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/footbuttons.h"
#include "platform/wp/document.h"

namespace wp {

namespace {

// Same order as the entries of the line-spacing list, whose index is compared with these. The
// kinds that take a value must stay last, as spacingChosen tests for AtLeast and above.
enum Spacing { Single, OneAndHalf, Double, AtLeast, Exactly, Multiple };

QDoubleSpinBox *spin(QWidget *parent, const char *name, double min, double max, const QString &suffix, int decimals)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(min, max);
    box->setDecimals(decimals);
    box->setSuffix(suffix);
    return box;
}

// Turns layout units into points: at 96 dpi, 16 units are 12 pt.
constexpr double PointsPerLayoutPixel = 72.0 / LayoutDpi;

} // namespace

ParagraphDialog::ParagraphDialog(const QTextBlockFormat &f, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Paragraph"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_alignment = new QComboBox(this);
    m_alignment->setObjectName(QStringLiteral("alignment"));
    m_alignment->addItems({tr("Left"), tr("Center"), tr("Right"), tr("Justify")});
    form->addRow(tr("&Alignment:"), m_alignment);
    const QString in = QStringLiteral(" in");
    m_left = spin(this, "leftIndent", 0, 20, in, 3);
    m_right = spin(this, "rightIndent", 0, 20, in, 3);
    // Negative values give a hanging first line.
    m_first = spin(this, "firstLine", -20, 20, in, 3);
    form->addRow(tr("&Left indent:"), m_left);
    form->addRow(tr("&Right indent:"), m_right);
    form->addRow(tr("&First line:"), m_first);
    const QString pt = QStringLiteral(" pt");
    m_before = spin(this, "spaceBefore", 0, 1584, pt, 1);
    m_after = spin(this, "spaceAfter", 0, 1584, pt, 1);
    form->addRow(tr("Space &before:"), m_before);
    form->addRow(tr("Space a&fter:"), m_after);
    m_spacing = new QComboBox(this);
    m_spacing->setObjectName(QStringLiteral("lineSpacing"));
    m_spacing->addItems({tr("Single"), tr("1.5 lines"), tr("Double"), tr("At least"), tr("Exactly"), tr("Multiple")});
    // One box serves points and multiples, hence the wide range, the two decimals for a factor
    // such as 1.15, and the suffix that spacingChosen sets.
    m_spacingValue = spin(this, "lineSpacingValue", 0, 1584, QString(), 2);
    form->addRow(tr("Line &spacing:"), m_spacing);
    form->addRow(tr("&At:"), m_spacingValue);
    layout->addLayout(form);
    auto *buttons = new QVBoxLayout;
    connect(ui::addAcceptCancel(this, buttons).first, &QPushButton::clicked, this, &QDialog::accept);
    layout->addLayout(buttons);

    // The numbers are positions in the list above and in the array of blockFormat: left, center,
    // right, justify. A format without one of the tested flags shows as left.
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    m_alignment->setCurrentIndex(a & Qt::AlignHCenter ? 1 : a & Qt::AlignJustify ? 3 : a & Qt::AlignRight ? 2 : 0);
    m_left->setValue(f.leftMargin() / LayoutDpi);
    m_right->setValue(f.rightMargin() / LayoutDpi);
    m_first->setValue(f.textIndent() / LayoutDpi);
    m_before->setValue(f.topMargin() * PointsPerLayoutPixel);
    m_after->setValue(f.bottomMargin() * PointsPerLayoutPixel);
    // Proportional heights are percentages: 150 selects 1.5 lines, while 115 has no entry of its
    // own and becomes Multiple with 1.15. Minimum and fixed heights are lengths and are shown in
    // points.
    switch (f.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        if (qFuzzyCompare(f.lineHeight(), 150.0))
            m_spacing->setCurrentIndex(OneAndHalf);
        else if (qFuzzyCompare(f.lineHeight(), 200.0))
            m_spacing->setCurrentIndex(Double);
        else if (qFuzzyCompare(f.lineHeight(), 100.0))
            m_spacing->setCurrentIndex(Single);
        else {
            m_spacing->setCurrentIndex(Multiple);
            m_spacingValue->setValue(f.lineHeight() / 100.0);
        }
        break;
    case QTextBlockFormat::MinimumHeight:
        m_spacing->setCurrentIndex(AtLeast);
        m_spacingValue->setValue(f.lineHeight() * PointsPerLayoutPixel);
        break;
    case QTextBlockFormat::FixedHeight:
        m_spacing->setCurrentIndex(Exactly);
        m_spacingValue->setValue(f.lineHeight() * PointsPerLayoutPixel);
        break;
    default:
        m_spacing->setCurrentIndex(Single);
        break;
    }
    // The index was set before this connection, so the direct call is needed to give the value box
    // its state and suffix for the initial kind.
    connect(m_spacing, &QComboBox::currentIndexChanged, this, &ParagraphDialog::spacingChosen);
    spacingChosen();
}

// Single, 1.5 lines and Double need no value, so the box is locked for them. A value of zero, as
// in a box not yet filled, is replaced by one line or 12 pt, so that a newly chosen kind starts
// with a usable height.
void ParagraphDialog::spacingChosen()
{
    const int kind = m_spacing->currentIndex();
    m_spacingValue->setEnabled(kind >= AtLeast);
    m_spacingValue->setSuffix(kind == Multiple ? QString() : QStringLiteral(" pt"));
    if (kind == Multiple && m_spacingValue->value() <= 0)
        m_spacingValue->setValue(1.0);
    if ((kind == AtLeast || kind == Exactly) && m_spacingValue->value() <= 0)
        m_spacingValue->setValue(12.0);
}

QTextBlockFormat ParagraphDialog::blockFormat() const
{
    QTextBlockFormat f;
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    // The clamp keeps a list without a selection (-1) inside the array; it then counts as left.
    f.setAlignment(alignments[std::clamp(m_alignment->currentIndex(), 0, 3)]);
    // Lengths go in as twips would, so a paragraph set here writes back exactly.
    f.setLeftMargin(twipsToLayout(inchesToTwips(m_left->value() + 0.00001)));
    f.setRightMargin(twipsToLayout(inchesToTwips(m_right->value() + 0.00001)));
    // This length may be negative, where adding a half and cutting would go wrong: -0.333 in is
    // -479.52 twips, which rounds to -480, but the other way gives -479.
    f.setTextIndent(twipsToLayout(int(std::round(m_first->value() * TwipsPerInch))));
    // A point is 20 twips, so 7.5 pt goes in as 150.
    f.setTopMargin(twipsToLayout(int(std::round(m_before->value() * 20))));
    f.setBottomMargin(twipsToLayout(int(std::round(m_after->value() * 20))));
    switch (m_spacing->currentIndex()) {
    case OneAndHalf: f.setLineHeight(150, QTextBlockFormat::ProportionalHeight); break;
    case Double: f.setLineHeight(200, QTextBlockFormat::ProportionalHeight); break;
    case AtLeast: f.setLineHeight(twipsToLayout(int(std::round(m_spacingValue->value() * 20))), QTextBlockFormat::MinimumHeight); break;
    case Exactly: f.setLineHeight(twipsToLayout(int(std::round(m_spacingValue->value() * 20))), QTextBlockFormat::FixedHeight); break;
    // The reverse of the constructor's division: a factor of 1.15 is stored as 115 percent.
    case Multiple: f.setLineHeight(m_spacingValue->value() * 100, QTextBlockFormat::ProportionalHeight); break;
    // Single is written out and not left unset, so that merging the format overrides another line
    // height the paragraph had.
    default: f.setLineHeight(100, QTextBlockFormat::SingleHeight); break;
    }
    return f;
}

} // namespace wp
