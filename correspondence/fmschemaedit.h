#pragma once

// The schema file editor: the import file's folder, name and settings on the first page, its
// columns in a grid on the second, and on the third the data file as the saved schema reads it.
//
//   TfmSchemaEdit dlg(ctx, this);
//   dlg.exec();

#include <QDialog>

class AppContext;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace ui {
class FormStorage;
}

// "Open Schema File" in the mass-mailing folder; the chosen file, or empty when cancelled.
QString PickSchemaFile(AppContext &ctx, QWidget *parent);

class TfmSchemaEdit : public QDialog
{
    Q_OBJECT
public:
    enum { pgImportFile = 0, pgFields = 1, pgTest = 2 };
    enum { colName = 0, colType, colSize, colDecs };

    explicit TfmSchemaEdit(AppContext &ctx, QWidget *parent = nullptr);

    QTabWidget *Notebook = nullptr;
    QLineEdit *ePath = nullptr;        // "Path"
    QLineEdit *eFileName = nullptr;    // "File Name", upper case, 8 characters
    QComboBox *cbFileType = nullptr;   // VARYING or FIXED
    QLineEdit *eDelimiter = nullptr;
    QLineEdit *eSeparator = nullptr;
    QLineEdit *eCharSet = nullptr;
    QPushButton *OpenBtn = nullptr, *SaveBtn = nullptr, *CloseBtn = nullptr;
    QTableWidget *FieldGrid = nullptr; // "&Field Definitions"
    QPushButton *AppendBtn = nullptr, *EditBtn = nullptr, *DeleteBtn = nullptr, *InsertBtn = nullptr;
    QTableWidget *TestGrid = nullptr;

    // Fills the editor from the schema file at `path` (its section named like the file).
    void OpenSchema(const QString &path);
    // Writes the schema file; false after a message when it could not be written.
    bool SaveSchema();
    QString SchemaPath() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;
    int m_page = pgImportFile;

    void OpenBtnClick();
    void AppendBtnClick();
    void InsertBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    void fileTypeChanged();
    void pageChanged(int page);
    bool fillTestGrid();
    // Shows the field dialog for grid row `row`; OK writes it into the row.
    void editRow(int row, const QString &caption, bool preset);
    void setRow(int row, const QStringList &values);
    void sizeColumns();
};
