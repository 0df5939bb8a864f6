/*
 * Edits a list of tab stops on a working copy, m_tabs, leaving the caller's list untouched.
 * Positions are kept in twips and shown in inches. Set, Clear and Clear All change m_tabs and then
 * call refill(), which sorts it and rebuilds the visible list. Choosing a row there copies that
 * stop back into the position box and the alignment buttons.
 */
#include "platform/wp/tabsdialog.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/footbuttons.h"
#include "platform/wp/document.h"

namespace wp {

namespace {

QString kindName(QTextOption::TabType type)
{
    switch (type) {
    case QTextOption::RightTab: return QObject::tr("Right");
    case QTextOption::CenterTab: return QObject::tr("Center");
    // Shown as Decimal because setStop() gives such stops a full stop as their delimiter.
    case QTextOption::DelimiterTab: return QObject::tr("Decimal");
    default: return QObject::tr("Left");
    }
}

} // namespace

TabsDialog::TabsDialog(const QList<QTextOption::Tab> &tabs, QWidget *parent) : QDialog(parent), m_tabs(tabs)
{
    setWindowTitle(tr("Tabs"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Tab stop &position:"), this), 0, 0);
    m_position = new QDoubleSpinBox(this);
    m_position->setObjectName(QStringLiteral("position"));
    m_position->setRange(0, 22);
    m_position->setDecimals(3);
    m_position->setSingleStep(0.25);
    m_position->setSuffix(QStringLiteral(" in"));
    grid->addWidget(m_position, 1, 0);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("stops"));
    grid->addWidget(m_list, 2, 0, 3, 1);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 arrives when refill() clears a list that had a current row. Otherwise the row
        // indexes m_tabs directly, which holds because refill() adds the items in m_tabs order.
        if (row >= 0 && row < m_tabs.size()) {
            m_position->setValue(m_tabs[row].position / double(TwipsPerInch));
            m_kind->button(int(m_tabs[row].type))->setChecked(true);
        }
    });

    auto *kindBox = new QGroupBox(tr("Alignment"), this);
    auto *kindLayout = new QVBoxLayout(kindBox);
    m_kind = new QButtonGroup(this);
    for (QTextOption::TabType type : {QTextOption::LeftTab, QTextOption::CenterTab, QTextOption::RightTab, QTextOption::DelimiterTab}) {
        auto *radio = new QRadioButton(kindName(type), kindBox);
        radio->setObjectName(QStringLiteral("kind") + kindName(type));
        // The tab type serves as the button id, so the list handler and setStop() convert between
        // the two by a cast. Each type needs a button here, as the handler uses the result of
        // button() unchecked.
        m_kind->addButton(radio, int(type));
        kindLayout->addWidget(radio);
    }
    // One button is checked from the start and the group is exclusive, so checkedId() in setStop()
    // always names a real type.
    m_kind->button(int(QTextOption::LeftTab))->setChecked(true);
    grid->addWidget(kindBox, 0, 1, 3, 1);

    auto *set = new QPushButton(tr("&Set"), this);
    set->setObjectName(QStringLiteral("set"));
    auto *clear = new QPushButton(tr("&Clear"), this);
    clear->setObjectName(QStringLiteral("clear"));
    auto *clearAllButton = new QPushButton(tr("Clear &All"), this);
    clearAllButton->setObjectName(QStringLiteral("clearAll"));
    auto *row = new QHBoxLayout;
    row->addWidget(set);
    row->addWidget(clear);
    row->addWidget(clearAllButton);
    grid->addLayout(row, 5, 0, 1, 2);
    connect(set, &QPushButton::clicked, this, &TabsDialog::setStop);
    connect(clear, &QPushButton::clicked, this, &TabsDialog::clearStop);
    connect(clearAllButton, &QPushButton::clicked, this, &TabsDialog::clearAll);

    auto *buttons = new QVBoxLayout;
    connect(ui::addAcceptCancel(this, buttons).first, &QPushButton::clicked, this, &QDialog::accept);
    grid->addLayout(buttons, 6, 0, 1, 2);
    // Comes last because it needs m_list, and choosing one of the rows it adds uses m_position and
    // m_kind.
    refill();
}

void TabsDialog::refill()
{
    // Sorting before the rows are added keeps row n of the list equal to m_tabs[n].
    std::sort(m_tabs.begin(), m_tabs.end(), [](const auto &a, const auto &b) { return a.position < b.position; });
    m_list->clear();
    for (const QTextOption::Tab &t : m_tabs)
        m_list->addItem(QStringLiteral("%1 in  %2").arg(t.position / double(TwipsPerInch), 0, 'f', 3).arg(kindName(t.type)));
}

void TabsDialog::setStop()
{
    // Adding 0.5 rounds to the nearest twip: at 1440 to the inch, 0.333 in is 479.52 and becomes
    // 480, where plain truncation would give 479.
    const int twips = int(m_position->value() * TwipsPerInch + 0.5);
    // A stop less than one twip away counts as the same place, so Set replaces it, alignment
    // included, instead of adding a second one.
    m_tabs.erase(std::remove_if(m_tabs.begin(), m_tabs.end(), [twips](const auto &t) { return std::abs(t.position - twips) < 1; }),
                 m_tabs.end());
    const auto type = QTextOption::TabType(m_kind->checkedId());
    m_tabs.append(QTextOption::Tab(twips, type, type == QTextOption::DelimiterTab ? QChar(u'.') : QChar()));
    refill();
}

void TabsDialog::clearStop()
{
    // Goes by the position box, not the list's current row. The conversion must match the one in
    // setStop(), or a stop just set could not be found again. With no stop there, nothing is
    // removed.
    const int twips = int(m_position->value() * TwipsPerInch + 0.5);
    m_tabs.erase(std::remove_if(m_tabs.begin(), m_tabs.end(), [twips](const auto &t) { return std::abs(t.position - twips) < 1; }),
                 m_tabs.end());
    refill();
}

void TabsDialog::clearAll()
{
    m_tabs.clear();
    refill();
}

} // namespace wp
