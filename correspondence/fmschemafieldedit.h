#pragma once

// The field dialog of the schema editor: one column's name, type word, size and decimals. Its
// caption says what the editor does with it ("Add Field", "Edit Field", "Insert Field").

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TfmSchemaFieldEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TfmSchemaFieldEdit(QWidget *parent = nullptr);

    QLineEdit *FieldName = nullptr;   // "Name"
    QComboBox *FieldType = nullptr;   // "Type": the eight type words
    QLineEdit *FieldSize = nullptr;   // "Length/Size", two digits
    QLineEdit *FieldDecs = nullptr;   // "Decimals", two digits; only for FLOAT and NUMBER
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // Presets the controls; an empty or unknown type selects none.
    void setValues(const QString &name, const QString &type, const QString &size, const QString &decimals);
    QString typeWord() const;
    // The two-digit fields without their blanks.
    QString size() const;
    QString decimals() const;

private:
    void typeChanged();
};
