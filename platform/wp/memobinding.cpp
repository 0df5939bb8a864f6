#include "platform/wp/memobinding.h"

#include <exception>

#include <QTextCursor>

#include "platform/db/errors.h"
#include "platform/ui/messages.h"
#include "platform/wp/editor.h"

namespace wp {

MemoBinding::MemoBinding(Editor *editor, QObject *parent) : QObject(parent), m_editor(editor)
{
    m_editor->setChangeGuard([this] { return startEdit(); });
    connect(m_editor->document(), &QTextDocument::contentsChanged, this, &MemoBinding::store);
    connect(m_editor, &Editor::documentPropertiesChanged, this, &MemoBinding::store);
}

MemoBinding::~MemoBinding()
{
    for (const auto &c : m_connections)
        disconnect(c);
    if (m_editor)
        m_editor->setChangeGuard({});
}

void MemoBinding::bind(db::DataSet *dataSet, const QString &field)
{
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_ds = dataSet;
    m_field = field;
    connectDataSet();
    load();
}

void MemoBinding::connectDataSet()
{
    if (!m_ds)
        return;
    m_connections << connect(m_ds, &db::DataSet::scrolled, this, &MemoBinding::load);
    m_connections << connect(m_ds, &db::DataSet::rowsChanged, this, [this] {
        if (m_ds && !m_ds->isEditing())
            load();
    });
    m_connections << connect(m_ds, &db::DataSet::stateChanged, this, [this] {
        if (!m_ds || m_storing || !m_editor)
            return;
        if (m_ds->state() == db::DataSet::State::Insert) {
            // A new row starts empty.
            load();
        } else if (!m_ds->isEditing() && m_editor->isChanged()) {
            // Posted: the text shown is the row's. Cancelled: show the row as it is again.
            const db::Field f = m_ds->isActive() ? m_ds->findField(m_field) : db::Field();
            const QString value = f.isValid() && !m_ds->isEmpty() ? f.asString() : QString();
            if (value == m_stored) {
                m_loadedValue = value;
                m_editor->setChanged(false);
            } else {
                load();
            }
        }
    });
    m_connections << connect(m_ds, &db::DataSet::fieldChanged, this, [this](int index) {
        if (!m_storing && m_ds && m_ds->isActive() && index == m_ds->fieldIndex(m_field))
            load();
    });
}

void MemoBinding::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (m_editor)
        m_editor->setReadOnly(readOnly);
}

bool MemoBinding::isFieldNull() const
{
    if (!m_ds || !m_ds->isActive() || (m_ds->isEmpty() && !m_ds->isEditing()))
        return true;
    const db::Field f = m_ds->findField(m_field);
    return !f.isValid() || f.isNull();
}

void MemoBinding::load()
{
    if (m_loading || m_storing || !m_editor)
        return;
    m_loading = true;
    QString value;
    if (m_ds && m_ds->isActive() && !(m_ds->isEmpty() && !m_ds->isEditing())) {
        try {
            const db::Field f = m_ds->findField(m_field);
            if (f.isValid())
                value = f.asString();
        } catch (const db::Error &e) {
            ui::showError(e.message(), m_editor);
        }
    }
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
    if (!m_ds || !m_ds->isActive())
        return true;
    if (m_ds->isEditing())
        return true;
    try {
        if (m_ds->isEmpty())
            m_ds->insert();
        else
            m_ds->edit();
    } catch (const db::Error &e) {
        ui::showError(e.message(), m_editor);
        return false;
    } catch (const std::exception &e) {
        ui::showError(QString::fromUtf8(e.what()), m_editor);
        return false;
    }
    // Editing starts from the row as it is now: another user may have changed the text meanwhile.
    const db::Field f = m_ds->findField(m_field);
    const QString now = f.isValid() ? f.asString() : QString();
    if (now != m_loadedValue && !m_editor->isChanged()) {
        // The caret stays where the person put it, as far as the new text reaches.
        const int position = m_editor->textCursor().position();
        load();
        QTextCursor c = m_editor->textCursor();
        c.setPosition(std::min(position, m_editor->document()->characterCount() - 1));
        m_editor->setTextCursor(c);
    }
    return m_ds->isEditing();
}

void MemoBinding::store()
{
    if (m_loading || !m_editor || !m_ds || !m_ds->isEditing() || !m_editor->isChanged())
        return;
    m_storing = true;
    try {
        m_stored = m_editor->storageText();
        m_ds->findField(m_field).setString(m_stored);
    } catch (const db::Error &e) {
        m_storing = false;
        ui::showError(e.message(), m_editor);
        return;
    }
    m_storing = false;
}

void MemoBinding::clearField()
{
    if (!m_ds || !m_ds->isEditing() || !m_editor)
        return;
    m_storing = true;
    try {
        m_ds->findField(m_field).clear();
    } catch (const db::Error &e) {
        ui::showError(e.message(), m_editor);
    }
    m_storing = false;
    m_loading = true;
    m_editor->loadStorageText(QString());
    m_loadedValue.clear();
    m_stored.clear();
    m_loading = false;
}

} // namespace wp
