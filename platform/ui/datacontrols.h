#pragma once

// Data-aware controls: edits, check boxes, combo boxes, lookup combo boxes and date edits that
// show one field of the current row of a db::DataSet and write what the person types back into
// it.
//
//   auto *last = new ui::DBEdit(panel);
//   last->link()->bind(&DBclient, CLIENT::LastName);   // shows the row's value, follows the cursor
//   auto *zip = new ui::DBEdit(panel);
//   zip->setInputMask("99999;_");
//   zip->link()->bind(&DBclient, CLIENT::ZipCode);
//   connect(zip, &ui::DBEdit::exited, this, [](bool changed) { if (changed) fillCity(); });
//
// The first change a person makes puts a browsed row into edit (or an empty dataset into insert),
// so the dataset's own checks can refuse it: the control then shows the row's value again. From
// then on every change is written into the field at once, so that whoever posts the row posts
// what is on screen. A date that is still being typed (not yet a whole date) is kept by its
// control until it is one; commitDataControls() asks every control to write what it holds before
// a post, and says no (after telling the person) when something on screen is not a valid value.
//
// The controls hold no rules of their own about what they show: masks, letter case, display
// formats and lists are set by the window that lays them out.

#include <functional>
#include <optional>

#include <QComboBox>
#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/db/dataset.h"

class QAction;

namespace ui {

// The link between one control and one field of a dataset.
class FieldLink : public QObject
{
    Q_OBJECT

public:
    // Owned by `control`.
    explicit FieldLink(QWidget *control);
    ~FieldLink() override;

    // Binds to `fieldName` of `dataSet` (nullptr: unbound) and shows the current row. Field
    // names come from the generated constants (CLIENT::LastName, see fieldnames/clientdata.h).
    // A name that an open dataset does not have throws db::Error (the link stays unbound): a
    // misspelt or stale name must not pass for an empty field. A dataset opened later without
    // the field shows that error once as a message.
    void bind(db::DataSet *dataSet, const QString &fieldName);
    db::DataSet *dataSet() const { return m_ds.data(); }
    const QString &fieldName() const { return m_field; }
    QWidget *control() const { return m_control; }

    // A read-only link never changes the row.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // Whether the dataset is open without the bound field.
    bool isUnresolved() const;
    // What is wrong with an unresolved binding ("... has no field \"X\""); empty when it is not.
    QString unresolvedText() const;

    // Whether there is a row to show: bound, open, with a current row or a row in insert.
    bool hasRow() const;
    // The field of that row; an invalid Field when there is none.
    db::Field field() const;
    // The field's definition; nullptr while the dataset is closed or has no such field.
    const db::FieldDef *fieldDef() const;

    // Puts the row into edit (or a new row into an empty dataset) unless it already is; false
    // when the link is read only or the dataset refused (its message has been shown).
    bool startEdit();
    // Writes `value` into the field (Field::setValue: text is converted to the field's type);
    // false when the value was refused (the message has been shown).
    bool write(const QVariant &value);
    // The same without a message when the field's type cannot take the value (text typed into a
    // number field that is not a number yet); other refusals are still shown.
    bool writeIfValid(const QVariant &value);
    // startEdit() with the control's `guard` set meanwhile, so that the control does not show the
    // row again while the edit starts: starting it re-reads the row, and what the person is
    // typing must survive that. Then, for editAndWrite, write(value).
    bool startEditGuarded(bool &guard);
    bool editAndWrite(bool &guard, const QVariant &value);

    // The control's own writer of what it holds but has not written yet; see commitDataControls.
    std::function<bool()> commitPending;

signals:
    // The control must show the field again (another row, another state, the value changed).
    void dataChanged();
    // The link changed whether it can be edited (bound or not, read only, dataset read only).
    void editableChanged();

private:
    void connectDataSet();
    void showError(const QString &text) const;

    QWidget *m_control;
    QPointer<db::DataSet> m_ds;
    QString m_field;
    bool m_readOnly = false;
    bool m_writing = false;
    bool m_reportedUnresolved = false;
    QList<QMetaObject::Connection> m_connections;
};

// The data controls' links and the grid columns under `root` that name a field their open
// dataset does not have, as unresolvedText() and DataSetModel::unresolvedColumns() say; empty
// when every binding resolves.
QStringList unresolvedBindings(const QWidget *root);

// Asks every data control under `root` that is bound to `dataSet` (every one, when nullptr) to
// write what it holds; false when one holds something that is not a valid value (the person has
// been told which, and the focus is in that control).
bool commitDataControls(QWidget *root, db::DataSet *dataSet = nullptr);

enum class CharCase { Normal, Upper };

// A one-line edit of a text or number field. Text typed into a number or currency field that is
// not a value yet ("$", "-", "1,2") is kept by the control, as a half-typed date is, and written
// as soon as it becomes one; commitDataControls() refuses the post while it is not.
class DBEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit DBEdit(QWidget *parent = nullptr);

    FieldLink *link() const { return m_link; }

    // Letters typed are made upper case.
    void setCharCase(CharCase charCase);
    CharCase charCase() const { return m_charCase; }
    // The text shown while the control does not have the focus; empty: the field's own text.
    // While it has the focus the field's plain text is edited.
    void setDisplayFormat(std::function<QString(const db::Field &)> format);

    // Shows the field again (what the link does on every change of the row).
    void showField();
    // Writes text still held back; false, after telling the person, when it is not a value of
    // the field.
    bool commit();

signals:
    // The focus came in.
    void entered();
    // The focus left; `changed` when the person changed the text since it came in.
    void exited(bool changed);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void userEdited(const QString &text);
    QString storedText(const QString &text) const;
    void updateEditable();

    FieldLink *m_link;
    CharCase m_charCase = CharCase::Normal;
    std::function<QString(const db::Field &)> m_displayFormat;
    bool m_showing = false;
    bool m_pending = false;          // the text is not a value of the field yet
    bool m_changedSinceEnter = false;
};

// A check box of a boolean field.
class DBCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit DBCheckBox(const QString &text, QWidget *parent = nullptr);

    FieldLink *link() const { return m_link; }
    void showField();

signals:
    // The person ticked or cleared the box and the field took it.
    void edited(bool checked);

private:
    void userClicked(bool checked);

    FieldLink *m_link;
    bool m_showing = false;
};

// A combo box of a text field: a fixed list of texts each standing for a stored value ("Active"
// stored "A"), or, when editable, free text with a drop-down of suggestions.
class DBComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit DBComboBox(QWidget *parent = nullptr);

    FieldLink *link() const { return m_link; }

    // The texts shown and the values stored for them (empty `values`: the texts themselves).
    void setItems(const QStringList &texts, const QStringList &values = {});
    QStringList itemValues() const { return m_values; }
    // A stored value that is not in the list shows as the empty choice.
    void showField();

signals:
    // The person chose or typed a value and the field took it.
    void edited();

private:
    void userChose(int index);
    void userTyped(const QString &text);
    void updateEditable();

    FieldLink *m_link;
    QStringList m_values;
    bool m_showing = false;
};

// A combo box whose list comes from another dataset: the field takes the list row's key, the
// drop-down shows one column per list field. An empty value shows `emptyText`, which the list
// offers first, so that the person can clear the field too.
class DBLookupComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit DBLookupComboBox(QWidget *parent = nullptr);
    ~DBLookupComboBox() override;

    FieldLink *link() const { return m_link; }

    // The list: the rows of `list` (read whenever its rows change), each stored as `keyField`
    // and shown with `listFields` (the first of which is the text of the closed box).
    void setLookup(db::DataSet *list, const QString &keyField, const QStringList &listFields,
                   const QString &emptyText = QString());
    // Reads the list again.
    void reloadList();
    void showField();

signals:
    void edited();

private:
    void userChose(int index);
    void updateEditable();

    FieldLink *m_link;
    QPointer<db::DataSet> m_list;
    QString m_keyField;
    QStringList m_listFields;
    QString m_emptyText;
    QStringList m_keys;
    bool m_showing = false;
    QList<QMetaObject::Connection> m_listConnections;
};

// An edit of a date field: the date shown in a display format ("MMM d, yyyy"), typed in any of a
// few usual forms (1/5/1960, 01/05/60, Jan 5, 1960, 1960-01-05), or picked from a calendar (the
// button at its end, or Alt+Down). An empty text clears the field.
class DBDateEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit DBDateEdit(QWidget *parent = nullptr);

    FieldLink *link() const { return m_link; }

    // A QDate format ("MMM d, yyyy" by default).
    void setDisplayFormat(const QString &format);
    QString displayFormat() const { return m_format; }

    // The date a text stands for: nullopt when it is none; an invalid QDate for an empty text.
    static std::optional<QDate> parseDate(const QString &text, const QDate &today);

    // Writes the text when it is a whole date (or empty); false, after telling the person, when
    // it is not one.
    bool commit();
    // Opens the calendar.
    void showCalendar();
    void showField();

signals:
    void entered();
    void exited(bool changed);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void userEdited(const QString &text);
    bool writeDate(const QDate &date);
    void updateEditable();

    FieldLink *m_link;
    QString m_format = QStringLiteral("MMM d, yyyy");
    QAction *m_calendarAction = nullptr;
    bool m_showing = false;
    bool m_pending = false;          // the text is not a whole date yet
    bool m_changedSinceEnter = false;
};

} // namespace ui
