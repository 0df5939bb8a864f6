/*
 * Shows report definitions as a tree with their columns as child lines, and edits fonts, margins,
 * orientation and columns in two linked tables. The column table follows the current heading row,
 * so the heading is positioned before a column is looked up. The enabled state of the Save button
 * is the record of unsaved settings: edits switch it on, and leaving a line, closing or opening
 * the heading dialog asks about it first. A loading flag keeps changes made by the code from being
 * taken for the user's. Column edits only mark the tree as stale; it is rebuilt on return to the
 * first page.
 */
#include "reports/fmrptedit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "fieldnames/system.h"
#include "platform/db/database.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/report/fonts.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "reports/fmrptcolumnedit.h"
#include "reports/fmrpttitleedit.h"
#include "shell/core/appcontext.h"

// Set by ShowReportSetup for as long as the dialog runs; the destructor clears it if it still
// points at the dying window.
TfmRptEdit *fmRptEdit = nullptr;

namespace {

// Both levels of the tree carry the report id under the first role. The second holds the column
// number for a column line and 0 for a definition line, which is how the two are told apart.
constexpr int KeyIdRole = Qt::UserRole;
constexpr int KeyColumnRole = Qt::UserRole + 1;

const QString kReportId = QStringLiteral("ReportID");

// The marker file, whatever the case of its name on this file system.
bool markerExists(const QString &folder, const QString &name)
{
    // An empty path would make QDir look in the current directory, so it is turned away first.
    if (folder.isEmpty())
        return false;
    if (QFileInfo::exists(QDir(folder).filePath(name)))
        return true;
    // On a file system that distinguishes case the exact test can miss the file, so the names are
    // compared one by one.
    const QStringList entries = QDir(folder).entryList(QDir::Files);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Three decimals at most, without trailing zeros: 0.5 becomes "0.500" and then "0.5"; 1 becomes
// "1.000", then "1." and finally "1". The point is removed only after the zeros, so the zero of 10
// is not touched.
QString marginText(double value)
{
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Does not return; raised from a beforePost handler, the exception keeps the row from being
// written. The four texts are filled in one pass, so a typed value containing "%2" is shown as it
// is.
[[noreturn]] void refuseValue(const QString &value, const QString &field, const QString &low, const QString &high)
{
    throw db::InvalidValueError(QStringLiteral("'%1' is not a valid value for field '%2'. The allowed range is %3 to %4.")
                                    .arg(value, field, low, high));
}

// Both ends are allowed, and a null field is refused like a value outside the range.
void checkIntegerRange(db::DataSet &ds, const QString &field, int low, int high)
{
    db::Field f = ds.field(field);
    if (f.isNull() || f.asInteger() < low || f.asInteger() > high)
        refuseValue(f.asString(), field, QString::number(low), QString::number(high));
}

// Reduces the field to one capital letter: " left" becomes "L", and a blank text becomes empty.
// The field is written only if that changes it. Which letter it is does not matter here.
void upperCaseLetter(db::DataSet &ds, const QString &field)
{
    db::Field f = ds.field(field);
    const QString text = f.asString().trimmed().toUpper().left(1);
    if (text != f.asString())
        f.setString(text);
}

// The rules every REPORT row obeys, whichever dialog posts it.
void checkHeading(db::DataSet &ds)
{
    // The pattern is tested on the trimmed capitals, so " ab12" passes and is stored as "AB12",
    // while "AB1" and "AB-1" are refused.
    db::Field id = ds.field(kReportId);
    const QString upper = id.asString().trimmed().toUpper();
    static const QRegularExpression idPattern(QStringLiteral("^[A-Z0-9]{4}$"));
    if (!idPattern.match(upper).hasMatch())
        throw db::InvalidValueError(QStringLiteral("The Report ID must be four letters or digits"));
    if (upper != id.asString())
        id.setString(upper);
    checkIntegerRange(ds, QStringLiteral("TitleFontSize"), 6, 36);
    for (const char *name : {"TopMargin", "LeftMargin", "RightMargin", "BottomMargin"}) {
        db::Field f = ds.field(QString::fromLatin1(name));
        // The small tolerance lets the limits themselves pass when a stored 0.1 or 11 comes back
        // with a floating-point rounding error.
        if (f.isNull() || f.asFloat() < 0.1 - 1e-9 || f.asFloat() > 11 + 1e-9)
            refuseValue(f.asString(), QString::fromLatin1(name), QStringLiteral("0.1"), QStringLiteral("11"));
    }
    upperCaseLetter(ds, QStringLiteral("Orientation"));
}

// Runs before every post of the column table, so it covers the column dialog as well as any other
// code posting through this table object.
void checkColumn(db::DataSet &ds)
{
    checkIntegerRange(ds, QStringLiteral("ColumnNo"), 1, 64);
    checkIntegerRange(ds, QStringLiteral("ColumnWidth"), 1, 64);
    for (const char *name : {"Justification1", "Justification2", "JustifyData"})
        upperCaseLetter(ds, QString::fromLatin1(name));
}

} // namespace

// Builds the widgets and connections only. The tables are opened on the first show, so until then
// the table pointers are not set up by this code.
TfmRptEdit::TfmRptEdit(AppContext &ctx, QWidget *parent)
    : QDialog(parent), m_db(&ctx.dbSYS), m_systemDir(ctx.SystemDir)
{
    setWindowTitle(QStringLiteral("Report Editor"));
    auto *layout = new QVBoxLayout(this);
    TNreport = new QTabWidget(this);
    layout->addWidget(TNreport);

    // Page 1: the definitions.
    auto *reportsPage = new QWidget(TNreport);
    auto *reportsLayout = new QHBoxLayout(reportsPage);
    auto *outline = new QVBoxLayout;
    auto *outlineLabel = new QLabel(QStringLiteral("&Report Descriptions"), reportsPage);
    ReportList = new QTreeWidget(reportsPage);
    ReportList->setHeaderHidden(true);
    ReportList->setFont(report::toQFont({QStringLiteral("Courier New"), 9}));   // the lines are padded in columns
    outlineLabel->setBuddy(ReportList);
    auto *outlineButtons = new QHBoxLayout;
    ExpandSBtn = new QToolButton(reportsPage);
    ExpandSBtn->setText(QStringLiteral("+"));
    ExpandSBtn->setToolTip(QStringLiteral("Show Columns"));
    CollapseSBtn = new QToolButton(reportsPage);
    CollapseSBtn->setText(QStringLiteral("-"));
    CollapseSBtn->setToolTip(QStringLiteral("Hide Columns"));
    outlineButtons->addWidget(outlineLabel, 1);
    outlineButtons->addWidget(ExpandSBtn);
    outlineButtons->addWidget(CollapseSBtn);
    outline->addLayout(outlineButtons);
    outline->addWidget(ReportList, 1);
    reportsLayout->addLayout(outline, 1);

    auto *settings = new QVBoxLayout;
    // Creates a font list with its size box and returns both through the references. The size
    // limits of 6 to 36 match the rule for the title font in checkHeading.
    const auto fontGroup = [&](const QString &title, QComboBox *&list, QSpinBox *&size) {
        auto *box = new QGroupBox(title, reportsPage);
        auto *boxLayout = new QHBoxLayout(box);
        list = new QComboBox(box);
        size = new QSpinBox(box);
        size->setRange(6, 36);
        boxLayout->addWidget(list, 1);
        boxLayout->addWidget(size);
        settings->addWidget(box);
    };
    fontGroup(QStringLiteral("Heading Font"), HeadingFontList, HeadingFontSize);
    fontGroup(QStringLiteral("Body Font"), BodyFontList, BodyFontSize);
    auto *margins = new QGroupBox(QStringLiteral("Margins"), reportsPage);
    auto *marginsLayout = new QFormLayout(margins);
    // The loop works on the addresses of the members, so each new edit lands in its own member
    // while the rows appear in this order.
    for (auto [edit, caption] : {std::pair {&TopMarginEdit, "Top"}, std::pair {&BottomMarginEdit, "Bottom"},
                                 std::pair {&LeftMarginEdit, "Left"}, std::pair {&RightMarginEdit, "Right"}}) {
        *edit = new QLineEdit(margins);
        marginsLayout->addRow(QString::fromLatin1(caption), *edit);
    }
    settings->addWidget(margins);
    auto *orientation = new QGroupBox(QStringLiteral("Orientation"), reportsPage);
    auto *orientationLayout = new QHBoxLayout(orientation);
    PortraitBtn = new QRadioButton(QStringLiteral(" &Portrait"), orientation);
    LandscapeBtn = new QRadioButton(QStringLiteral(" Lan&dscape"), orientation);
    orientationLayout->addWidget(PortraitBtn);
    orientationLayout->addWidget(LandscapeBtn);
    settings->addWidget(orientation);
    const auto button = [&](const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, reportsPage);
        b->setToolTip(hint);
        // Push buttons in a QDialog are auto-default, so Enter would press the one with the focus.
        // With this off, Enter goes to the Save button, made the default below.
        b->setAutoDefault(false);
        return b;
    };
    AddReportBtn = button(QStringLiteral("&Add"), QStringLiteral("Create New Report"));
    DeleteReportBtn = button(QStringLiteral("&Delete"), QStringLiteral("Remove Selected Report"));
    SaveReportBtn = button(QStringLiteral("&Save"), QStringLiteral("Save Changes"));
    SaveReportBtn->setDefault(true);
    SaveReportBtn->setEnabled(false);
    EditReportBtn = button(QStringLiteral("&Edit"), QStringLiteral("Change Report ID and/or Description"));
    CloseBtn = button(QStringLiteral("&Close"), QStringLiteral("Close Report Editor"));
    auto *buttonRow = new QHBoxLayout;
    for (QPushButton *b : {AddReportBtn, DeleteReportBtn, SaveReportBtn, EditReportBtn, CloseBtn})
        buttonRow->addWidget(b);
    settings->addStretch();
    settings->addLayout(buttonRow);
    reportsLayout->addLayout(settings);
    TNreport->addTab(reportsPage, QStringLiteral("&1 Reports"));

    // Page 2: the columns of the current definition.
    auto *columnsPage = new QWidget(TNreport);
    auto *columnsLayout = new QVBoxLayout(columnsPage);
    ColumnGrid = new QTableView(columnsPage);
    ColumnGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ColumnGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ColumnGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ColumnGrid->verticalHeader()->hide();
    columnsLayout->addWidget(ColumnGrid, 1);
    auto *columnButtons = new QHBoxLayout;
    AddColumnBtn = new QPushButton(QStringLiteral("&Add"), columnsPage);
    EditColumnBtn = new QPushButton(QStringLiteral("&Edit"), columnsPage);
    DeleteColumnBtn = new QPushButton(QStringLiteral("&Delete"), columnsPage);
    for (QPushButton *b : {AddColumnBtn, EditColumnBtn, DeleteColumnBtn}) {
        b->setAutoDefault(false);
        columnButtons->addWidget(b);
    }
    columnsLayout->addLayout(columnButtons);
    TNreport->addTab(columnsPage, QStringLiteral("&2 Columns"));

    // Clearing the tree, deleting a line or selecting one in code also changes the current item;
    // the flag keeps those from running the click handling.
    connect(ReportList, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_loading)
            ReportListClick();
    });
    connect(ExpandSBtn, &QToolButton::clicked, this, &TfmRptEdit::ExpandSBtnClick);
    connect(CollapseSBtn, &QToolButton::clicked, this, &TfmRptEdit::CollapseSBtnClick);
    connect(SaveReportBtn, &QPushButton::clicked, this, &TfmRptEdit::SaveReportBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TfmRptEdit::CloseBtnClick);
    connect(AddReportBtn, &QPushButton::clicked, this, &TfmRptEdit::AddReportBtnClick);
    connect(EditReportBtn, &QPushButton::clicked, this, &TfmRptEdit::EditReportBtnClick);
    connect(DeleteReportBtn, &QPushButton::clicked, this, &TfmRptEdit::DeleteReportBtnClick);
    connect(AddColumnBtn, &QPushButton::clicked, this, &TfmRptEdit::AddColumnBtnClick);
    connect(EditColumnBtn, &QPushButton::clicked, this, &TfmRptEdit::EditColumnBtnClick);
    connect(DeleteColumnBtn, &QPushButton::clicked, this, &TfmRptEdit::DeleteColumnBtnClick);
    // The signal comes after the page has changed, so a refused change is undone by going back to
    // the last accepted page, with the flag set so that the way back does not run this handler
    // again.
    connect(TNreport, &QTabWidget::currentChanged, this, [this](int page) {
        if (m_loading)
            return;
        if (!TNreportChange(page)) {
            m_loading = true;
            TNreport->setCurrentIndex(m_page);
            m_loading = false;
            return;
        }
        m_page = page;
        TNreportClick(page);
    });
    // Lists and size boxes signal changes made in code too, so EnableSaveButton checks the loading
    // flag. The margin edits use textEdited, which reports only the user's typing.
    for (QComboBox *list : {HeadingFontList, BodyFontList})
        connect(list, &QComboBox::currentIndexChanged, this, &TfmRptEdit::EnableSaveButton);
    for (QSpinBox *size : {HeadingFontSize, BodyFontSize})
        connect(size, &QSpinBox::valueChanged, this, &TfmRptEdit::EnableSaveButton);
    for (QLineEdit *edit : {TopMarginEdit, BottomMarginEdit, LeftMarginEdit, RightMarginEdit})
        connect(edit, &QLineEdit::textEdited, this, &TfmRptEdit::EnableSaveButton);
    // One button is enough: once one of the pair is down, pressing either of them toggles
    // Portrait.
    connect(PortraitBtn, &QRadioButton::toggled, this, &TfmRptEdit::EnableSaveButton);

    // These stay hidden until FormShow has looked for the marker file.
    AddReportBtn->hide();
    DeleteReportBtn->hide();
    SaveReportBtn->hide();
    EditReportBtn->hide();

    m_storage = ui::attachPlacement(this, QStringLiteral("ReportSetupWindow"));
    m_storage->activate();
}

TfmRptEdit::~TfmRptEdit()
{
    // The tables are children of the dialog and still exist here; they are destroyed only after
    // this body has run. After a normal close this call finds nothing open.
    FormClose();
    if (fmRptEdit == this)
        fmRptEdit = nullptr;
}

QString TfmRptEdit::lineReportId(const QTreeWidgetItem *item)
{
    return item ? item->data(0, KeyIdRole).toString() : QString();
}

// Gives 0 for a definition line and for no line at all, so "greater than 0" means a column line.
int TfmRptEdit::lineColumnNo(const QTreeWidgetItem *item)
{
    return item ? item->data(0, KeyColumnRole).toInt() : 0;
}

QTreeWidgetItem *TfmRptEdit::selectedLine() const
{
    return ReportList->currentItem();
}

void TfmRptEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show loads the data. Showing the window again must not rebuild the tree or
    // discard settings under edit.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Can be called again: tables, handlers and model are created once, while index, link and opening
// are repeated.
void TfmRptEdit::openTables()
{
    if (!m_db)
        throw db::Error(QStringLiteral("The System database is not open"));
    if (!DBheading) {
        DBheading = new db::Table(*m_db, QStringLiteral("REPORT"), this);
        // The rules hang on the table, so the settings page and the heading dialog both go through
        // them. StoreFonts relies on this for the margin limits.
        DBheading->beforePost = checkHeading;
        DBheading->onNewRecord = [](db::DataSet &ds) {
            // A new definition starts from a page that prints: the field rules refuse margins of 0.
            ds.field(REPORT::TitleFontName).setString(QStringLiteral("Arial"));
            ds.field(REPORT::TitleFontSize).setInteger(12);
            ds.field(REPORT::BodyFontName).setString(QStringLiteral("Arial"));
            ds.field(REPORT::BodyFontSize).setInteger(10);
            for (const char *name : {"TopMargin", "LeftMargin", "RightMargin", "BottomMargin"})
                ds.field(QString::fromLatin1(name)).setFloat(0.5);
            ds.field(REPORT::Orientation).setString(QStringLiteral("P"));
        };
        DBcolumn = new db::Table(*m_db, QStringLiteral("REPORT1"), this);
        DBcolumn->beforePost = checkColumn;
        DBcolumn->afterPost = [this](db::DataSet &) { DBcolumnAfterPost(); };
    }
    DBheading->setIndexName(QStringLiteral("idxPrimaryKey"));
    DBcolumn->setIndexName(QStringLiteral("idxPrimaryKey"));
    // Links the columns to the current definition by report id. The inner loop of BuildReportList
    // and the column grid depend on it to show one report's columns at a time.
    DBcolumn->setMaster(DBheading, {kReportId});
    DBheading->open();
    DBcolumn->open();
    if (!ColumnModel) {
        ColumnModel = new db::DataSetModel(DBcolumn, this);
        // The report id must stay first: TNreportChange hides it by position 0.
        ColumnModel->setColumns({{kReportId, QStringLiteral("Report")},
                                 {QStringLiteral("ColumnNo"), QStringLiteral("Col #")},
                                 {QStringLiteral("ColumnWidth"), QStringLiteral("Width")},
                                 {QStringLiteral("ColumnTitle1"), QStringLiteral("Heading 1")},
                                 {QStringLiteral("Justification1"), QStringLiteral("J1")},
                                 {QStringLiteral("ColumnTitle2"), QStringLiteral("Heading 2")},
                                 {QStringLiteral("Justification2"), QStringLiteral("J2")},
                                 {QStringLiteral("FormatData"), QStringLiteral("FormatData")},
                                 {QStringLiteral("JustifyData"), QStringLiteral("JD")},
                                 {QStringLiteral("TableName"), QStringLiteral("Table")},
                                 {QStringLiteral("FieldName"), QStringLiteral("Field")}});
        ColumnModel->attachView(ColumnGrid);
        connect(ColumnModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    }
}

void TfmRptEdit::FormShow()
{
    // The marker file in the system directory decides whether definitions can be added, deleted,
    // saved and edited here.
    m_marker = markerExists(m_systemDir, QStringLiteral("MAKEDISK.INI"));
    for (QPushButton *b : {AddReportBtn, DeleteReportBtn, SaveReportBtn, EditReportBtn})
        b->setVisible(m_marker);
    // If opening fails, the dialog stays up after the message, so the other methods test the
    // tables before using them.
    try {
        openTables();
        BuildReportList();
        ShowReportSettings();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    // Filling the controls is not a change by the user, so the form starts with nothing to save.
    SaveReportBtn->setEnabled(false);
    m_loading = true;
    // The page handler is silent here, which is why the accepted page is set by hand below.
    TNreport->setCurrentIndex(0);
    m_loading = false;
    m_page = 0;
    ReportList->setFocus();
}

// Closes the detail table before its master and drops an unfinished edit first. Tables never
// created or already closed are skipped, so reject and the destructor can both call it.
void TfmRptEdit::FormClose()
{
    for (db::Table *t : {DBcolumn.data(), DBheading.data()})
        if (t && t->isActive()) {
            if (t->isEditing())
                t->cancel();
            t->close();
        }
}

// Pads the id to four characters so that the dashes line up in the fixed-width font.
QString TfmRptEdit::definitionLineText() const
{
    return QStringLiteral("%1 - %2").arg(DBheading->field(kReportId).asString(), -4)
        .arg(DBheading->field(REPORT::Description).asString());
}

// Number and width take two places each, left aligned: column 3, width 10, titles "Policy" and
// "Number" give "3  10 Policy Number". The cut to 128 applies to the whole line.
QString TfmRptEdit::columnLineText() const
{
    const QString t1 = DBcolumn->field(REPORT1::ColumnTitle1).asString();
    const QString t2 = DBcolumn->field(REPORT1::ColumnTitle2).asString();
    const QString titles = t1.isEmpty() ? t2 : t1 + QLatin1Char(' ') + t2;
    return QStringLiteral("%1 %2 %3")
        .arg(DBcolumn->field(REPORT1::ColumnNo).asInteger(), -2)
        .arg(DBcolumn->field(REPORT1::ColumnWidth).asInteger(), -2)
        .arg(titles)
        .left(128);
}

// Unlike the tree line, the titles are joined without a space and only they are cut, to 32
// characters.
QString TfmRptEdit::columnHintText() const
{
    const QString t1 = DBcolumn->field(REPORT1::ColumnTitle1).asString();
    const QString t2 = DBcolumn->field(REPORT1::ColumnTitle2).asString();
    return QStringLiteral("Column # %1 Width:%2 Titles: %3")
        .arg(DBcolumn->field(REPORT1::ColumnNo).asInteger(), -2)
        .arg(DBcolumn->field(REPORT1::ColumnWidth).asInteger(), -2)
        .arg((t1.isEmpty() ? t2 : t1 + t2).left(32));
}

// Selects without running the click handling, and records the line as the one left behind at the
// next click. A null item clears both.
void TfmRptEdit::selectLine(QTreeWidgetItem *item)
{
    m_loading = true;
    ReportList->setCurrentItem(item);
    m_loading = false;
    m_lastLine = item;
}

// Rebuilds the whole tree from both tables and leaves the heading cursor on the selected
// definition. Old tree items are destroyed, so no pointer to one may be kept across this call;
// m_lastLine is replaced at the end.
void TfmRptEdit::BuildReportList()
{
    ui::WaitCursor wait;
    // The definition that is current stays current (settings may be waiting to be saved for it).
    const QString keep = DBheading->isEmpty() || !m_lastLine ? QString() : DBheading->field(kReportId).asString();
    ReportList->setUpdatesEnabled(false);
    m_loading = true;
    ReportList->clear();
    DBheading->disableControls();
    DBcolumn->disableControls();
    QTreeWidgetItem *select = nullptr;
    for (DBheading->first(); !DBheading->eof(); DBheading->next()) {
        const QString id = DBheading->field(kReportId).asString();
        auto *top = new QTreeWidgetItem(ReportList, {definitionLineText()});
        top->setData(0, KeyIdRole, id);
        top->setData(0, KeyColumnRole, 0);
        if (!keep.isEmpty() && id == keep)
            select = top;
        // Moving the heading has already narrowed this table to the definition's own columns, so
        // no comparison of ids is needed.
        for (DBcolumn->first(); !DBcolumn->eof(); DBcolumn->next()) {
            auto *child = new QTreeWidgetItem(top, {columnLineText()});
            child->setData(0, KeyIdRole, id);
            child->setData(0, KeyColumnRole, DBcolumn->field(REPORT1::ColumnNo).asInteger());
        }
    }
    DBheading->enableControls();
    DBcolumn->enableControls();
    m_loading = false;
    ReportList->setUpdatesEnabled(true);
    if (!select)
        select = ReportList->topLevelItem(0);
    // The loop has left the heading cursor past the last row; the settings page would otherwise
    // show and save a row other than the selected one.
    if (select) {
        DBheading->findKey({lineReportId(select)});
    } else {
        DBheading->first();
    }
    DBcolumn->first();
    selectLine(select);
}

// True means the caller may go on: nothing was changed, the changes were given up, or they were
// saved. False means saving failed, and the caller must stay where it is.
bool TfmRptEdit::askToSaveChanges()
{
    if (!SaveReportBtn->isEnabled())
        return true;
    if (!ui::askYesNo(QStringLiteral("Changes Made, Save Them?"), this)) {
        // Answering no clears the mark of unsaved changes; the old values stay on screen until the
        // caller loads others.
        SaveReportBtn->setEnabled(false);
        return true;
    }
    return StoreFonts();
}

// Moves both tables to the line just chosen and loads its settings. The question about unsaved
// changes comes before the heading moves, because StoreFonts writes to whatever heading row is
// current.
void TfmRptEdit::ReportListClick()
{
    QTreeWidgetItem *item = selectedLine();
    if (!item)
        return;
    // Settings changed for the line left behind are not dropped without a word.
    if (item != m_lastLine && !askToSaveChanges()) {
        selectLine(m_lastLine);
        return;
    }
    m_lastLine = item;
    try {
        // The heading is found first, because the column is then searched for among that
        // definition's columns only. A definition line has column number 0 and skips the second
        // search.
        if (!DBheading->findKey({lineReportId(item)})) {
            ui::showError(QStringLiteral("Unable to locate a matching heading record"), this);
        } else if (lineColumnNo(item) > 0
                   && !DBcolumn->locate(REPORT1::ColumnNo, lineColumnNo(item))) {
            ui::showError(QStringLiteral("Unable to locate a matching column record"), this);
        }
        ShowReportSettings();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    SaveReportBtn->setEnabled(false);
}

// Copies the current heading row into the controls. It ends with the loading flag off, whatever it
// was before, so a caller that needs the flag must set it again.
void TfmRptEdit::ShowReportSettings()
{
    m_loading = true;
    // Clears the flag on every way out: the early return, the normal end and an exception from a
    // field.
    struct Done { bool &flag; ~Done() { flag = false; } } done {m_loading};
    const QStringList fonts = report::fontFamilies();
    for (QComboBox *list : {HeadingFontList, BodyFontList}) {
        list->clear();
        list->addItems(fonts);
    }
    if (!DBheading || !DBheading->isActive() || DBheading->isEmpty()) {
        // Filling the list selects its first font; without a definition that would look like a
        // stored choice.
        HeadingFontList->setCurrentIndex(-1);
        BodyFontList->setCurrentIndex(-1);
        for (QLineEdit *e : {TopMarginEdit, BottomMarginEdit, LeftMarginEdit, RightMarginEdit})
            e->clear();
        return;
    }
    // A font the system does not have leaves its list without a selection.
    HeadingFontList->setCurrentIndex(HeadingFontList->findText(DBheading->field(REPORT::TitleFontName).asString(),
                                                               Qt::MatchFixedString));
    BodyFontList->setCurrentIndex(BodyFontList->findText(DBheading->field(REPORT::BodyFontName).asString(),
                                                         Qt::MatchFixedString));
    HeadingFontSize->setValue(DBheading->field(REPORT::TitleFontSize).asInteger());
    BodyFontSize->setValue(DBheading->field(REPORT::BodyFontSize).asInteger());
    TopMarginEdit->setText(marginText(DBheading->field(REPORT::TopMargin).asFloat()));
    BottomMarginEdit->setText(marginText(DBheading->field(REPORT::BottomMargin).asFloat()));
    LeftMarginEdit->setText(marginText(DBheading->field(REPORT::LeftMargin).asFloat()));
    RightMarginEdit->setText(marginText(DBheading->field(REPORT::RightMargin).asFloat()));
    // Only a capital "L" means landscape; any other value, even an empty one, shows as portrait.
    const bool landscape = DBheading->field(REPORT::Orientation).asString() == QLatin1String("L");
    (landscape ? LandscapeBtn : PortraitBtn)->setChecked(true);
    QTreeWidgetItem *line = selectedLine();
    // A column line gets the longer hint from the column table's current row; a definition line
    // repeats its own text, and no line clears the hint.
    if (line && lineColumnNo(line) > 0 && !DBcolumn->isEmpty())
        ReportList->setToolTip(columnHintText());
    else
        ReportList->setToolTip(line ? line->text(0) : QString());
}

void TfmRptEdit::EnableSaveButton()
{
    if (!m_loading)
        SaveReportBtn->setEnabled(true);
}

// Writes the settings page to the current heading row and posts it. On failure the edit is
// cancelled as a whole, the controls keep what was typed, and the Save button stays enabled so
// that the user can correct and retry.
bool TfmRptEdit::StoreFonts()
{
    if (!DBheading || !DBheading->isActive() || DBheading->isEmpty())
        return false;
    try {
        DBheading->edit();
        DBheading->field(REPORT::TitleFontName).setString(HeadingFontList->currentText());
        DBheading->field(REPORT::TitleFontSize).setInteger(HeadingFontSize->value());
        DBheading->field(REPORT::BodyFontName).setString(BodyFontList->currentText());
        DBheading->field(REPORT::BodyFontSize).setInteger(BodyFontSize->value());
        const struct { QLineEdit *edit; const char *field; } margins[] = {
            {TopMarginEdit, "TopMargin"}, {BottomMarginEdit, "BottomMargin"},
            {LeftMarginEdit, "LeftMargin"}, {RightMarginEdit, "RightMargin"}};
        for (const auto &m : margins) {
            bool ok = false;
            // Only text that is no number is refused here; the limits are tested when the row is
            // posted. The parse uses the C locale, so "0.5" is read as a number and "0,5" is not.
            const double value = m.edit->text().trimmed().toDouble(&ok);
            if (!ok)
                refuseValue(m.edit->text(), QString::fromLatin1(m.field), QStringLiteral("0.1"), QStringLiteral("11"));
            DBheading->field(QString::fromLatin1(m.field)).setFloat(value);
        }
        DBheading->field(REPORT::Orientation).setString(LandscapeBtn->isChecked() ? QStringLiteral("L")
                                                                                             : QStringLiteral("P"));
        DBheading->post();
    } catch (const db::Error &e) {
        if (DBheading->isEditing())
            DBheading->cancel();
        ui::showError(e.message(), this);
        return false;
    }
    // Reached only after a successful post, so the mark of unsaved changes never goes out on a
    // failed one.
    SaveReportBtn->setEnabled(false);
    return true;
}

void TfmRptEdit::SaveReportBtnClick()
{
    StoreFonts();
}

void TfmRptEdit::CloseBtnClick()
{
    // Goes through QDialog's close event, which calls reject, so the button, the window's close
    // box and Escape all ask about unsaved changes.
    close();
}

// When saving fails, the return leaves the dialog open with its tables still open. Otherwise the
// tables are closed before the dialog ends.
void TfmRptEdit::reject()
{
    if (SaveReportBtn->isEnabled() && !askToSaveChanges())
        return;
    FormClose();
    QDialog::reject();
}

void TfmRptEdit::done(int result)
{
    // A dialog that ends without a close event (Escape) still keeps its placement.
    if (m_storage)
        m_storage->savePlacement();
    QDialog::done(result);
}

void TfmRptEdit::EditReportBtnClick()
{
    if (!selectedLine())
        return;
    EditHeading(1);
}

// Mode 0 adds a definition and 1 changes the id or description of the current one. The row is put
// into insert or edit here, and the dialog works on it.
void TfmRptEdit::EditHeading(int mode)
{
    QTreeWidgetItem *line = selectedLine();
    if (line && lineColumnNo(line) > 0) {
        ui::showInformation(QStringLiteral("The Selected Item Is A Column\rSelect A Report Description And Retry"), this);
        return;
    }
    // Pending settings are settled first, since StoreFonts edits and posts the same heading row
    // that the dialog is about to take.
    if (!DBheading || !DBheading->isActive() || !askToSaveChanges())
        return;
    QString saved;
    try {
        // The id is read before the edit begins, because the dialog may change it in the row. For
        // a new definition it stays empty.
        const QString oldId = mode == 1 ? DBheading->field(kReportId).asString() : QString();
        if (mode == 0)
            DBheading->insert();
        else
            DBheading->edit();
        TfmRptTitleEdit dialog(*DBheading, mode, this);
        dialog.RenamedFrom = oldId;
        if (dialog.exec() != QDialog::Accepted) {
            // The dialog may or may not have ended the edit itself, so the state is tested before
            // cancelling.
            if (DBheading->isEditing())
                DBheading->cancel();
            return;
        }
        // Read after the dialog, so a renamed definition is looked for under its new id.
        saved = DBheading->field(kReportId).asString();
    } catch (const db::Error &e) {
        if (DBheading->isEditing())
            DBheading->cancel();
        ui::showError(e.message(), this);
        return;
    }
    // The outline shows the saved definition at its place among the others, selected.
    m_lastLine = nullptr;
    BuildReportList();
    // The rebuild has selected the first definition, so tables and tree are both moved to the
    // saved one; moving the tree alone would leave the settings of another row on the page.
    for (int i = 0; i < ReportList->topLevelItemCount(); ++i)
        if (lineReportId(ReportList->topLevelItem(i)) == saved) {
            DBheading->findKey({saved});
            DBcolumn->first();
            selectLine(ReportList->topLevelItem(i));
            break;
        }
    ShowReportSettings();
    SaveReportBtn->setEnabled(false);
}

void TfmRptEdit::DeleteReportBtnClick()
{
    if (!ui::askYesNo(QStringLiteral("Delete Selected\rAre You Sure?"), this))
        return;
    QTreeWidgetItem *line = selectedLine();
    if (!line || !DBheading || !DBheading->isActive())
        return;
    // With a column line selected, the whole definition it belongs to is deleted, not the single
    // column.
    QTreeWidgetItem *definition = line->parent() ? line->parent() : line;
    const QString id = lineReportId(definition);
    try {
        if (!DBheading->findKey({id})) {
            ui::showError(QStringLiteral("Unable to locate a matching heading record"), this);
            return;
        }
        // The definition goes with its columns, or not at all.
        db::Transaction tx(*m_db);
        m_db->execute(QStringLiteral("DELETE FROM REPORT1 WHERE ReportID = :Id"), {{QStringLiteral("Id"), id}});
        DBheading->remove();
        tx.commit();
        // The rows were removed by SQL and not through this table, so it has to read them again.
        DBcolumn->refresh();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    // Settings still waiting belonged to the deleted definition, so they are given up without a
    // question.
    SaveReportBtn->setEnabled(false);
    m_loading = true;
    // Deleting the item takes its column lines along and moves the current item, hence the flag.
    // The line and definition pointers are dead from here on.
    delete definition;
    m_loading = false;
    m_lastLine = nullptr;
    // Qt has picked another current line, or none if the tree is empty. The heading is brought to
    // it so that the settings shown are those of the selected line.
    QTreeWidgetItem *next = ReportList->currentItem();
    if (next) {
        m_lastLine = next;
        DBheading->findKey({lineReportId(next)});
    }
    ShowReportSettings();
}

void TfmRptEdit::ExpandSBtnClick()
{
    ReportList->expandAll();
}

void TfmRptEdit::CollapseSBtnClick()
{
    ReportList->collapseAll();
}

// Decides whether the page may be shown and prepares the grid. The first page is always allowed;
// the columns page needs both tables open.
bool TfmRptEdit::TNreportChange(int page)
{
    const int reportIdColumn = 0;
    if (page == 0) {
        ColumnGrid->setColumnHidden(reportIdColumn, false);
        return true;
    }
    if (!DBheading || !DBcolumn || !DBheading->isActive() || !DBcolumn->isActive())
        return false;
    // On this page the rows belong to one definition, so its id would only repeat down the grid.
    ColumnGrid->setColumnHidden(reportIdColumn, true);
    DBcolumn->first();
    return true;
}

// The change mark is cleared on entering the columns page and read on leaving it, so the tree is
// rebuilt only after work on columns.
void TfmRptEdit::TNreportClick(int page)
{
    if (page == 1) {
        ColumnsChanged = false;
        ColumnGrid->setFocus();
        return;
    }
    ReportList->setFocus();
    if (ColumnsChanged) {
        try {
            // The current definition stays selected, and unsaved settings survive, because neither
            // the controls nor the Save button are touched.
            BuildReportList();
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
        }
    }
}

// Mode 0 adds a column to the current definition, 1 edits the current column. There must be a
// definition, and for an edit also a column.
void TfmRptEdit::EditColumn(int mode)
{
    if (!DBheading || !DBcolumn || !DBheading->isActive() || DBheading->isEmpty())
        return;
    if (mode == 1 && DBcolumn->isEmpty())
        return;
    const QString id = DBheading->field(kReportId).asString();
    try {
        if (mode == 0) {
            const QVariant highest = m_db->scalar(QStringLiteral("SELECT MAX(ColumnNo) FROM REPORT1 WHERE ReportID = :Id"),
                                                  {{QStringLiteral("Id"), id}});
            // The number proposed is one above the highest in use, so gaps are not filled: columns
            // 1, 2 and 5 give 6. MAX over no rows is null, and the first column gets 1.
            const int next = highest.isNull() ? 1 : highest.toInt() + 1;
            DBcolumn->insert();
            DBcolumn->field(REPORT1::ColumnNo).setInteger(next);
        } else {
            DBcolumn->edit();
        }
        TfmRptColumnEdit dialog(*DBcolumn, id, mode, this);
        dialog.exec();
        // The row is still in edit if the dialog was left by Escape; it must not stay so, or the
        // next move or edit would find it half finished.
        if (DBcolumn->isEditing())
            DBcolumn->cancel();
    } catch (const db::Error &e) {
        if (DBcolumn->isEditing())
            DBcolumn->cancel();
        ui::showError(e.message(), this);
    }
    // Set after a cancelled dialog too, which costs no more than one rebuild of the tree.
    ColumnsChanged = true;
}

// Removes the current grid row only. The numbers of the remaining columns are not closed up, and
// the tree catches up on return to the first page.
void TfmRptEdit::DeleteColumnBtnClick()
{
    if (!DBcolumn || !DBcolumn->isActive() || DBcolumn->isEmpty())
        return;
    if (!ui::askYesNo(QStringLiteral("Delete Selected\rAre You Sure?"), this))
        return;
    try {
        DBcolumn->remove();
        ColumnsChanged = true;
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// Runs the editor and returns when it is closed. The global pointer is valid for that time only.
void ShowReportSetup(AppContext &ctx, QWidget *parent)
{
    fmRptEdit = new TfmRptEdit(ctx, parent);
    fmRptEdit->exec();
    delete fmRptEdit;
    fmRptEdit = nullptr;
}
