/*
 * Edits one dependent directly on the client screen's own DEPEND table, so a post or cancel here
 * acts on that screen's row. The constructor builds five tabs; the family and note tables are
 * opened at the first show and follow the dependent row as its details. startRow then puts the row
 * into insert or edit, and updateState sets buttons and tabs from that state. Save commits the
 * controls and posts before the window closes. Cancel, Escape and the close box share one path,
 * which settles the row first and the note after it.
 */
#include "clients/fmdependedit.h"

#include <exception>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "clients/activityrules.h"
#include "clients/containergrid.h"
#include "clients/dialerform.h"
#include "clients/dialing.h"
#include "clients/fmclient.h"
#include "clients/fmfamilyedit.h"
#include "clients/personkeys.h"
#include "clients/personnotes.h"
#include "clients/personrules.h"
#include "clients/windowsupport.h"
#include "fieldnames/clientdata.h"
#include "platform/config/inifile.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/ui/controlscaling.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formpanel.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "shell/core/appcontext.h"
#include "shell/core/lenttimers.h"
#include "shell/core/zipcodefill.h"
#include "shell/core/fmlookupeditfrombtn.h"

// The choices of the Profile box. The list is built at the first call and the reference stays good
// from then on.
const QStringList &TfmDependEdit::Profiles()
{
    static const QStringList list = {"None",        "Spouse",  "Child",     "Employee Only",
                                     "Employee & Family", "Employee & Children", "Employee & Spouse",
                                     "Life Only",   "Life & Disability Only", "Dental", "Vision", "Other"};
    return list;
}

// Without a parent the window belongs to the client screen. The tabs are added in the order of the
// pg constants, which updateState and tabChanged use as tab indexes; a tab put in between would
// shift them.
TfmDependEdit::TfmDependEdit(AppContext &ctx, TfmClient &screen, QWidget *parent)
    : QDialog(parent ? parent : &screen),
      DSdepend(screen.DBdepend),
      DBfmembers(ctx.dbPELK, QStringLiteral("FMEMBERS")),
      DBcnote(ctx.dbPELK, QStringLiteral("CNOTE")),
      m_ctx(ctx),
      m_screen(screen)
{
    setObjectName(QStringLiteral("fmDependEdit"));
    setWindowTitle(QStringLiteral("Dependent Information"));
    resize(860, 600);
    auto *layout = new QVBoxLayout(this);
    Notebook = new QTabWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    layout->addWidget(Notebook, 1);
    buildGeneralPanel();
    buildMorePanel();
    buildNotes();
    buildFamily();
    auto *containers = new QWidget(Notebook);
    auto *containersLayout = new QVBoxLayout(containers);
    Containers = new TContainerGrid(ctx.dbPELK, containers);
    containersLayout->addWidget(Containers);
    Notebook->addTab(containers, QStringLiteral("&5 Image Containers"));

    const auto buttons = ui::addFootButtons(this, layout,
                                            {.captions = {"&Save", "&Cancel", "&Dial", "&Help"},
                                             .alignment = ui::FootAlignment::Right,
                                             .leading = {},
                                             .firstIsDefault = false});
    // With no leading button the result follows the captions, so index 0 is Save. A leading button
    // would come first and shift these indexes.
    SaveBtn = buttons[0];
    CancelBtn = buttons[1];
    DialBtn = buttons[2];
    HelpBtn = buttons[3];
    SaveBtn->setToolTip(QStringLiteral("Post Changes & Close"));
    CancelBtn->setToolTip(QStringLiteral("Cancel Changes & Close"));
    DialBtn->setToolTip(QStringLiteral("Dial Preferred Phone"));
    // The window closes only when SaveClick returns true; after a failed save it stays open for
    // correction.
    connect(SaveBtn, &QPushButton::clicked, this, [this] {
        if (SaveClick())
            accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &TfmDependEdit::CancelClick);
    connect(DialBtn, &QPushButton::clicked, this, &TfmDependEdit::DialClick);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { m_ctx.ShowHelpContents(this); });

    // Connected last because the handlers use the buttons, labels and tabs built above. QTabWidget
    // already signals a change of tab when its first page is added, which would reach tabChanged
    // before those exist.
    connect(&DSdepend, &db::DataSet::stateChanged, this, &TfmDependEdit::updateState);
    connect(&DSdepend, &db::DataSet::fieldChanged, this, [this](int index) {
        // The age depends on the birth date alone. The extension display is brought up to date on
        // any field change, as that also covers a change of the preferred phone's name.
        if (index == DSdepend.fieldIndex(DEPEND::DOB))
            calculateAge();
        showOfficeExtension();
    });
    connect(Notebook, &QTabWidget::currentChanged, this, &TfmDependEdit::tabChanged);
}

TfmDependEdit::~TfmDependEdit()
{
    // The controls let go of the tables before the tables go; the client screen's DEPEND stays.
    for (ui::FieldLink *link : findChildren<ui::FieldLink *>())
        link->bind(nullptr, QString());
}

// Lays the fields out in two columns: the left cell uses row and the last cell of the line
// advances it with row++. Adding a field means keeping that pairing, or two fields land in the
// same cell.
void TfmDependEdit::buildGeneralPanel()
{
    auto *p = new ui::FormPanel(&DSdepend);
    PanelGeneral = p;
    PanelGeneral->setObjectName(QStringLiteral("PanelGeneral"));
    Notebook->addTab(PanelGeneral, QStringLiteral("&1 General"));
    int row = 0;
    eLastName = p->addEdit(row, 0, {QStringLiteral("Last Name"), DEPEND::LastName});
    eFirstName = p->newEdit({{}, DEPEND::FirstName});
    auto *mi = p->newEdit({{}, DEPEND::MI, 2, QStringLiteral(">A;_")});
    p->put(row++, 1, QStringLiteral("First Name"), {eFirstName, p->newLabel(QStringLiteral("MI")), mi});
    p->addEdit(row, 0, {QStringLiteral("Title"), DEPEND::Title, 11});
    p->addEdit(row++, 1, {QStringLiteral("Greeting"), DEPEND::Greeting});
    p->addEdit(row, 0, {QStringLiteral("Company"), DEPEND::Company});
    auto *reportCompany = p->bound(new ui::DBCheckBox(QStringLiteral(" Report Company"), p), DEPEND::ReportCompany);
    p->put(row++, 1, QString(), {reportCompany});
    p->addEdit(row++, 0, {QStringLiteral("Address"), DEPEND::Address1}, ui::FormCell::spanning(2));
    p->addEdit(row++, 0, {{}, DEPEND::Address2}, ui::FormCell::spanning(2));
    auto *city = p->newEdit({{}, DEPEND::City});
    auto *state = p->newEdit({{}, DEPEND::State, 3, QString::fromLatin1(StateMask)});
    p->put(row, 0, QStringLiteral("City"), {city, p->newLabel(QStringLiteral("State")), state});
    eZipCode = p->newEdit({{}, DEPEND::ZipCode, 6, QString::fromLatin1(ZipMask)});
    auto *plusFour = p->newEdit({{}, DEPEND::PlusFour, 5, QString::fromLatin1(PlusFourMask)});
    p->put(row++, 1, QStringLiteral("Zip Code"), {eZipCode, p->newLabel(QStringLiteral("-")), plusFour},
           ui::FormCell::packed());
    ePreferredPhone = p->newEdit({{}, DEPEND::PreferredPhone, 13, QString::fromLatin1(TelephoneMask)});
    // Not typed here: choosing a phone name on the More tab runs ApplyPreferredPhone on the row.
    // The control is therefore read-only and left out of the focus order.
    ePreferredPhone->link()->setReadOnly(true);
    ePreferredPhone->setFocusPolicy(Qt::NoFocus);
    // Starts empty; showOfficeExtension gives it the phone's name or "ext." and decides whether
    // the field beside it is visible.
    PhoneExtLabel = p->newLabel(QString());
    eOfficeExt = p->newEdit({{}, DEPEND::OfficeExt, 7});
    eOfficeExt->setCharCase(ui::CharCase::Upper);
    p->put(row++, 0, QStringLiteral("Preferred Phone"), {ePreferredPhone, PhoneExtLabel, eOfficeExt},
           ui::FormCell::spanning(2, false));
    auto *dob = p->newDateEdit(DEPEND::DOB);
    AgeLabel = p->newLabel(QStringLiteral("0"));
    AgeLabel->setMinimumWidth(ui::FormPanel::charsWide(AgeLabel, 4));
    p->put(row, 0, QStringLiteral("Date of Birth"), {dob, p->newLabel(QStringLiteral("Age")), AgeLabel});
    cbSex = new ui::DBComboBox(p);
    cbSex->setItems({QStringLiteral("M"), QStringLiteral("F")});
    p->bound(cbSex, DEPEND::Sex);
    p->put(row++, 1, QStringLiteral("Sex"), {cbSex}, ui::FormCell::aligned(Qt::AlignLeft));
    p->addEdit(row, 0, {QStringLiteral("SSN"), DEPEND::SSN, 12, QStringLiteral("999-99-9999;_")});
    cbStatus = new ui::DBComboBox(p);
    // The two lists pair up by position: the user sees Active or Inactive, and the row holds A or
    // I.
    cbStatus->setItems({QStringLiteral("Active"), QStringLiteral("Inactive")}, {QStringLiteral("A"), QStringLiteral("I")});
    p->bound(cbStatus, DEPEND::Status);
    p->put(row++, 1, QStringLiteral("Status"), {cbStatus}, ui::FormCell::aligned(Qt::AlignLeft));
    eRelationship = p->addEdit(row, 0, {QStringLiteral("Relationship"), DEPEND::Relationship, 13});
    cbProfile = new ui::DBComboBox(p);
    cbProfile->setItems(Profiles());
    p->bound(cbProfile, DEPEND::Profile);
    p->put(row++, 1, QStringLiteral("Profile"), {cbProfile}, ui::FormCell::aligned(Qt::AlignLeft));
    auto *agent = new ui::DBLookupComboBox(p);
    // Reads the client screen's own agent table, so lookupButtonClick refreshes that table before
    // the list is loaded again.
    agent->setLookup(&m_screen.DBcomagent, COMAGENT::Name, {COMAGENT::Name, COMAGENT::AgentNo},
                     QStringLiteral("<unassigned>"));
    p->bound(agent, DEPEND::AgentName);
    auto *agentBtn = new QToolButton(p);
    agentBtn->setText(QStringLiteral("..."));
    agentBtn->setToolTip(QStringLiteral("Commission Agent Names"));
    p->put(row, 0, QStringLiteral("Agent"), {agent, agentBtn});
    auto *tag = p->newEdit({{}, DEPEND::Tag});
    tag->setCharCase(ui::CharCase::Upper);
    auto *tagBtn = new QToolButton(p);
    tagBtn->setText(QStringLiteral("..."));
    tagBtn->setToolTip(QStringLiteral("Tags"));
    p->put(row++, 1, QStringLiteral("Tag"), {tag, tagBtn});
    p->finish(row);
    agent->reloadList();
    // Tag 3 is the agent list. The box is reloaded after the dialog whether or not an entry was
    // chosen, since the entries themselves may have been edited there.
    connect(agentBtn, &QToolButton::clicked, this, [this, agent] {
        lookupButtonClick(3);
        agent->reloadList();
    });
    connect(tagBtn, &QToolButton::clicked, this, [this] { lookupButtonClick(9); });
    connect(eFirstName, &ui::DBEdit::exited, this, [this](bool) {
        // The first name of a new dependent is its greeting.
        if (DSdepend.state() == db::DataSet::State::Insert)
            DSdepend.field(DEPEND::Greeting).setString(DSdepend.field(DEPEND::FirstName).asString());
    });
    AttachZipCodeFill(eZipCode, m_ctx.dbPELK, DSdepend, DEPEND::City, DEPEND::State);
}

// Phones go down the left column and the contact and employment fields down the right. The
// preferred phone chosen here decides what the General tab shows.
void TfmDependEdit::buildMorePanel()
{
    auto *p = new ui::FormPanel(&DSdepend);
    PanelMore = p;
    PanelMore->setObjectName(QStringLiteral("PanelMore"));
    Notebook->addTab(PanelMore, QStringLiteral("&2 More"));
    const QString mask = QString::fromLatin1(TelephoneMask);
    QList<ui::DBEdit *> phones;
    int row = p->addColumn(0, 0,
                           {{QStringLiteral("Home"), DEPEND::Home, 13, mask},
                            {QStringLiteral("Office"), DEPEND::Office, 13, mask},
                            {QStringLiteral("Fax"), DEPEND::Fax, 13, mask},
                            {QStringLiteral("Cellular"), DEPEND::Cellular, 13, mask},
                            {QStringLiteral("Pager"), DEPEND::Pager, 13, mask},
                            {QStringLiteral("Extra 1"), DEPEND::Extra1, 13, mask},
                            {QStringLiteral("Extra 2"), DEPEND::Extra2, 13, mask}},
                           &phones);
    // The edits come back in the order listed, so index 0 is Home, which tabChanged focuses when
    // this tab opens.
    eHome = phones[0];
    int right = 0;
    cbPreferredPhoneName = new ui::DBComboBox(p);
    cbPreferredPhoneName->setToolTip(QStringLiteral("Default Display In Telephone List"));
    QStringList phoneNames;
    // The box offers the names in TelephoneColumns, and the chosen name itself goes into the row;
    // showOfficeExtension compares it with "Office".
    for (const char *name : TelephoneColumns)
        phoneNames << QString::fromLatin1(name);
    cbPreferredPhoneName->setItems(phoneNames);
    p->bound(cbPreferredPhoneName, DEPEND::PreferredPhoneName);
    p->put(right++, 1, QStringLiteral("Preferred Phone"), {cbPreferredPhoneName}, ui::FormCell::aligned(Qt::AlignLeft));
    p->addEdit(right++, 1, {QStringLiteral("E-Mail"), DEPEND::Email});
    p->addEdit(right++, 1, {QStringLiteral("County"), DEPEND::County});
    p->addEdit(right++, 1, {QStringLiteral("Driver's License"), DEPEND::DriversLic, 16});
    p->addDate(right++, 1, QStringLiteral("Employment Date"), DEPEND::EmployDate);
    p->addDate(right++, 1, QStringLiteral("Termination Date"), DEPEND::TermDate);
    // Continues below the longer of the two columns with one row left free. The right column has
    // used 6 rows; if the seven phones end at row 7, the next fields start at row 8.
    row = std::max(row, right) + 1;
    p->addEdit(row, 0, {QStringLiteral("Occupation"), DEPEND::Occupation});
    p->addEdit(row++, 1, {QStringLiteral("Assistant"), DEPEND::Assistant});
    p->addEdit(row, 0, {QStringLiteral("Gross Income"), DEPEND::GrossIncome, 16});
    auto *bestTime = new ui::DBComboBox(p);
    // The listed times are suggestions; other text can be typed.
    bestTime->setEditable(true);
    bestTime->setItems(BestCallTimes());
    p->bound(bestTime, DEPEND::BestCallTime);
    p->put(row++, 1, QStringLiteral("Best Time To Call"), {bestTime}, ui::FormCell::aligned(Qt::AlignLeft));
    auto *lastChanged = p->addDate(row++, 0, QStringLiteral("Initial Contact Date"), DEPEND::LastChanged);
    // Shows the LastChanged column under this caption, for reading only.
    lastChanged->link()->setReadOnly(true);
    lastChanged->setFocusPolicy(Qt::NoFocus);
    p->finish(row);
    // The phone is applied only while the row is in edit or insert, as a field cannot be written
    // otherwise. The label is brought up to date in both cases.
    connect(cbPreferredPhoneName, &ui::DBComboBox::edited, this, [this] {
        if (DSdepend.isEditing())
            ApplyPreferredPhone(DSdepend);
        showOfficeExtension();
    });
}

// Sets up the notes page before DBcnote is open; openTables binds the notes later.
void TfmDependEdit::buildNotes()
{
    NotesTab = new TPersonNotes(m_ctx, DBcnote, DSdepend, TPersonNotes::dependentEditor(), Notebook);
    // The two hooks are looked at once, while the window is being built. A hook assigned
    // afterwards is not wired to this window.
    if (TfmClient::SelectQuickWriteDocument)
        NotesTab->SelectDocument = [this] { return TfmClient::SelectQuickWriteDocument(m_ctx, this); };
    if (TfmClient::SendNoteAsEmail)
        NotesTab->SendAsEmail = [this](const QString &noteText) {
            // The address is read when the note is sent, so it is the one in the row at that
            // moment.
            TfmClient::SendNoteAsEmail(m_ctx, this, DSdepend.field(DEPEND::Email).asString(), noteText);
        };
    Notebook->addTab(NotesTab, QStringLiteral("&3 Notes"));
    // The timer drives NotesTab->tick(), so the tab has to exist before it is borrowed.
    // CancelClick stops it.
    DependNotesSBTimer = BorrowTimer(this, LentTimer::DependNotesSB, [this] { NotesTab->tick(); });
}

// Builds the family grid and its buttons. The grid gets its model in openTables, once the table is
// open.
void TfmDependEdit::buildFamily()
{
    auto *page = new QWidget(Notebook);
    auto *layout = new QVBoxLayout(page);
    FamilyGrid = new QTableView(page);
    FamilyGrid->setObjectName(QStringLiteral("FamilyGrid"));
    FamilyGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FamilyGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FamilyGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(FamilyGrid, 1);
    const auto buttons = ui::addFootButtons(page, layout,
                                            {.captions = {"Add", "Edit", "Delete"},
                                             .alignment = ui::FootAlignment::Centre,
                                             .leading = {},
                                             .firstIsDefault = false});
    FamilyAddBtn = buttons[0];
    FamilyEditBtn = buttons[1];
    FamilyDeleteBtn = buttons[2];
    // Mode 3 adds and mode 2 edits, in line with this window's own EditMode, where 3 means a new
    // row.
    connect(FamilyAddBtn, &QPushButton::clicked, this, [this] { FamilyEditClick(3); });
    connect(FamilyEditBtn, &QPushButton::clicked, this, [this] { FamilyEditClick(2); });
    connect(FamilyGrid, &QTableView::doubleClicked, this, [this] { FamilyEditClick(2); });
    connect(FamilyDeleteBtn, &QPushButton::clicked, this, &TfmDependEdit::FamilyDeleteClick);
    Notebook->addTab(page, QStringLiteral("&4 Family Members"));

    FamilyModel = new db::DataSetModel(&DBfmembers, this);
    connect(FamilyModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    // A new family member shares the dependent's key and, to start with, its address.
    DBfmembers.onNewRecord = [this](db::DataSet &ds) {
        // The same name is looked up in both tables, so these eight columns must be called alike
        // in FMEMBERS and DEPEND. The values are copied once: a later change of the dependent's
        // address does not reach the member.
        for (const QString &f : {FMEMBERS::ClientID, FMEMBERS::DependentID, FMEMBERS::Address1, FMEMBERS::Address2,
                                 FMEMBERS::City, FMEMBERS::State, FMEMBERS::ZipCode, FMEMBERS::PlusFour})
            ds.field(f).setValue(DSdepend.field(f).value());
    };
}

// Opens the detail tables on the current dependent. All steps share one try, so the first failure
// skips the rest; the message is shown and the window stays up. updateState allows for a family
// table that is not open.
void TfmDependEdit::openTables()
{
    try {
        DBfmembers.setIndexName(QStringLiteral("idxPrimaryKey"));
        // Index and master are set before open, so the table shows just the members with the
        // dependent's ClientID and DependentID and follows when that row changes.
        DBfmembers.setMaster(&DSdepend, {QStringLiteral("ClientID"), QStringLiteral("DependentID")});
        DBfmembers.open();
        // DOB is listed twice: once formatted as a date and once turned into an age when the cell
        // is shown. The age is computed, so no age column is read.
        FamilyModel->setColumns({
            {FMEMBERS::LastName, QStringLiteral("Last Name")},
            {FMEMBERS::FirstName, QStringLiteral("First Name")},
            {FMEMBERS::MI, QStringLiteral("MI")},
            {FMEMBERS::Address1, QStringLiteral("Address 1")},
            {FMEMBERS::Address2, QStringLiteral("Address 2")},
            {FMEMBERS::City, QStringLiteral("City")},
            {FMEMBERS::State, QStringLiteral("State")},
            {FMEMBERS::ZipCode, QStringLiteral("ZipCode")},
            {FMEMBERS::PlusFour, QStringLiteral("+Four")},
            {FMEMBERS::DOB, QStringLiteral("DOB"), [](const QVariant &v) { return v.toDate().toString("M/d/yyyy"); }},
            {FMEMBERS::DOB, QStringLiteral("Age"), [](const QVariant &v) { return AgeText(AgeOf(v.toDate())); }},
            {FMEMBERS::SSN, QStringLiteral("SS#")},
            {FMEMBERS::Sex, QStringLiteral("Sex")},
        });
        FamilyModel->attachView(FamilyGrid);
        DBcnote.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBcnote.setMaster(&DSdepend, {QStringLiteral("ClientID"), QStringLiteral("DependentID")});
        DBcnote.open();
        // The notes are bound after DBcnote is open and tied to its master.
        NotesTab->bindNotes();
        Containers->setOwner(&DSdepend, schema::ImageKind::Dependent);
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
}

// Does the start-up work at the first show only, when the caller has set EditMode.
void TfmDependEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the window is shown again. Without this guard a second one
    // would run startRow again and could begin another new row.
    if (m_shown)
        return;
    m_shown = true;
    m_storage = ui::attachPlacement(this, QStringLiteral("DependentEditWindow"));
    m_storage->activate();
    ui::attachControlScaling(this, m_storage, {PanelGeneral, PanelMore}, ui::ScalingScope::AllPanels,
                             ui::ScalingMessages::plain());
    NotesTab->Notes->restoreView(m_storage);
    Notebook->setCurrentIndex(pgGeneral);
    // Order matters: the detail tables are tied to the dependent first, then startRow begins the
    // insert or edit, and the calls after it read the state and values it leaves.
    openTables();
    startRow();
    updateState();
    calculateAge();
    showOfficeExtension();
    eLastName->setFocus();
}

// EditMode 3 appends a row for the client current on the client screen; other values edit the
// dependent row the table stands on.
void TfmDependEdit::startRow()
{
    try {
        if (EditMode == 3) {
            const int clientId = m_screen.DBclient.field(CLIENT::ClientID).asInteger();
            // The number shown until Save; Save takes the number then free (PostNewDependent).
            const int shown = NextDependentID(m_ctx.dbPELK, clientId);
            DSdepend.append();
            DSdepend.field(DEPEND::ClientID).setInteger(clientId);
            DSdepend.field(DEPEND::DependentID).setInteger(shown);
            // Gives the check box a definite value from the start, instead of leaving it to the
            // user to touch it.
            DSdepend.field(DEPEND::ReportCompany).setBoolean(false);
        } else if (!DSdepend.isEditing()) {
            // Skipped when the row is already in edit, so changes begun on the client screen are
            // carried on here.
            DSdepend.edit();
        }
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
}

// Sets buttons and tabs from the row's state. It runs on each state change, on a tab change and
// after work on the family, and asks isActive before the state so that a closed table counts as
// neither editing nor inserting.
void TfmDependEdit::updateState()
{
    const bool editing = DSdepend.isActive() && DSdepend.isEditing();
    const bool inserting = DSdepend.isActive() && DSdepend.state() == db::DataSet::State::Insert;
    SaveBtn->setEnabled(editing);
    DialBtn->setEnabled(!inserting);
    // A dependent not yet saved has no notes, family or documents to keep.
    for (int p = pgNotes; p <= pgImages; ++p)
        Notebook->setTabEnabled(p, !inserting);
    const bool hasFamily = DBfmembers.isActive() && !DBfmembers.isEmpty();
    FamilyAddBtn->setEnabled(!inserting);
    // Edit and Delete need at least one member, while Add needs just a saved dependent.
    FamilyEditBtn->setEnabled(hasFamily);
    FamilyDeleteBtn->setEnabled(hasFamily);
}

// The signal comes after the tab has changed, so m_page remembers the page being left.
void TfmDependEdit::tabChanged(int page)
{
    const int left = m_page;
    m_page = page;
    if (left == pgNotes && page != pgNotes && !NotesTab->OfferToSave()) {
        // Going back emits the signal again and enters this method a second time. That call sees
        // pgNotes as the new page, so it does not ask about the note again, and it sets m_page
        // back to pgNotes. The outer call must then return, or it would focus a control on the
        // page just refused.
        Notebook->setCurrentIndex(pgNotes);
        return;
    }
    updateState();
    switch (page) {
    case pgGeneral:
        eLastName->setFocus();
        break;
    case pgMore:
        eHome->setFocus();
        break;
    case pgNotes:
        NotesTab->NoteList->setFocus();
        break;
    case pgFamily:
        FamilyGrid->setFocus();
        break;
    case pgImages:
        Containers->Grid->setFocus();
        break;
    default:
        break;
    }
}

// Shows which phone the preferred number is. "Office" gives a black "ext." with the extension
// field; "Home" gives a blue "Home" without it; no name leaves the label empty.
void TfmDependEdit::showOfficeExtension()
{
    // The field is read only when there is a row: a new one being inserted counts, an empty table
    // does not.
    const QString name = DSdepend.isActive() && (DSdepend.isEditing() || !DSdepend.isEmpty())
                             ? DSdepend.field(DEPEND::PreferredPhoneName).asString()
                             : QString();
    const bool office = name == QLatin1String("Office");
    PhoneExtLabel->setText(office ? QStringLiteral("ext.") : name);
    PhoneExtLabel->setStyleSheet(office ? QStringLiteral("color: black") : QStringLiteral("color: blue"));
    eOfficeExt->setVisible(office);
}

// Works out the age from the birth date in the row, saved or not. No row, no date or a failed read
// gives 0, without a message, since this also runs while the date is being changed.
void TfmDependEdit::calculateAge()
{
    double years = 0;
    try {
        if (DSdepend.isActive() && (DSdepend.isEditing() || !DSdepend.isEmpty())) {
            const db::Field dob = DSdepend.field(DEPEND::DOB);
            years = dob.isNull() ? 0 : AgeOf(dob.asDate());
        }
    } catch (const std::exception &) {
    }
    AgeLabel->setText(AgeText(years));
}

// Opens the list editor for one kind of entry and puts the choice into the row. An accepted dialog
// without a selected item counts as no choice.
void TfmDependEdit::lookupButtonClick(int tag)
{
    TfmLookupEditFromBtn dlg(m_ctx, this);
    dlg.setTag(tag);
    const bool chosen = dlg.exec() == QDialog::Accepted && !dlg.SelectedItem().isEmpty();
    try {
        // Independent of the choice: entries can have been changed even when the dialog was
        // cancelled. Only tag 3 edits the agents held in DBcomagent.
        if (dlg.ItemsChanged && tag == 3)
            m_screen.DBcomagent.refresh();
        // The entry is dropped when the row is not in edit, because its fields cannot be set then.
        if (chosen && DSdepend.isEditing())
            ApplyLookupEntry(DSdepend, tag, dlg.SelectedItem(), this);
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
}

// Returns true when the window may close, which includes having nothing to save. On false the
// reason has been shown or the controls refused, and the window stays.
bool TfmDependEdit::SaveClick()
{
    if (!DSdepend.isActive() || !DSdepend.isEditing())
        return true;
    // Text still sitting in a control is written to the row first; posting before this could lose
    // the last entry.
    if (!ui::commitDataControls(this, &DSdepend))
        return false;
    try {
        // A new row goes through PostNewDependent, as the number shown since startRow may have
        // been taken by then. An existing row keeps its key and is posted directly.
        if (DSdepend.state() == db::DataSet::State::Insert)
            PostNewDependent(DSdepend);
        else
            DSdepend.post();
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
        return false;
    }
    return true;
}

bool TfmDependEdit::closeNotes()
{
    // False means that the user wants to stay with the note, and the caller must not close.
    return NotesTab->OfferToSave();
}

// Leaves the window in two steps, each of which can stop it: first the dependent's changes, then
// an unsaved note.
void TfmDependEdit::CancelClick()
{
    if (DSdepend.isActive() && DSdepend.isEditing()) {
        // Answering No keeps both the window and the edit. A row that is not in edit is not asked
        // about.
        if (!ui::askYesNo(QStringLiteral("Discard Changes?"), this))
            return;
        try {
            DSdepend.cancel();
        } catch (const std::exception &e) {
            // A failed cancel is reported, but closing goes on to the note.
            ui::showError(FailureText(e), this);
        }
    }
    // Comes after the row has been cancelled, so staying for the note does not bring the row's
    // changes back.
    if (!closeNotes())
        return;
    DependNotesSBTimer->stop();
    // m_storage exists only after the first show.
    if (m_storage)
        NotesTab->Notes->saveView(m_storage);
    // Calls the base class by name: plain reject() is overridden below to call CancelClick and
    // would recurse without end.
    QDialog::reject();
}

void TfmDependEdit::reject()
{
    // Escape and the close box are the Cancel button.
    CancelClick();
}

// Opens the dialer for the row's preferred phone; a new unsaved dependent or an empty number does
// nothing. BuildDialString makes the text to dial from the number and the user's settings.
void TfmDependEdit::DialClick()
{
    if (!DSdepend.isActive() || DSdepend.state() == db::DataSet::State::Insert)
        return;
    const QString phone = DSdepend.field(DEPEND::PreferredPhone).asString();
    if (phone.isEmpty())
        return;
    TDialerForm dialer(m_ctx, this);
    dialer.EditNumber->setText(BuildDialString(phone, m_ctx.UserIni.get()));
    dialer.exec();
}

// Opens the family dialog on DBfmembers itself, with mode 3 to add and 2 to edit. A member needs
// the dependent's saved key, so nothing happens while the dependent is still being inserted.
void TfmDependEdit::FamilyEditClick(int mode)
{
    if (!DBfmembers.isActive() || DSdepend.state() == db::DataSet::State::Insert)
        return;
    // Adding is allowed with no members yet; editing needs a row.
    if (mode == 2 && DBfmembers.isEmpty())
        return;
    TfmFamilyEdit dlg(this);
    dlg.DSfmembers = &DBfmembers;
    dlg.EditMode = mode;
    dlg.exec();
    try {
        // However the dialog was closed, an edit or insert left open is dropped here, so that the
        // table does not stay in edit behind the grid. An error in doing so is not reported.
        if (DBfmembers.isEditing())
            DBfmembers.cancel();
    } catch (const std::exception &) {
    }
    // Adding the first member turns Edit and Delete on.
    updateState();
}

void TfmDependEdit::FamilyDeleteClick()
{
    // The button may be out of date, so the table is asked again before the question is put.
    if (!DBfmembers.isActive() || DBfmembers.isEmpty())
        return;
    // A family member's record goes for good: asked first, as every other delete of the program.
    if (!ui::askYesNo(QStringLiteral("Delete selected, are you sure ?"), this))
        return;
    try {
        DBfmembers.remove();
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
    // Removing the last member turns Edit and Delete off; after a failed delete this just reads
    // the table again.
    updateState();
}
