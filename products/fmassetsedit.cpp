/*
 * Edits one product row at a time, an asset or liability or an agent appointment, on three tabs:
 * general fields, notes and document containers. TNotesContainersEditor creates the notebook, the
 * notes and the container grid up front, but waits for bindMaster to deliver a row before it asks
 * the subclass for the general page and adds the tabs. The first show then settles what depends on
 * the edit mode. The subclasses supply their fields through buildGeneral and their kind of images
 * through imageKind.
 */
#include "products/fmassetsedit.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "clients/containergrid.h"
#include "clients/noteseditorframe.h"
#include "clients/wpdefaults.h"
#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/controlscaling.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/formpanel.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/wp/memobinding.h"
#include "products/core/productcommands.h"
#include "shell/core/appcontext.h"
#include "shell/core/zipcodefill.h"

// ---- the shared frame -------------------------------------------------------------------------

TNotesContainersEditor::TNotesContainersEditor(AppContext &ctx, const QString &caption, const QString &section,
                                               const QString &notesTitle, const QString &containersTitle,
                                               const QString &notesSection, LentTimer ticker, QWidget *parent)
    : TProductEditor(ctx, caption, section, parent), m_notesTitle(notesTitle), m_containersTitle(containersTitle)
{
    auto *layout = new QVBoxLayout(this);
    Notebook = new QTabWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    layout->addWidget(Notebook, 1);
    // The notes and the grid exist from here on but get their tabs in bindMaster, once there is a
    // row. The general page cannot be built here, because the base constructor cannot call a pure
    // virtual such as buildGeneral.
    Notes = makeNotes(notesSection, ticker);
    Containers = new TContainerGrid(ctx.dbPELK, this);
    addFootRow(layout);
    resize(720, 520);
    m_storage->activate();
}

// Points the editor at a row. The first call builds the general page on it and adds the tabs; a
// further call skips that and rebinds just the notes and the container grid.
void TNotesContainersEditor::bindMaster(db::Table &row)
{
    if (!PanelGeneral) {
        PanelGeneral = new ui::FormPanel(&row, 2, this);
        PanelGeneral->setObjectName(QStringLiteral("PanelGeneral"));
        buildGeneral(*PanelGeneral);
        // showEvent addresses tabs by index, 0 for the general page and 2 for the containers, so
        // the order of these three calls has to stay in step with it.
        Notebook->addTab(PanelGeneral, QStringLiteral("&1 General"));
        Notebook->addTab(Notes, m_notesTitle);
        Notebook->addTab(Containers, m_containersTitle);
    }
    Notes->bind(&row, OASSETS::Notes);
    Containers->setOwner(&row, imageKind());
}

// Does its own work on the first show only, since Qt sends another show event when a hidden window
// is reopened. EditMode has to be set before that: a later change would not reach the containers
// tab.
void TNotesContainersEditor::showEvent(QShowEvent *event)
{
    TProductEditor::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // A product not stored yet has no documents to show.
    Notebook->setTabEnabled(2, EditMode != EditModeNew);
    Notebook->setCurrentIndex(0);
    if (master())
        applyNotesDefaults(Notes);
}

// ---- other assets and liabilities -------------------------------------------------------------

TfmAssetsEdit::TfmAssetsEdit(AppContext &ctx, QWidget *parent)
    : TNotesContainersEditor(ctx, QStringLiteral("Other Assets/Liabilities Information"),
                             QStringLiteral("OAssetEditWindow"), QStringLiteral("&2 Comments"),
                             QStringLiteral("&3 Image Containers"), QStringLiteral("OtherAssetsNotes"), LentTimer::OAssetsNotesSB, parent)
{
}

// Lays out the page mostly two fields to a line. The first call of a pair uses row as it stands
// and the second uses row++, so Account Number goes to (0, 0), the type to (0, 1) and Date
// Acquired to (1, 0). A missing increment would put two fields into one cell. At finish row is 11,
// the number of lines used.
void TfmAssetsEdit::buildGeneral(ui::FormPanel &p)
{
    int row = 0;
    db_number = p.addEdit(row, 0, {QStringLiteral("Account &Number"), OASSETS::Number});
    p.addEdit(row++, 1, {QStringLiteral("Asset/Liablity Type"), OASSETS::AssetType});
    p.addDate(row, 0, QStringLiteral("Date Acquired"), OASSETS::DateAcquired);
    p.addEdit(row++, 1, {QStringLiteral("O&wnership"), OASSETS::Ownership});
    p.addEdit(row, 0, {QStringLiteral("&Beneficiary 1"), OASSETS::Bene1});
    p.addEdit(row++, 1, {QStringLiteral("Beneficiary 2"), OASSETS::Bene2});
    db_status = p.bound(new ui::DBComboBox(&p), OASSETS::Status);
    SetCodeItems(db_status, schema::PolicyStatuses);
    p.put(row, 0, QStringLiteral("Status"), {db_status});
    p.addEdit(row++, 1, {QStringLiteral("Bank Name"), OASSETS::BankName});
    db_modal_amount = p.addEdit(row, 0, {QStringLiteral("Modal Amo&unt"), OASSETS::ModalAmount, 14});
    db_mode = p.bound(new ui::DBComboBox(&p), OASSETS::Mode);
    db_mode->setItems(PaymentModeTexts());
    p.put(row++, 1, QStringLiteral("&Mode"), {db_mode});
    db_annual_amount = p.addEdit(row, 0, {QStringLiteral("Annual Amount"), OASSETS::AnnualAmount, 14});
    p.addEdit(row++, 1, {QStringLiteral("Current Value"), OASSETS::CurrentValue, 14});
    p.addDate(row, 0, QStringLiteral("As of"), OASSETS::AsOf);
    p.addEdit(row++, 1, {QStringLiteral("Loan Balance"), OASSETS::AmountOwed, 14});
    p.addEdit(row, 0, {QStringLiteral("Term (mo's)"), OASSETS::TermLength, 6});
    p.addEdit(row++, 1, {QStringLiteral("Interest Rate"), OASSETS::InterestRate, 10});
    p.addDate(row++, 0, QStringLiteral("Maturity Date"), OASSETS::MaturityDate);
    p.addEdit(row++, 0, {QStringLiteral("A/L Address"), OASSETS::Address}, ui::FormCell::spanning(2));
    // These edits have an empty caption because the put calls below supply one label for the whole
    // cell, which City and State share.
    db_city = p.newEdit({{}, OASSETS::City});
    db_state = p.newEdit({{}, OASSETS::State, 3, QStringLiteral(">AA;_")});
    p.put(row, 0, QStringLiteral("City"), {db_city, p.newLabel(QStringLiteral("State")), db_state});
    db_zipcode = p.newEdit({{}, OASSETS::ZipCode, 6, QStringLiteral("99999;_")});
    p.put(row++, 1, QStringLiteral("Zipcode"),
          {db_zipcode, p.newLabel(QStringLiteral("+4")), p.newEdit({{}, OASSETS::Plus4, 5, QStringLiteral("9999;_")})},
          ui::FormCell::packed());
    p.finish(row);
    AttachZipCodeFill(db_zipcode, m_ctx.dbPELK, *p.dataSet(), OASSETS::City, OASSETS::State);
    // Either input changes the result, so both controls lead to the same recalculation.
    connect(db_modal_amount, &ui::DBEdit::exited, this, [this] { ModalAmountExit(); });
    connect(db_mode, &ui::DBComboBox::edited, this, [this] { ModalAmountExit(); });
}

// Recalculates the annual amount from the mode and modal amount held in the row. Outside editing
// nothing happens, so merely tabbing through the field does not alter a row.
void TfmAssetsEdit::ModalAmountExit()
{
    db::Table *row = master();
    if (!row || !row->isEditing())
        return;
    try {
        const std::optional<db::Currency> annual = products::AnnualFromModal(
            row->field(OASSETS::Mode).asString(), row->field(OASSETS::ModalAmount).asCurrency());
        // Without a result the annual amount keeps what it had, so a figure typed by hand survives
        // a mode that yields none.
        if (annual)
            row->field(OASSETS::AnnualAmount).setCurrency(*annual);
    } catch (const db::Error &e) {
        // Handled here because this method runs from a signal, and Qt does not support exceptions
        // passing through its signal and slot calls.
        ui::showError(e.message(), this);
    }
}

// ---- agent appointments -----------------------------------------------------------------------

TfmAgentAppEdit::TfmAgentAppEdit(AppContext &ctx, QWidget *parent)
    : TNotesContainersEditor(ctx, QStringLiteral("Agent Appointment Information"),
                             QStringLiteral("AgentAppointmentEditWindow"), QStringLiteral("&2 Notes"),
                             QStringLiteral("&3 Imaging"), QStringLiteral("AgentAppointmentNotes"), LentTimer::AgentAppointmentSB, parent)
{
    // buildGeneral needs both lookup lists. Opening them here is early enough, because the base
    // constructor does not build the page; bindMaster does that later.
    m_company = OpenLookupList(ctx.dbPELK, QStringLiteral("COMPANY"), this);
    m_ptype = OpenLookupList(ctx.dbPELK, QStringLiteral("PTYPE"), this);
}

TfmAgentAppEdit::~TfmAgentAppEdit() = default;

// Counts rows as the assets page does, but the number, both lookups and the status take a line
// each, which makes 7 lines at finish. The numbers 1 and 2 given to MakeLookup match those
// CompanyEditBtnClick uses for the company and contract type lists.
void TfmAgentAppEdit::buildGeneral(ui::FormPanel &p)
{
    int row = 0;
    db_number = p.addEdit(row++, 0, {QStringLiteral("License &Number"), AGENTAPP::Number, 20});
    LookupControls company = MakeLookup(m_ctx, p, m_company, AGENTAPP::Company, {COMPANY::Name},
                                        QStringLiteral("Add/Edit/Delete Company Names"), 1);
    std::tie(db_company, CompanyEditBtn) = std::pair(company.combo, company.button);
    p.put(row++, 0, QStringLiteral("Compan&y"), {db_company, CompanyEditBtn}, ui::FormCell::spanning(2));
    LookupControls type = MakeLookup(m_ctx, p, m_ptype, AGENTAPP::ProductType, {PTYPE::Name},
                                     QStringLiteral("Add/Edit/Delete Contract Types"), 2);
    std::tie(db_producttype, ProductEditBtn) = std::pair(type.combo, type.button);
    p.put(row++, 0, QStringLiteral("Contract &Type"), {db_producttype, ProductEditBtn}, ui::FormCell::spanning(2));
    db_state = p.addEdit(row, 0, {QStringLiteral("State"), AGENTAPP::LicenseState, 3, QStringLiteral(">AA;_")});
    p.addDate(row++, 1, QStringLiteral("Contact Date"), AGENTAPP::ContactDate);
    p.addDate(row, 0, QStringLiteral("X Date"), AGENTAPP::ReqDate);
    p.addDate(row++, 1, QStringLiteral("&License Date"), AGENTAPP::LicenseDate);
    p.addEdit(row, 0, {QStringLiteral("&Primary Beneficiary"), AGENTAPP::Bene1});
    p.addEdit(row++, 1, {QStringLiteral("Alt. Beneficiary"), AGENTAPP::Bene2});
    db_status = p.bound(new ui::DBComboBox(&p), AGENTAPP::Status);
    SetCodeItems(db_status, schema::ProductStatuses);
    p.put(row++, 0, QStringLiteral("Status"), {db_status});
    p.finish(row);
    // A double-click on the page changes its scaling, kept as "PanelGeneral.Tag".
    Scaling = ui::attachControlScaling(this, m_storage, {&p}, ui::ScalingScope::ClickedPanel,
                                       ui::ScalingMessages::plain());
}

// Tag 1 edits companies; every other value falls through to contract types, so a third list would
// need its own branch.
void TfmAgentAppEdit::CompanyEditBtnClick(int tag)
{
    if (tag == 1)
        RunLookupButton(m_ctx, this, 1, m_company, db_company, master(), AGENTAPP::Company);
    else
        RunLookupButton(m_ctx, this, 2, m_ptype, db_producttype, master(), AGENTAPP::ProductType);
}
