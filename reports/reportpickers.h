#pragma once

// The choices the agent reports share: lists of a lookup table's names in which several may be
// chosen (with a pop-up menu to choose all or none), a grid of persons or agents chosen with
// Ctrl-click and its two buttons, and a status list that pairs names with their codes.

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/report/printjob.h"

class QAbstractItemView;
class QComboBox;
class QListWidget;
class QPushButton;
class QWidget;

namespace db {
class Database;
}

namespace reports {

// The hint of the lists of names (the same words for companies as for products).
inline constexpr const char *MultiSelectHint = "To select more than one product, press Control then Click";

// The Name of every row of `table` (COMPANY, PTYPE) in a list where several may be chosen, none
// chosen; its pop-up menu offers "Select &All" and "&Clear Selection".
QListWidget *NameSelectList(QWidget *parent, db::Database &clientData, const QString &table, const QString &hint);
// The chosen items' texts, in list order.
QStringList SelectedNames(const QListWidget *list);

// "All", then `names`, each carrying the code of the same place in `codes`; "All" chosen.
void FillStatusChoices(QComboBox *list, const QStringList &names, const QStringList &codes);
// The chosen entry's code; empty for "All".
QString ChosenCode(const QComboBox *list);

// `control` under a label `caption` (its accelerator goes to the control), the control taking the room.
QWidget *TitledControl(const QString &caption, QWidget *control, QWidget *parent);

// The chosen rows of a grid, in the grid's order.
QList<int> SelectedRows(const QAbstractItemView *grid);

// Where the agent appointments and the book of business go: landscape, through the report setup
// ("Output Options") to printer or preview.
report::PrintOptions AgentReportOptions(const QString &title, QWidget *parent);

// Two buttons under a grid that choose every row or none.
void ConnectSelectButtons(QAbstractItemView *grid, QPushButton *selectAll, QPushButton *deselectAll);

} // namespace reports
