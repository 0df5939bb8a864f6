/*
 * Edits the COMAGENT rows through a record navigator, with a page of bound fields and a notes page
 * on the Comments column. The constructor opens the company lookup and then the agent table, and
 * binds the pages and the navigator only if the agent table opened. Fields, notes and navigator
 * share the current row of DBcomagent, so posting or cancelling it takes them all together.
 * Closing passes through done(), which posts first, then saves the notes view and stops the
 * borrowed timer.
 */
#include "products/fmcomagentedit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "clients/noteseditorframe.h"
#include "clients/wpdefaults.h"
#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/formpanel.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/tableeditor.h"
#include "platform/wp/memobinding.h"
#include "products/contactform.h"
#include "shell/core/appcontext.h"
#include "shell/core/lenttimers.h"
#include "shell/core/zipcodefill.h"
#include "shell/core/fmlookupeditfrombtn.h"

namespace {

// Used for the notes frame and again in afterAdd(), so that new notes take their defaults from the
// section the frame works with.
const QString kNotesSection = QStringLiteral("CommissionAgentNotes");
// The tag that makes TfmLookupEditFromBtn edit the company names.
constexpr int CompanyList = 1;

} // namespace

TfmComAgentEdit::TfmComAgentEdit(AppContext &ctx, QWidget *parent)
    : QDialog(parent), DBcomagent(ctx.dbPELK, QStringLiteral("COMAGENT")),
      DBcompany(ctx.dbPELK, QStringLiteral("COMPANY")), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Agent/Representative Information"));
    auto *layout = new QVBoxLayout(this);
    Navigator = new ui::DBNavigator(this);
    layout->addWidget(Navigator, 0, Qt::AlignLeft);
    Notebook = new QTabWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    layout->addWidget(Notebook, 1);

    Notes = new NotesEditorFrame(this);
    Notes->Section = kNotesSection;
    Notes->UserIni = ctx.UserIni.get();
    Notes->ProgramFolder = ctx.ProgramFolder();
    Notes->MergePrintMode = NotesEditorFrame::MergePrint::Hidden;
    // Without a user ini the frame keeps whatever document folder it starts with.
    if (ctx.UserIni)
        Notes->DocumentFolder = ctx.UserIni->readString(QStringLiteral("Directories"), QStringLiteral("Document"));
    // The navigator saves and cancels the row, notes and all.
    for (QAction *a : {Notes->SaveWPToolButton, Notes->CancelWPToolButton, Notes->ClearWPToolButton, Notes->CloseButton})
        a->setVisible(false);

    try {
        // The table only feeds the combo box here; names are changed through the dialog behind
        // CompanyEditBtn. It is opened first, so if it fails the agent table stays closed too and
        // the general page stays bare.
        DBcompany.setReadOnly(true);
        DBcompany.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBcompany.open();
        DBcomagent.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBcomagent.open();
        DBcomagent.first();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }

    auto &p = *(PanelGeneral = new ui::FormPanel(&DBcomagent, 2, this));
    p.setObjectName(QStringLiteral("PanelGeneral"));
    // With the table closed, the edits, the company combo and its button are not made and their
    // pointers stay null. The panel itself exists either way, because it is added as a tab below.
    if (DBcomagent.isActive()) {
        int row = 0;
        db_name = p.addEdit(row++, 0, {QStringLiteral("Agent/Rep, Name"), COMAGENT::Name}, ui::FormCell::spanning(2));
        p.addEdit(row, 0, {QStringLiteral("Agent #"), COMAGENT::AgentNo});
        p.addEdit(row++, 1, {QStringLiteral("Dealer #"), COMAGENT::DealerNo});
        p.addEdit(row, 0, {QStringLiteral("Branch #"), COMAGENT::BranchNo});
        p.addEdit(row++, 1, {QStringLiteral("Title"), COMAGENT::Title});
        p.addEdit(row++, 0, {QStringLiteral("Greeting"), COMAGENT::Greeting});
        const int top = row;
        row = contactform::addAddress(p, row, 0, QStringLiteral("Zip Code"), QStringLiteral("City"), &db_zipcode);
        const int phonesEnd = contactform::addPhones(p, top, 1, QStringLiteral("Phone"));
        row = std::max(row, phonesEnd);
        p.addEdit(row, 0, {QStringLiteral("E-Mail"), COMAGENT::Email});
        p.addEdit(row++, 1, {QStringLiteral("URL"), COMAGENT::URL});
        p.addEdit(row++, 0, {QStringLiteral("Tag"), COMAGENT::Tag, 12});
        db_company = p.bound(new ui::DBLookupComboBox(&p), COMAGENT::Company);
        db_company->setLookup(&DBcompany, COMPANY::Name, {COMPANY::Name}, QStringLiteral("<Unassigned>"));
        db_company->setToolTip(QStringLiteral("Place of employment"));
        CompanyEditBtn = new QPushButton(QStringLiteral("..."), &p);
        CompanyEditBtn->setToolTip(QStringLiteral("Add/Edit/Delete Company Names"));
        CompanyEditBtn->setAutoDefault(false);
        CompanyEditBtn->setFixedWidth(CompanyEditBtn->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
        p.put(row++, 0, QStringLiteral("Company"), {db_company, CompanyEditBtn}, ui::FormCell::spanning(2));
        p.finish(row);
        // Has to follow addAddress(), which hands out db_zipcode.
        AttachZipCodeFill(db_zipcode, ctx.dbPELK, DBcomagent, COMAGENT::City, COMAGENT::State);
        connect(CompanyEditBtn, &QPushButton::clicked, this, &TfmComAgentEdit::CompanyEditBtnClick);
        Notes->bind(&DBcomagent, COMAGENT::Comments);
        Navigator->setDataSet(&DBcomagent);
    }
    Notebook->addTab(PanelGeneral, QStringLiteral("&1 General"));
    Notebook->addTab(Notes, QStringLiteral("&2 Notes"));
    // Runs after the navigator's own handler: the new row exists by then.
    connect(Navigator->button(ui::DBNavigator::Insert), &QToolButton::clicked, this, &TfmComAgentEdit::afterAdd);

    auto *foot = new QHBoxLayout;
    foot->addStretch(1);
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    foot->addWidget(CloseBtn);
    layout->addLayout(foot);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);

    Notes->showCaretPlace();
    // Called once by hand so that the frame is up to date before the timer's first beat.
    Notes->tick();
    ComagentCommentsSBTimer = BorrowTimer(this, LentTimer::ComagentCommentsSB, [this] { Notes->tick(); });
    resize(720, 560);
    m_storage = ui::attachPlacement(this, QStringLiteral("AgentRepEditWindow"));
    if (m_storage) {
        m_storage->activate();
        // Reads from the storage activated just above; done() writes the view back to the same
        // storage.
        Notes->restoreView(m_storage);
    }
    Notebook->setCurrentIndex(0);
}

TfmComAgentEdit::~TfmComAgentEdit() = default;

void TfmComAgentEdit::afterAdd()
{
    // The navigator's button can be clicked without a new row resulting, for instance when the row
    // being left is refused. The notes on view then belong to an existing row and must not be
    // given the defaults.
    if (DBcomagent.state() != db::DataSet::State::Insert)
        return;
    Notebook->setCurrentIndex(0);
    ApplyWPDefaults(Notes->WPRichText, Notes->UserIni, kNotesSection);
    if (db_name)
        db_name->setFocus();
}

void TfmComAgentEdit::CompanyEditBtnClick()
{
    TfmLookupEditFromBtn dlg(m_ctx, this);
    dlg.setTag(CompanyList);
    // Accepting the dialog with nothing selected counts as no choice.
    const bool chosen = dlg.exec() == QDialog::Accepted && !dlg.SelectedItem().isEmpty();
    try {
        // Names can have been changed even when the dialog was cancelled, so this comes before the
        // test for a choice. The table is read again first and the combo list second, so a name
        // just added is in the list before it is written into the row.
        if (dlg.ItemsChanged) {
            DBcompany.refresh();
            db_company->reloadList();
        }
        if (!chosen || !DBcomagent.isActive())
            return;
        // The field can be written only in edit or insert state; an empty table has no row to edit
        // and gets a new one.
        if (!DBcomagent.isEditing()) {
            if (DBcomagent.isEmpty())
                DBcomagent.insert();
            else
                DBcomagent.edit();
        }
        // The row holds the company's name itself, the same column the combo looks up by. It is
        // not posted here: that is left to the navigator or to done().
        DBcomagent.field(COMAGENT::Company).setString(dlg.SelectedItem());
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// A closed table counts as nothing pending; otherwise the window could not be closed after a
// failed open.
bool TfmComAgentEdit::postPending()
{
    return !DBcomagent.isActive() || ui::postPendingEdit(DBcomagent, this);
}

void TfmComAgentEdit::done(int result)
{
    // Close, Escape or the title bar: what was typed is saved, not dropped; a refused row keeps
    // the window open.
    if (!postPending())
        return;
    // Comes after the post, so a refused close neither saves the view nor stops the timer.
    if (m_storage)
        Notes->saveView(m_storage);
    // The timer's callback works on Notes, so it must not go on beating once the dialog is closed.
    ComagentCommentsSBTimer->stop();
    QDialog::done(result);
}
