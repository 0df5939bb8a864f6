#pragma once

// The grids of the activity windows (the client's activity list, the search, the reminder) share
// one look: each row's text in the colour of its status, bold when the activity has notes, and
// the chosen cell white on red. The model reads the status and the notes from two of its columns
// (the notes column is kept out of sight by showActivityGrid).

#include <functional>

#include "platform/db/datasetmodel.h"

class QTableView;

class ActivityGridModel : public db::DataSetModel
{
    Q_OBJECT
public:
    // `statusField` and `notesField` name fields among the columns; a notes field that holds a
    // number (a query's "has notes" flag) counts as notes when it is not 0.
    ActivityGridModel(db::DataSet *dataSet, QString statusField, QString notesField, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const QString &notesField() const { return m_notesField; }
    bool rowHasNotes(int row) const;
    int rowStatus(int row) const;

private:
    QString m_statusField;
    QString m_notesField;
};

// Points `view` at `model` read-only, with the look above, the notes column hidden.
void showActivityGrid(QTableView *view, ActivityGridModel *model);

// The texts of ACTIVITY's columns as the activity grids show them.
QString ActivityDateText(const QVariant &date);      // "mmm d, yyyy"
QString ActivityTimeText(const QVariant &time, const QString &pattern = QStringLiteral("h:mm AM/PM"));

// The activity calendar, while it is open, is told when another window changed activities.
// The calendar sets the function when it opens and clears it when it closes.
void SetActivityCalendarRefresh(std::function<void()> refresh);
bool ActivityCalendarOpen();
void RefreshActivityCalendar();
