/*
 * Builds the shared parts of the tracking windows: a bar that lays its buttons out by hand on
 * every resize, and a read-only grid model that picks a row's font from its HasNotes value.
 * showTrackingGrid ties a model to a view and hides the HasNotes column, which stays in the model
 * because the font depends on it.
 */
#include "products/trackingwidgets.h"

#include <QFont>
#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>

namespace products {

namespace {
const QString HasNotes = QStringLiteral("HasNotes");
}

EqualButtonBar::EqualButtonBar(QWidget *parent) : QWidget(parent) {}

QPushButton *EqualButtonBar::addButton(const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, this);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    m_buttons << b;
    // The bar only ever grows: the tallest button's preferred height plus 6 becomes the minimum,
    // since no layout manages these children.
    setMinimumHeight(std::max(minimumHeight(), b->sizeHint().height() + 6));
    return b;
}

void EqualButtonBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_buttons.isEmpty())
        return;
    // With a width of 400 and three buttons, w is 133 and the left edges are 0, 134 and 267, so
    // the last button ends at 400.
    const int w = qRound(double(width()) / double(m_buttons.size()));
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setGeometry(i == 0 ? 0 : i * w + 1, 0, w, height());
}

TrackingGridModel::TrackingGridModel(db::DataSet *dataSet, NotesLook look, QObject *parent)
    : db::DataSetModel(dataSet, parent), m_look(look)
{
}

bool TrackingGridModel::rowHasNotes(int row) const
{
    const int column = columnOfField(HasNotes);
    // A query without the column gives -1 and counts as having no notes; a null value converts to
    // 0 and does too.
    return column >= 0 && db::DataSetModel::data(index(row, column), Qt::EditRole).toLongLong() != 0;
}

QVariant TrackingGridModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::FontRole && index.isValid() && rowHasNotes(index.row())) {
        QFont f;
        if (m_look == NotesLook::Bold)
            f.setBold(true);
        else
            f.setItalic(true);
        return f;
    }
    return db::DataSetModel::data(index, role);
}

Qt::ItemFlags TrackingGridModel::flags(const QModelIndex &index) const
{
    // Masks the base model's flags, so a column the base would let the user edit or tick stays
    // read-only.
    return db::DataSetModel::flags(index) & ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
}

QString trackingDateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

db::DataSetModel::Column trackingDateColumn(const QString &field, const QString &title)
{
    return {field, title, [](const QVariant &v) { return trackingDateText(v.toDate()); }};
}

void showTrackingGrid(QTableView *grid, TrackingGridModel *model)
{
    model->attachView(grid);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    const int notes = model->columnOfField(HasNotes);
    if (notes >= 0)
        grid->setColumnHidden(notes, true);
}

} // namespace products
