/*
 * Edits one policy row on five tabs: general fields, coverage notes, comments, policy values and
 * image containers. The constructor makes the parts that need no row, bindMaster builds the field
 * pages on its first call and attaches the notes and containers to the row, and showEvent then
 * enables what suits a new or a stored policy. The bound controls, the premium calculation and the
 * renumbering work on the same master row. PremiumExit leaves its result in the open edit, whereas
 * RenumberBtnClick posts the row and then puts it back into the edit state.
 */
#include "products/fmpolicyedit.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "clients/containergrid.h"
#include "clients/noteseditorframe.h"
#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/controlscaling.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/formpanel.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "products/core/productcommands.h"
#include "products/fmcommlist.h"
#include "shell/core/appcontext.h"

namespace {

// The values are tab indexes, so their order must be that of the addTab calls in bindMaster;
// showEvent and tabChanged pick pages by them.
enum Page { pgGeneral, pgCoverage, pgComments, pgValues, pgContainers };

constexpr int MoneyChars = 14;

// Takes the key from the fields as they stand, so the row must be open. The kind is fixed here
// rather than read from the row, and the policy number is no part of the key.
products::ProductKey keyOf(db::DataSet &row)
{
    return {row.field(POLICY::ClientID).asInteger(), row.field(POLICY::DependentID).asInteger(),
            products::ProductKind::Policy, row.field(POLICY::SequenceNo).asInteger()};
}

} // namespace

TfmPolicyEdit::TfmPolicyEdit(AppContext &ctx, QWidget *parent)
    : TProductEditor(ctx, QStringLiteral("Policy Information"), QStringLiteral("PolicyEditWindow"), parent)
{
    // The lookup tables have to be there before bindMaster runs, because buildGeneral hands them
    // to MakeLookup for the company, product type and agent combos.
    m_company = OpenLookupList(ctx.dbPELK, QStringLiteral("COMPANY"), this);
    m_ptype = OpenLookupList(ctx.dbPELK, QStringLiteral("PTYPE"), this);
    m_comagent = OpenLookupList(ctx.dbPELK, QStringLiteral("COMAGENT"), this);
    auto *layout = new QVBoxLayout(this);
    TNpolicy = new QTabWidget(this);
    TNpolicy->setObjectName(QStringLiteral("TNpolicy"));
    layout->addWidget(TNpolicy, 1);
    // The notes and the containers are made without a tab. bindMaster adds them between and after
    // the field panels, which cannot exist before there is a row.
    WPTRiders = makeNotes(QStringLiteral("PolicyCoverageNotes"), LentTimer::PolicyRidersSB, QStringLiteral("Coverage."));
    WPTRiders->setObjectName(QStringLiteral("WPTRiders"));
    WPTComments = makeNotes(QStringLiteral("PolicyCommentsNotes"), LentTimer::PolicyCommentsSB, QStringLiteral("Comments."));
    WPTComments->setObjectName(QStringLiteral("WPTComments"));
    Containers = new TContainerGrid(ctx.dbPELK, this);
    const QList<QPushButton *> more = addFootRow(layout, {QStringLiteral("C&ommission"), QStringLiteral("&Help")});
    CommissionBtn = more[0];
    HelpBtn = more[1];
    connect(CommissionBtn, &QPushButton::clicked, this, &TfmPolicyEdit::CommissionBtnClick);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { m_ctx.ShowHelpContents(this); });
    // Connected while there are no tabs yet: the first addTab makes page 0 current and calls
    // tabChanged, which does nothing for that page.
    connect(TNpolicy, &QTabWidget::currentChanged, this, &TfmPolicyEdit::tabChanged);
    resize(760, 560);
    m_storage->activate();
}

TfmPolicyEdit::~TfmPolicyEdit() = default;

void TfmPolicyEdit::bindMaster(db::Table &row)
{
    // The field panels are built once and keep the table they were given, so a later call must
    // bring the same one. The notes and the containers below are bound anew on each call.
    if (!PanelGeneral) {
        PanelGeneral = new ui::FormPanel(&row, 2, this);
        PanelGeneral->setObjectName(QStringLiteral("PanelGeneral"));
        buildGeneral(*PanelGeneral);
        PanelMore = new ui::FormPanel(&row, 2, this);
        PanelMore->setObjectName(QStringLiteral("PanelMore"));
        buildValues(*PanelMore);
        TNpolicy->addTab(PanelGeneral, QStringLiteral("&1 General"));
        TNpolicy->addTab(WPTRiders, QStringLiteral("&2 Coverage"));
        TNpolicy->addTab(WPTComments, QStringLiteral("&3 Comments"));
        TNpolicy->addTab(PanelMore, QStringLiteral("&4 Policy Values"));
        TNpolicy->addTab(Containers, QStringLiteral("&5 Image Containers"));
        // A double-click on either page changes its own scaling, from the next opening on.
        Scaling = ui::attachControlScaling(this, m_storage, {PanelGeneral, PanelMore}, ui::ScalingScope::ClickedPanel,
                                           ui::ScalingMessages::plain());
    }
    WPTRiders->bind(&row, POLICY::Riders);
    WPTComments->bind(&row, POLICY::Comments);
    Containers->setOwner(&row, schema::ImageKind::Policy);
}

void TfmPolicyEdit::buildGeneral(ui::FormPanel &p)
{
    int row = 0;
    // Made without being placed, so that put() can set the edit and its button side by side in one
    // cell.
    db_number = p.newEdit({{}, POLICY::Number, 20});
    RenumberBtn = new QPushButton(QStringLiteral("..."), &p);
    RenumberBtn->setToolTip(QStringLiteral("Click to change Policy Number"));
    RenumberBtn->setFixedWidth(RenumberBtn->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    connect(RenumberBtn, &QPushButton::clicked, this, &TfmPolicyEdit::RenumberBtnClick);
    p.put(row, 0, QStringLiteral("Policy &Number"), {db_number, RenumberBtn});
    const LookupControls company = MakeLookup(m_ctx, p, m_company, POLICY::Company, {COMPANY::Name},
                                              QStringLiteral("Add/Edit/Delete Company Names"), 1);
    db_company = company.combo;
    CompanyEditBtn = company.button;
    p.put(row++, 1, QStringLiteral("Compan&y"), {db_company, CompanyEditBtn});
    p.addEdit(row, 0, {QStringLiteral("P&lan"), POLICY::PlanName});
    const LookupControls type = MakeLookup(m_ctx, p, m_ptype, POLICY::ProductType, {PTYPE::Name},
                                           QStringLiteral("Add/Edit/Delete Product Types"), 2);
    db_producttype = type.combo;
    ProductEditBtn = type.button;
    // The drop-down list may be wider than the combo it belongs to, which leaves room for long
    // entries.
    db_producttype->view()->setMinimumWidth(500);
    p.put(row++, 1, QStringLiteral("Product &Type"), {db_producttype, ProductEditBtn});
    db_modalpremium = p.addEdit(row, 0, {QStringLiteral("Modal Premi&um"), POLICY::ModalPremium, MoneyChars});
    db_mode = p.bound(new ui::DBComboBox(&p), POLICY::Mode);
    // PremiumExit passes this field's text to AnnualFromModal, so the choices must be wordings
    // that function knows.
    db_mode->setItems(PaymentModeTexts());
    p.put(row++, 1, QStringLiteral("&Mode"), {db_mode});
    db_annualpremium = p.addEdit(row, 0, {QStringLiteral("Annual P&remium"), POLICY::AnnualPremium, MoneyChars});
    db_addlsum = p.addEdit(row++, 1, {QStringLiteral("Additional Sum"), POLICY::AddlSum, MoneyChars});
    p.addEdit(row, 0, {QStringLiteral("Lump Sum"), POLICY::LumpSum, MoneyChars});
    p.addEdit(row++, 1, {QStringLiteral("Face Amount"), POLICY::FaceAmount, MoneyChars});
    db_appdate = p.addDate(row, 0, QStringLiteral("&Application Date"), POLICY::AppDate);
    p.addEdit(row++, 1, {QStringLiteral("Monthly Benefit"), POLICY::MonthlyBenefit, MoneyChars});
    p.addDate(row, 0, QStringLiteral("Re&quest Date"), POLICY::ReqDate);
    p.addEdit(row++, 1, {QStringLiteral("&Deductible"), POLICY::Deductible, MoneyChars});
    p.addDate(row, 0, QStringLiteral("&Issue Date"), POLICY::IssueDate);
    db_smoker = p.bound(new ui::DBComboBox(&p), POLICY::Smoker);
    SetCodeItems(db_smoker, schema::YesNoCodes);
    p.put(row++, 1, QStringLiteral("Smoker"), {db_smoker});
    p.addEdit(row, 0, {QStringLiteral("&Beneficiary 1"), POLICY::Beneficiary});
    p.addEdit(row++, 1, {QStringLiteral("O&wner"), POLICY::Owner});
    const LookupControls agent = MakeLookup(m_ctx, p, m_comagent, POLICY::AgentName, {COMAGENT::Name, COMAGENT::AgentNo},
                                            QStringLiteral("Add/Edit/Delete Agent Names"), 3);
    db_agentname = agent.combo;
    AgentLookupBtn = agent.button;
    db_agentname->view()->setMinimumWidth(500);
    p.put(row++, 0, QStringLiteral("Agent Name"), {db_agentname, AgentLookupBtn});
    db_status = p.bound(new ui::DBComboBox(&p), POLICY::Status);
    SetCodeItems(db_status, schema::PolicyStatuses);
    p.put(row, 0, QStringLiteral("Status"), {db_status});
    db_rating = p.bound(new ui::DBComboBox(&p), POLICY::Rating);
    SetCodeItems(db_rating, schema::RatingCodes);
    p.put(row++, 1, QStringLiteral("Rated"), {db_rating});
    p.put(row++, 0, QString(),
          {p.bound(new ui::DBCheckBox(QStringLiteral("Cancelled"), &p), POLICY::Cancelled),
           p.bound(new ui::DBCheckBox(QStringLiteral("Commission"), &p), POLICY::Commission)},
          ui::FormCell::packed());
    p.finish(row);
    // Leaving the modal premium or the additional sum, or changing the mode, works out the annual
    // premium again. The annual premium itself is not connected, so an amount typed there stays
    // until one of these three fires.
    connect(db_modalpremium, &ui::DBEdit::exited, this, [this] { PremiumExit(); });
    connect(db_addlsum, &ui::DBEdit::exited, this, [this] { PremiumExit(); });
    connect(db_mode, &ui::DBComboBox::edited, this, [this] { PremiumExit(); });
}

// Uses the line counting of buildGeneral. A value and its "As Of" date share a line, the label
// spans both columns and "Age 65" stands alone, which makes seven lines.
void TfmPolicyEdit::buildValues(ui::FormPanel &p)
{
    int row = 0;
    db_currentvalue = p.addEdit(row, 0, {QStringLiteral("&Value"), POLICY::CurrentValue, MoneyChars});
    p.addDate(row++, 1, QStringLiteral("&As Of"), POLICY::AsOf);
    p.put(row++, 0, QString(), {p.newLabel(QStringLiteral("Future Policy Values"))}, ui::FormCell::spanning(2));
    p.addEdit(row, 0, {QStringLiteral("1 Year Hence"), POLICY::ProjectedValue1, MoneyChars});
    p.addEdit(row++, 1, {QStringLiteral("5 Year Hence"), POLICY::ProjectedValue5, MoneyChars});
    p.addEdit(row, 0, {QStringLiteral("10 Year Hence"), POLICY::ProjectedValue10, MoneyChars});
    p.addEdit(row++, 1, {QStringLiteral("20 Year Hence"), POLICY::ProjectedValue20, MoneyChars});
    p.addEdit(row++, 0, {QStringLiteral("Age 65"), POLICY::ProjectedValue65, MoneyChars});
    p.addEdit(row, 0, {QStringLiteral("Surrender Value"), POLICY::SurrenderValue, MoneyChars});
    p.addDate(row++, 1, QStringLiteral("&As Of"), POLICY::SVAsOf);
    p.addEdit(row, 0, {QStringLiteral("Loan Amount"), POLICY::LoanAmount, MoneyChars});
    p.addDate(row++, 1, QStringLiteral("As Of"), POLICY::LAAsOf);
    p.finish(row);
}

void TfmPolicyEdit::showEvent(QShowEvent *event)
{
    TProductEditor::showEvent(event);
    // A window can be shown more than once, and the set-up below must not move the user's page and
    // focus again. A show without a master row does not count, so a later one with a row still
    // does the set-up.
    if (m_shown || !master())
        return;
    m_shown = true;
    const bool isNew = EditMode == EditModeNew;
    // A policy not stored yet has no splits and no documents; its number is typed, while a stored
    // one changes its number only together with its payments and receipts.
    CommissionBtn->setEnabled(!isNew);
    TNpolicy->setTabEnabled(pgContainers, !isNew);
    db_number->setEnabled(isNew);
    TNpolicy->setCurrentIndex(pgGeneral);
    // The number is disabled for a stored policy and could not take the focus, so that case starts
    // at the application date.
    if (isNew)
        db_number->setFocus();
    else
        db_appdate->setFocus();
    applyNotesDefaults(WPTRiders);
    applyNotesDefaults(WPTComments);
}

// Puts the focus on the main control of the chosen page, so typing can start at once. The general
// page is left to the default case because showEvent chooses its first control.
void TfmPolicyEdit::tabChanged(int index)
{
    switch (index) {
    case pgCoverage:
        WPTRiders->WPRichText->setFocus();
        break;
    case pgComments:
        WPTComments->WPRichText->setFocus();
        break;
    case pgValues:
        db_currentvalue->setFocus();
        break;
    case pgContainers:
        Containers->Grid->setFocus();
        break;
    default:
        break;
    }
}

void TfmPolicyEdit::PremiumExit()
{
    db::Table *row = master();
    // A field can be written only while the row is being edited; otherwise there is nothing to
    // work out.
    if (!row || !row->isEditing())
        return;
    try {
        // Reads the fields and not the controls, so a control must have stored its value before it
        // signals. When no annual amount can be derived, the one in the row is left as it is.
        const std::optional<db::Currency> annual =
            products::AnnualFromModal(row->field(POLICY::Mode).asString(), row->field(POLICY::ModalPremium).asCurrency(),
                                      row->field(POLICY::AddlSum).asCurrency());
        if (annual)
            row->field(POLICY::AnnualPremium).setCurrency(*annual);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// Asks for the number and a confirmation, then lets RenumberPolicy change the payments and
// receipts, with a callback that writes the policy row itself. The post stores the whole row, so
// other edits pending in the dialog are saved with the number.
void TfmPolicyEdit::RenumberBtnClick()
{
    db::Table *row = master();
    if (!row || !row->isActive())
        return;
    QString number = row->field(POLICY::Number).asString();
    if (!ui::inputQuery(QStringLiteral("Enter New Policy #"), QStringLiteral("POlicy #"), number, this))
        return;
    if (!ui::askYesNo(QStringLiteral("Apply changes?"), this))
        return;
    const products::ProductKey key = keyOf(*row);
    QString typed;
    try {
        // Kept to restore the field after a failure; it may differ from the number in the table if
        // the edit has not been saved.
        typed = row->field(POLICY::Number).asString();
        // The payments carry the number as stored, whatever the edit shows meanwhile.
        const QString stored = m_ctx.dbPELK
                                   .scalar(QStringLiteral("SELECT Number FROM POLICY WHERE ClientID = :c AND "
                                                          "DependentID = :d AND SequenceNo = :s"),
                                           {{QStringLiteral("c"), key.ClientID},
                                            {QStringLiteral("d"), key.DependentID},
                                            {QStringLiteral("s"), key.Seq}})
                                   .toString();
        // With "A-100" stored and "A-200" entered, the first is the number to look for and the
        // second the one to write. The callback refers to the local number, so it must run before
        // this function returns.
        products::RenumberPolicy(m_ctx.dbPELK, key, stored, number, [row, &number] {
            if (!row->isEditing())
                row->edit();
            row->field(POLICY::Number).setString(number);
            row->post();
        });
        // Stored: a later Cancel cannot take it back, and the list must show the new number.
        ListChanged = true;
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        // Nothing was changed: the edit shows the number it had.
        try {
            // A failed post can leave the new number in the open edit, so the earlier text is put
            // back. A second error is dropped because the first has already been shown.
            if (row->isEditing())
                row->field(POLICY::Number).setString(typed);
        } catch (const db::Error &) {
        }
    }
    // A successful post ended the edit state, but the dialog stays open. Without a new edit,
    // PremiumExit would return without doing anything.
    try {
        if (!row->isEditing())
            row->edit();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// The key leaves out the policy number, so the list is asked for the same policy before and after
// a renumbering.
void TfmPolicyEdit::CommissionBtnClick()
{
    if (db::Table *row = master())
        ShowCommissionList(m_ctx, this, keyOf(*row));
}
