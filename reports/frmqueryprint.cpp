/*
 * Edits the print layout of a query result and prints the rows as a table with tab stops. The
 * constructor loads the settings into the controls. Column widths, headings and fonts then go to
 * the settings as they are edited, while column names, order and ticks stay in the list until
 * StoreFields copies them, on printing or closing. Printing runs from cmdPrintClick through a
 * PrintJob to PrintReport, which lays down title, headings and rows and leaves footers and later
 * headings to callbacks. Rows of the list and the entries of the settings' column lists must stay
 * in step, since the code matches them by index.
 */
#include "reports/frmqueryprint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/report/fonts.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"

namespace {

// Portrait and landscape centres of the title and the footer, in inches.
constexpr double kPortraitCentre = 4.25;
constexpr double kLandscapeCentre = 5.5;

// Reads a number typed with either a decimal comma or a point: " 2,5 " gives 2.5. Text with both,
// such as "1,234.5", becomes "1.234.5" and is refused, as is empty text.
std::optional<double> decimalText(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A width as the layout keeps it; an entry that does not read as a number counts as nothing.
double widthOf(const QString &text)
{
    return decimalText(text).value_or(0);
}

} // namespace

// Both references are kept for the life of the window, so the settings and the result must outlive
// it. The settings are changed already here: their column lists are brought to one length and
// empty widths are filled in.
TfrmQueryPrint::TfrmQueryPrint(reports::QueryPrintSettings &settings, db::DataSet &result, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_result(result)
{
    setWindowTitle(QStringLiteral("Print/View Report"));

    // ---- columns
    auto *columnsBox = new QGroupBox(QStringLiteral("Available Columns"), this);
    lstColumns = new QListWidget(columnsBox);
    lstColumns->setSelectionMode(QAbstractItemView::SingleSelection);
    cmdCheckAll = new QPushButton(QStringLiteral("Check &All"), columnsBox);
    cmdUnCheckAll = new QPushButton(QStringLiteral("&Uncheck All"), columnsBox);
    auto *checkRow = new QHBoxLayout;
    checkRow->addWidget(cmdCheckAll);
    checkRow->addWidget(cmdUnCheckAll);
    auto *columnsLayout = new QVBoxLayout(columnsBox);
    columnsLayout->addWidget(lstColumns, 1);
    columnsLayout->addLayout(checkRow);

    auto *sizeBox = new QGroupBox(QStringLiteral("Column Size"), this);
    lblColSize = new QLabel(sizeBox);
    lblColSize->setMinimumWidth(60);
    cmdModifyColumn = new QPushButton(QStringLiteral("&Modify"), sizeBox);
    auto *sizeLayout = new QHBoxLayout(sizeBox);
    sizeLayout->addWidget(lblColSize, 1);
    sizeLayout->addWidget(cmdModifyColumn);

    auto *orderBox = new QGroupBox(QStringLiteral("Re-Order Fields"), this);
    cmdMoveUp = new QPushButton(QStringLiteral("Move U&p"), orderBox);
    cmdMoveDown = new QPushButton(QStringLiteral("Move Do&wn"), orderBox);
    cmdMoveUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    cmdMoveDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    auto *orderLayout = new QVBoxLayout(orderBox);
    orderLayout->addWidget(cmdMoveUp);
    orderLayout->addWidget(cmdMoveDown);

    EditTitle = new QLineEdit(this);
    // Stays disabled until a column is selected; EditTitleExit takes the disabled state as a sign
    // that there is no heading to store.
    EditTitle->setEnabled(false);
    auto *titleLabel = new QLabel(QStringLiteral("&Title"), this);
    titleLabel->setBuddy(EditTitle);

    auto *columnTools = new QVBoxLayout;
    columnTools->addWidget(sizeBox);
    columnTools->addWidget(orderBox);
    columnTools->addWidget(titleLabel);
    columnTools->addWidget(EditTitle);
    columnTools->addStretch();

    // ---- the report
    auto *reportTitleBox = new QGroupBox(QStringLiteral("Report Title"), this);
    txtTitle = new QPlainTextEdit(reportTitleBox);
    txtTitle->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtTitle->setTabChangesFocus(true);
    txtTitle->setFixedHeight(txtTitle->fontMetrics().lineSpacing() * 4 + 12);
    auto *reportTitleLayout = new QVBoxLayout(reportTitleBox);
    reportTitleLayout->addWidget(txtTitle);

    auto *footerBox = new QGroupBox(QStringLiteral("Footer"), this);
    chkPrintDateTime = new QCheckBox(QStringLiteral("Print Date and Time"), footerBox);
    chkPrintDateTime->setChecked(true);
    auto *footerLayout = new QVBoxLayout(footerBox);
    footerLayout->addWidget(chkPrintDateTime);

    auto *fontsBox = new QGroupBox(QStringLiteral("Fonts"), this);
    lstFonts = new QListWidget(fontsBox);
    // The row numbers of this list serve as indexes into SectionFonts in cmdFontClick, so the
    // order of the entries must match the order of the fonts there.
    lstFonts->addItems({QStringLiteral("Report Title"), QStringLiteral("Report Header"), QStringLiteral("Report Body")});
    lstFonts->setFixedHeight(lstFonts->sizeHintForRow(0) * 3 + 2 * lstFonts->frameWidth() + 4);
    cmdFont = new QPushButton(QStringLiteral("&Font"), fontsBox);
    auto *fontsLayout = new QHBoxLayout(fontsBox);
    fontsLayout->addWidget(lstFonts, 1);
    fontsLayout->addWidget(cmdFont, 0, Qt::AlignTop);

    spinLinesLeft = new QSpinBox(this);
    spinLinesLeft->setRange(0, 999);
    cboOrientation = new QComboBox(this);
    cboOrientation->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    txtLeftMargin = new QDoubleSpinBox(this);
    // The box clamps what it is given, so a stored margin of 0.1 shows as 0.25 and is written back
    // as 0.25 on closing.
    txtLeftMargin->setRange(0.25, 5);
    txtLeftMargin->setSingleStep(0.01);
    txtLeftMargin->setDecimals(2);
    auto *pageForm = new QFormLayout;
    pageForm->addRow(QStringLiteral("Lines Left for New Page"), spinLinesLeft);
    pageForm->addRow(QStringLiteral("Orientation"), cboOrientation);
    pageForm->addRow(QStringLiteral("Left Margin at"), txtLeftMargin);

    auto *reportSide = new QVBoxLayout;
    reportSide->addWidget(reportTitleBox);
    reportSide->addWidget(footerBox);
    reportSide->addWidget(fontsBox);
    reportSide->addLayout(pageForm);
    reportSide->addStretch();

    auto *top = new QHBoxLayout;
    top->addWidget(columnsBox, 1);
    top->addLayout(columnTools);
    top->addLayout(reportSide, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    const QList<QPushButton *> buttons = ui::addFootButtons(
        this, layout, {.captions = {QStringLiteral("&Print / Preview"), QStringLiteral("Close")}});
    cmdPrint = buttons.at(0);
    cmdClose = buttons.at(1);

    // The row that the signal carries is dropped; the handler asks the list for the current row
    // and knows the previous one from m_titleRow.
    connect(lstColumns, &QListWidget::currentRowChanged, this, [this] { lstColumnsClick(); });
    connect(EditTitle, &QLineEdit::editingFinished, this, &TfrmQueryPrint::EditTitleExit);
    connect(cmdCheckAll, &QPushButton::clicked, this, &TfrmQueryPrint::cmdCheckAllClick);
    connect(cmdUnCheckAll, &QPushButton::clicked, this, &TfrmQueryPrint::cmdUnCheckAllClick);
    connect(cmdModifyColumn, &QPushButton::clicked, this, &TfrmQueryPrint::cmdModifyColumnClick);
    connect(cmdMoveUp, &QPushButton::clicked, this, &TfrmQueryPrint::cmdMoveUpClick);
    connect(cmdMoveDown, &QPushButton::clicked, this, &TfrmQueryPrint::cmdMoveDownClick);
    connect(cmdFont, &QPushButton::clicked, this, &TfrmQueryPrint::cmdFontClick);
    connect(cmdPrint, &QPushButton::clicked, this, &TfrmQueryPrint::cmdPrintClick);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    // FormCreate: the settings into the controls.
    cboOrientation->setCurrentIndex(m_settings.Orientation == 1 ? 1 : 0);
    txtLeftMargin->setValue(m_settings.LeftMargin);
    spinLinesLeft->setValue(m_settings.LinesLeftForNewPage);
    // The lists of the layout go together, one entry per column.
    const qsizetype columns = m_settings.ColumnFieldNames.size();
    // Field names set the length. With five names and three widths, two empty widths are added and
    // become "1.0" below; added headings stay empty and added ticks read as unchecked. Surplus
    // entries are cut off. Later code indexes these lists by row and relies on the equal lengths.
    m_settings.ColumnTitles.resize(columns);
    m_settings.ColumnSizes.resize(columns);
    m_settings.ColumnChecks.resize(columns);
    for (qsizetype i = 0; i < columns; ++i) {
        auto *item = new QListWidgetItem(m_settings.ColumnFieldNames.at(i), lstColumns);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_settings.ColumnChecks.at(i) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
        if (m_settings.ColumnSizes.at(i).isEmpty())
            m_settings.ColumnSizes[i] = QStringLiteral("1.0");
    }
    txtTitle->setPlainText(m_settings.TitleLines.join(QLatin1Char('\n')));

    // Defaults only: the member is public and may be changed before printing. cmdPrintClick works
    // on a copy, so the orientation it sets does not stay here.
    ReportOutput.title = QStringLiteral("ReportPrinter Report");
    ReportOutput.showSetupDialog = true;
    ReportOutput.destination = report::Destination::Preview;
    ReportOutput.previewMaximized = true;
    ReportOutput.parent = this;

    if (auto *placement = ui::attachPlacement(this, QStringLiteral("QueryToolPrintWindow")))
        placement->activate();
}

TfrmQueryPrint::~TfrmQueryPrint() = default;

// Runs when the current row has already changed. The text in EditTitle still belongs to the row in
// m_titleRow, so it must be stored before m_titleRow moves on; otherwise the old heading would
// land on the new column.
void TfrmQueryPrint::lstColumnsClick()
{
    EditTitleExit();
    const int row = lstColumns->currentRow();
    m_titleRow = row;
    if (row < 0) {
        lblColSize->clear();
        EditTitle->clear();
        EditTitle->setEnabled(false);
        return;
    }
    lblColSize->setText(m_settings.ColumnSizes.value(row));
    EditTitle->setText(m_settings.ColumnTitles.value(row));
    EditTitle->setEnabled(true);
}

// Stores the heading under m_titleRow, not under the list's current row, because the two differ
// while the selection is changing. Calling it again is harmless, so the methods that need current
// headings call it first instead of waiting for editingFinished.
void TfrmQueryPrint::EditTitleExit()
{
    if (m_titleRow >= 0 && m_titleRow < m_settings.ColumnTitles.size() && EditTitle->isEnabled())
        m_settings.ColumnTitles[m_titleRow] = EditTitle->text();
}

void TfrmQueryPrint::cmdModifyColumnClick()
{
    const int row = lstColumns->currentRow();
    if (row < 0) {
        ui::showInformation(QStringLiteral("Please select a column to modify the size"), this);
        return;
    }
    QString value = m_settings.ColumnSizes.value(row);
    if (!ui::inputQuery(QStringLiteral("Column Size"), QStringLiteral("Please enter a new column size"), value, this))
        return;
    // The check uses the same reader as SetTabs, so an accepted width will also be understood when
    // printing. A refused entry leaves the old width in place.
    if (!decimalText(value)) {
        ui::showError(QStringLiteral("Please enter a valid real number (Example 2.5). You most likely entered "
                                     "alphabetic characters.)"),
                      this);
        return;
    }
    // The text is kept as typed: "2,5" stays "2,5" in the settings and is turned into a number
    // when the tabs are set.
    m_settings.ColumnSizes[row] = value;
    lblColSize->setText(value);
}

// Swaps two columns in the list and swaps their widths and headings in the settings. Field names
// and ticks in the settings keep the old order until StoreFields copies them from the list, so
// code reading them by row needs that call first.
void TfrmQueryPrint::swapColumns(int from, int to)
{
    EditTitleExit();
    QListWidgetItem *a = lstColumns->item(from);
    QListWidgetItem *b = lstColumns->item(to);
    const QString text = a->text();
    const Qt::CheckState check = a->checkState();
    a->setText(b->text());
    a->setCheckState(b->checkState());
    b->setText(text);
    b->setCheckState(check);
    m_settings.ColumnSizes.swapItemsAt(from, to);
    m_settings.ColumnTitles.swapItemsAt(from, to);
    // The edit box still shows the heading of the moved column. Without this reset, the
    // setCurrentRow below would make lstColumnsClick store that text under the old row, which now
    // holds the other column. Moving row 2 up, for example, would overwrite the heading now at row
    // 2.
    m_titleRow = -1;
    lstColumns->setCurrentRow(to);
}

void TfrmQueryPrint::cmdMoveUpClick()
{
    const int row = lstColumns->currentRow();
    if (row > 0)
        swapColumns(row, row - 1);
}

// The last row cannot move down, and with no selection the row is -1, so both cases do nothing.
// With four columns, rows 0 to 2 can move.
void TfrmQueryPrint::cmdMoveDownClick()
{
    const int row = lstColumns->currentRow();
    if (row >= 0 && row < lstColumns->count() - 1)
        swapColumns(row, row + 1);
}

// Changes the ticks in the list alone; the settings get them through StoreChecks.
void TfrmQueryPrint::cmdCheckAllClick()
{
    for (int i = 0; i < lstColumns->count(); ++i)
        lstColumns->item(i)->setCheckState(Qt::Checked);
}

void TfrmQueryPrint::cmdUnCheckAllClick()
{
    for (int i = 0; i < lstColumns->count(); ++i)
        lstColumns->item(i)->setCheckState(Qt::Unchecked);
}

void TfrmQueryPrint::cmdFontClick()
{
    const int section = lstFonts->currentRow();
    if (section < 0) {
        ui::showInformation(QStringLiteral("Please select a report section to modify"), this);
        return;
    }
    // A reference into the settings, so the new font counts at once for the next print and is not
    // undone by closing the window.
    report::FontSpec &spec = m_settings.SectionFonts[std::size_t(section)];
    QFont initial(spec.name);
    initial.setPointSizeF(spec.size);
    initial.setBold(spec.bold);
    initial.setItalic(spec.italic);
    initial.setUnderline(spec.underline);
    initial.setStrikeOut(spec.strikeOut);
    std::optional<QFont> chosen;
    // Both ways of choosing leave `chosen` empty when the user cancels, and the section then keeps
    // its font.
    if (ChooseFont) {
        chosen = ChooseFont(initial);
    } else {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, initial, this, QStringLiteral("Font"));
        if (ok)
            chosen = font;
    }
    if (!chosen)
        return;
    // The colour is the section's own; the font dialog does not choose one.
    spec = report::fontSpecOf(*chosen, spec.color);
    // Sizes are kept as whole points of at least 1: 10.5 becomes 11 and 0.3 becomes 1.
    spec.size = std::max(1, qRound(spec.size));
}

void TfrmQueryPrint::StoreChecks()
{
    for (int i = 0; i < lstColumns->count(); ++i)
        m_settings.ColumnChecks[i] = lstColumns->item(i)->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
}

// Brings the settings in line with the list: pending heading, field names in their present order,
// then ticks. Widths and headings were already swapped by swapColumns, so afterwards entry i of
// each column list describes row i.
void TfrmQueryPrint::StoreFields()
{
    EditTitleExit();
    for (int i = 0; i < lstColumns->count(); ++i)
        m_settings.ColumnFieldNames[i] = lstColumns->item(i)->text();
    StoreChecks();
}

void TfrmQueryPrint::done(int result)
{
    // FormClose: closing, however it happens, writes the layout back.
    StoreFields();
    // Splitting an empty string would give one empty line, so an empty title is stored as an empty
    // list instead.
    m_settings.TitleLines = txtTitle->toPlainText().isEmpty() ? QStringList()
                                                               : txtTitle->toPlainText().split(QLatin1Char('\n'));
    m_settings.Orientation = cboOrientation->currentIndex() == 1 ? 1 : 0;
    m_settings.LeftMargin = txtLeftMargin->value();
    m_settings.LinesLeftForNewPage = spinLinesLeft->value();
    QDialog::done(result);
}

// Depends on the orientation alone, not on the left margin or the paper chosen: 4.25 is the middle
// of a page 8.5 inches wide, 5.5 of one 11 inches wide.
double TfrmQueryPrint::centre() const
{
    return cboOrientation->currentIndex() == 1 ? kLandscapeCentre : kPortraitCentre;
}

void TfrmQueryPrint::cmdPrintClick()
{
    // Must come first: the column check below and PrintReport look up field names in the settings
    // by list row, which is wrong after a move until the names are copied.
    StoreFields();
    if (txtTitle->toPlainText().isEmpty()) {
        ui::MessageRequest ask;
        ask.kind = ui::MsgKind::Information;
        ask.text = QStringLiteral("You have not entered a title, would you like to enter one now?");
        ask.buttons = {ui::MsgButton::Yes, ui::MsgButton::No};
        ask.parent = this;
        // Yes goes back to the title box without printing; any other answer prints without a
        // title.
        if (ui::messages().show(ask) == ui::MsgButton::Yes) {
            txtTitle->setFocus();
            return;
        }
    }
    // A column the result does not have (a query file written for another query) stops the
    // report before anything prints.
    for (int i = 0; i < lstColumns->count(); ++i)
        if (m_settings.ColumnChecks.at(i) == QLatin1String("1") && m_result.fieldIndex(m_settings.ColumnFieldNames.at(i)) < 0) {
            ui::showError(QStringLiteral("The result of the query has no column \"%1\".").arg(m_settings.ColumnFieldNames.at(i)),
                          this);
            return;
        }
    report::PrintOptions options = ReportOutput;
    options.orientation = cboOrientation->currentIndex() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Stored before it runs, so lastJob() also returns a job that failed. The job of an earlier
    // print is destroyed here.
    m_lastJob = std::make_unique<report::PrintJob>(options);
    try {
        m_lastJob->run([this](report::Report &r) { PrintReport(r); });
    } catch (const std::exception &e) {
        ui::showError(QString::fromUtf8(e.what()), this);
    }
}

// Sets one tab for each checked column, in list order; unchecked ones take no room. With a margin
// of 0.5 and widths 1.0, 2.5 and 1.0, the tabs start at 0.5, 1.5 and 4.0.
void TfrmQueryPrint::SetTabs(report::Report &r) const
{
    r.clearTabs();
    double x = txtLeftMargin->value();
    for (int i = 0; i < lstColumns->count(); ++i) {
        if (lstColumns->item(i)->checkState() != Qt::Checked)
            continue;
        const double width = widthOf(m_settings.ColumnSizes.value(i));
        // A width that is zero or unreadable still gets a tab, 0.01 wide, because the rows print
        // one cell per checked column and count on a tab for each.
        r.setTab(x, report::Align::Left, std::max(width, 0.01));
        x += width;
    }
}

void TfrmQueryPrint::PrintTitle(report::Report &r)
{
    const QString title = txtTitle->toPlainText();
    if (title.isEmpty())
        return;
    r.newLines(4);
    r.setFontSpec(m_settings.SectionFonts[reports::QueryPrintSettings::TitleFont]);
    // The title is centred without tabs; PrintHeader sets the column tabs afterwards.
    r.clearTabs();
    for (const QString &line : title.split(QLatin1Char('\n'))) {
        r.printCenter(line, centre());
        r.newLine();
    }
}

// Prints the headings, not the field names; an empty heading still uses up its tab, so the next
// ones stay above their columns. The heading font remains set on return, and the caller must
// switch to the body font before printing rows.
void TfrmQueryPrint::PrintHeader(report::Report &r)
{
    SetTabs(r);
    r.setFontSpec(m_settings.SectionFonts[reports::QueryPrintSettings::HeadingFont]);
    r.newLines(3);
    for (int i = 0; i < lstColumns->count(); ++i)
        if (lstColumns->item(i)->checkState() == Qt::Checked)
            r.printTab(m_settings.ColumnTitles.value(i));
    SetTabs(r);
    r.newLines(4);
}

void TfrmQueryPrint::PrintFooter(report::Report &r)
{
    if (!chkPrintDateTime->isChecked())
        return;
    r.newLines(2);
    // The column tabs are lost here in the middle of the table; PrintHeader sets them again at the
    // top of the next page. The time is read as each footer is printed, so it may differ between
    // pages.
    r.clearTabs();
    r.printCenter(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat), centre());
}

// Ticks come from the list but field names from the settings, so StoreFields must have run since
// the last move, as cmdPrintClick sees to.
void TfrmQueryPrint::PrintReport(report::Report &r)
{
    const report::FontSpec body = m_settings.SectionFonts[reports::QueryPrintSettings::BodyFont];
    // Field positions are looked up once, before the rows; -1 marks a column to skip. A checked
    // column missing from the result would also be skipped while keeping its tab, shifting later
    // cells, which is why cmdPrintClick refuses it beforehand.
    QList<int> fields;
    for (int i = 0; i < lstColumns->count(); ++i)
        fields << (lstColumns->item(i)->checkState() == Qt::Checked ? m_result.fieldIndex(m_settings.ColumnFieldNames.at(i)) : -1);
    const int linesLeft = spinLinesLeft->value();

    // The footer ends every page, the last included; each page after the first starts with the
    // column headings (never the title), however it was started.
    r.setPageFooter([this](report::Report &r) { PrintFooter(r); });
    // A page can break between two rows, so the body font has to be restored after the headings or
    // the remaining rows would print in the heading font.
    r.addContinuationHeader([this, body](report::Report &r) {
        PrintHeader(r);
        r.setFontSpec(body);
    });
    // The first page gets its title and headings directly, since the continuation header serves
    // the later pages.
    PrintTitle(r);
    PrintHeader(r);
    r.setFontSpec(body);

    // The rows are read under the grid's feet: it must not follow the cursor through them.
    const bool blocked = m_result.blockSignals(true);
    try {
        for (m_result.first(); !m_result.eof(); m_result.next()) {
            for (int f : std::as_const(fields)) {
                if (f < 0)
                    continue;
                const db::Field field = m_result.field(f);
                // Formats by field type with the grid model's own function instead of printing the
                // raw value.
                r.printTab(db::DataSetModel::displayText(field.type(), field.value()));
            }
            r.newLine();
            // Tested after each row: with a setting of 5, the page goes on while 5 lines are left
            // and ends at 4. With 0 this test forces no break as long as the count is not
            // negative.
            if (r.linesLeft() < linesLeft)
                r.newPage();
            r.checkCancelled();
        }
    } catch (...) {
        // An exception from reading or printing must not leave the data set silent, or the grid
        // would stop following it. The earlier state is put back, which may itself have been
        // blocked, and the exception goes on to the caller.
        m_result.blockSignals(blocked);
        throw;
    }
    m_result.blockSignals(blocked);
}

// exec() returns after the window has closed, so the caller then finds the edited layout in
// `settings`.
void ShowQueryPrint(reports::QueryPrintSettings &settings, db::DataSet &result, QWidget *parent)
{
    TfrmQueryPrint dlg(settings, result, parent);
    dlg.exec();
}
