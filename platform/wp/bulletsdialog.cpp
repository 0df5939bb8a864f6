/*
 * Offers a fixed table of list styles and returns the one selected. The constructor adds one row
 * for each table entry and preselects the current style; style() turns the selected row back into
 * a table index. A double click on a row accepts the dialog like the accept button.
 */
#include "platform/wp/bulletsdialog.h"

#include "platform/ui/footbuttons.h"
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace wp {

namespace {

struct Choice
{
    QTextListFormat::Style style;
    const char *text;
};

// The row number in the list is the index into this table, so rows must be added in this order and
// without extras.
const Choice Choices[] = {
    {QTextListFormat::ListStyleUndefined, "None"},
    {QTextListFormat::ListDisc, "\u25cf Bullet"},
    {QTextListFormat::ListCircle, "\u25cb Circle"},
    {QTextListFormat::ListSquare, "\u25a0 Square"},
    {QTextListFormat::ListDecimal, "1. 2. 3."},
    {QTextListFormat::ListLowerAlpha, "a. b. c."},
    {QTextListFormat::ListUpperAlpha, "A. B. C."},
    {QTextListFormat::ListLowerRoman, "i. ii. iii."},
    {QTextListFormat::ListUpperRoman, "I. II. III."},
};

} // namespace

BulletsDialog::BulletsDialog(QTextListFormat::Style current, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Bullets and Numbering"));
    auto *layout = new QVBoxLayout(this);
    m_styles = new QListWidget(this);
    m_styles->setObjectName(QStringLiteral("styles"));
    for (const Choice &c : Choices) {
        m_styles->addItem(QString::fromUtf8(c.text));
        if (c.style == current)
            m_styles->setCurrentRow(m_styles->count() - 1);
    }
    // Reached when the current style is not in the table: the disc in row 1 is selected, so the
    // paragraph still counts as a list.
    if (m_styles->currentRow() < 0)
        m_styles->setCurrentRow(current == QTextListFormat::ListStyleUndefined ? 0 : 1);
    layout->addWidget(m_styles);
    auto *buttons = new QVBoxLayout;
    connect(ui::addAcceptCancel(this, buttons).first, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_styles, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addLayout(buttons);
}

QTextListFormat::Style BulletsDialog::style() const
{
    const int row = m_styles->currentRow();
    // No selection is row -1, which is reported as no bullets.
    return row >= 0 && row < int(std::size(Choices)) ? Choices[row].style : QTextListFormat::ListStyleUndefined;
}

} // namespace wp
