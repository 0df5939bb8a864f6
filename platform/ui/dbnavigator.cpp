#include "platform/ui/dbnavigator.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QToolButton>

#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/ui/messages.h"

namespace ui {

namespace {

struct ButtonLook
{
    const char *glyph;
    const char *hint;
};

const ButtonLook kLooks[DBNavigator::ButtonCount] = {
    {"|\u25C0", "First record"}, {"\u25C0", "Prior record"},  {"\u25B6", "Next record"},
    {"\u25B6|", "Last record"},  {"+", "Insert record"},      {"\u2212", "Delete record"},
    {"\u25B2", "Edit record"},   {"\u2713", "Post edit"},     {"\u2717", "Cancel edit"},
    {"\u21BB", "Refresh data"},
};

// Ends the cell editor of each grid of `window` that shows `ds`: `commit` writes what it holds
// into the row first, otherwise it is dropped. False when a grid's model refused the typed value
// (the model has reported it): that editor stays open with it.
bool endCellEditors(QWidget *window, const db::DataSet *ds, bool commit)
{
    const QList<QAbstractItemView *> views = window->findChildren<QAbstractItemView *>();
    for (QAbstractItemView *view : views) {
        auto *model = qobject_cast<db::DataSetModel *>(view->model());
        const QModelIndex index = view->currentIndex();
        QWidget *editor = model && model->dataSet() == ds && index.isValid() ? view->indexWidget(index) : nullptr;
        if (!editor)
            continue;
        QAbstractItemDelegate *delegate = view->itemDelegateForIndex(index);
        if (commit) {
            bool refused = false;
            const auto watch = QObject::connect(model, &db::DataSetModel::errorOccurred, [&refused] { refused = true; });
            emit delegate->commitData(editor);
            QObject::disconnect(watch);
            if (refused)
                return false;
        }
        emit delegate->closeEditor(editor, commit ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
    }
    return true;
}

} // namespace

DBNavigator::DBNavigator(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < ButtonCount; ++i) {
        auto *b = new QToolButton(this);
        b->setText(QString::fromUtf8(kLooks[i].glyph));
        b->setToolTip(QString::fromLatin1(kLooks[i].hint));
        b->setAutoRaise(false);
        b->setMinimumWidth(28);
        connect(b, &QToolButton::clicked, this, [this, i] { click(Button(i)); });
        layout->addWidget(b);
        m_buttons << b;
    }
    updateButtons();
}

void DBNavigator::setDataSet(db::DataSet *dataSet)
{
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_ds = dataSet;
    if (dataSet) {
        m_connections << connect(dataSet, &db::DataSet::stateChanged, this, &DBNavigator::updateButtons)
                      << connect(dataSet, &db::DataSet::scrolled, this, &DBNavigator::updateButtons)
                      << connect(dataSet, &db::DataSet::rowsChanged, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

void DBNavigator::setVisibleButtons(const QList<Button> &buttons)
{
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[i]->setVisible(buttons.contains(Button(i)));
}

void DBNavigator::updateButtons()
{
    bool enabled[ButtonCount] = {};
    db::DataSet *ds = m_ds.data();
    try {
        if (ds && ds->isActive()) {
            const bool editing = ds->isEditing();
            const bool canModify = !ds->isReadOnly();
            const qint64 count = ds->recordCount();
            const qint64 at = ds->recNo();
            const bool empty = count == 0;
            enabled[First] = enabled[Prior] = !editing && at > 1;
            enabled[Next] = enabled[Last] = !editing && !empty && at < count;
            enabled[Insert] = canModify && !editing;
            enabled[Delete] = canModify && !empty && !editing;
            enabled[Edit] = canModify && !empty && !editing;
            enabled[Post] = enabled[Cancel] = editing;
            enabled[Refresh] = !editing;
        }
    } catch (const db::Error &) {
        // A dataset that cannot even count its rows offers nothing.
    }
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[i]->setEnabled(enabled[i]);
}

void DBNavigator::click(Button which)
{
    if (!m_ds || !m_buttons[which]->isEnabled())
        return;
    // A tool button's press leaves the focus in a grid's open cell editor, whose text is not yet
    // in the row: every button takes it in first, as leaving the cell would; Cancel and Delete
    // drop it with the rest of the row.
    if (!endCellEditors(window(), m_ds.data(), which != Cancel && which != Delete))
        return;
    try {
        run(which);
    } catch (const db::Error &e) {
        showError(e.message(), window());
    }
    updateButtons();
}

void DBNavigator::run(Button which)
{
    db::DataSet &ds = *m_ds;
    switch (which) {
    case First: ds.first(); break;
    case Prior: ds.prior(); break;
    case Next: ds.next(); break;
    case Last: ds.last(); break;
    case Insert: ds.insert(); break;
    case Delete:
        if (!ConfirmDelete || askYesNo(QStringLiteral("Delete record?"), window()))
            ds.remove();
        break;
    case Edit: ds.edit(); break;
    case Post: ds.post(); break;
    case Cancel: ds.cancel(); break;
    case Refresh: ds.refresh(); break;
    }
}

} // namespace ui
