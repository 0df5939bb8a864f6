/*
 * Finds a policy by its number and records the premium payments made for it. The window has its
 * own four tables: POLICY in number order fills the left grid, PPAY follows the current policy as
 * its detail, and CLIENT and DEPEND are searched for the insured's name. Typing a number moves the
 * policy cursor, which decides the payments shown, and PaymentClick opens the entry dialog on the
 * current rows. The number box is then cleared and focused for the next entry. The tables are
 * opened at the end of the constructor and closed in done(), so a closed window cannot be used
 * again.
 */
#include "products/fmpolicyupdate.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/os/clock.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "products/core/productformat.h"
#include "products/fmpaymentedit.h"
#include "products/fmpolicyupdateedit.h"
#include "products/insuredgrid.h"
#include "products/trackingwidgets.h"
#include "shell/core/appcontext.h"

namespace {

const QString PanelPaymentsWidth = QStringLiteral("PanelPayments.Width");
const QString ButtonPanelHeight = QStringLiteral("ButtonPanel.Height");
// The three payment columns are set to 80 + 100 + 140 = 320, which leaves 40 for what surrounds
// them.
constexpr int PaymentsPanelWidth = 360;

} // namespace

// The company stands in only when both names are empty; a middle initial alone does not count.
// "Doe", "Jane" and "Q" give "Doe, Jane Q". The three values are filled in by one arg() call, so a
// percent sign and digit inside a name are not taken for a placeholder.
QString PolicyInsuredName(const QString &last, const QString &first, const QString &mi, const QString &company)
{
    if ((last + first).isEmpty())
        return company;
    return QStringLiteral("%1, %2 %3").arg(last, first, mi);
}

TfmPolicyUpdate::TfmPolicyUpdate(AppContext &ctx, QWidget *parent)
    : QDialog(parent), DBclient(ctx.dbPELK, QStringLiteral("CLIENT")), DBdepend(ctx.dbPELK, QStringLiteral("DEPEND")),
      DBpolicy(ctx.dbPELK, QStringLiteral("POLICY")), DBppay(ctx.dbPELK, QStringLiteral("PPAY")), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Policy Commission/Premium Update"));
    // The date offered for a new payment. PaymentClick replaces it with the date of the last
    // accepted one, so a batch of one day needs its date typed once.
    LastPaymentDate = os::today();
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *numberLabel = new QLabel(QStringLiteral("&Account Number"), this);
    EditNumber = new QLineEdit(this);
    EditNumber->setObjectName(QStringLiteral("EditNumber"));
    EditNumber->setMaxLength(20);
    numberLabel->setBuddy(EditNumber);
    ShowDeposits = new QCheckBox(QStringLiteral("&Show Payments"), this);
    top->addWidget(numberLabel);
    top->addWidget(EditNumber, 1);
    top->addSpacing(12);
    top->addWidget(ShowDeposits);
    top->addStretch(1);
    layout->addLayout(top);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setChildrenCollapsible(false);
    layout->addWidget(Splitter, 1);
    DBGridPolicies = new QTableView(Splitter);
    DBGridPolicies->setObjectName(QStringLiteral("DBGridPolicies"));
    // The insured is no field of POLICY, so the model asks insuredOf for the name, which moves the
    // cursors of CLIENT and DEPEND. Nothing else here may count on where those two stand.
    PolicyModel = new products::InsuredGridModel(
        &DBpolicy, [this](int clientId, int dependentId) { return insuredOf(clientId, dependentId); }, this);
    PolicyModel->setGridColumns({{POLICY::Number, QStringLiteral("Number")},
                                 {POLICY::Company, QStringLiteral("Company")},
                                 {POLICY::ProductType, QStringLiteral("Product Type")},
                                 {POLICY::PlanName, QStringLiteral("Plan Name")}},
                                1);
    connect(PolicyModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    products::showInsuredGrid(DBGridPolicies, PolicyModel);
    DBGridPolicies->setColumnWidth(0, 120);
    DBGridPolicies->setColumnWidth(2, 160);
    DBGridPolicies->setColumnWidth(3, 120);

    PanelPayments = new QWidget(Splitter);
    PanelPayments->setObjectName(QStringLiteral("PanelPayments"));
    auto *payments = new QVBoxLayout(PanelPayments);
    payments->setContentsMargins(0, 0, 0, 0);
    payments->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Payments Received"), PanelPayments);
    title->setAlignment(Qt::AlignCenter);
    payments->addWidget(title);
    DBGridPayments = new QTableView(PanelPayments);
    DBGridPayments->setObjectName(QStringLiteral("DBGridPayments"));
    payments->addWidget(DBGridPayments, 1);
    PaymentModel = new db::DataSetModel(&DBppay, this);
    PaymentModel->setColumns(
        {{PPAY::DateRecv, QStringLiteral("Date Rec."),
          [](const QVariant &v) { return v.toDate().isValid() ? v.toDate().toString(QStringLiteral("M/d/yyyy")) : QString(); }},
         {PPAY::Amount, QStringLiteral("Amount"),
          [](const QVariant &v) {
              return products::FormatNumber(QStringLiteral("\"$\"###,###,##0.00"), v.value<db::Currency>());
          }},
         {PPAY::DateEntered, QStringLiteral("Date Entered"),
          [](const QVariant &v) { return v.toDateTime().toString(QStringLiteral("M/d/yyyy h:mm AP")); }}});
    connect(PaymentModel, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    ShowReceiptGrid(DBGridPayments, PaymentModel, {80, 100, 140});
    ButtonPanel = new products::EqualButtonBar(PanelPayments);
    EditBtn = ButtonPanel->addButton(QStringLiteral("&Edit"));
    DeleteBtn = ButtonPanel->addButton(QStringLiteral("&Delete"));
    payments->addWidget(ButtonPanel);
    // Disabled until the focus enters the payments panel, which focusChanged watches for.
    EditBtn->setEnabled(false);
    DeleteBtn->setEnabled(false);
    PanelPayments->hide();
    // When the window is resized the policy list takes the difference and the payments panel keeps
    // its width.
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);

    const QList<QPushButton *> foot =
        ui::addFootButtons(this, layout, {.captions = {QStringLiteral("&OK"), QStringLiteral("&Close")}});
    OkBtn = foot.at(0);
    CloseBtn = foot.at(1);
    OkBtn->setToolTip(QStringLiteral("Post Payment/Modify Premium Settings"));

    connect(EditNumber, &QLineEdit::textChanged, this, &TfmPolicyUpdate::numberChanged);
    connect(ShowDeposits, &QCheckBox::toggled, this, [this](bool on) {
        // The first time, the panel takes room for its three columns.
        if (on && !m_panelSized) {
            // Done once, and not at all when a stored width has been restored, so a width the user
            // dragged is kept. A splitter 980 wide becomes 620 and 360; one narrower than the
            // panel still leaves the list a width of 1.
            m_panelSized = true;
            const int room = std::max(1, Splitter->width() - PaymentsPanelWidth);
            Splitter->setSizes({room, PaymentsPanelWidth});
        }
        PanelPayments->setVisible(on);
        if (on)
            DBGridPayments->setFocus();
    });
    connect(OkBtn, &QPushButton::clicked, this, [this] { PaymentClick(1); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { PaymentClick(2); });
    connect(DBGridPayments, &QAbstractItemView::doubleClicked, this, [this] { PaymentClick(2); });
    connect(DeleteBtn, &QPushButton::clicked, this, &TfmPolicyUpdate::DeleteBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The signal covers the whole application, so moving to another window also reaches the
    // handler. With this dialog as the context object, the connection ends when the dialog is
    // destroyed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusChanged(now); });

    // The first failure skips the remaining tables: if POLICY cannot be opened, PPAY stays closed
    // too. The window still appears, which is why the handlers test isActive() first.
    try {
        DBclient.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBclient.open();
        DBdepend.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBdepend.open();
        // numberChanged searches by policy number and so needs this index, just as insuredOf needs
        // the primary key order of the two person tables.
        DBpolicy.setIndexName(QStringLiteral("ByNumber"));
        DBpolicy.open();
        DBppay.setIndexName(QStringLiteral("idxPrimaryKey"));
        // Payments are tied to their policy by its number, so moving in POLICY changes the rows of
        // PPAY without further code.
        DBppay.setMaster(&DBpolicy, {POLICY::Number}, {PPAY::Number});
        DBppay.open();
        DBpolicy.first();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }

    resize(980, 480);
    m_storage = ui::attachPlacement(this, QString::fromLatin1(StorageSection));
    if (m_storage) {
        m_storage->activate();
        // Zero means that no width is stored; the first showing of the panel then sizes it.
        const int panelWidth = m_storage->readInteger(PanelPaymentsWidth, 0);
        if (panelWidth > 0) {
            m_panelSized = true;
            Splitter->setSizes({std::max(1, width() - panelWidth), panelWidth});
        }
        // The bar is never lower than its buttons need nor higher than 80. std::clamp requires
        // that minimum to be no more than 80.
        ButtonPanel->setFixedHeight(
            std::clamp(m_storage->readInteger(ButtonPanelHeight, ButtonPanel->minimumHeight()), ButtonPanel->minimumHeight(), 80));
    }
}

TfmPolicyUpdate::~TfmPolicyUpdate()
{
    // The tables are members and are destroyed before QDialog deletes its child widgets, so the
    // grids give up their models while the tables still exist.
    DBGridPolicies->setModel(nullptr);
    DBGridPayments->setModel(nullptr);
}

QString TfmPolicyUpdate::insuredOf(int clientId, int dependentId)
{
    try {
        // A dependent number other than 0 means that a dependent is insured: 12 and 0 look up
        // client 12, while 12 and 3 look up dependent 3 of client 12. The name is read through
        // CLIENT's field names in both cases, so DEPEND must use the same ones.
        db::Table &person = dependentId != 0 ? DBdepend : DBclient;
        const bool found = dependentId != 0 ? person.findKey({clientId, dependentId}) : person.findKey({clientId});
        if (person.isActive() && found)
            return PolicyInsuredName(person.field(CLIENT::LastName).asString(), person.field(CLIENT::FirstName).asString(),
                                     person.field(CLIENT::MI).asString(), person.field(CLIENT::Company).asString());
    } catch (const db::Error &) {
        // A name that cannot be read is shown as unknown; the list itself still shows the policy.
    }
    return QStringLiteral("Unknown");
}

void TfmPolicyUpdate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    EditNumber->setFocus();
}

// Coming back to the window, from the payment dialog for instance, puts the cursor in the number
// box, ready for the next policy. Through focusChanged this also disables the payment buttons.
void TfmPolicyUpdate::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        EditNumber->setFocus();
}

void TfmPolicyUpdate::done(int result)
{
    if (m_storage) {
        // The width is stored only while the panel is showing, so a hidden panel leaves the stored
        // width alone.
        if (PanelPayments->isVisible())
            m_storage->writeInteger(PanelPaymentsWidth, PanelPayments->width());
        m_storage->writeInteger(ButtonPanelHeight, ButtonPanel->height());
    }
    // The detail table is closed before its master.
    DBppay.close();
    DBpolicy.close();
    DBdepend.close();
    DBclient.close();
    QDialog::done(result);
}

// Runs at each change of the text, so the list follows a partly typed number. Empty text is
// ignored, and the clearing in PaymentClick therefore leaves the list on the policy just handled.
void TfmPolicyUpdate::numberChanged(const QString &typed)
{
    if (typed.isEmpty() || !DBpolicy.isActive())
        return;
    try {
        DBpolicy.findNearest({typed});
    } catch (const db::Error &) {
        // A number that cannot be looked up leaves the list where it is.
    }
}

// Clicking a button moves the focus from the grid to that button, which is still inside the panel,
// so it stays enabled. No focus at all, as when another application is active, disables both.
void TfmPolicyUpdate::focusChanged(QWidget *now)
{
    // The payment's buttons work on the payment chosen in the grid beside them.
    const bool inPayments = now && PanelPayments->isAncestorOf(now);
    EditBtn->setEnabled(inPayments);
    DeleteBtn->setEnabled(inPayments);
}

// Tag 1 adds a payment, with the policy's modal premium as the suggested amount; Tag 2 changes the
// current payment and starts from its values. With no policy, or a change without payments, no
// dialog opens and only the number box is reset.
void TfmPolicyUpdate::PaymentClick(int tag)
{
    const bool havePolicy = DBpolicy.isActive() && !DBpolicy.isEmpty();
    if (havePolicy && !(tag == 2 && DBppay.isEmpty())) {
        TfmPolicyUpdateEdit dialog(DBpolicy, DBppay, this);
        dialog.Tag = tag;
        if (tag == 1) {
            dialog.DateReceived->setDate(LastPaymentDate);
            dialog.PaymentAmount->setText(DBpolicy.field(POLICY::ModalPremium).asCurrency().format(2, false));
        } else {
            dialog.DateReceived->setDate(DBppay.field(PPAY::DateRecv).asDate());
            dialog.PaymentAmount->setText(DBppay.field(PPAY::Amount).asCurrency().format(2, false));
        }
        // Taken from the grid's own cell, so the heading shows the same name as the list,
        // "Unknown" included.
        const QString insured =
            PolicyModel->data(PolicyModel->index(PolicyModel->currentRow(), PolicyModel->insuredColumn())).toString();
        dialog.Heading->setText(DBpolicy.field(POLICY::Number).asString() + QStringLiteral(" - ") + insured);
        bool editing = false;
        try {
            // The dialog works on the policy row as well as on the payment, so the row must be in
            // the edit state first. If that fails, the error is shown and the dialog is not run.
            DBpolicy.edit();
            editing = true;
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
        }
        // The date of a changed payment counts here as well as that of a new one.
        if (editing && dialog.exec() == QDialog::Accepted)
            LastPaymentDate = dialog.DateReceived->date();
    }
    EditNumber->clear();
    EditNumber->setFocus();
}

// Removes the current PPAY row only; nothing in the policy row is recalculated.
void TfmPolicyUpdate::DeleteBtnClick()
{
    if (!DBppay.isActive() || DBppay.isEmpty())
        return;
    if (!ui::askYesNo(QStringLiteral("Delete Selected\r\rAre You Sure?"), this))
        return;
    try {
        DBppay.remove();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}
