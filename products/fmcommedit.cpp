/*
 * Edits one commission split of a policy, annuity or stock in a row that belongs to the opener.
 * The constructor lays out the pages by the family's tag, and the first showing puts the row into
 * insert or edit state, after which the bound controls write straight into it. The Library button
 * copies a template's columns into the split, and OK can copy them the other way into a new
 * template. Neither OK nor Cancel posts or cancels the split here: the dialog result tells the
 * opener which is wanted, and the row is still in its editing state then.
 */
#include "products/fmcommedit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formpanel.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "products/fmcommlist.h"
#include "products/producteditor.h"
#include "shell/core/appcontext.h"

namespace {

constexpr int RateChars = 9;

// The override method as two radio buttons: "P" percent of premium, "C" percent of commission.
class MethodGroup : public QGroupBox
{
public:
    // Data runs both ways: a click writes the code through chosen(), and a change in the row comes
    // back through dataChanged to showField().
    MethodGroup(const QString &title, const QString &premium, const QString &commission, db::DataSet *row,
                QWidget *parent)
        : QGroupBox(title, parent), m_link(new ui::FieldLink(this))
    {
        auto *layout = new QVBoxLayout(this);
        m_buttons[0] = new QRadioButton(premium, this);
        m_buttons[1] = new QRadioButton(commission, this);
        for (int i = 0; i < 2; ++i) {
            layout->addWidget(m_buttons[i]);
            // clicked comes from the user and not from setChecked(), so showing a row is not taken
            // for a choice.
            connect(m_buttons[i], &QRadioButton::clicked, this, [this, i] { chosen(i); });
        }
        // Connected before bind(), so that a change reported while binding already reaches the
        // buttons.
        connect(m_link, &ui::FieldLink::dataChanged, this, &MethodGroup::showField);
        m_link->bind(row, PCOMM::OverrideMethod);
    }

private:
    // The buttons must stand in the order of schema::OverrideMethods: index 0 is percent of
    // premium, index 1 percent of commission. Exactly one character is taken, so the code needs no
    // terminator.
    static QString codeOf(int i)
    {
        return QString::fromLatin1(schema::OverrideMethods[std::size_t(i)].code.data(), 1);
    }

    void showField()
    {
        // Stops a change reported while the buttons are being set from starting a second pass.
        if (m_showing)
            return;
        m_showing = true;
        const db::Field f = m_link->field();
        // An invalid field, as with no usable row, is shown like one without a code.
        const QString code = f.isValid() ? f.asString() : QString();
        // Neither button is on for a row without a method.
        for (QRadioButton *b : m_buttons)
            b->setAutoExclusive(false);
        // Needs auto-exclusion off: Qt refuses to uncheck the checked button of an exclusive
        // group, so going from a row with "P" to one without a method would leave the first button
        // on. With "C", i = 0 gives false and i = 1 gives true.
        for (int i = 0; i < 2; ++i)
            m_buttons[i]->setChecked(code == codeOf(i));
        for (QRadioButton *b : m_buttons)
            b->setAutoExclusive(true);
        m_showing = false;
    }

    void chosen(int i)
    {
        if (m_showing)
            return;
        // The clicked button is already on by now, whether or not the row took the value. Showing
        // the field again afterwards brings the buttons back to what the row really holds.
        m_link->editAndWrite(m_showing, codeOf(i));
        showField();
    }

    ui::FieldLink *m_link;
    QRadioButton *m_buttons[2] = {};
    bool m_showing = false;
};

} // namespace

// The split is held by reference and must outlive the dialog. It is not put into an editing state
// here, because EditMode and Key are public members that the opener sets after construction.
TCommEdit::TCommEdit(AppContext &ctx, const products::CommissionFamily &family, db::Table &split, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_family(family), m_split(split)
{
    setWindowTitle(family.editorCaption);
    m_comagent = OpenLookupList(ctx.dbPELK, QStringLiteral("COMAGENT"), this);
    m_library = new db::Table(ctx.dbPELK, family.libraryTable, this);
    try {
        // A library that cannot be opened does not stop the split from being edited: the error is
        // shown, and the library steps below test isActive() and do nothing.
        m_library->setIndexName(QStringLiteral("idxPrimaryKey"));
        m_library->open();
        products::LimitCommissionPercents(*m_library);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }

    auto *layout = new QVBoxLayout(this);
    auto *agent = new ui::FormPanel(&split, 3, this);
    agent->setObjectName(QStringLiteral("PanelAgent"));
    const LookupControls lookup = MakeLookup(ctx, *agent, m_comagent, PCOMM::Agent, {COMAGENT::Name},
                                             QStringLiteral("Add/Edit/Delete Agent Names"), 3);
    db_agent = lookup.combo;
    ComAgentEditBtn = lookup.button;
    agent->put(0, 0, QStringLiteral("&Agent"), {db_agent, ComAgentEditBtn});
    db_agentno = agent->addEdit(0, 1, {QStringLiteral("Agent &#"), PCOMM::AgentNo, 15});
    db_split = agent->addEdit(0, 2, {QStringLiteral("Spli&t"), PCOMM::Split, 7});
    agent->finish(1);
    layout->addWidget(agent);

    Notebook = new QTabWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    Notebook->addTab(generalPage(), QStringLiteral("&1 General"));
    // Only tag 1 has lump-sum rates. The digits in the captions follow the tab positions, so
    // Override is 3 behind the Lump Sum page and 2 without it.
    if (family.tag == 1) {
        auto *lumpSum = new QWidget(this);
        auto *l = new QHBoxLayout(lumpSum);
        l->addWidget(yearGroup(QStringLiteral("Commission &Rates Years 1 to 10+"), QStringLiteral("Ls_y")));
        l->addStretch();
        Notebook->addTab(lumpSum, QStringLiteral("&2 Lump Sum"));
        Notebook->addTab(overridePage(), QStringLiteral("&3 Override"));
    } else {
        Notebook->addTab(overridePage(), QStringLiteral("&2 Override"));
    }
    layout->addWidget(Notebook, 1);

    // The leading caption comes first in the returned list, so Library is index 0 and Save index
    // 1.
    const QList<QPushButton *> buttons = ui::addFootButtons(
        this, layout,
        {.captions = {QStringLiteral("&Save"), QStringLiteral("&Cancel"), QStringLiteral("&Help")},
         .leading = {QStringLiteral("&Library")}});
    LibraryBtn = buttons[0];
    OKBtn = buttons[1];
    CancelBtn = buttons[2];
    HelpBtn = buttons[3];
    OKBtn->setToolTip(QStringLiteral("Save Changes & Close"));
    CancelBtn->setToolTip(QStringLiteral("Cancel Changes & Close"));
    connect(OKBtn, &QPushButton::clicked, this, &TCommEdit::OKBtnClick);
    // reject() is virtual, so this ends in TCommEdit::reject() and its question, as Escape does.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { m_ctx.ShowHelpContents(this); });
    connect(LibraryBtn, &QPushButton::clicked, this, &TCommEdit::LibraryBtnClick);
}

TCommEdit::~TCommEdit() = default;

// Builds the column names from the prefix: "C_y" gives C_y1 to C_y10 and C_y10plus. A new prefix
// therefore needs all eleven columns in the split table.
QGroupBox *TCommEdit::yearGroup(const QString &title, const QString &prefix)
{
    auto *group = new QGroupBox(title, this);
    auto *l = new QVBoxLayout(group);
    auto *panel = new ui::FormPanel(&m_split, 2, group);
    auto year = [&prefix](int y) { return prefix + QString::number(y); };
    QList<ui::DBEdit *> low, high;
    panel->addColumn(0, 0,
                     {{QStringLiteral("1"), year(1), RateChars}, {QStringLiteral("2"), year(2), RateChars},
                      {QStringLiteral("3"), year(3), RateChars}, {QStringLiteral("4"), year(4), RateChars},
                      {QStringLiteral("5"), year(5), RateChars}},
                     &low);
    panel->addColumn(0, 1,
                     {{QStringLiteral("6"), year(6), RateChars}, {QStringLiteral("7"), year(7), RateChars},
                      {QStringLiteral("8"), year(8), RateChars}, {QStringLiteral("9"), year(9), RateChars},
                      {QStringLiteral("10"), year(10), RateChars}},
                     &high);
    ui::DBEdit *past = panel->addEdit(5, 0, {QStringLiteral("&Years Past 10"), prefix + QStringLiteral("10plus"), RateChars},
                                      ui::FormCell::spanning(2, false));
    panel->finish(6);
    l->addWidget(panel);
    // Kept in year order for yearEdits(): index 0 is year 1, index 9 is year 10 and index 10 is
    // the years past 10.
    m_years[prefix] = low + high + QList<ui::DBEdit *>{past};
    return group;
}

QList<ui::DBEdit *> TCommEdit::yearEdits(const QString &prefix) const
{
    // A prefix whose group was not built, such as "Ls_y" for a family other than tag 1, gives an
    // empty list.
    return m_years.value(prefix);
}

QWidget *TCommEdit::generalPage()
{
    auto *page = new QWidget(this);
    auto *l = new QHBoxLayout(page);
    l->addWidget(yearGroup(QStringLiteral("Commission &Rates Years 1 to 10+"), QStringLiteral("C_y")));
    auto *more = new ui::FormPanel(&m_split, 1, page);
    int row = 0;
    // The rates beside the year group depend on the family: tag 1 has four entries of its own, the
    // others share Bonus, and tag 3 adds 12 B-1.
    if (m_family.tag == 1) {
        more->addEdit(row++, 0, {QStringLiteral("Additional S&um"), PCOMM::AddlSumPct, RateChars});
        more->addEdit(row++, 0, {QStringLiteral("Ad&vance Rate, Year 1"), PCOMM::AdvanceRate, RateChars});
        more->addEdit(row++, 0, {QStringLiteral("&Flat Amount"), PCOMM::FlatRate, 12});
        more->put(row++, 0, QString(), {more->bound(new ui::DBCheckBox(QStringLiteral("A&nnualization"), more), PCOMM::Annualize)});
    } else {
        more->addEdit(row++, 0, {QStringLiteral("&Bonus"), ACOMM::Bonus, RateChars});
        if (m_family.tag == 3)
            more->addEdit(row++, 0, {QStringLiteral("12 &B-1"), SCOMM::TwelveB1Fees, RateChars});
    }
    // The PCOMM names serve all three families from here on, so the shared columns must be named
    // alike in each split table.
    db_paid = more->bound(new ui::DBCheckBox(QStringLiteral("Commission &Paid"), more), PCOMM::Paid);
    more->put(row++, 0, QString(), {db_paid});
    db_paiddate = more->addDate(row++, 0, QStringLiteral("&Date Paid"), PCOMM::PaidDate);
    more->finish(row);
    l->addWidget(more, 1);
    return page;
}

QWidget *TCommEdit::overridePage()
{
    auto *page = new QWidget(this);
    auto *l = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    const bool policy = m_family.tag == 1;
    // The Alt letter depends on the family. With tag 1, C is already used by "% of Commission" on
    // the same page, so the check box takes O.
    const QString computeText = m_family.tag == 2 ? QStringLiteral("&Compute Override") : QStringLiteral("Compute &Override");
    db_override = new ui::DBCheckBox(computeText, page);
    // Bound by hand because the box stands outside a FormPanel, whose bound() does this for the
    // other check boxes.
    db_override->link()->bind(&m_split, PCOMM::Override);
    left->addWidget(db_override);
    if (policy)
        left->addWidget(new MethodGroup(QStringLiteral("Override Method"), QStringLiteral(" % of &Premium"),
                                        QStringLiteral(" % of &Commission"), &m_split, page));
    else
        left->addWidget(new MethodGroup(QStringLiteral("Override &Method"), QStringLiteral("% of Premium"),
                                        QStringLiteral("% of Commission"), &m_split, page));
    if (policy) {
        auto *addl = new ui::FormPanel(&m_split, 1, page);
        addl->addEdit(0, 0, {QStringLiteral("Additional &Sum Year 1"), PCOMM::OrAddlSum_y1, RateChars});
        addl->finish(1);
        left->addWidget(addl);
    }
    left->addStretch();
    l->addLayout(left);
    l->addWidget(yearGroup(QStringLiteral("Override &Rates Years 1 to 10+"), QStringLiteral("Or_y")));
    // Tag 1 has a second set of override rates for its lump sums, in the OrLs_y columns.
    if (policy)
        l->addWidget(yearGroup(QStringLiteral("L.S. Override Rates Years 1 to 10+"), QStringLiteral("OrLs_y")));
    l->addStretch();
    return page;
}

void TCommEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    // Set before startEditing(), which may open an error box, so that a later show event cannot
    // append a second row.
    m_started = true;
    startEditing();
    db_agent->setFocus();
}

void TCommEdit::startEditing()
{
    try {
        // Mode 3 appends a split and gives it the opener's three-part key, which ties it to its
        // product, along with the starting percentage. In other modes the current row is edited,
        // and a row the opener has already put into edit is left as it is.
        if (EditMode == 3) {
            m_split.append();
            m_split.field(PCOMM::ClientID).setInteger(Key.ClientID);
            m_split.field(PCOMM::DependentID).setInteger(Key.DependentID);
            m_split.field(PCOMM::SequenceNo).setInteger(Key.Seq);
            m_split.field(PCOMM::Agent).setString(QString());
            m_split.field(PCOMM::Split).setFloat(products::NewSplitPercent);
        } else if (!m_split.isEditing()) {
            m_split.edit();
        }
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

void TCommEdit::LibraryBtnClick()
{
    // Both are needed: an open library to choose from, and a split in an editing state to write
    // into.
    if (!m_library->isActive() || !m_split.isEditing())
        return;
    TfmCommLibList list(*m_library, this);
    if (list.exec() != QDialog::Accepted)
        return;
    try {
        // The column set comes from the library table here and in OKBtnClick(), so the columns
        // stored in a template are the ones read back. The values land in the row still being
        // edited and are not posted.
        products::CopyColumns(*m_library, m_split, products::TemplateColumns(*m_library));
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

void TCommEdit::OKBtnClick()
{
    // Comes first so that typed text is in the row before it is copied to the library; a refused
    // value keeps the dialog open.
    if (!ui::commitDataControls(this, &m_split))
        return;
    ui::MessageRequest ask;
    ask.kind = ui::MsgKind::Information;
    ask.text = QStringLiteral("Save To Library?");
    ask.buttons = {ui::MsgButton::Yes, ui::MsgButton::No};
    ask.parent = this;
    QString name;
    // Tested from left to right, so the name is asked for only after Yes. No, a cancelled prompt,
    // a blank name or a closed library skips just the template, and the dialog is still accepted.
    if (ui::messages().show(ask) == ui::MsgButton::Yes
        && ui::inputQuery(QStringLiteral("Commission Library"), QStringLiteral("Enter Name"), name, this)
        && !name.trimmed().isEmpty() && m_library->isActive() && m_split.isEditing()) {
        try {
            m_library->append();
            m_library->field(PCOMML::Description).setString(name.trimmed());
            products::CopyColumns(m_split, *m_library, products::TemplateColumns(*m_library));
            m_library->post();
        } catch (const db::Error &e) {
            // A name the library has already: the library stays as it was, the split is saved.
            ui::showError(e.message(), this);
            // append() itself may have thrown, in which case there is nothing to cancel. Otherwise
            // the half-made template is dropped.
            if (m_library->isEditing())
                m_library->cancel();
        }
    }
    accept();
}

// Asks only when something in the row was changed; answering No keeps the dialog open with the row
// as typed.
void TCommEdit::reject()
{
    if (m_split.isEditing() && m_split.isModified() && !ui::askYesNo(QStringLiteral("Discard Changes?"), this))
        return;
    QDialog::reject();
}

// The three subclasses differ only in the family they pass. The pointer from commissionFamily() is
// dereferenced unchecked, so each kind named here must have an entry there.
TfmPcommEdit::TfmPcommEdit(AppContext &ctx, db::Table &split, QWidget *parent)
    : TCommEdit(ctx, *products::commissionFamily(products::ProductKind::Policy), split, parent)
{
}

TfmAcommEdit::TfmAcommEdit(AppContext &ctx, db::Table &split, QWidget *parent)
    : TCommEdit(ctx, *products::commissionFamily(products::ProductKind::Annuity), split, parent)
{
}

TfmScommEdit::TfmScommEdit(AppContext &ctx, db::Table &split, QWidget *parent)
    : TCommEdit(ctx, *products::commissionFamily(products::ProductKind::Stock), split, parent)
{
}
