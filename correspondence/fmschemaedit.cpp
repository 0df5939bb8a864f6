/*
 * Loads, edits, saves and tries out an import schema kept as an INI file. OpenSchema copies the
 * file into the controls of the first page and the field grid; SaveSchema gathers the same
 * controls into an ImportSchema and hands it to WriteImportSchema. The cell texts of the grid are
 * the only store of the field list, so setRow has to fill a row before its cells are read. The row
 * buttons add, change or remove rows, with editRow running the field dialog. The test page reads
 * the schema and the CSV file from disk, so edits show there only after a save.
 */
#include "correspondence/fmschemaedit.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "correspondence/csvimport.h"
#include "correspondence/fmschemafieldedit.h"
#include "platform/config/inifile.h"
#include "platform/os/paths.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "shell/core/appcontext.h"

namespace {

// Shares of the grid's width in the order of colName to colDecs. They add up to 95, so a little
// width stays free: a viewport of 400 pixels gives columns of 160, 100, 60 and 60, together 380.
const int ColumnPercent[] = {40, 25, 15, 15};

} // namespace

QString PickSchemaFile(AppContext &ctx, QWidget *parent)
{
    // Without a UserIni the folder stays empty, and Qt chooses where the dialog starts.
    const QString folder = ctx.UserIni ? os::toLocalPath(ctx.UserIni->readString(QStringLiteral("Directories"),
                                                                                  QStringLiteral("MassMail")).trimmed())
                                       : QString();
    // Both spellings of the suffix are listed because matching can depend on case.
    QFileDialog pick(parent, QStringLiteral("Open Schema File"), folder, QStringLiteral("Schema Files (*.SCH *.sch)"));
    pick.setAcceptMode(QFileDialog::AcceptOpen);
    pick.setFileMode(QFileDialog::ExistingFile);
    pick.setDefaultSuffix(QStringLiteral("SCH"));
    if (pick.exec() != QDialog::Accepted || pick.selectedFiles().isEmpty())
        return {};
    return pick.selectedFiles().first();
}

TfmSchemaEdit::TfmSchemaEdit(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmSchemaEdit"));
    setWindowTitle(QStringLiteral("Schema File Editor"));
    Notebook = new QTabWidget(this);

    auto *filePage = new QWidget;
    ePath = new QLineEdit(filePage);
    ePath->setMaxLength(64);
    ePath->setToolTip(QStringLiteral("The location of your import file"));
    eFileName = new QLineEdit(filePage);
    // Not cut to eight characters: a longer name (prospects.csv) would open as another file's
    // name and Save would write the schema under it, where the import never looks.
    eFileName->setMaxLength(64);
    eFileName->setToolTip(QStringLiteral("The name of the import file (do not include the extention)"));
    // textEdited fires for typing but not for setText, so putting the upper-case text back does
    // not call this handler again. setText moves the cursor to the end; restoring the saved
    // position lets the user go on typing in the middle of a name.
    connect(eFileName, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int at = eFileName->cursorPosition();
        eFileName->setText(text.toUpper());
        eFileName->setCursorPosition(at);
    });
    cbFileType = new QComboBox(filePage);
    cbFileType->addItems({QStringLiteral("VARYING"), QStringLiteral("FIXED")});
    cbFileType->setToolTip(QStringLiteral("The type of data contained in the import file"));
    eDelimiter = new QLineEdit(QStringLiteral("\""), filePage);
    eDelimiter->setToolTip(QStringLiteral("The character used in VARYING files to enclose CHAR fields"));
    eSeparator = new QLineEdit(QStringLiteral(","), filePage);
    eSeparator->setToolTip(QStringLiteral("The character used to separate each column in the import file"));
    for (QLineEdit *e : {eDelimiter, eSeparator}) {
        e->setMaxLength(1);
        e->setMaximumWidth(fontMetrics().averageCharWidth() * 6);
    }
    eCharSet = new QLineEdit(QStringLiteral("ASCII"), filePage);
    eCharSet->setToolTip(QStringLiteral("The character set to use to translate the import data"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Path"), ePath);
    form->addRow(QStringLiteral("File Name"), eFileName);
    form->addRow(QStringLiteral("File Type"), cbFileType);
    form->addRow(QStringLiteral("Delimiter"), eDelimiter);
    form->addRow(QStringLiteral("Separator"), eSeparator);
    form->addRow(QStringLiteral("Character Set"), eCharSet);
    auto *fileLayout = new QVBoxLayout(filePage);
    fileLayout->addLayout(form);
    fileLayout->addStretch();
    const auto fileButtons = ui::addFootButtons(filePage, fileLayout, {.captions = {"&Open", "&Save", "Close"}, .firstIsDefault = false});
    // The indexes follow the order of the captions above, so a caption moved or added there means
    // changing them here.
    OpenBtn = fileButtons.at(0);
    SaveBtn = fileButtons.at(1);
    CloseBtn = fileButtons.at(2);
    Notebook->addTab(filePage, QStringLiteral("&1 Import File"));

    auto *fieldsPage = new QWidget;
    FieldGrid = new QTableWidget(1, 4, fieldsPage);
    FieldGrid->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Size"), QStringLiteral("Decs")});
    FieldGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FieldGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FieldGrid->verticalHeader()->hide();
    // The columns are sized from the viewport, so its resize events are the ones to watch.
    FieldGrid->viewport()->installEventFilter(this);
    // The grid starts with one row, and a new row has no items. SaveSchema and editRow read the
    // items directly, so even a blank row needs its four empty ones.
    setRow(0, {});
    auto *gridLabel = new QLabel(QStringLiteral("&Field Definitions"), fieldsPage);
    gridLabel->setBuddy(FieldGrid);
    auto *fieldsLayout = new QVBoxLayout(fieldsPage);
    fieldsLayout->addWidget(gridLabel);
    fieldsLayout->addWidget(FieldGrid);
    const auto fieldButtons = ui::addFootButtons(fieldsPage, fieldsLayout,
                                                 {.captions = {"&Append", "&Edit", "&Delete", "&Insert"}, .firstIsDefault = false});
    AppendBtn = fieldButtons.at(0);
    EditBtn = fieldButtons.at(1);
    DeleteBtn = fieldButtons.at(2);
    InsertBtn = fieldButtons.at(3);
    AppendBtn->setToolTip(QStringLiteral("Append a new field at the end of the list"));
    EditBtn->setToolTip(QStringLiteral("Modify selected field attributes"));
    InsertBtn->setToolTip(QStringLiteral("Insert field at current position"));
    Notebook->addTab(fieldsPage, QStringLiteral("&2 Fields"));

    auto *testPage = new QWidget;
    TestGrid = new QTableWidget(testPage);
    TestGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *testLayout = new QVBoxLayout(testPage);
    testLayout->addWidget(TestGrid);
    Notebook->addTab(testPage, QStringLiteral("&3 Test"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Notebook);

    connect(OpenBtn, &QPushButton::clicked, this, &TfmSchemaEdit::OpenBtnClick);
    connect(SaveBtn, &QPushButton::clicked, this, &TfmSchemaEdit::SaveSchema);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(AppendBtn, &QPushButton::clicked, this, &TfmSchemaEdit::AppendBtnClick);
    connect(InsertBtn, &QPushButton::clicked, this, &TfmSchemaEdit::InsertBtnClick);
    connect(EditBtn, &QPushButton::clicked, this, &TfmSchemaEdit::EditBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TfmSchemaEdit::DeleteBtnClick);
    // This and the next connection come after the file types and pages were added, so building the
    // dialog runs neither handler. That fits the starting state: VARYING is selected, its two
    // character fields are enabled and the first page is open.
    connect(cbFileType, &QComboBox::currentIndexChanged, this, &TfmSchemaEdit::fileTypeChanged);
    connect(Notebook, &QTabWidget::currentChanged, this, &TfmSchemaEdit::pageChanged);
    connect(FieldGrid, &QTableWidget::cellDoubleClicked, this, &TfmSchemaEdit::EditBtnClick);

    resize(fontMetrics().averageCharWidth() * 70, fontMetrics().height() * 24);
    if ((m_storage = ui::attachPlacement(this, QStringLiteral("ImportFieldEditorWindow"))))
        m_storage->activate();
    ePath->setFocus();
}

// The viewport also narrows when a vertical scroll bar appears, which a resize of the dialog alone
// would not tell. The event is passed on in either case, so the grid still handles it itself.
bool TfmSchemaEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FieldGrid->viewport() && event->type() == QEvent::Resize)
        sizeColumns();
    return QDialog::eventFilter(watched, event);
}

void TfmSchemaEdit::sizeColumns()
{
    const int width = FieldGrid->viewport()->width();
    for (int c = 0; c < 4; ++c)
        FieldGrid->setColumnWidth(c, width * ColumnPercent[c] / 100);
}

// Replaces all four cells of an existing row. Missing values become empty cells, since value()
// returns an empty string past the end of the list: {"NAME", "CHAR", "20"} leaves the decimals
// blank.
void TfmSchemaEdit::setRow(int row, const QStringList &values)
{
    for (int c = 0; c < 4; ++c) {
        auto *item = new QTableWidgetItem(values.value(c).trimmed());
        // Cells are changed through the field dialog only; with the flag left on, a double click
        // would also open an editor in the cell.
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        // The table takes ownership of the item and deletes the one it replaces.
        FieldGrid->setItem(row, c, item);
    }
}

// Disabling leaves the texts in place, so SaveSchema still passes them on for a FIXED file, and
// switching back to VARYING shows them unchanged.
void TfmSchemaEdit::fileTypeChanged()
{
    const bool varying = cbFileType->currentText() == QLatin1String("VARYING");
    eDelimiter->setEnabled(varying);
    eSeparator->setEnabled(varying);
}

// Follows what is typed at the moment, not the file last opened: after opening PROSPECT.SCH and
// changing the name to CLIENTS, a save goes to CLIENTS.SCH.
QString TfmSchemaEdit::SchemaPath() const
{
    return FileBeside(os::toLocalPath(ePath->text().trimmed()), eFileName->text().trimmed() + QStringLiteral(".SCH"));
}

void TfmSchemaEdit::OpenBtnClick()
{
    const QString file = PickSchemaFile(m_ctx, this);
    if (!file.isEmpty())
        OpenSchema(file);
}

// Replaces everything in the editor, including unsaved edits, without asking. Settings the file
// does not hold get the same defaults as a new dialog: VARYING, a double quote, a comma and ASCII.
void TfmSchemaEdit::OpenSchema(const QString &path)
{
    const QFileInfo info(path);
    const QString section = ImportBaseName(path);
    ePath->setText(QDir::toNativeSeparators(info.absolutePath()));
    // setText does not emit textEdited, so the upper-casing done for typed names has to be
    // repeated here.
    eFileName->setText(section.toUpper());
    const config::IniFile ini(path);
    cbFileType->setCurrentText(ini.readString(section, QStringLiteral("Filetype"), QStringLiteral("VARYING")).toUpper());
    eDelimiter->setText(ini.readString(section, QStringLiteral("Delimiter"), QStringLiteral("\"")));
    eSeparator->setText(ini.readString(section, QStringLiteral("Separator"), QStringLiteral(",")));
    eCharSet->setText(ini.readString(section, QStringLiteral("CharSet"), QStringLiteral("ASCII")));
    FieldGrid->setRowCount(0);
    // Fields are numbered from 1 without gaps, and the first missing number ends the list: with
    // Field1, Field2 and Field4 in the file, two rows are shown. The test is for the key and not
    // its value, so an empty Field2 still makes a row and the reading goes on.
    for (int n = 1;; ++n) {
        const QString key = QStringLiteral("Field%1").arg(n);
        if (!ini.valueExists(section, key))
            break;
        FieldGrid->insertRow(n - 1);
        // A value such as "NAME,CHAR,20,00" fills the four cells in order; parts after the fourth
        // are dropped.
        setRow(n - 1, ini.readString(section, key).split(QLatin1Char(',')).mid(0, 4));
    }
    // Selecting the first row gives Edit, Delete and Insert a row to work on at once.
    if (FieldGrid->rowCount() > 0)
        FieldGrid->setCurrentCell(0, 0);
}

bool TfmSchemaEdit::SaveSchema()
{
    if (ePath->text().trimmed().isEmpty() || eFileName->text().trimmed().isEmpty()) {
        ui::showError(QStringLiteral("Enter the path and the name of the import file first."), this);
        return false;
    }
    ImportSchema s;
    s.fileType = cbFileType->currentText();
    s.delimiter = eDelimiter->text();
    s.separator = eSeparator->text();
    s.charSet = eCharSet->text();
    // Returns false only for text that is not a whole number, after showing the message. Blank
    // text counts as 0: toInt is then not called and ok stays false, which is why the next test
    // asks for blank text as well.
    auto number = [this](const QString &text, int &out) {
        bool ok = false;
        out = text.trimmed().isEmpty() ? 0 : text.trimmed().toInt(&ok);
        if (text.trimmed().isEmpty() || ok)
            return true;
        ui::showError(QStringLiteral("'%1' is not a valid integer value").arg(text), this);
        return false;
    };
    // Every row is checked before anything is written, so that a bad size never leaves half a file.
    for (int r = 0; r < FieldGrid->rowCount(); ++r) {
        SchemaField f;
        // item() is non-null here because each way of adding a row goes through setRow.
        f.name = FieldGrid->item(r, colName)->text().trimmed();
        // Rows without a name, such as the blank one a new dialog starts with, are left out. This
        // comes before the number check, so their sizes are not looked at.
        if (f.name.isEmpty())
            continue;
        // The word is kept beside the type derived from it, so the schema carries both.
        f.typeWord = FieldGrid->item(r, colType)->text().trimmed();
        f.type = SchemaTypeOf(f.typeWord);
        // The second check is not reached when the first fails, so a row brings up one message at
        // most. The save stops at the first bad row and selects it.
        if (!number(FieldGrid->item(r, colSize)->text(), f.length) || !number(FieldGrid->item(r, colDecs)->text(), f.decimals)) {
            FieldGrid->setCurrentCell(r, colSize);
            return false;
        }
        s.fields << f;
    }
    try {
        // The name goes along with the path because OpenSchema looks for a section named like the
        // file; both are made from the same field.
        WriteImportSchema(SchemaPath(), eFileName->text().trimmed(), s);
    } catch (const ImportError &e) {
        ui::showError(e.message(), this);
        return false;
    }
    return true;
}

// The row must already exist. Cancel leaves it as it was, which after Append or Insert means a
// blank row stays in the grid; SaveSchema skips it for want of a name.
void TfmSchemaEdit::editRow(int row, const QString &caption, bool preset)
{
    TfmSchemaFieldEdit dlg(this);
    dlg.setWindowTitle(caption);
    // With `preset` the dialog starts from the row's cells. Otherwise it proposes a name from the
    // row count, which already includes the new row: adding to three fields proposes Field4, even
    // when the row is inserted at the top.
    if (preset)
        dlg.setValues(FieldGrid->item(row, colName)->text(), FieldGrid->item(row, colType)->text(),
                      FieldGrid->item(row, colSize)->text(), FieldGrid->item(row, colDecs)->text());
    else
        dlg.setValues(QStringLiteral("Field%1").arg(FieldGrid->rowCount()), QString(), QString(), QStringLiteral("00"));
    if (dlg.exec() == QDialog::Accepted)
        setRow(row, {dlg.FieldName->text(), dlg.typeWord(), dlg.size(), dlg.decimals()});
}

void TfmSchemaEdit::AppendBtnClick()
{
    const int row = FieldGrid->rowCount();
    FieldGrid->insertRow(row);
    // The items have to be there before the dialog opens, as after a cancel nothing else would
    // fill the row.
    setRow(row, {});
    FieldGrid->setCurrentCell(row, 0);
    editRow(row, QStringLiteral("Add Field"), false);
}

void TfmSchemaEdit::InsertBtnClick()
{
    // currentRow() is -1 when no cell is current, as in an empty grid; the new row then becomes
    // row 0. Otherwise it goes above the current row, which moves down by one.
    const int row = std::max(0, FieldGrid->currentRow());
    FieldGrid->insertRow(row);
    setRow(row, {});
    FieldGrid->setCurrentCell(row, 0);
    editRow(row, QStringLiteral("Insert Field"), false);
}

void TfmSchemaEdit::EditBtnClick()
{
    const int row = FieldGrid->currentRow();
    if (row >= 0)
        editRow(row, QStringLiteral("Edit Field"), true);
}

void TfmSchemaEdit::DeleteBtnClick()
{
    const int row = FieldGrid->currentRow();
    if (row >= 0)
        FieldGrid->removeRow(row);
}

// The notebook has already switched when this runs, so a refused test page is undone by switching
// back. m_page holds the last page that was really entered and is updated only on success.
void TfmSchemaEdit::pageChanged(int page)
{
    if (page == pgTest && !fillTestGrid()) {
        // Nothing to show: the page is not entered.
        const QSignalBlocker block(Notebook);
        // The blocker keeps this switch from calling pageChanged again.
        Notebook->setCurrentIndex(m_page);
        return;
    }
    // Leaving the test page empties it, and each entry reads both files afresh, so a save made in
    // between is picked up.
    if (page != pgTest) {
        TestGrid->clear();
        TestGrid->setRowCount(0);
        TestGrid->setColumnCount(0);
    }
    m_page = page;
}

// Returns false when the name is blank, a file is missing or reading throws an ImportError. Both
// files are read before the grid is touched, so a failed read does not leave it half filled.
bool TfmSchemaEdit::fillTestGrid()
{
    try {
        const QString folder = os::toLocalPath(ePath->text().trimmed());
        const QString name = eFileName->text().trimmed();
        const QString schemaPath = FileBeside(folder, name + QStringLiteral(".SCH"));
        const QString dataPath = FileBeside(folder, name + QStringLiteral(".CSV"));
        if (name.isEmpty() || !QFileInfo::exists(schemaPath) || !QFileInfo::exists(dataPath))
            return false;
        const ImportSchema s = ReadImportSchema(schemaPath, name);
        const ImportData data = ReadImportData(ReadImportText(dataPath), s);
        TestGrid->clear();
        // The columns have to exist before the labels are set, since setHorizontalHeaderLabels
        // skips labels beyond the column count.
        TestGrid->setColumnCount(int(s.fields.size()));
        QStringList headers;
        for (const SchemaField &f : s.fields)
            headers << f.name;
        TestGrid->setHorizontalHeaderLabels(headers);
        TestGrid->setRowCount(int(data.records.size()));
        // The inner loop counts the schema's fields and reads with at(), so every record must hold
        // at least one value per field.
        for (int r = 0; r < data.records.size(); ++r)
            for (int c = 0; c < s.fields.size(); ++c)
                TestGrid->setItem(r, c, new QTableWidgetItem(ImportValueText(data.records.at(r).values.at(c))));
        return true;
    } catch (const ImportError &) {
        return false;
    }
}
