/*
 * Lets the user pick a range, sort fields and a start number, then prints the matching records as
 * a report, letters, labels or envelopes. ProcessClick turns the controls into an SQL statement,
 * opens DBquery with it and keeps in Records the record numbers that passed the filter. The
 * preview grid and the print routines walk Records by moving the cursor of that one shared query,
 * so each must position it right before reading. Printing needs a processed selection, and Tag
 * decides which routine runs. The two merge kinds also use DBqwrite, whose current record holds
 * the letter.
 */
#include "correspondence/fmleadreports.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

#include "clients/mergefields.h"
#include "clients/windowsupport.h"
#include "correspondence/envelopes.h"
#include "correspondence/fmleadedit.h"
#include "correspondence/fmqwedit.h"
#include "correspondence/labelsheet.h"
#include "correspondence/listreports.h"
#include "correspondence/printabortdlg.h"
#include "fieldnames/clientdata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/os/clock.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "platform/wp/editor.h"
#include "platform/wp/printing.h"
#include "shell/core/appcontext.h"
#include "shell/core/printersetup.h"

namespace {

// Indexed by Tag after showEvent() has clamped it to 0..4, so the order must follow the Kind enum.
const char *const KindCaptions[] = {"Reports", "Mail Merge", "Labels", "Envelopes", "Fax Merge"};

// A column title for a list column.
QString columnTitle(const QString &field)
{
    for (const LeadField &f : LeadEditFields())
        if (f.label && field.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(f.label);
    // Keys must be lower case, because the field is lowered before the lookup: "LastPaidAmount"
    // finds "Last Paid". A name found in neither place is returned as it came and becomes its own
    // title.
    static const QHash<QString, QString> others = {
        {"appissdate", "App./Issue Date"}, {"namemetacode", "Name Code"},  {"companymetacode", "Company Code"},
        {"lastpaidamount", "Last Paid"},   {"year2005pd", "Paid 2005"},    {"year2006pd", "Paid 2006"},
        {"year2007pd", "Paid 2007"},       {"year2008pd", "Paid 2008"},
    };
    return others.value(field.toLower(), field);
}

// The preview: the position of each selected record in the result, then the list's columns
// (the rich-text notes left out).
class SelectionModel : public QAbstractTableModel
{
public:
    // Holds references to the window's query and record list, not copies, so both must outlive the
    // model, and a change to either has to be followed by reload().
    SelectionModel(db::Query &query, const QList<qint64> &records, QObject *parent)
        : QAbstractTableModel(parent), m_query(query), m_records(records)
    {
    }

    // Rebuilds the map from grid columns to query fields. With the fields Name, Comments and City,
    // m_fields becomes 0, 2, so grid column 2 shows query field 2. A closed query leaves the map
    // empty, which makes columnCount() return 0 and keeps the view from asking for cells.
    void reload()
    {
        beginResetModel();
        m_fields.clear();
        if (m_query.isActive())
            for (int i = 0; i < m_query.fieldCount(); ++i)
                if (m_query.fieldDef(i).name.compare(QLatin1String("Comments"), Qt::CaseInsensitive) != 0)
                    m_fields << i;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_records.size()); }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || m_fields.isEmpty() ? 0 : int(m_fields.size()) + 1;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // Counts from 1 within Records, which is the numbering that "Start At Record #" uses in
        // recordsToPrint().
        if (index.column() == 0)
            return index.row() + 1;
        try {
            // Moves the cursor of the query the print routines also read. A repaint during
            // printing can therefore leave it on another record, which is why those routines set
            // the record number again before they read.
            m_query.setRecNo(m_records.at(index.row()));
            const int field = m_fields.at(index.column() - 1);
            return db::DataSetModel::displayText(m_query.fieldDef(field).type, m_query.field(field).value());
        } catch (const db::Error &) {
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        if (section == 0)
            return QStringLiteral("#");
        return columnTitle(m_query.fieldDef(m_fields.at(section - 1)).name);
    }

private:
    db::Query &m_query;
    const QList<qint64> &m_records;
    QList<int> m_fields;
};

// Builds the typing limit for a range's From and Thru boxes, or returns null where text is free.
// The patterns start at zero characters so that a box can stay empty: a zip box takes "", "9" and
// "90210" but not "90210-1".
QRegularExpressionValidator *validatorOf(ListRange range, QObject *parent)
{
    const char *pattern = nullptr;
    switch (range) {
    case ListRange::RecordID:
        pattern = "[0-9]{0,7}";
        break;
    case ListRange::State:
        pattern = "[A-Za-z]{0,2}";
        break;
    case ListRange::ZipCode:
        pattern = "[0-9]{0,5}";
        break;
    case ListRange::Age:
        pattern = "[0-9]{0,3}";
        break;
    default:
        return nullptr;
    }
    return new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)), parent);
}

} // namespace

// Creates the controls and connects them. Nothing here reads Tag, ListName, FieldList or
// CustomerMode, as the opener sets those after construction; showEvent() applies the ones that
// shape the window.
TfmLeadReports::TfmLeadReports(AppContext &ctx, QWidget *parent)
    : QDialog(parent), DBquery(ctx.dbMM), DBqwrite(ctx.dbPELK, QStringLiteral("QWRITE")), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmLeadReports"));
    ReportOutput.title = QStringLiteral("Mass Mailing Report");
    ReportOutput.showSetupDialog = true;
    ReportOutput.parent = this;
    LabelOutput = LabelReportOptions(this);
    LabelOutput.title = QStringLiteral("Quorvin Labels");
    EnvelopeOutput = EnvelopeReportOptions(this);

    Notebook = new QTabWidget(this);
    auto *main = new QWidget(Notebook);
    auto *grid = new QGridLayout(main);

    auto *startRow = new QHBoxLayout;
    StartRecord = new QLineEdit(QStringLiteral("1"), main);
    StartRecord->setMaximumWidth(fontMetrics().averageCharWidth() * 10);
    auto *startLabel = new QLabel(QStringLiteral("Start At Record #"), main);
    startLabel->setBuddy(StartRecord);
    startRow->addWidget(startLabel);
    startRow->addWidget(StartRecord);
    startRow->addStretch(1);
    grid->addLayout(startRow, 0, 0, 1, 2);

    RangeGroup = new QGroupBox(QStringLiteral("&Range"), main);
    auto *rangeLayout = new QVBoxLayout(RangeGroup);
    RangeButtons = new QButtonGroup(this);
    // The button id is the ListRange value, so the order of ListRangeNames() must match the enum;
    // rangeChanged() and selection() cast the id straight back.
    for (int i = 0; i < ListRangeNames().size(); ++i) {
        auto *b = new QRadioButton(ListRangeNames().at(i), RangeGroup);
        RangeButtons->addButton(b, i);
        rangeLayout->addWidget(b);
        RangeItems << b;
    }
    RangeItems.first()->setChecked(true);
    grid->addWidget(RangeGroup, 1, 0, 2, 1);

    RangeValues = new QGroupBox(QStringLiteral("Range &Values"), main);
    auto *values = new QGridLayout(RangeValues);
    FromEdit = new QLineEdit(RangeValues);
    ThruEdit = new QLineEdit(RangeValues);
    FromLabel = new QLabel(QStringLiteral("&From"), RangeValues);
    ThruLabel = new QLabel(QStringLiteral("&Thru"), RangeValues);
    FromLabel->setBuddy(FromEdit);
    ThruLabel->setBuddy(ThruEdit);
    CumulativeTags = new QCheckBox(QStringLiteral("&Use Cumulative Tags"), RangeValues);
    values->addWidget(FromLabel, 0, 0);
    values->addWidget(FromEdit, 0, 1);
    values->addWidget(ThruLabel, 1, 0);
    values->addWidget(ThruEdit, 1, 1);
    values->addWidget(CumulativeTags, 2, 1);
    grid->addWidget(RangeValues, 1, 1);

    auto *sortGroup = new QGroupBox(QStringLiteral("Sort &Order"), main);
    auto *sortLayout = new QVBoxLayout(sortGroup);
    FieldsList = new QListWidget(sortGroup);
    SortList = new QListWidget(sortGroup);
    AddSortBtn = new QPushButton(QStringLiteral("Add"), sortGroup);
    AddSortBtn->setToolTip(QStringLiteral("Add selected field(s) from above to the list below"));
    RemoveSortBtn = new QPushButton(QStringLiteral("Remove"), sortGroup);
    RemoveSortBtn->setToolTip(QStringLiteral("Remove selected field from list below"));
    for (QPushButton *b : {AddSortBtn, RemoveSortBtn})
        b->setAutoDefault(false);
    auto *sortButtons = new QHBoxLayout;
    sortButtons->addWidget(AddSortBtn);
    sortButtons->addWidget(RemoveSortBtn);
    sortButtons->addStretch(1);
    sortLayout->addWidget(FieldsList, 1);
    sortLayout->addLayout(sortButtons);
    sortLayout->addWidget(SortList, 1);
    grid->addWidget(sortGroup, 1, 2, 2, 1);

    StyleGroup = new QGroupBox(QStringLiteral("Report Style"), main);
    auto *styleLayout = new QVBoxLayout(StyleGroup);
    // printReport() casts the position in StyleItems to ListReportStyle, so the captions must stay
    // in the order of that enum. The last one is shown in customer mode only.
    for (const char *caption : {"S&ingle Line", "Single Line Simple &List", "&Double Line", "Orlenby"}) {
        auto *b = new QRadioButton(QString::fromLatin1(caption), StyleGroup);
        styleLayout->addWidget(b);
        StyleItems << b;
    }
    StyleItems.first()->setChecked(true);
    LibraryGroup = new QGroupBox(QStringLiteral("Document &Library"), main);
    auto *libraryLayout = new QVBoxLayout(LibraryGroup);
    DocumentLibrary = new QListWidget(LibraryGroup);
    DocumentsBtn = new QPushButton(QStringLiteral("&Documents"), LibraryGroup);
    DocumentsBtn->setToolTip(QStringLiteral("Add/Edit/Delete Merge Documents"));
    DocumentsBtn->setAutoDefault(false);
    libraryLayout->addWidget(DocumentLibrary, 1);
    libraryLayout->addWidget(DocumentsBtn, 0, Qt::AlignLeft);
    auto *kindBox = new QVBoxLayout;
    kindBox->addWidget(StyleGroup);
    kindBox->addWidget(LibraryGroup, 1);
    kindBox->addStretch(0);
    grid->addLayout(kindBox, 2, 1);
    grid->setColumnStretch(2, 1);
    Notebook->addTab(main, QStringLiteral("&1 Main Query"));

    PreviewGrid = new QTableView(Notebook);
    PreviewGrid->setObjectName(QStringLiteral("PreviewGrid"));
    PreviewGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PreviewGrid->verticalHeader()->hide();
    m_preview = new SelectionModel(DBquery, Records, this);
    PreviewGrid->setModel(m_preview);
    Notebook->addTab(PreviewGrid, QStringLiteral("&2 Preview Query"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Notebook, 1);
    const QList<QPushButton *> buttons =
        ui::addFootButtons(this, layout, {.captions = {"Pr&ocess", "&Print", "&Setup", "&Cancel"}, .firstIsDefault = false});
    ProcessBtn = buttons[0];
    PrintBtn = buttons[1];
    SetupBtn = buttons[2];
    CancelBtn = buttons[3];
    PrintBtn->setEnabled(false);

    // Connected after the controls exist, because rangeChanged() touches the labels and edits. The
    // first button was checked earlier without triggering it, hence the direct call at the end.
    // Switching ranges toggles two buttons, and testing for on makes the change run once.
    connect(RangeButtons, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            rangeChanged();
    });
    connect(AddSortBtn, &QPushButton::clicked, this, &TfmLeadReports::AddSortClick);
    connect(RemoveSortBtn, &QPushButton::clicked, this, &TfmLeadReports::RemoveSortClick);
    connect(FieldsList, &QListWidget::itemDoubleClicked, this, &TfmLeadReports::AddSortClick);
    connect(SortList, &QListWidget::itemDoubleClicked, this, &TfmLeadReports::RemoveSortClick);
    connect(StartRecord, &QLineEdit::editingFinished, this, &TfmLeadReports::StartRecordExit);
    connect(DocumentLibrary, &QListWidget::itemClicked, this, [this] {
        if (!locateDocument())
            ui::showError(QStringLiteral("Error retrieving document"), this);
    });
    connect(DocumentsBtn, &QPushButton::clicked, this, &TfmLeadReports::DocumentsClick);
    connect(ProcessBtn, &QPushButton::clicked, this, &TfmLeadReports::ProcessClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TfmLeadReports::PrintClick);
    connect(SetupBtn, &QPushButton::clicked, this, [this] { ShowPrinterSetup(this); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    rangeChanged();
    resize(fontMetrics().averageCharWidth() * 110, fontMetrics().lineSpacing() * 32);
}

TfmLeadReports::~TfmLeadReports()
{
    // The preview reads the selection, which goes before the window's children do.
    PreviewGrid->setModel(nullptr);
    delete m_preview;
}

const report::Document *TfmLeadReports::printedReport() const
{
    return m_lastReport ? &m_lastReport->document() : nullptr;
}

QPrinter &TfmLeadReports::mergePrinter()
{
    return MergePrinter ? *MergePrinter : ProgramPrinter();
}

void TfmLeadReports::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can receive several show events. Setting up on the first one only keeps the sort
    // fields from being added to the list again.
    if (m_shown)
        return;
    m_shown = true;
    // An out-of-range Tag is clamped, -1 to Reports and 9 to FaxMerge. PrintClick() clamps the
    // same way, so the visible panels and the routine that prints agree.
    const int kind = qBound(0, Tag, 4);
    setWindowTitle(QString::fromLatin1(KindCaptions[kind]));
    StyleGroup->setVisible(kind == Reports);
    StyleItems.last()->setVisible(CustomerMode);
    LibraryGroup->setVisible(kind == MailMerge || kind == FaxMerge);
    // Each field under its title, its name kept with it.
    for (const QString &field : std::as_const(FieldList)) {
        auto *item = new QListWidgetItem(columnTitle(field), FieldsList);
        item->setData(Qt::UserRole, field);
    }
    if (kind == MailMerge || kind == FaxMerge) {
        try {
            DBqwrite.setReadOnly(true);
            DBqwrite.setIndexName(QStringLiteral("idxPrimaryKey"));
            DBqwrite.open();
            fillLibrary();
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
        }
    }
    FieldsList->setFocus();
}

// ---------------------------------------------------------------------------------------------
// The selection

void TfmLeadReports::rangeChanged()
{
    const auto range = ListRange(RangeButtons->checkedId());
    const bool tag = range == ListRange::Tag;
    RangeValues->setEnabled(range != ListRange::None);
    FromLabel->setText(tag ? QStringLiteral("&Include") : QStringLiteral("&From"));
    ThruLabel->setText(tag ? QStringLiteral("&Exclude") : QStringLiteral("&Thru"));
    CumulativeTags->setVisible(tag);
    // The values of one range mean nothing to another.
    FromEdit->clear();
    ThruEdit->clear();
    for (QLineEdit *edit : {FromEdit, ThruEdit}) {
        // A QLineEdit does not delete its previous validator, so without this each switch would
        // leave one more behind. Deleting null does nothing, which covers ranges without a
        // pattern.
        delete edit->validator();
        edit->setValidator(validatorOf(range, edit));
    }
}

ListSelection TfmLeadReports::selection() const
{
    ListSelection s;
    s.listName = ListName;
    s.customerMode = CustomerMode;
    s.range = ListRange(std::max(0, RangeButtons->checkedId()));
    s.from = FromEdit->text();
    s.thru = ThruEdit->text();
    // The validator accepts either case, so "tx" typed here goes on as "TX".
    if (s.range == ListRange::State) {
        s.from = s.from.toUpper();
        s.thru = s.thru.toUpper();
    }
    s.cumulativeTags = CumulativeTags->isChecked();
    for (int i = 0; i < SortList->count(); ++i)
        s.sortFields << SortList->item(i)->data(Qt::UserRole).toString();
    return s;
}

void TfmLeadReports::AddSortClick()
{
    QListWidgetItem *item = FieldsList->currentItem();
    if (!item || !item->isSelected()) {
        ui::showWarning(QStringLiteral("No Field Selected"), this);
        return;
    }
    // Moves the item instead of copying it, so one entry cannot be added to the sort order twice.
    // takeItem() gives up ownership and addItem() takes it, and the field name under Qt::UserRole
    // travels along for selection().
    SortList->addItem(FieldsList->takeItem(FieldsList->row(item)));
}

void TfmLeadReports::RemoveSortClick()
{
    QListWidgetItem *item = SortList->currentItem();
    if (!item || !item->isSelected())
        return;
    FieldsList->addItem(SortList->takeItem(SortList->row(item)));
}

// Runs when the edit is left and again from PrintClick(). Zero and negative numbers pass, and
// recordsToPrint() treats them like 1. An empty box or "abc" fails, which also cancels a print.
bool TfmLeadReports::StartRecordExit()
{
    bool ok = false;
    const int start = StartRecord->text().trimmed().toInt(&ok);
    if (ok) {
        m_startRecord = start;
        return true;
    }
    const QString typed = StartRecord->text().trimmed();
    StartRecord->setText(QStringLiteral("1"));
    m_startRecord = 1;
    ui::showError(QStringLiteral("'%1' is not a valid integer value").arg(typed), this);
    StartRecord->setFocus();
    return false;
}

// Drops the old selection completely, then builds a new one. Whether a bad age or a database error
// stops the second half, the result is an empty preview and a disabled Print button, not the
// earlier selection.
void TfmLeadReports::ProcessClick()
{
    ListSelection s = selection();
    DBquery.close();
    Records.clear();
    // Message boxes below run their own event loop, in which the grid may repaint. This reload
    // leaves it without columns, so it does not try to read the closed query.
    static_cast<SelectionModel *>(m_preview)->reload();
    PrintBtn->setEnabled(false);
    const QString ageProblem = ListAgeBoundsProblem(s);
    if (!ageProblem.isEmpty()) {
        ui::showError(ageProblem, this);
        return;
    }
    if (s.range == ListRange::Tag && CustomerMode) {
        if (ui::askYesNo(QStringLiteral("Include only prior donators?"), this))
            s.donors = DonorChoice::PriorDonators;
        else if (ui::askYesNo(QStringLiteral("Include only Zero Donators?"), this))
            s.donors = DonorChoice::ZeroDonators;
    }
    try {
        ui::WaitCursor wait;
        const ListStatement st = BuildListStatement(m_ctx.dbMM, s);
        // Unusable range values do not stop the run: after the warning the statement is executed
        // without a range.
        if (st.rangeDropped)
            ui::showWarning(QStringLiteral("Invalid Range Values.\r\rNo Range/Filter Applied"), this);
        DBquery.setSql(st.sql);
        DBquery.setParams(st.params);
        DBquery.open();
        // Gaps in these numbers are normal. If records 2 and 4 of five fail the filter, Records is
        // 1, 3, 5 and the preview numbers them 1, 2, 3. The cursor is then put on the first kept
        // record.
        Records = SelectedRecords(DBquery, s);
        if (!Records.isEmpty())
            DBquery.setRecNo(Records.first());
    } catch (const db::Error &e) {
        DBquery.close();
        Records.clear();
        ui::showError(e.message(), this);
    }
    static_cast<SelectionModel *>(m_preview)->reload();
    PreviewGrid->resizeColumnsToContents();
    PrintBtn->setEnabled(!Records.isEmpty());
    if (DBquery.isActive())
        Notebook->setCurrentIndex(1);
}

// Works on positions in Records, not on record numbers. With 10 records, start 4 skips 3 and
// returns 7; start 25 is cut to 10 and returns an empty list; start 1 or less returns all.
QList<qint64> TfmLeadReports::recordsToPrint(bool fromStart) const
{
    if (!fromStart || m_startRecord <= 1)
        return Records;
    return Records.mid(std::min<qsizetype>(m_startRecord - 1, Records.size()));
}

// ---------------------------------------------------------------------------------------------
// Printing

void TfmLeadReports::setRunning(bool running)
{
    // Merges and labels call processEvents(), so clicks arrive while they run. Disabling the
    // buttons keeps ProcessClick() from closing the query under a loop, and a second print from
    // starting.
    for (QPushButton *b : {SetupBtn, CancelBtn, PrintBtn, DocumentsBtn, ProcessBtn})
        b->setEnabled(!running);
    if (!running)
        PrintBtn->setEnabled(!Records.isEmpty());
}

void TfmLeadReports::PrintClick()
{
    // StartRecordExit() stands last because it can show an error; it is reached only when there is
    // something to print. Calling it here makes sure m_startRecord matches the box.
    if (Records.isEmpty() || !DBquery.isActive() || !StartRecordExit())
        return;
    setRunning(true);
    try {
        switch (qBound(0, Tag, 4)) {
        case Reports:
            printReport();
            break;
        case MailMerge:
            printMerge(true);
            break;
        case Labels:
            printLabels();
            break;
        case Envelopes:
            printEnvelopes();
            break;
        case FaxMerge:
            // A fax merge ignores the start record and runs through the whole selection, while
            // mail merge begins at it.
            printMerge(false);
            break;
        }
    } catch (const std::exception &e) {
        const auto *dbError = dynamic_cast<const db::Error *>(&e);
        ui::showError(dbError ? dbError->message() : QString::fromUtf8(e.what()), this);
    }
    setRunning(false);
}

void TfmLeadReports::printReport()
{
    ListReportStyle style = ListReportStyle::SingleLine;
    // A checked style that is hidden is passed over, so Orlenby outside customer mode falls back
    // to SingleLine.
    for (int i = 0; i < StyleItems.size(); ++i)
        if (StyleItems.at(i)->isChecked() && !StyleItems.at(i)->isHidden())
            style = ListReportStyle(i);
    const ListSelection s = selection();
    ListReportHeading heading;
    heading.date = os::today();
    heading.agentName = m_ctx.DBagentName();
    heading.selection = ListReportSelectionText(
        ListName, s.range == ListRange::None ? QString() : ListRangeNames().at(int(s.range)), s.from, s.thru);
    // Copied so that the orientation of this style does not stay in ReportOutput for later prints.
    report::PrintOptions options = ReportOutput;
    options.orientation = ListReportOrientation(style);
    m_lastReport = std::make_unique<report::PrintJob>(options);
    const QList<qint64> records = recordsToPrint(true);
    m_lastReport->run([&](report::Report &r) { PrintListReport(r, DBquery, records, style, heading); });
}

void TfmLeadReports::printMerge(bool fromStart)
{
    MergedCount = 0;
    if (!locateDocument()) {
        ui::showError(QStringLiteral("Error retrieving document"), this);
        return;
    }
    const QString document = DBqwrite.field(QWRITE::Comments).asString();
    TPrintAbortDlg abortDlg(this);
    abortDlg.show();
    wp::Editor merger;
    // Takes field values from whatever record DBquery stands on, so the loop below must set the
    // record number before it loads the text and makes the merged copy.
    merger.setMergeTextHandler([this, &merger](const wp::MergeField &field) {
        return GetMergeFieldTextFromQuery(DBquery, &merger, msListRow, field.number, field.name);
    });
    wp::DocumentPrintJob job(mergePrinter(), windowTitle());
    for (const qint64 recNo : recordsToPrint(fromStart)) {
        ++MergedCount;
        abortDlg.setText(QStringLiteral("%1 - Page %2").arg(windowTitle()).arg(MergedCount));
        DBquery.setRecNo(recNo);
        merger.loadStorageText(document);
        std::unique_ptr<QTextDocument> letter = merger.mergedCopy();
        if (!job.add(*letter, 1)) {
            ui::showError(QStringLiteral("The printer could not be started."), this);
            break;
        }
        // Lets the abort dialog and repaints work. A repainted preview may move the query's
        // cursor, but this letter is finished by now and the next round sets its own record.
        QApplication::processEvents();
        if (abortDlg.Aborted)
            break;
    }
    job.end();
}

void TfmLeadReports::printLabels()
{
    const QList<qint64> records = recordsToPrint(true);
    // The first callback below reports a record without checking, so an empty list has to stop
    // here or records.at(0) would be out of range.
    if (records.isEmpty())
        return;
    auto index = std::make_shared<int>(0);
    report::LabelPrinter printer;
    printer.first = [index] {
        *index = 0;
        return true;
    };
    printer.before = [](report::Report &) { return true; };
    printer.print = [this, index, &records](report::Report &r, const QRectF &area) {
        DBquery.setRecNo(records.at(*index));
        report::printLabelLines(r, area, ListAddressLines(DBquery));
        QApplication::processEvents();
    };
    // Advances before it compares: with 3 records the index goes to 1 and 2 with true, then to 3
    // with false.
    printer.next = [index, n = records.size()] { return ++*index < n; };
    report::PrintJob job(LabelOutput);
    PrintLabelReport(m_ctx, this, job, printer);
}

void TfmLeadReports::printEnvelopes()
{
    const QList<qint64> records = recordsToPrint(true);
    if (records.isEmpty())
        return;
    PrintEnvelopes(
        m_ctx, this, EnvelopeOutput, int(records.size()),
        [this, &records](int i) {
            DBquery.setRecNo(records.at(i));
            return ListAddressLines(DBquery);
        },
        {}, QStringLiteral("Printing ") + windowTitle());
}

// ---------------------------------------------------------------------------------------------
// The document library

void TfmLeadReports::fillLibrary(int index)
{
    DocumentLibrary->clear();
    // The walk leaves the table at its end, so the closing locateDocument() is needed to bring it
    // back to the selected entry. Setting the row in code does not emit itemClicked, which would
    // otherwise do it.
    for (DBqwrite.first(); !DBqwrite.eof(); DBqwrite.next())
        DocumentLibrary->addItem(DBqwrite.field(QWRITE::Name).asString());
    if (DocumentLibrary->count() == 0)
        return;
    DocumentLibrary->setCurrentRow(index >= 0 && index < DocumentLibrary->count() ? index : 0);
    locateDocument();
}

// Puts DBqwrite on the document selected in the list, found by its name, and leaves it there for
// the caller to read. No selection, a closed table, an unknown name and a database error all give
// false.
bool TfmLeadReports::locateDocument()
{
    const QListWidgetItem *item = DocumentLibrary->currentItem();
    try {
        return item && DBqwrite.isActive() && DBqwrite.findKey({item->text()});
    } catch (const db::Error &) {
        return false;
    }
}

void TfmLeadReports::DocumentsClick()
{
    TfmQWEdit editor(m_ctx, this);
    editor.MergeDatabase = &m_ctx.dbMM;
    editor.MergeTableName = ListName;
    const int index = DocumentLibrary->currentRow();
    if (DocumentLibrary->count() > 0 && index >= 0) {
        QStringList names;
        for (int i = 0; i < DocumentLibrary->count(); ++i)
            names << DocumentLibrary->item(i)->text();
        editor.setDocuments(names, index);
    }
    editor.exec();
    try {
        // The editor may have changed the documents, so the table is read again and the first one
        // selected; the old row number could now mean another document.
        DBqwrite.refresh();
        fillLibrary(0);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}
