/*
 * Gives each row of a data set its colour, font and alignment and leaves the other roles to the
 * base model. data() asks rowStatus and rowHasNotes, which read the base class's data directly and
 * so do not come back into the override. The date and time texts share one formatter that wants a
 * full date-time. The calendar's refresh is a single function kept for the whole process: an empty
 * one means that the calendar is closed.
 */
#include "clients/activitygrid.h"

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QPalette>
#include <QTableView>

#include "clients/activityrules.h"
#include "platform/os/datetimeformat.h"

ActivityGridModel::ActivityGridModel(db::DataSet *dataSet, QString statusField, QString notesField, QObject *parent)
    : db::DataSetModel(dataSet, parent), m_statusField(std::move(statusField)), m_notesField(std::move(notesField))
{
}

int ActivityGridModel::rowStatus(int row) const
{
    const int column = columnOfField(m_statusField);
    // Without a status column the result is -1, which ActivityStatusColorName turns into black. A
    // value that is no number reads as 0 and so takes the colour of status 0.
    return column < 0 ? -1 : db::DataSetModel::data(index(row, column), Qt::EditRole).toInt();
}

bool ActivityGridModel::rowHasNotes(int row) const
{
    const int column = columnOfField(m_notesField);
    if (column < 0)
        return false;
    const QVariant notes = db::DataSetModel::data(index(row, column), Qt::EditRole);
    // A text counts only when something besides blanks is in it; other types go through the number
    // test below, where a null gives 0 and so no notes.
    if (notes.typeId() == QMetaType::QString)
        return !notes.toString().trimmed().isEmpty();
    return notes.toLongLong() != 0;
}

QVariant ActivityGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::ForegroundRole:
        return QColor(ActivityStatusColorName(rowStatus(index.row())));
    case Qt::FontRole:
        if (rowHasNotes(index.row())) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::TextAlignmentRole:
        // Codes are numbers underneath, but the grid shows their texts.
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return db::DataSetModel::data(index, role);
    }
}

Qt::ItemFlags ActivityGridModel::flags(const QModelIndex &index) const
{
    // Masked here as well as in the view's edit triggers, so a check box cannot be toggled in a
    // view either.
    return db::DataSetModel::flags(index) & ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
}

void showActivityGrid(QTableView *view, ActivityGridModel *model)
{
    model->attachView(view);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    QPalette p = view->palette();
    // The disabled group is left out, so a disabled grid keeps its usual selection colours.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, Qt::red);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    view->setPalette(p);
    const int notes = model->columnOfField(model->notesField());
    // Hiding concerns the view alone; the model still reads the column for the bold font.
    if (notes >= 0)
        view->setColumnHidden(notes, true);
}

QString ActivityDateText(const QVariant &date)
{
    const QDate d = date.toDate();
    return d.isValid() ? os::formatDateTime(QStringLiteral("mmm d, yyyy"), QDateTime(d, QTime(0, 0))) : QString();
}

QString ActivityTimeText(const QVariant &time, const QString &pattern)
{
    const QTime t = time.toTime();
    // The date is only a carrier for the formatter and stays out of the text as long as `pattern`
    // names time parts alone.
    return t.isValid() ? os::formatDateTime(pattern, QDateTime(QDate(2000, 1, 1), t)) : QString();
}

namespace {
std::function<void()> &calendarRefresh()
{
    static std::function<void()> refresh;
    return refresh;
}
} // namespace

void SetActivityCalendarRefresh(std::function<void()> refresh)
{
    calendarRefresh() = std::move(refresh);
}

bool ActivityCalendarOpen()
{
    return bool(calendarRefresh());
}

void RefreshActivityCalendar()
{
    // Calling an empty std::function throws, so a closed calendar has to be tested for first.
    if (calendarRefresh())
        calendarRefresh()();
}
