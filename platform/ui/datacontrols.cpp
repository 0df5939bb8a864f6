/*
 * Ties each control to one field of a dataset's current row through a FieldLink, which turns the
 * dataset's signals into dataChanged and editableChanged and carries out the writes. A control
 * redraws on dataChanged; user input first puts the row into edit through startEdit and is then
 * written. Each control's m_showing flag is up while it fills itself or starts an edit, so the
 * signals set off by that do not redraw it or pass for input. DBEdit and DBDateEdit hold
 * unfinished input until commitDataControls asks for it.
 */
#include "platform/ui/datacontrols.h"

#include <exception>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QHeaderView>
#include <QSet>
#include <QKeyEvent>
#include <QLocale>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/ui/messages.h"

namespace ui {

// ---------------------------------------------------------------------------------------------
// FieldLink

FieldLink::FieldLink(QWidget *control) : QObject(control), m_control(control) {}

// Disconnects while the members still exist. QObject would do so only after they are gone, and a
// signal in between could run a handler on them.
FieldLink::~FieldLink()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
}

// Moves the link to another dataset and field. A field missing from an active dataset leaves the
// link unbound and throws db::Error, after the signals have let the control clear itself. A
// dataset that is not active yet is accepted, and its field is checked by the stateChanged handler
// once it opens.
void FieldLink::bind(db::DataSet *dataSet, const QString &fieldName)
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_ds = dataSet;
    m_field = fieldName;
    m_reportedUnresolved = false;
    if (isUnresolved()) {
        // Taken before the link is cleared, because unresolvedText is empty once there is no
        // dataset.
        const QString text = unresolvedText();
        m_ds = nullptr;
        m_field.clear();
        emit editableChanged();
        emit dataChanged();
        throw db::Error(text);
    }
    connectDataSet();
    emit editableChanged();
    emit dataChanged();
}

void FieldLink::connectDataSet()
{
    if (!m_ds)
        return;
    m_connections << connect(m_ds, &db::DataSet::scrolled, this, &FieldLink::dataChanged);
    m_connections << connect(m_ds, &db::DataSet::rowsChanged, this, [this] {
        // During an edit a redraw could replace what the user is typing, so it is left out here.
        if (m_ds && !m_ds->isEditing())
            emit dataChanged();
    });
    m_connections << connect(m_ds, &db::DataSet::stateChanged, this, [this] {
        // State changes can come many times, so the flag limits the message to the first one until
        // bind resets it. No caller of bind is there to catch an exception, so the text is logged
        // and shown instead.
        if (!m_reportedUnresolved && isUnresolved()) {
            m_reportedUnresolved = true;
            qCritical("%s", qPrintable(unresolvedText()));
            showError(unresolvedText());
        }
        emit editableChanged();
        emit dataChanged();
    });
    m_connections << connect(m_ds, &db::DataSet::fieldChanged, this, [this](int index) {
        // A value this link is writing itself is not echoed back, which leaves the typed text and
        // the caret alone. Another control on the same field has its own link with its own
        // m_writing and does update.
        if (!m_writing && m_ds && m_ds->isActive() && index == m_ds->fieldIndex(m_field))
            emit dataChanged();
    });
    m_connections << connect(m_ds, &QObject::destroyed, this, [this] {
        emit editableChanged();
        emit dataChanged();
    });
}

void FieldLink::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    emit editableChanged();
}

bool FieldLink::isUnresolved() const
{
    // While the dataset is inactive its fields cannot be judged, so the binding does not count as
    // unresolved.
    return m_ds && m_ds->isActive() && m_ds->fieldIndex(m_field) < 0;
}

QString FieldLink::unresolvedText() const
{
    if (!isUnresolved())
        return {};
    const auto *table = qobject_cast<const db::Table *>(m_ds.data());
    const QString where = table ? QStringLiteral("Table %1").arg(table->tableName()) : QStringLiteral("The dataset");
    const QString control = m_control->objectName().isEmpty() ? QString::fromLatin1(m_control->metaObject()->className())
                                                               : m_control->objectName();
    return QStringLiteral("%1 has no field \"%2\" (bound by %3)").arg(where, m_field, control);
}

QStringList unresolvedBindings(const QWidget *root)
{
    QStringList found;
    for (const FieldLink *link : root->findChildren<FieldLink *>())
        if (link->isUnresolved())
            found << link->unresolvedText();
    // The grids' columns: a model may belong to the window or to its view.
    QSet<const db::DataSetModel *> models;
    for (const db::DataSetModel *model : root->findChildren<db::DataSetModel *>())
        models.insert(model);
    // The set keeps a model found by both searches from being reported twice.
    for (const QAbstractItemView *view : root->findChildren<QAbstractItemView *>())
        if (const auto *model = qobject_cast<const db::DataSetModel *>(view->model()))
            models.insert(model);
    for (const db::DataSetModel *model : std::as_const(models))
        found << model->unresolvedColumns();
    return found;
}

// A row in edit counts even when the dataset is otherwise empty, as after startEdit has inserted
// the first one. A db::Error from isEmpty is taken as "no row", so a control being redrawn goes
// blank instead of throwing.
bool FieldLink::hasRow() const
{
    if (!m_ds || !m_ds->isActive())
        return false;
    if (m_ds->isEditing())
        return true;
    try {
        return !m_ds->isEmpty();
    } catch (const db::Error &) {
        return false;
    }
}

db::Field FieldLink::field() const
{
    // Without a row the result is an invalid Field, so callers test isValid before they read it.
    if (!hasRow())
        return {};
    return m_ds->findField(m_field);
}

// Needs an active dataset but no row, so a width limit applies to an empty table too. Null means
// there is no such field. The pointer is borrowed, and the callers here use it at once without
// keeping it.
const db::FieldDef *FieldLink::fieldDef() const
{
    if (!m_ds || !m_ds->isActive())
        return nullptr;
    const int index = m_ds->fieldIndex(m_field);
    return index < 0 ? nullptr : &m_ds->fieldDef(index);
}

void FieldLink::showError(const QString &text) const
{
    ui::showError(text, m_control);
}

// Tells whether the row can take a write now, opening the edit if needed: an empty dataset gets a
// new row, otherwise the current row goes into edit. Exceptions are shown here and come back as
// false, so a caller only has to restore its display.
bool FieldLink::startEdit()
{
    if (m_readOnly || !m_ds || !m_ds->isActive() || m_ds->isReadOnly())
        return false;
    if (m_ds->isEditing())
        return true;
    try {
        if (m_ds->isEmpty())
            m_ds->insert();
        else
            m_ds->edit();
    } catch (const db::Error &e) {
        showError(e.message());
        return false;
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        return false;
    }
    // The dataset's state is the answer, so a call that returned without entering edit counts as a
    // refusal.
    return m_ds->isEditing();
}

// Entering edit can make the dataset emit stateChanged, and the control would then show the stored
// value over what was just typed. The guard is the control's own m_showing, which makes showField
// return early. It ends up false whatever it was before, so callers must enter with it down.
bool FieldLink::startEditGuarded(bool &guard)
{
    guard = true;
    const bool editing = startEdit();
    guard = false;
    return editing;
}

bool FieldLink::editAndWrite(bool &guard, const QVariant &value)
{
    return startEditGuarded(guard) && write(value);
}

bool FieldLink::write(const QVariant &value)
{
    if (!m_ds || !m_ds->isEditing())
        return false;
    db::Field f = m_ds->findField(m_field);
    if (!f.isValid())
        return false;
    // Up only around setValue, so the fieldChanged it sets off is known as this link's own. Each
    // return path lowers it again; left up, it would keep later changes of the field from being
    // shown.
    m_writing = true;
    try {
        f.setValue(value);
    } catch (const db::Error &e) {
        m_writing = false;
        showError(e.message());
        return false;
    }
    m_writing = false;
    return true;
}

// Works like write, except that an InvalidValueError comes back as a silent false. Halfway through
// a number a refusal is normal and must not open a box at each keystroke. Other database errors
// are still shown.
bool FieldLink::writeIfValid(const QVariant &value)
{
    if (!m_ds || !m_ds->isEditing())
        return false;
    db::Field f = m_ds->findField(m_field);
    if (!f.isValid())
        return false;
    m_writing = true;
    try {
        f.setValue(value);
    } catch (const db::InvalidValueError &) {
        m_writing = false;
        return false;
    } catch (const db::Error &e) {
        m_writing = false;
        showError(e.message());
        return false;
    }
    m_writing = false;
    return true;
}

// Writes the input still held by the controls under root and should run before the row is saved.
// It stops at the first control that cannot write its input, gives it the focus and returns false.
// A null dataSet takes in every link; a null root has nothing to commit and succeeds.
bool commitDataControls(QWidget *root, db::DataSet *dataSet)
{
    if (!root)
        return true;
    const QList<FieldLink *> links = root->findChildren<FieldLink *>();
    for (FieldLink *link : links) {
        if (dataSet && link->dataSet() != dataSet)
            continue;
        // Controls without a commitPending write their input at once and hold nothing back.
        if (link->commitPending && !link->commitPending()) {
            link->control()->setFocus();
            return false;
        }
    }
    return true;
}

namespace {

bool canEdit(const FieldLink *link)
{
    const db::DataSet *ds = link->dataSet();
    return ds && !link->isReadOnly() && !ds->isReadOnly();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// DBEdit

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent), m_link(new FieldLink(this))
{
    connect(m_link, &FieldLink::dataChanged, this, &DBEdit::showField);
    connect(m_link, &FieldLink::editableChanged, this, &DBEdit::updateEditable);
    // textEdited comes only from the user's editing and not from setText, so filling the edit from
    // the field is not taken for input.
    connect(this, &QLineEdit::textEdited, this, &DBEdit::userEdited);
    m_link->commitPending = [this] { return commit(); };
    updateEditable();
}

void DBEdit::setCharCase(CharCase charCase)
{
    m_charCase = charCase;
}

void DBEdit::setDisplayFormat(std::function<QString(const db::Field &)> format)
{
    m_displayFormat = std::move(format);
    showField();
}

void DBEdit::updateEditable()
{
    setReadOnly(!canEdit(m_link));
}

// Without a mask the text is stored as it stands. With one, "( ) -" has no letter or digit and is
// stored as an empty string, while "( ) 555-" is stored whole, literals included.
QString DBEdit::storedText(const QString &text) const
{
    if (inputMask().isEmpty())
        return text;
    // A mask's literals alone (the dashes of an empty telephone) are no value.
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            return text;
    return QString();
}

void DBEdit::showField()
{
    if (m_showing)
        return;
    m_showing = true;
    // Showing the field gives up any input held back, so the focus handlers test m_pending before
    // they call this.
    m_pending = false;
    const db::Field f = m_link->field();
    QString shown;
    if (f.isValid()) {
        // The formatted text is for reading only. With the focus the edit holds the field's plain
        // text, so that what the user changes can be written back. A null field does not reach the
        // format function.
        if (!hasFocus() && m_displayFormat && !f.isNull())
            shown = m_displayFormat(f);
        else
            shown = f.asString();
    }
    // Text fields take no more than their width, so nothing typed is silently cut off.
    const db::FieldDef *def = m_link->fieldDef();
    // A mask sets the length by itself. 32767 is QLineEdit's default and lifts a limit left from
    // an earlier field.
    if (inputMask().isEmpty())
        setMaxLength(def && def->type == db::FieldType::Text && def->width > 0 ? def->width : 32767);
    // Leaves the caret alone while the person types and the text is already the field's.
    if (!(hasFocus() && storedText(text()) == shown))
        setText(shown);
    m_showing = false;
}

void DBEdit::userEdited(const QString &typed)
{
    if (m_showing)
        return;
    QString value = typed;
    if (m_charCase == CharCase::Upper && value != value.toUpper()) {
        // setText moves the caret to the end, so its position is put back; otherwise typing in the
        // middle of a word would jump away after each letter.
        const int pos = cursorPosition();
        value = value.toUpper();
        m_showing = true;
        setText(value);
        setCursorPosition(pos);
        m_showing = false;
    }
    m_changedSinceEnter = true;
    const db::FieldDef *def = m_link->fieldDef();
    // Text is written at every keystroke, and a refused write puts the field's value back. A field
    // without a definition or with an unknown type is treated the same way.
    if (!def || def->isText() || def->type == db::FieldType::Unknown) {
        if (!m_link->editAndWrite(m_showing, storedText(value)))
            showField();
        return;
    }
    // A number on its way ("-", "$1,2") is held here, not refused keystroke by keystroke: putting
    // the field's old value back under the caret would mix it into what is typed next.
    if (!m_link->startEditGuarded(m_showing)) {
        showField();
        return;
    }
    // Typing -5 first holds "-" as pending; the next key makes a number, which is written and
    // clears the flag.
    m_pending = !m_link->writeIfValid(storedText(value));
}

bool DBEdit::commit()
{
    if (!m_pending)
        return true;
    // Uses the write that shows errors, unlike the one used while typing: by now the user should
    // have finished, and false keeps the row from being committed. On success showField replaces
    // the typed form by the stored one.
    if (!m_link->editAndWrite(m_showing, storedText(text())))
        return false;
    showField();
    return true;
}

void DBEdit::focusInEvent(QFocusEvent *event)
{
    m_changedSinceEnter = false;
    QLineEdit::focusInEvent(event);
    // The focus state has just changed, so this swaps the formatted text for the plain one.
    // Without a format both are the same, and input held back must stay.
    if (m_displayFormat && !m_pending)
        showField();
    emit entered();
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (m_displayFormat && !m_pending)
        showField();
    // Copied and reset before the signal, so a slot that moves the focus or opens a window finds
    // the flag already cleared.
    const bool changed = m_changedSinceEnter;
    m_changedSinceEnter = false;
    emit exited(changed);
}

// ---------------------------------------------------------------------------------------------
// DBCheckBox

DBCheckBox::DBCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent), m_link(new FieldLink(this))
{
    connect(m_link, &FieldLink::dataChanged, this, &DBCheckBox::showField);
    // QCheckBox has no read-only state. Ignoring the mouse and refusing the focus gives one
    // without the grey look of a disabled box.
    connect(m_link, &FieldLink::editableChanged, this,
            [this] { setAttribute(Qt::WA_TransparentForMouseEvents, !canEdit(m_link)); setFocusPolicy(canEdit(m_link) ? Qt::StrongFocus : Qt::NoFocus); });
    connect(this, &QCheckBox::clicked, this, &DBCheckBox::userClicked);
}

void DBCheckBox::showField()
{
    if (m_showing)
        return;
    m_showing = true;
    const db::Field f = m_link->field();
    // A missing row and a null field both show as unchecked.
    setChecked(f.isValid() && !f.isNull() && f.asBoolean());
    m_showing = false;
}

void DBCheckBox::userClicked(bool checked)
{
    if (m_showing)
        return;
    const bool written = m_link->editAndWrite(m_showing, checked);
    // The click has already toggled the box, so showing the field again undoes it when the write
    // was refused. edited goes out only after that, once box and field agree.
    showField();
    if (written)
        emit edited(checked);
}

// ---------------------------------------------------------------------------------------------
// DBComboBox

DBComboBox::DBComboBox(QWidget *parent) : QComboBox(parent), m_link(new FieldLink(this))
{
    // Otherwise Return in an editable combo would add the typed text as an item, and the items
    // would no longer line up with m_values.
    setInsertPolicy(QComboBox::NoInsert);
    connect(m_link, &FieldLink::dataChanged, this, &DBComboBox::showField);
    connect(m_link, &FieldLink::editableChanged, this, &DBComboBox::updateEditable);
    connect(this, &QComboBox::activated, this, &DBComboBox::userChose);
    updateEditable();
}

// Item i shows texts[i] and stores values[i]: with {"Yes", "No"} and {"Y", "N"}, choosing Yes
// writes Y. Without values the texts themselves are stored. Refilling loses the selection, so the
// field is looked up again at the end.
void DBComboBox::setItems(const QStringList &texts, const QStringList &values)
{
    m_showing = true;
    clear();
    addItems(texts);
    m_values = values.isEmpty() ? texts : values;
    m_showing = false;
    // The combo may have been made editable after construction, so the line edit is connected here
    // too. UniqueConnection keeps a repeated connect from handling each keystroke twice.
    if (isEditable())
        connect(lineEdit(), &QLineEdit::textEdited, this, &DBComboBox::userTyped, Qt::UniqueConnection);
    showField();
}

void DBComboBox::updateEditable()
{
    const bool editable = canEdit(m_link);
    if (isEditable()) {
        lineEdit()->setReadOnly(!editable);
        connect(lineEdit(), &QLineEdit::textEdited, this, &DBComboBox::userTyped, Qt::UniqueConnection);
    }
    setAttribute(Qt::WA_TransparentForMouseEvents, !editable);
    // An editable combo keeps the focus even when it is read-only, so its text can still be
    // selected and copied.
    setFocusPolicy(editable || isEditable() ? Qt::StrongFocus : Qt::NoFocus);
}

void DBComboBox::showField()
{
    if (m_showing)
        return;
    m_showing = true;
    const db::Field f = m_link->field();
    const QString value = f.isValid() ? f.asString() : QString();
    const int index = f.isValid() ? int(m_values.indexOf(value)) : -1;
    if (isEditable()) {
        // Free text takes no more than the column's width, so nothing typed is silently cut off.
        const db::FieldDef *def = m_link->fieldDef();
        lineEdit()->setMaxLength(def && def->type == db::FieldType::Text && def->width > 0 ? def->width : 32767);
        // Changing the index also changes the edit's text, so it comes first and the text of a
        // value outside the list is put in afterwards.
        setCurrentIndex(index);
        const QString text = index >= 0 ? itemText(index) : value;
        if (lineEdit()->text() != text)
            setEditText(text);
    } else {
        setCurrentIndex(index);
    }
    m_showing = false;
}

void DBComboBox::userChose(int index)
{
    // The values are a list of their own and may be shorter than the items, so the index is
    // checked against them.
    if (m_showing || index < 0 || index >= m_values.size())
        return;
    const bool written = m_link->editAndWrite(m_showing, m_values.at(index));
    showField();
    if (written)
        emit edited();
}

void DBComboBox::userTyped(const QString &text)
{
    if (m_showing)
        return;
    // This match ignores case: "yes" typed for an item "Yes" stores that item's value. Text that
    // matches no item is stored as typed.
    const int index = findText(text, Qt::MatchFixedString);
    if (!m_link->editAndWrite(m_showing, index >= 0 && index < m_values.size() ? m_values.at(index) : text)) {
        showField();
        return;
    }
    emit edited();
}

// ---------------------------------------------------------------------------------------------
// DBLookupComboBox

DBLookupComboBox::DBLookupComboBox(QWidget *parent) : QComboBox(parent), m_link(new FieldLink(this))
{
    // A tree view lets the popup show several columns side by side; with no header and no root
    // decoration it still looks like a plain list.
    auto *view = new QTreeView(this);
    view->setRootIsDecorated(false);
    view->setHeaderHidden(true);
    view->setAllColumnsShowFocus(true);
    view->setUniformRowHeights(true);
    setView(view);
    // reloadList casts the combo's model to this type without a check, so it must not be replaced
    // by another kind.
    setModel(new QStandardItemModel(this));
    connect(m_link, &FieldLink::dataChanged, this, &DBLookupComboBox::showField);
    connect(m_link, &FieldLink::editableChanged, this, &DBLookupComboBox::updateEditable);
    connect(this, &QComboBox::activated, this, &DBLookupComboBox::userChose);
    updateEditable();
}

DBLookupComboBox::~DBLookupComboBox()
{
    for (const auto &c : std::as_const(m_listConnections))
        disconnect(c);
}

// keyField is what gets stored and listFields are what the popup shows; with none given, the key
// itself is shown. A non-empty emptyText adds a first item with an empty key, through which the
// user can clear the field. A null list leaves at most that one item.
void DBLookupComboBox::setLookup(db::DataSet *list, const QString &keyField, const QStringList &listFields,
                                 const QString &emptyText)
{
    for (const auto &c : std::as_const(m_listConnections))
        disconnect(c);
    m_listConnections.clear();
    m_list = list;
    m_keyField = keyField;
    m_listFields = listFields.isEmpty() ? QStringList{keyField} : listFields;
    m_emptyText = emptyText;
    if (m_list) {
        m_listConnections << connect(m_list, &db::DataSet::rowsChanged, this, &DBLookupComboBox::reloadList);
        m_listConnections << connect(m_list, &db::DataSet::stateChanged, this, [this] {
            // reloadList reads no rows while the list is being edited, so a state change during
            // the edit is passed over until one comes with the edit over.
            if (m_list && !m_list->isEditing())
                reloadList();
        });
    }
    reloadList();
}

void DBLookupComboBox::reloadList()
{
    // Clearing and filling the model moves the current index, so the guard stays up for the whole
    // rebuild. Row i of the items must keep its key at m_keys[i], with the empty item counted too.
    m_showing = true;
    auto *items = static_cast<QStandardItemModel *>(model());
    items->clear();
    items->setColumnCount(int(m_listFields.size()));
    m_keys.clear();
    if (!m_emptyText.isEmpty()) {
        QList<QStandardItem *> row{new QStandardItem(m_emptyText)};
        for (int i = 1; i < m_listFields.size(); ++i)
            row << new QStandardItem();
        items->appendRow(row);
        m_keys << QString();
    }
    if (m_list && m_list->isActive() && !m_list->isEditing()) {
        try {
            // A model over the list reads it without moving its cursor.
            db::DataSetModel rows(m_list);
            QList<db::DataSetModel::Column> columns{{m_keyField, {}}};
            for (const QString &f : std::as_const(m_listFields))
                columns.append({f, {}});
            rows.setColumns(columns);
            for (int r = 0; r < rows.rowCount(); ++r) {
                QList<QStandardItem *> row;
                // Column 0 is the key and is not shown; it goes into m_keys below, while the list
                // fields start at 1.
                for (int c = 1; c < columns.size(); ++c)
                    row << new QStandardItem(rows.data(rows.index(r, c)).toString());
                items->appendRow(row);
                m_keys << rows.data(rows.index(r, 0)).toString();
            }
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
        }
    }
    if (auto *tree = qobject_cast<QTreeView *>(view())) {
        for (int c = 0; c < items->columnCount(); ++c)
            tree->resizeColumnToContents(c);
    }
    m_showing = false;
    // The rebuild has lost the selection, so the field's key is looked up in the new list.
    showField();
}

void DBLookupComboBox::updateEditable()
{
    const bool editable = canEdit(m_link);
    setAttribute(Qt::WA_TransparentForMouseEvents, !editable);
    setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
}

void DBLookupComboBox::showField()
{
    if (m_showing)
        return;
    m_showing = true;
    const db::Field f = m_link->field();
    const QString key = f.isValid() ? f.asString() : QString();
    int index = -1;
    if (f.isValid()) {
        // An empty key finds the empty item when the list has one.
        index = int(m_keys.indexOf(key));
        if (index < 0 && key.isEmpty())
            index = -1;
    }
    // Index -1 selects nothing, and only then does a combo box show its placeholder text.
    setCurrentIndex(index);
    // A value that the list does not hold (an agent since removed) still shows.
    setPlaceholderText(index < 0 && !key.isEmpty() ? key : (f.isValid() ? m_emptyText : QString()));
    m_showing = false;
}

void DBLookupComboBox::userChose(int index)
{
    if (m_showing || index < 0 || index >= m_keys.size())
        return;
    const bool written = m_link->editAndWrite(m_showing, m_keys.at(index));
    // Runs after a refused write too, which puts the former item back.
    showField();
    if (written)
        emit edited();
}

// ---------------------------------------------------------------------------------------------
// DBDateEdit

DBDateEdit::DBDateEdit(QWidget *parent) : QLineEdit(parent), m_link(new FieldLink(this))
{
    m_calendarAction = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    m_calendarAction->setToolTip(tr("Calendar (Alt+Down)"));
    connect(m_calendarAction, &QAction::triggered, this, &DBDateEdit::showCalendar);
    connect(m_link, &FieldLink::dataChanged, this, &DBDateEdit::showField);
    connect(m_link, &FieldLink::editableChanged, this, &DBDateEdit::updateEditable);
    connect(this, &QLineEdit::textEdited, this, &DBDateEdit::userEdited);
    m_link->commitPending = [this] { return commit(); };
    updateEditable();
}

void DBDateEdit::setDisplayFormat(const QString &format)
{
    m_format = format;
    showField();
}

void DBDateEdit::updateEditable()
{
    const bool editable = canEdit(m_link);
    setReadOnly(!editable);
    m_calendarAction->setEnabled(editable);
}

// Has three outcomes: a null date for blank text, a valid date, or nullopt for text that is not a
// date (yet). Callers must tell the first from the last, since blank text clears the field while
// nullopt is held or refused.
std::optional<QDate> DBDateEdit::parseDate(const QString &text, const QDate &today)
{
    const QString t = text.simplified();
    if (t.isEmpty())
        return QDate();
    static const QStringList fullYear = {
        QStringLiteral("M/d/yyyy"),    QStringLiteral("M-d-yyyy"),   QStringLiteral("M.d.yyyy"),
        QStringLiteral("yyyy-M-d"),    QStringLiteral("MMM d, yyyy"), QStringLiteral("MMM d,yyyy"),
        QStringLiteral("MMM d yyyy"),  QStringLiteral("MMMM d, yyyy"), QStringLiteral("MMMM d yyyy"),
        QStringLiteral("d MMM yyyy"),  QStringLiteral("d MMMM yyyy"),
    };
    // The user's locale comes first for its month names, then the C locale for the English ones.
    // The numeric forms put the month before the day in both, so 3/4/2024 is March 4.
    const QList<QLocale> locales = {QLocale(), QLocale::c()};
    for (const QLocale &locale : locales)
        for (const QString &format : fullYear) {
            const QDate d = locale.toDate(t, format);
            if (d.isValid())
                return d;
        }
    // Two-digit years: the century that puts the date no more than ten years ahead of today.
    static const QStringList shortYear = {QStringLiteral("M/d/yy"), QStringLiteral("M-d-yy"), QStringLiteral("M.d.yy")};
    for (const QString &format : shortYear) {
        const QDate d = QLocale::c().toDate(t, format);
        if (!d.isValid())
            continue;
        // Only the last two digits count, whatever century the parser chose. With today in 2024,
        // 30 becomes 2030, while 35 would be 2035, beyond 2034, and becomes 1935.
        const int yy = d.year() % 100;
        int year = (today.year() / 100) * 100 + yy;
        if (year > today.year() + 10)
            year -= 100;
        const QDate shifted(year, d.month(), d.day());
        if (shifted.isValid())
            return shifted;
    }
    return std::nullopt;
}

void DBDateEdit::showField()
{
    if (m_showing)
        return;
    m_showing = true;
    m_pending = false;
    const db::Field f = m_link->field();
    QString shown;
    if (f.isValid() && !f.isNull())
        shown = QLocale().toString(f.asDate(), m_format);
    // Setting an equal text again would still move the caret to the end.
    if (text() != shown)
        setText(shown);
    m_showing = false;
}

bool DBDateEdit::writeDate(const QDate &date)
{
    // A null date is written as a null QVariant, which is how blank text empties the field.
    return m_link->editAndWrite(m_showing, date.isValid() ? QVariant(date) : QVariant());
}

void DBDateEdit::userEdited(const QString &typed)
{
    if (m_showing)
        return;
    m_changedSinceEnter = true;
    const std::optional<QDate> date = parseDate(typed, os::today());
    if (!date) {
        // Not a whole date yet: kept here until it is one; the row goes into edit all the same,
        // so that Save and Cancel are offered.
        if (!m_link->startEditGuarded(m_showing)) {
            showField();
            return;
        }
        m_pending = true;
        return;
    }
    // Every text that parses is written at once. In 2024 the way to 1/2/2024 passes 1/2/20, which
    // is written as 2020; 1/2/202 is then held as pending, and the last digit writes 2024.
    if (!writeDate(*date)) {
        showField();
        return;
    }
    m_pending = false;
}

bool DBDateEdit::commit()
{
    if (!m_pending)
        return true;
    const std::optional<QDate> date = parseDate(text(), os::today());
    // Half a date is tolerated while typing but not here. The text stays in the edit for the user
    // to correct, and false makes commitDataControls stop at this control.
    if (!date) {
        ui::showError(tr("'%1' is not a valid date").arg(text().trimmed()), this);
        return false;
    }
    if (!writeDate(*date))
        return false;
    showField();
    return true;
}

void DBDateEdit::showCalendar()
{
    // Alt+Down comes here even when the calendar action is disabled, so the right to edit is
    // tested again.
    if (!canEdit(m_link))
        return;
    auto *popup = new QWidget(this, Qt::Popup);
    // Closing deletes the popup with its layout and calendar, so each call builds a new one.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *calendar = new QCalendarWidget(popup);
    layout->addWidget(calendar);
    const db::Field f = m_link->field();
    const std::optional<QDate> typed = parseDate(text(), os::today());
    // A date typed in the edit wins over the stored one, and today is used when there is neither.
    QDate start = typed && typed->isValid() ? *typed : (f.isValid() && !f.isNull() ? f.asDate() : os::today());
    calendar->setSelectedDate(start);
    auto choose = [this, popup](const QDate &date) {
        // The deletion that follows a close is deferred, so the calendar still exists while its
        // own signal is being handled.
        popup->close();
        if (writeDate(date)) {
            // A date picked here counts as a change just like a typed one, so exited reports it.
            m_changedSinceEnter = true;
            showField();
        }
    };
    connect(calendar, &QCalendarWidget::activated, this, choose);
    connect(calendar, &QCalendarWidget::clicked, this, choose);
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    calendar->setFocus();
}

void DBDateEdit::focusInEvent(QFocusEvent *event)
{
    m_changedSinceEnter = false;
    QLineEdit::focusInEvent(event);
    emit entered();
}

void DBDateEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A popup (the calendar) taking the focus is not the person leaving the edit.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    // Leaving the edit turns a date typed in another form into the display format. Text that is
    // not a date yet stays for commit to judge.
    if (!m_pending)
        showField();
    const bool changed = m_changedSinceEnter;
    m_changedSinceEnter = false;
    emit exited(changed);
}

void DBDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace ui
