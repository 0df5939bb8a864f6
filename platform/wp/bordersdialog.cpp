/*
 * Lets the user switch a paragraph box on or off and pick its width and colour from fixed lists.
 * The constructor fills the lists, storing the real width and colour as item data, and then
 * selects the entries for the border passed in. border() reads that data back, so the visible
 * texts can change without affecting the result. An unchecked box yields no border, whatever the
 * lists show.
 */
#include "platform/wp/bordersdialog.h"

#include "platform/ui/footbuttons.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace wp {

namespace {

const int WidthsTwips[] = {10, 15, 20, 30, 45, 60};

// Matched to standardColors() by position, so both lists must keep the same order and length.
const char *const ColorNames[] = {"Black", "Maroon", "Green", "Olive", "Navy", "Purple", "Teal", "Gray",
                                  "Silver", "Red", "Lime", "Yellow", "Blue", "Fuchsia", "Aqua", "White"};

} // namespace

const QList<QColor> &standardColors()
{
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const QList<QColor> colors = {
        QColor(0, 0, 0), QColor(128, 0, 0), QColor(0, 128, 0), QColor(128, 128, 0), QColor(0, 0, 128), QColor(128, 0, 128),
        QColor(0, 128, 128), QColor(128, 128, 128), QColor(192, 192, 192), QColor(255, 0, 0), QColor(0, 255, 0),
        QColor(255, 255, 0), QColor(0, 0, 255), QColor(255, 0, 255), QColor(0, 255, 255), QColor(255, 255, 255),
    };
    return colors;
}

QString standardColorName(int index)
{
    return index >= 0 && index < int(std::size(ColorNames)) ? QObject::tr(ColorNames[index]) : QString();
}

BordersDialog::BordersDialog(const std::optional<ParagraphBorder> &border, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Paragraph Borders"));
    auto *layout = new QVBoxLayout(this);
    m_box = new QCheckBox(tr("&Box around the paragraphs"), this);
    m_box->setObjectName(QStringLiteral("box"));
    layout->addWidget(m_box);
    auto *form = new QFormLayout;
    m_width = new QComboBox(this);
    m_width->setObjectName(QStringLiteral("width"));
    // Widths are twentieths of a point: 15 is shown as "0.75 pt", while the item data keeps the
    // 15.
    for (int w : WidthsTwips)
        m_width->addItem(QStringLiteral("%1 pt").arg(w / 20.0), w);
    m_color = new QComboBox(this);
    m_color->setObjectName(QStringLiteral("color"));
    for (int i = 0; i < standardColors().size(); ++i) {
        QPixmap swatch(16, 16);
        swatch.fill(standardColors()[i]);
        m_color->addItem(QIcon(swatch), standardColorName(i), standardColors()[i]);
    }
    form->addRow(tr("&Width:"), m_width);
    form->addRow(tr("&Color:"), m_color);
    layout->addLayout(form);
    auto *buttons = new QVBoxLayout;
    connect(ui::addAcceptCancel(this, buttons).first, &QPushButton::clicked, this, &QDialog::accept);
    layout->addLayout(buttons);

    m_box->setChecked(border.has_value());
    const ParagraphBorder b = border.value_or(ParagraphBorder{});
    // A width that is not in the table leaves the second entry, 15 twips, selected.
    int widthIndex = 1;
    for (int i = 0; i < int(std::size(WidthsTwips)); ++i)
        if (WidthsTwips[i] == b.widthTwips)
            widthIndex = i;
    m_width->setCurrentIndex(widthIndex);
    const int colorIndex = int(standardColors().indexOf(b.color));
    // indexOf gives -1 for a colour outside the sixteen; black is selected then.
    m_color->setCurrentIndex(colorIndex >= 0 ? colorIndex : 0);
    auto enable = [this] {
        m_width->setEnabled(m_box->isChecked());
        m_color->setEnabled(m_box->isChecked());
    };
    connect(m_box, &QCheckBox::toggled, this, enable);
    // The check box was set before the connection was made, so the first state has to be applied
    // by hand.
    enable();
}

std::optional<ParagraphBorder> BordersDialog::border() const
{
    if (!m_box->isChecked())
        return std::nullopt;
    ParagraphBorder b;
    b.widthTwips = m_width->currentData().toInt();
    b.color = m_color->currentData().value<QColor>();
    return b;
}

} // namespace wp
