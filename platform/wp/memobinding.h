#pragma once

// Binds an editor to a memo column of a dataset, as the data controls of platform/ui bind theirs
// (through a ui::FieldLink): the editor shows the column of the current row; the first change of
// the text puts the row into edit (so the dataset's own checks, a locked note for one, can refuse
// it: the text then stays as it was); every change is written to the column at once, as HTML
// (storage.h), so that whoever posts the row posts the text.

#include <QObject>
#include <QPointer>
#include <QString>

namespace db {
class DataSet;
}
namespace ui {
class FieldLink;
}

namespace wp {

class Editor;

class MemoBinding : public QObject
{
    Q_OBJECT

public:
    explicit MemoBinding(Editor *editor, QObject *parent = nullptr);
    ~MemoBinding() override;

    // Binds to `field` of `dataSet` (nullptr: unbound) and shows the current row's text.
    void bind(db::DataSet *dataSet, const QString &field);
    db::DataSet *dataSet() const;
    QString fieldName() const;

    // A read-only binding never changes the row.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // True when the current row's column is null (no row counts as null).
    bool isFieldNull() const;
    // Shows the current row's text again.
    void load();
    // Puts the row into edit when it is browsed; false (after the dataset's error was shown) when
    // that was refused. What the editor does before every change.
    bool startEdit();
    // Sets the column to null and empties the editor (the row must be in edit or insert).
    void clearField();

signals:
    // The text shown was loaded from the row.
    void loaded();

private:
    void store();
    void dataChanged();
    QString columnValue() const;

    // Both belong to the editor and may go before this object does.
    QPointer<Editor> m_editor;
    QPointer<ui::FieldLink> m_link;
    bool m_readOnly = false;
    bool m_loading = false;
    QString m_loadedValue;   // the column's value when it was last shown
    QString m_stored;        // what was last written into the column
};

} // namespace wp
