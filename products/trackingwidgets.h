#pragma once

// What the tracking windows (the product's tracking window, the tracking types list and the work
// list across clients) have in common: the row of equal buttons along their foot, and a grid over
// a tracking query whose rows with notes stand out.

#include <QList>
#include <QString>
#include <QWidget>

#include "platform/db/datasetmodel.h"

class QPushButton;
class QTableView;

namespace products {

// Buttons side by side across the whole panel, each an n-th of its width (to the nearest whole
// pixel) and its full height, at the left edges 0, w + 1, 2w + 1, ...
class EqualButtonBar : public QWidget
{
    Q_OBJECT
public:
    explicit EqualButtonBar(QWidget *parent = nullptr);

    // A new button at the right end; `hint` empty: none.
    QPushButton *addButton(const QString &caption, const QString &hint = {});
    const QList<QPushButton *> &buttons() const { return m_buttons; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QPushButton *> m_buttons;
};

// A read-only grid model over a query with a HasNotes column: the rows whose item has notes are
// shown in bold (or italics).
class TrackingGridModel : public db::DataSetModel
{
    Q_OBJECT
public:
    enum class NotesLook { Bold, Italic };
    TrackingGridModel(db::DataSet *dataSet, NotesLook look, QObject *parent = nullptr);

    bool rowHasNotes(int row) const;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    NotesLook m_look;
};

// A grid column of a date, written "mm/dd/yyyy" (blank when empty).
db::DataSetModel::Column trackingDateColumn(const QString &field, const QString &title);
// The same text for a date of the print-outs.
QString trackingDateText(const QDate &date);

// Points `grid` at `model`: whole rows chosen one at a time, nothing edited in place.
void showTrackingGrid(QTableView *grid, TrackingGridModel *model);

} // namespace products
