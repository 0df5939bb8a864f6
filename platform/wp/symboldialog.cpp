/*
 * Shows a fixed set of characters in a 16-column grid, drawn in the font picked in the combo box
 * above it. A font change rebuilds the whole grid through fill(). symbol() and family() read the
 * widgets directly, so the dialog object must still exist when they are called.
 */
#include "platform/wp/symboldialog.h"

#include "platform/ui/footbuttons.h"
#include <QFontComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wp {

namespace {

constexpr int Columns = 16;

// Printable characters of Latin-1 and the punctuation and symbols letters need most.
QList<char16_t> symbolCodes()
{
    QList<char16_t> codes;
    for (char16_t c = 0x21; c < 0x7f; ++c)
        codes.append(c);
    // Starts at 0xa1 to pass over the C1 controls and the no-break space, which would show as
    // blank cells.
    for (char16_t c = 0xa1; c <= 0xff; ++c)
        codes.append(c);
    for (char16_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201c, 0x201d, 0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x20ac,
                       0x2122, 0x2190, 0x2191, 0x2192, 0x2193, 0x2194, 0x221e, 0x2248, 0x2260, 0x2264, 0x2265, 0x25a0,
                       0x25cf, 0x2605, 0x2610, 0x2611, 0x2612, 0x2713, 0x2714, 0x2717})
        codes.append(c);
    return codes;
}

} // namespace

SymbolDialog::SymbolDialog(const QString &family, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Symbol"));
    auto *layout = new QVBoxLayout(this);
    m_font = new QFontComboBox(this);
    m_font->setObjectName(QStringLiteral("font"));
    m_font->setCurrentFont(QFont(family));
    layout->addWidget(m_font);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("symbols"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setDefaultSectionSize(28);
    m_grid->verticalHeader()->setDefaultSectionSize(28);
    layout->addWidget(m_grid);
    auto *buttons = new QVBoxLayout;
    connect(ui::addAcceptCancel(this, buttons).first, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    connect(m_font, &QFontComboBox::currentFontChanged, this, &SymbolDialog::fill);
    layout->addLayout(buttons);
    resize(520, 420);
    // The combo's signal is connected only after setCurrentFont(), so nothing has filled the grid
    // yet.
    fill();
}

void SymbolDialog::fill()
{
    const QList<char16_t> codes = symbolCodes();
    // Drops the current cell too: after a font change symbol() is empty until a cell becomes
    // current again.
    m_grid->clear();
    m_grid->setColumnCount(Columns);
    // Rounds up to whole rows: 221 codes give (221 + 15) / 16 = 14 rows, the last with 13 items
    // and three cells without one.
    m_grid->setRowCount(int((codes.size() + Columns - 1) / Columns));
    QFont font = m_font->currentFont();
    font.setPointSize(12);
    for (qsizetype i = 0; i < codes.size(); ++i) {
        auto *item = new QTableWidgetItem(QString(QChar(codes[i])));
        item->setTextAlignment(Qt::AlignCenter);
        item->setFont(font);
        m_grid->setItem(int(i / Columns), int(i % Columns), item);
    }
}

QString SymbolDialog::symbol() const
{
    // Null when no cell is current or the current one is an itemless cell of the last row, so even
    // an accepted dialog can return an empty string.
    const QTableWidgetItem *item = m_grid->currentItem();
    return item ? item->text() : QString();
}

QString SymbolDialog::family() const
{
    return m_font->currentFont().family();
}

} // namespace wp
