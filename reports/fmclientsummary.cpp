/*
 * Lets the user pick household members, sections and page options, then prints a client summary
 * from them. The constructor builds the controls with their defaults; the first showEvent()
 * restores the saved options and fills the member list, because the client's id is set between
 * construction and showing. PrintBtnClick() checks the selection and the dates before it starts a
 * print job, and PrintReport() reads the controls, queries the database and draws the sections in
 * a fixed order. Closing the dialog saves the options once, however it is closed.
 */
#include "reports/fmclientsummary.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "correspondence/memberlist.h"
#include "platform/db/errors.h"
#include "platform/os/clock.h"
#include "platform/report/report.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "reports/clientsummary.h"
#include "reports/reportconventions.h"
#include "reports/summarysections.h"
#include "shell/core/appcontext.h"

using namespace reports;

namespace {

const QString kTitle = QStringLiteral("Client Summary");
const QString kSection = QStringLiteral("ClientSummaryWindow");

void showFailure(const std::exception &e, QWidget *parent)
{
    // The pointer form of dynamic_cast gives null for other exceptions instead of throwing, so
    // those fall back to what(), read as UTF-8.
    const auto *dbError = dynamic_cast<const db::Error *>(&e);
    ui::showError(dbError ? dbError->message() : QString::fromUtf8(e.what()), parent);
}

// The date a From or Thru field holds: an invalid date when it is empty, nullopt when its text
// is no date.
std::optional<QDate> typedDate(const QLineEdit *edit)
{
    return ui::DBDateEdit::parseDate(edit->text().trimmed(), os::today());
}

} // namespace

QStringList TfmClientSummary::defaultNotice()
{
    // Three entries make three lines in Memo1, which does not wrap.
    return {QStringLiteral("The accuracy of all figures on this statement are the sole responsibility of your "
                           "representative.  Your representative has the ability to add, edit, or delete any "),
            QStringLiteral("transaction or other data either downloaded from the Management Company or through manual "
                           "input.  You should rely soley on the statements provided directly from your "),
            QStringLiteral("Management Company in the decisions you make regarding the products listed in this "
                           "statement or held by you.")};
}

TfmClientSummary::TfmClientSummary(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmClientSummary"));
    setWindowTitle(kTitle);

    ReportOutput.title = kTitle;
    ReportOutput.orientation = QPageLayout::Landscape;
    ReportOutput.topMargin = 0.5;
    ReportOutput.bottomMargin = 0.5;
    ReportOutput.leftMargin = 0.5;
    ReportOutput.rightMargin = 0.25;
    ReportOutput.previewZoom = 80;
    ReportOutput.previewZoomStep = 5;
    ReportOutput.statusText = QStringLiteral("Please Wait...");
    ReportOutput.destination = report::Destination::Printer;
    ReportOutput.showSetupDialog = true;
    ReportOutput.parent = this;

    MemberList = new QListWidget(this);
    MemberList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    MemberList->setToolTip(QStringLiteral("To select more than one member, press Ctrl then click"));
    RGProductSort = makeRadioGroup(
        this, QStringLiteral("Product Sort"),
        {QStringLiteral("Default"), QStringLiteral("Last Name, First Name"), QStringLiteral("Company, Product Date")}, 0);

    // These boxes start ticked; for the ones restoreOptions() knows, a saved state replaces this
    // when the dialog is first shown.
    const auto box = [this](const QString &caption) {
        auto *b = new QCheckBox(caption, this);
        b->setChecked(true);
        return b;
    };
    IncludeClient = box(QStringLiteral(" C&lient Demographics"));
    IncludeDependents = box(QStringLiteral(" &Dependents/Employees"));
    IncludePolicy = box(QStringLiteral(" P&olicy"));
    IncludeStock = box(QStringLiteral(" Stocks/&Funds"));
    // Not made with box(), because it starts unticked and disabled. A click on Stocks/Funds,
    // Select All or a saved state can enable it.
    PrintAcctPlusFund = new QCheckBox(QStringLiteral("Print Account # + Fund #"), this);
    PrintAcctPlusFund->setEnabled(false);
    IncludeAnnuity = box(QStringLiteral(" &Annuity"));
    IncludeVanns = box(QStringLiteral("Variable Annuity"));
    IncludeVlifes = box(QStringLiteral("Variable Life"));
    IncludeOAssets = box(QStringLiteral("&Other Assets / Liabilities"));
    IncludeDeposits = box(QStringLiteral("Include Transactions"));

    PanelFromThru = new QGroupBox(QStringLiteral("Tx. Date Range"), this);
    // Plain line edits, so that a date can be left empty; the limit of 10 characters is the length
    // of "mm/dd/yyyy".
    DateEditFrom = new QLineEdit(PanelFromThru);
    DateEditThru = new QLineEdit(PanelFromThru);
    for (QLineEdit *e : {DateEditFrom, DateEditThru}) {
        e->setPlaceholderText(QStringLiteral("mm/dd/yyyy"));
        e->setMaxLength(10);
    }
    auto *range = new QFormLayout(PanelFromThru);
    range->addRow(QStringLiteral("From"), DateEditFrom);
    range->addRow(QStringLiteral("Thru"), DateEditThru);
    // Whether this panel is hidden also decides if the date range applies: PrintBtnClick() and
    // PrintReport() look at the panel, not at the Include Transactions box.
    PanelFromThru->setVisible(false);

    SELeftMargin = new QDoubleSpinBox(this);
    SELeftMargin->setRange(-0.5, 1.0);
    SELeftMargin->setSingleStep(0.01);
    SELeftMargin->setDecimals(2);
    SELeftMargin->setValue(0);
    PrintNotice = box(QStringLiteral("Print Notice"));
    FooterFontSize = new QSpinBox(this);
    FooterFontSize->setRange(6, 14);
    FooterFontSize->setValue(8);
    Memo1 = new QPlainTextEdit(this);
    // Without wrapping, a line in the editor is a line of the notice, since noticeLines() splits
    // the text at line feeds alone.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setPlainText(defaultNotice().join(QLatin1Char('\n')));

    // Layout: the members and the sort on the left, the sections in the middle, the page and the
    // notice's options on the right, the notice across the foot.
    auto *left = new QVBoxLayout;
    auto *membersLabel = new QLabel(QStringLiteral("&Members"), this);
    membersLabel->setBuddy(MemberList);
    left->addWidget(membersLabel);
    left->addWidget(MemberList, 1);
    left->addWidget(RGProductSort.box);

    auto *sections = new QGroupBox(QStringLiteral("Include"), this);
    auto *middle = new QVBoxLayout(sections);
    for (QWidget *w : std::initializer_list<QWidget *> {IncludeClient, IncludeDependents, IncludePolicy, IncludeStock})
        middle->addWidget(w);
    auto *indented = new QHBoxLayout;
    indented->addSpacing(fontMetrics().averageCharWidth() * 3);
    indented->addWidget(PrintAcctPlusFund);
    middle->addLayout(indented);
    // The element type is spelled out because the list mixes check boxes with the date panel, and
    // the compiler could not deduce a common pointer type.
    for (QWidget *w : std::initializer_list<QWidget *> {IncludeAnnuity, IncludeVanns, IncludeVlifes, IncludeOAssets,
                                                        IncludeDeposits, PanelFromThru})
        middle->addWidget(w);
    middle->addStretch();

    auto *right = new QFormLayout;
    right->addRow(QStringLiteral("Shift Page Left/Right"), SELeftMargin);
    right->addRow(PrintNotice);
    right->addRow(QStringLiteral("Notice Font Size"), FooterFontSize);

    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(sections);
    auto *rightBox = new QVBoxLayout;
    rightBox->addLayout(right);
    rightBox->addStretch();
    top->addLayout(rightBox);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(Memo1);
    const QList<QPushButton *> buttons = ui::addFootButtons(
        this, layout,
        {.captions = {QStringLiteral("&Print"), QStringLiteral("Close")},
         .leading = {QStringLiteral("Select All"), QStringLiteral("Deselect All")}});
    // The leading buttons come first in the returned list, followed by the captions, so Select All
    // is 0 and Print is 2.
    SelectAllBtn = buttons.at(0);
    DeselectAllBtn = buttons.at(1);
    PrintBtn = buttons.at(2);
    CloseBtn = buttons.at(3);
    SelectAllBtn->setToolTip(QStringLiteral("Select All"));
    DeselectAllBtn->setToolTip(QStringLiteral("Deselect All"));

    // clicked fires for the user's clicks but not for setChecked(). The slots can therefore set
    // their own box without being called again, and code that calls setChecked() directly must
    // bring the dependent controls into line itself.
    connect(IncludeStock, &QCheckBox::clicked, this, &TfmClientSummary::setStockBox);
    connect(IncludeDeposits, &QCheckBox::clicked, this, &TfmClientSummary::setDepositsBox);
    connect(PrintNotice, &QCheckBox::clicked, this, &TfmClientSummary::setNoticeBox);
    connect(SelectAllBtn, &QPushButton::clicked, this, &TfmClientSummary::SelectAllBtnClick);
    connect(DeselectAllBtn, &QPushButton::clicked, this, &TfmClientSummary::DeselectAllBtnClick);
    connect(PrintBtn, &QPushButton::clicked, this, &TfmClientSummary::PrintBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);

    // The storage can be null, in which case the dialog works without saved options;
    // restoreOptions() and saveOptions() both test for it.
    m_storage = ui::attachPlacement(this, kSection);
    if (m_storage)
        m_storage->activate();
    resize(fontMetrics().averageCharWidth() * 110, fontMetrics().lineSpacing() * 30);
}

TfmClientSummary::~TfmClientSummary() = default;

void TfmClientSummary::setStockBox(bool checked)
{
    // Changes nothing after a click, when the box already has this state; it matters for Select
    // All and Deselect All, which call this slot directly.
    IncludeStock->setChecked(checked);
    PrintAcctPlusFund->setEnabled(checked);
    // The suboption is cleared as well as disabled, because PrintReport() reads its tick without
    // asking whether it is enabled.
    if (!checked)
        PrintAcctPlusFund->setChecked(false);
}

void TfmClientSummary::setDepositsBox(bool checked)
{
    IncludeDeposits->setChecked(checked);
    PanelFromThru->setVisible(checked);
}

void TfmClientSummary::setNoticeBox(bool checked)
{
    PrintNotice->setChecked(checked);
    // The notice's text is kept while the editor is disabled, so ticking the box again brings it
    // back into use unchanged.
    Memo1->setEnabled(checked);
}

void TfmClientSummary::SelectAllBtnClick()
{
    // The three boxes with dependent controls go through their slots below, so those controls
    // follow. IncludeClient keeps its state, and PrintAcctPlusFund is enabled but not ticked.
    for (QCheckBox *b : {IncludeDependents, IncludePolicy, IncludeAnnuity, IncludeVanns, IncludeVlifes, IncludeOAssets})
        b->setChecked(true);
    setStockBox(true);
    setDepositsBox(true);
    setNoticeBox(true);
}

void TfmClientSummary::DeselectAllBtnClick()
{
    for (QCheckBox *b : {IncludeDependents, IncludePolicy, IncludeAnnuity, IncludeVanns, IncludeVlifes, IncludeOAssets})
        b->setChecked(false);
    setStockBox(false);
    setDepositsBox(false);
    setNoticeBox(false);
}

void TfmClientSummary::showEvent(QShowEvent *event)
{
    // A dialog can be shown more than once; the flag keeps a later show from overwriting the
    // user's choices. It is set before the work starts, so a failed fill is not tried again.
    if (!m_filled) {
        m_filled = true;
        // Restoring comes before the database is read, so the options are back even when the
        // member list cannot be filled.
        restoreOptions();
        try {
            FillMemberList(MemberList, m_ctx.dbPELK, ClientID, DependentID);
        } catch (const std::exception &e) {
            showFailure(e, this);
        }
        MemberList->clearSelection();
        // NoUpdate makes the first row current without selecting it. The keyboard has a starting
        // point, but the user still has to choose a member before printing.
        if (MemberList->count() > 0)
            MemberList->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        MemberList->setFocus();
    }
    QDialog::showEvent(event);
}

void TfmClientSummary::closeEvent(QCloseEvent *event)
{
    // QDialog::closeEvent() may go on to done(), which saves too; m_saved turns the second call
    // into a no-op.
    saveOptions();
    QDialog::closeEvent(event);
}

void TfmClientSummary::done(int result)
{
    saveOptions();
    QDialog::done(result);
}

void TfmClientSummary::restoreOptions()
{
    if (!m_storage)
        return;
    const auto restore = [this](QCheckBox *b, const QString &key) {
        // The box's present state is the fallback, so a key that was never stored leaves the
        // default from the constructor.
        b->setChecked(m_storage->readBool(key, b->isChecked()));
    };
    restore(IncludeAnnuity, QStringLiteral("IncludeAnnuity"));
    restore(IncludeDependents, QStringLiteral("IncludeDependents"));
    restore(IncludeDeposits, QStringLiteral("IncludeDeposits"));
    restore(IncludePolicy, QStringLiteral("IncludePolicy"));
    restore(IncludeStock, QStringLiteral("IncludeStock"));
    restore(IncludeVanns, QStringLiteral("IncludeVanns"));
    restore(IncludeVlifes, QStringLiteral("IncludeVlifes"));
    restore(IncludeOAssets, QStringLiteral("IncludeOAssets"));
    restore(PrintNotice, QStringLiteral("PrintNotice"));
    restore(PrintAcctPlusFund, QStringLiteral("PrintAcctPlusFund"));
    // The enabled state has its own key because setChecked() on IncludeStock does not run
    // setStockBox(). The date panel's visibility is stored separately for the same reason.
    PrintAcctPlusFund->setEnabled(m_storage->readBool(QStringLiteral("PrintAcctPlusFundEnabled"),
                                                      PrintAcctPlusFund->isEnabled()));
    // Derived from the restored tick instead of being stored, so this line has to follow the
    // restore of PrintNotice.
    Memo1->setEnabled(PrintNotice->isChecked());
    PanelFromThru->setVisible(m_storage->readBool(QStringLiteral("PanelFromThru"), !PanelFromThru->isHidden()));
    DateEditFrom->setText(m_storage->readString(QStringLiteral("DateEditFrom"), DateEditFrom->text()));
    DateEditThru->setText(m_storage->readString(QStringLiteral("DateEditThru"), DateEditThru->text()));
    // -1 means no notice was ever saved, and the default text stays. With a stored count of 2,
    // Notice1 and Notice2 are read and joined with a line feed.
    const int lines = m_storage->readInteger(QStringLiteral("NoticeLines"), -1);
    if (lines >= 0) {
        QStringList notice;
        for (int i = 1; i <= lines; ++i)
            notice << m_storage->readString(QStringLiteral("Notice%1").arg(i));
        Memo1->setPlainText(notice.join(QLatin1Char('\n')));
    }
    bool ok = false;
    // Text that is not a number leaves the spin box at 0. A number outside -0.5 to 1.0 is brought
    // into that range by setValue().
    const double shift = m_storage->readString(QStringLiteral("SELeftMargin")).toDouble(&ok);
    if (ok)
        SELeftMargin->setValue(shift);
}

void TfmClientSummary::saveOptions()
{
    // Without m_filled, a dialog destroyed or closed before it was shown would write the
    // constructor's defaults over the saved options.
    if (!m_storage || !m_filled || m_saved)
        return;
    m_saved = true;
    const auto save = [this](QCheckBox *b, const QString &key) { m_storage->writeBool(key, b->isChecked()); };
    save(IncludeAnnuity, QStringLiteral("IncludeAnnuity"));
    save(IncludeDependents, QStringLiteral("IncludeDependents"));
    save(IncludeDeposits, QStringLiteral("IncludeDeposits"));
    save(IncludePolicy, QStringLiteral("IncludePolicy"));
    save(IncludeStock, QStringLiteral("IncludeStock"));
    save(IncludeVanns, QStringLiteral("IncludeVanns"));
    save(IncludeVlifes, QStringLiteral("IncludeVlifes"));
    save(IncludeOAssets, QStringLiteral("IncludeOAssets"));
    save(PrintNotice, QStringLiteral("PrintNotice"));
    save(PrintAcctPlusFund, QStringLiteral("PrintAcctPlusFund"));
    m_storage->writeBool(QStringLiteral("PrintAcctPlusFundEnabled"), PrintAcctPlusFund->isEnabled());
    m_storage->writeBool(QStringLiteral("PanelFromThru"), !PanelFromThru->isHidden());
    m_storage->writeString(QStringLiteral("DateEditFrom"), DateEditFrom->text());
    m_storage->writeString(QStringLiteral("DateEditThru"), DateEditThru->text());
    const QStringList notice = Memo1->toPlainText().split(QLatin1Char('\n'));
    // The count is what limits reading: after a notice shrinks from 5 lines to 3, any old Notice4
    // and Notice5 are ignored. An emptied editor is saved as one empty line, since split() gives
    // one entry for empty text.
    m_storage->writeInteger(QStringLiteral("NoticeLines"), int(notice.size()));
    for (int i = 0; i < notice.size(); ++i)
        m_storage->writeString(QStringLiteral("Notice%1").arg(i + 1), notice.at(i));
    m_storage->writeString(QStringLiteral("SELeftMargin"), QString::number(SELeftMargin->value(), 'f', 2));
}

QStringList TfmClientSummary::noticeLines() const
{
    const QString text = Memo1->toPlainText();
    // Splitting an empty text would give one empty line, so that case returns an empty list
    // instead. Blank lines inside the text are kept: "A\n\nB" gives three entries.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TfmClientSummary::PrintBtnClick()
{
    if (MemberList->selectedItems().isEmpty()) {
        ui::showWarning(QStringLiteral("Select one or more members first"), this);
        return;
    }
    // Dates are checked only while the panel is in use, so bad text in a hidden field does not
    // block printing. An empty field passes, because typedDate() returns an invalid date for it
    // and not nullopt.
    if (!PanelFromThru->isHidden()) {
        for (QLineEdit *e : {DateEditFrom, DateEditThru})
            if (!typedDate(e)) {
                ui::showWarning(QStringLiteral("\"%1\" is not a valid date").arg(e->text().trimmed()), this);
                e->setFocus();
                return;
            }
    }
    // Replaces the previous job before running, so m_lastJob refers to this attempt even when it
    // fails.
    m_lastJob = std::make_unique<report::PrintJob>(ReportOutput);
    try {
        m_lastJob->run([this](report::Report &r) { PrintReport(r); });
    } catch (const std::exception &e) {
        showFailure(e, this);
    }
}

void TfmClientSummary::PrintReport(report::Report &r)
{
    const double shift = SELeftMargin->value();
    const QString agency = m_ctx.DBagentName();
    // The agency name is copied into the header function, which is called for later pages as well.
    r.setPageHeader([agency](report::Report &r) {
        keepFontAndTabs(r, [&r, &agency] {
            r.setFont(QStringLiteral("Arial"), 14);
            r.setBold(true);
            printHeaderLine(r, kTitle);
            r.newLine();
            r.printCenter(agency, r.pageWidth() / 2);
            r.newLines(3);
            r.setBold(false);
        });
    });

    // Pages break where a block is kept together, as the statement's layout counts its lines: a
    // line running on past the bottom margin would split a heading from its first row.
    r.setAutoPageBreak(false);

    QList<MemberKey> selected;
    for (const QListWidgetItem *item : selectedInListOrder(MemberList))
        selected << memberKeyOf(item);
    db::Database &data = m_ctx.dbPELK;

    const QList<PersonRow> household = ReadHousehold(data, ClientID);
    // The result is an index into household, so the same list must supply the person. The Client
    // Demographics tick is passed on as a flag and does not decide whether the block is called
    // for.
    if (const std::optional<int> person = ClientBlockPerson(household, selected))
        PrintClientBlock(r, shift, household.at(*person), IncludeClient->isChecked());
    if (IncludeDependents->isChecked())
        PrintFamilySection(r, shift,
                           ReadHousehold(data, ClientID, true, EnableGroup ? PersonOrder::ByName : PersonOrder::ByKey),
                           EnableGroup);

    SummaryQuery q;
    q.ClientID = ClientID;
    q.Selected = selected;
    // The cast needs ProductSort to follow the order of the radio captions; no choice (-1) counts
    // as 0, Default.
    q.Sort = ProductSort(std::max(0, RGProductSort.itemIndex()));
    q.DateRange = !PanelFromThru->isHidden();
    if (q.DateRange) {
        // An empty field gives an invalid QDate. value_or() gives the same for text that is no
        // date, which matters when PrintReport() is reached without the checks in PrintBtnClick().
        q.From = typedDate(DateEditFrom).value_or(QDate());
        q.Thru = typedDate(DateEditThru).value_or(QDate());
    }
    q.IraTypeText = [this](const QString &code) { return m_ctx.IraTypeText(code); };

    SummaryRun run;
    run.Shift = shift;
    run.WithTransactions = IncludeDeposits->isChecked();
    run.AccountPlusFund = PrintAcctPlusFund->isChecked();
    run.TxCodes = ReadTransactionCodes(data);
    // Reading happens inside the condition, here and for the sections below, so a section that is
    // switched off costs no query.
    if (IncludePolicy->isChecked())
        PrintPolicySection(r, run, ReadPolicies(data, q));
    if (IncludeStock->isChecked())
        PrintStockSection(r, run, ReadStocks(data, q));
    if (IncludeAnnuity->isChecked())
        PrintAnnuitySection(r, run, ReadAnnuities(data, q));
    // The kind is given twice and must agree: once to choose the rows and once to draw them.
    if (IncludeVanns->isChecked())
        PrintVariableSection(r, run, ReadVariableProducts(data, q, products::ProductKind::VariableAnnuity),
                             products::ProductKind::VariableAnnuity);
    if (IncludeVlifes->isChecked())
        PrintVariableSection(r, run, ReadVariableProducts(data, q, products::ProductKind::VariableLife),
                             products::ProductKind::VariableLife);
    if (IncludeOAssets->isChecked())
        PrintOtherAssetSection(r, run, ReadOtherAssets(data, q));
    // Called whatever sections were chosen. With Print Notice off it gets an empty list, the same
    // as for an empty notice.
    PrintClosingSection(r, run, PrintNotice->isChecked() ? noticeLines() : QStringList(), FooterFontSize->value());
}

void ShowClientSummary(AppContext &ctx, QWidget *parent, int clientId, bool group)
{
    TfmClientSummary dlg(ctx, parent);
    // Both values must be set before exec(), because the first showEvent() uses ClientID to fill
    // the member list. DependentID keeps its initial value here.
    dlg.ClientID = clientId;
    dlg.EnableGroup = group;
    dlg.exec();
}
