/*
 * Edits the rows of the company table on two tabs, with a navigator and a search field to move
 * between them. Both pages and the navigator are bound to the one DBcompany, so a move changes
 * what both tabs show. The search and the closing of the window first post a row in edit, and when
 * that is refused the row and the window stay. If the table cannot be opened, the window comes up
 * with empty pages.
 */
#include "products/fmcompanyedit.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/os/clock.h"
#include "platform/ui/controlscaling.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/formpanel.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/tableeditor.h"
#include "products/contactform.h"
#include "shell/core/appcontext.h"
#include "shell/core/zipcodefill.h"

TfmCompanyEdit::TfmCompanyEdit(AppContext &ctx, QWidget *parent)
    : QWidget(parent), DBcompany(ctx.dbPELK, QStringLiteral("COMPANY"))
{
    setWindowTitle(QStringLiteral("Company Information"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    Navigator = new ui::DBNavigator(this);
    SearchEdit = new QLineEdit(this);
    SearchEdit->setToolTip(QStringLiteral("Incremental Search"));
    SearchEdit->setPlaceholderText(QStringLiteral("Incremental Search"));
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    top->addWidget(Navigator);
    top->addWidget(SearchEdit, 1);
    top->addWidget(CloseBtn);
    layout->addLayout(top);
    Notebook = new QTabWidget(this);
    layout->addWidget(Notebook, 1);

    // Hooked into the table's own post, so a row saved by the navigator, the search or the closing
    // window is stamped alike and none of them has to see to it.
    DBcompany.beforePost = [](db::DataSet &ds) {
        ds.field(COMPANY::LastChanged).setDateTime(os::now());
    };
    try {
        DBcompany.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBcompany.open();
        DBcompany.first();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }

    PanelGeneral = new ui::FormPanel(&DBcompany, 2, this);
    PanelGeneral->setObjectName(QStringLiteral("PanelGeneral"));
    PanelMore = new ui::FormPanel(&DBcompany, 1, this);
    PanelMore->setObjectName(QStringLiteral("PanelMore"));
    // Only an open table has its fields bound. The panels themselves are made before this test
    // because the tabs and the scaling below need them in either case.
    if (DBcompany.isActive()) {
        auto &g = *PanelGeneral;
        int row = 0;
        db_name = g.addEdit(row++, 0, {QStringLiteral("Name"), COMPANY::Name}, ui::FormCell::spanning(2));
        g.addEdit(row, 0, {QStringLiteral("Contact 1"), COMPANY::Contact1});
        g.addEdit(row++, 1, {QStringLiteral("Contact 2"), COMPANY::Contact2});
        g.addEdit(row, 0, {QStringLiteral("Title"), COMPANY::Title1});
        g.addEdit(row++, 1, {QStringLiteral("Greeting"), COMPANY::Greeting1});
        // Remembers where the address starts so that the phones can start beside it in the second
        // column. Name, contacts and titles take rows 0 to 2, so block is 3; if the address then
        // ended at row 8 and the phones at row 9, the larger value would put the tag below both.
        const int block = row;
        row = contactform::addAddress(g, row, 0, QStringLiteral("Zip"), QStringLiteral("City"), &db_zipcode);
        row = std::max(row, contactform::addPhones(g, block, 1, QStringLiteral("Phone ")));
        g.addEdit(row++, 0, {QStringLiteral("Tag"), COMPANY::Tag, 12});
        g.finish(row);
        // Tied to the main zip code, city and state; the alternate address on the second page is
        // typed in full.
        AttachZipCodeFill(db_zipcode, ctx.dbPELK, DBcompany, COMPANY::City, COMPANY::State);

        auto &m = *PanelMore;
        row = 0;
        m.addEdit(row++, 0, {QStringLiteral("Alt. Address 1"), COMPANY::Aaddress1});
        m.addEdit(row++, 0, {QStringLiteral("Alt. Address 2"), COMPANY::Aaddress2});
        m.addEdit(row++, 0, {QStringLiteral("City"), COMPANY::Acity});
        m.addEdit(row++, 0, {QStringLiteral("State"), COMPANY::Astate, 3, QStringLiteral(">AA;_")});
        auto *altZip = m.newEdit({{}, COMPANY::AzipCode, 6, QStringLiteral("99999;_")});
        m.put(row++, 0, QStringLiteral("Zip Code"),
              {altZip, m.newLabel(QStringLiteral("+4")), m.newEdit({{}, COMPANY::AplusFour, 5, QStringLiteral("9999;_")})},
              ui::FormCell::packed());
        m.put(row++, 0, QString(),
              {m.bound(new ui::DBCheckBox(QStringLiteral(" Print Alternate Address"), &m), COMPANY::PrintAltAddress)});
        m.addEdit(row++, 0, {QStringLiteral("Email"), COMPANY::Email});
        m.addEdit(row++, 0, {QStringLiteral("URL"), COMPANY::URL});
        m.finish(row);
        Navigator->setDataSet(&DBcompany);
    }
    Notebook->addTab(PanelGeneral, QStringLiteral("&1 General"));
    Notebook->addTab(PanelMore, QStringLiteral("&2 More"));

    connect(SearchEdit, &QLineEdit::textChanged, this, &TfmCompanyEdit::SearchEditChange);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    // A plain QWidget does not close on Escape as a QDialog does. The context limits the key to
    // focus inside this window, and going through close means that closeEvent still posts the row.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    resize(720, 480);
    // The placement comes before the scaling, which is handed the same storage.
    m_storage = ui::attachPlacement(this, QStringLiteral("CompanyInformationWindow"));
    if (m_storage)
        m_storage->activate();
    // A double-click on either page asks for the scaling both pages share.
    Scaling = ui::attachControlScaling(this, m_storage, {PanelGeneral, PanelMore}, ui::ScalingScope::AllPanels,
                                       ui::ScalingMessages::boxes());
}

TfmCompanyEdit::~TfmCompanyEdit() = default;

// Runs at each change of the text, so a pending row is posted at the first letter typed. If the
// post is refused, the table stays on that row and the next letter tries again.
void TfmCompanyEdit::SearchEditChange()
{
    if (!DBcompany.isActive())
        return;
    try {
        // A row being typed is saved first, as any move of the navigator does.
        if (DBcompany.isEditing() && !ui::postPendingEdit(DBcompany, this))
            return;
        DBcompany.findNearest({SearchEdit->text()});
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// The Close button and Escape both arrive here through close. Ignoring the event keeps the window
// open on a row that could not be stored, so its input is not lost.
void TfmCompanyEdit::closeEvent(QCloseEvent *event)
{
    if (DBcompany.isActive() && !ui::postPendingEdit(DBcompany, this)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
