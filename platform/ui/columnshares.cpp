/*
 * Sets the listed columns to their percent of a table's visible width again whenever the viewport
 * is resized or the number of columns changes. The helper object is a child of the grid, so
 * keepColumnShares can drop the pointer and Qt deletes the helper with the grid.
 */
#include "platform/ui/columnshares.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

namespace ui {

namespace {

class ColumnShares : public QObject
{
public:
    ColumnShares(QTableView *grid, const QList<int> &percents, int less)
        : QObject(grid), m_grid(grid), m_percents(percents), m_less(less)
    {
        // A stretched last section would override the width set for that column.
        grid->horizontalHeader()->setStretchLastSection(false);
        grid->viewport()->installEventFilter(this);
        // A model set or replaced later brings its columns at their default widths.
        connect(grid->horizontalHeader(), &QHeaderView::sectionCountChanged, this, [this] { apply(); });
        apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
            apply();
        return false;
    }

private:
    void apply()
    {
        // A viewport of 305 with 4 kept free leaves 301: 70 percent gives 210 and 25 percent gives
        // 75, both rounded down.
        const int width = std::max(0, m_grid->viewport()->width() - m_less);
        for (int column = 0; column < m_percents.size(); ++column)
            m_grid->setColumnWidth(column, width * m_percents[column] / 100);
    }

    QTableView *m_grid;
    QList<int> m_percents;
    int m_less;
};

} // namespace

void keepColumnShares(QTableView *grid, const QList<int> &percents, int less)
{
    new ColumnShares(grid, percents, less);
}

} // namespace ui
