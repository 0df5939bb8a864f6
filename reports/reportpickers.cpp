/*
 * Builds the selection controls of the agent reports and reads the user's choices back from them.
 * The functions keep no state of their own: the choice lives in the widget, so a reader such as
 * SelectedNames or ChosenCode reports what is selected at the moment of the call. ChosenCode
 * relies on the entry order and item data that FillStatusChoices sets up.
 */
#include "reports/reportpickers.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/db/database.h"
#include "platform/db/query.h"

namespace reports {

QListWidget *NameSelectList(QWidget *parent, db::Database &clientData, const QString &table, const QString &hint)
{
    auto *list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setToolTip(hint);
    // With the database closed the list is still built, only without entries.
    if (clientData.isOpen()) {
        // A table name cannot be bound as a query parameter, so it is checked, quoted and put into
        // the text.
        db::Query q(clientData, QStringLiteral("SELECT Name FROM %1 ORDER BY Name")
                                    .arg(db::quoteIdentifier(clientData.checkedTableName(table))));
        q.forEachRow([&] { list->addItem(q.field(QStringLiteral("Name")).asString()); });
    }
    // With this policy Qt builds the pop-up menu from the widget's own actions, so both must be
    // added to the list below. As its children they are deleted with it.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *all = new QAction(QStringLiteral("Select &All"), list);
    auto *none = new QAction(QStringLiteral("&Clear Selection"), list);
    QObject::connect(all, &QAction::triggered, list, &QListWidget::selectAll);
    QObject::connect(none, &QAction::triggered, list, &QListWidget::clearSelection);
    list->addAction(all);
    list->addAction(none);
    return list;
}

// Goes through the rows by position, since selectedItems() promises no list order.
QStringList SelectedNames(const QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            names << list->item(i)->text();
    return names;
}

void FillStatusChoices(QComboBox *list, const QStringList &names, const QStringList &codes)
{
    list->clear();
    list->addItem(QStringLiteral("All"), QString());
    // Stops at the shorter list: three names with two codes give "All" and two entries, so no
    // entry lacks a code.
    for (qsizetype i = 0; i < names.size() && i < codes.size(); ++i)
        list->addItem(names.at(i), codes.at(i));
    list->setCurrentIndex(0);
}

// Index 0 is "All" and -1 means nothing is current; both give an empty code. "All" must therefore
// stay the first entry.
QString ChosenCode(const QComboBox *list)
{
    return list->currentIndex() <= 0 ? QString() : list->currentData().toString();
}

QWidget *TitledControl(const QString &caption, QWidget *control, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *label = new QLabel(caption, box);
    label->setBuddy(control);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    // The layout makes the control a child of the box, which then deletes it. The stretch of 1
    // gives it the spare height, while the label has none.
    layout->addWidget(control, 1);
    return box;
}

QList<int> SelectedRows(const QAbstractItemView *grid)
{
    QList<int> rows;
    if (!grid->selectionModel())
        return rows;
    // selectedRows() returns only rows selected across all columns, in no promised order. Rows 5
    // and 2 come back as 2, 5 after the sort.
    for (const QModelIndex &index : grid->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

report::PrintOptions AgentReportOptions(const QString &title, QWidget *parent)
{
    report::PrintOptions o;
    o.title = title;
    o.orientation = QPageLayout::Landscape;
    // Columns are placed from the paper's edge; the top and bottom keep room for the printer's
    // unprintable edge and the page's footer.
    o.leftMargin = 0;
    o.rightMargin = 0;
    o.topMargin = 0.25;
    o.bottomMargin = 0.5;
    o.setupTitle = QStringLiteral("Output Options");
    o.statusTitle = QStringLiteral("Report Status");
    o.previewTitle = QStringLiteral("Report Preview");
    o.previewZoom = 100;
    o.showSetupDialog = true;
    // Only the starting choice, as the setup dialog is switched on.
    o.destination = report::Destination::Preview;
    o.parent = parent;
    return o;
}

// The grid is the context object of both connections, so Qt drops them when it is destroyed and
// the captured pointer is not used afterwards, even if the buttons live longer.
void ConnectSelectButtons(QAbstractItemView *grid, QPushButton *selectAll, QPushButton *deselectAll)
{
    QObject::connect(selectAll, &QPushButton::clicked, grid, [grid] { grid->selectAll(); });
    QObject::connect(deselectAll, &QPushButton::clicked, grid, [grid] { grid->clearSelection(); });
}

} // namespace reports
