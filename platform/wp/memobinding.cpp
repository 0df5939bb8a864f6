#include "platform/wp/memobinding.h"

#include <QTextCursor>

#include "platform/db/dataset.h"
#include "platform/ui/datacontrols.h"
#include "platform/wp/editor.h"

namespace wp {

MemoBinding::MemoBinding(Editor *editor, QObject *parent) : QObject(parent), m_editor(editor)
{
    m_link = new ui::FieldLink(editor);
    m_link->commitPending = [this] {
        store();
        return true;
    };
    m_editor->setChangeGuard([this] { return startEdit(); });
    connect(m_editor->document(), &QTextDocument::contentsChanged, this, &MemoBinding::store);
    connect(m_editor, &Editor::documentPropertiesChanged, this, &MemoBinding::store);
    connect(m_link, &ui::FieldLink::dataChanged, this, &MemoBinding::dataChanged);
}

MemoBinding::~MemoBinding()
{
    if (m_link)
        m_link->commitPending = {};
    if (m_editor)
        m_editor->setChangeGuard({});
}

void MemoBinding::bind(db::DataSet *dataSet, const QString &field)
{
    if (m_link)
        m_link->bind(dataSet, field);
}

db::DataSet *MemoBinding::dataSet() const
{
    return m_link ? m_link->dataSet() : nullptr;
}

QString MemoBinding::fieldName() const
{
    return m_link ? m_link->fieldName() : QString();
}

void MemoBinding::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (m_link)
        m_link->setReadOnly(readOnly);
    if (m_editor)
        m_editor->setReadOnly(readOnly);
}

QString MemoBinding::columnValue() const
{
    if (!m_link)
        return {};
    const db::Field f = m_link->field();
    return f.isValid() ? f.asString() : QString();
}

bool MemoBinding::isFieldNull() const
{
    if (!m_link)
        return true;
    const db::Field f = m_link->field();
    return !f.isValid() || f.isNull();
}

void MemoBinding::dataChanged()
{
    db::DataSet *ds = dataSet();
    if (m_loading || !m_editor)
        return;
    if (!ds || !ds->isActive() || ds->state() == db::DataSet::State::Insert) {
        // Another row, none at all, or a new one: show what it holds.
        if (!ds || !ds->isActive() || !m_editor->isChanged())
            load();
        return;
    }
    if (ds->isEditing()) {
        // Editing goes on from what is on screen; an edit started elsewhere shows the row as it is.
        if (!m_editor->isChanged() && columnValue() != m_loadedValue)
            load();
        return;
    }
    const QString value = columnValue();
    if (m_editor->isChanged() && value == m_stored) {
        // Posted: the text on screen is the row's.
        m_loadedValue = value;
        m_editor->setChanged(false);
        return;
    }
    load();
}

void MemoBinding::load()
{
    if (m_loading || !m_editor)
        return;
    m_loading = true;
    const QString value = columnValue();
    m_editor->loadStorageText(value);
    m_loadedValue = value;
    m_stored.clear();
    m_loading = false;
    emit loaded();
}

bool MemoBinding::startEdit()
{
    if (m_readOnly || !m_editor)
        return false;
    db::DataSet *ds = dataSet();
    if (!ds || !ds->isActive())
        return true;
    if (ds->isEditing())
        return true;
    // Editing starts from the row as it is now: another user may have changed the text meanwhile
    // (the link's re-read shows it); the caret stays where the person put it, as far as the new
    // text reaches.
    const int position = m_editor->textCursor().position();
    if (!m_link->startEdit())
        return false;
    QTextCursor c = m_editor->textCursor();
    c.setPosition(std::min(position, m_editor->document()->characterCount() - 1));
    m_editor->setTextCursor(c);
    return ds->isEditing();
}

void MemoBinding::store()
{
    db::DataSet *ds = dataSet();
    if (m_loading || !m_editor || !m_link || !ds || !ds->isEditing() || !m_editor->isChanged())
        return;
    m_stored = m_editor->storageText();
    m_link->write(m_stored);
}

void MemoBinding::clearField()
{
    db::DataSet *ds = dataSet();
    if (!ds || !ds->isEditing() || !m_editor || !m_link)
        return;
    m_link->write(QVariant());
    m_loading = true;
    m_editor->loadStorageText(QString());
    m_loadedValue.clear();
    m_stored.clear();
    m_loading = false;
}

} // namespace wp
