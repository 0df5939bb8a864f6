/*
 * Shows and edits one BROKERS row of the System database in a dialog, creating the table first
 * when it is absent. The constructor finds or makes the table, opens it and binds the edits; the
 * first showing starts a row if there is none. From then on the state of DBbrokers decides which
 * foot buttons work. Save, Cancel and the www button act on that one table, and closing by any
 * route passes through done(), which posts a pending row first. A database error is shown and
 * leaves the window usable with the table closed, so the handlers test isActive() before touching
 * it.
 */
#include "products/fmbrokerlist.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "fieldnames/system.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formpanel.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "shell/core/appcontext.h"
#include "shell/schema/catalogue.h"

namespace {

const QString kTable = QStringLiteral("BROKERS");
const QString kPhoneMask = QStringLiteral("999-999-9999;_");
const QString kWebPrefix = QStringLiteral("http://www.");

} // namespace

// A table that exists is left as it is, so the constructor can call this at each opening. A name
// missing from the schema catalogue is thrown as a db::Error and so leaves the same way as a
// refusal by the database: false, with the text in error if the caller passed a pointer.
bool EnsureBrokersTable(db::Database &dbSYS, QString *error)
{
    try {
        if (dbSYS.tableExists(kTable))
            return true;
        const db::TableDef *def = schema::findTable(schema::DatabaseId::System, kTable);
        if (!def)
            throw db::Error(QStringLiteral("Table %1 is not known").arg(kTable));
        dbSYS.createTable(*def);
        return true;
    } catch (const db::Error &e) {
        if (error)
            *error = e.message();
        return false;
    }
}

TfmBrokerList::TfmBrokerList(AppContext &ctx, QWidget *parent) : QDialog(parent), DBbrokers(ctx.dbSYS, kTable)
{
    setWindowTitle(QStringLiteral("Broker-Dealer Information"));
    auto *layout = new QVBoxLayout(this);
    auto *p = new ui::FormPanel(&DBbrokers, 2, this);
    p->setObjectName(QStringLiteral("PanelGeneral"));
    layout->addWidget(p, 1);

    QString error;
    // Kept rather than handled here, so that a refusal is thrown inside the try and shown by the
    // same catch as a failed open.
    const bool ready = EnsureBrokersTable(ctx.dbSYS, &error);
    try {
        if (!ready)
            throw db::Error(error);
        // There is no navigator in this window: the row that first() lands on in this index is the
        // one being edited.
        DBbrokers.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBbrokers.open();
        DBbrokers.first();

        // row++ closes a grid line, while a plain row leaves the line open for a second column, as
        // with City in column 0 and State in column 1.
        int row = 0;
        db_number = p->addEdit(row++, 0, {QStringLiteral("Num&ber"), BROKERS::Number, 20});
        p->addEdit(row++, 0, {QStringLiteral("Name"), BROKERS::Name}, ui::FormCell::spanning(2));
        p->addEdit(row++, 0, {QStringLiteral("C&ontact Name"), BROKERS::Contact}, ui::FormCell::spanning(2));
        p->addEdit(row++, 0, {QStringLiteral("Address 1"), BROKERS::Address1}, ui::FormCell::spanning(2));
        p->addEdit(row++, 0, {QStringLiteral("Address 2"), BROKERS::Address2}, ui::FormCell::spanning(2));
        p->addEdit(row, 0, {QStringLiteral("City "), BROKERS::City});
        p->addEdit(row++, 1, {QStringLiteral("State"), BROKERS::State, 3, QStringLiteral(">AA;_")});
        auto *zip = p->newEdit({{}, BROKERS::ZipCode, 6, QStringLiteral("99999;_")});
        p->put(row++, 0, QStringLiteral("Zip"),
               {zip, p->newLabel(QStringLiteral("+4")), p->newEdit({{}, BROKERS::PlusFour, 5, QStringLiteral("9999;_")})},
               ui::FormCell::packed());
        // Takes row by reference, so each call fills the next grid line with a number and its
        // extension.
        auto phone = [&](const char *caption, const QString &field, const QString &ext) {
            p->put(row++, 0, QString::fromLatin1(caption),
                   {p->newEdit({{}, field, 13, kPhoneMask}), p->newLabel(QStringLiteral("Ext")), p->newEdit({{}, ext, 7})},
                   ui::FormCell::packed());
        };
        phone("Phone 1", BROKERS::Phone1, BROKERS::Ext1);
        phone("Phone 2", BROKERS::Phone2, BROKERS::Ext2);
        p->addEdit(row++, 0, {QStringLiteral("Fax"), BROKERS::Fax, 13, kPhoneMask});
        p->addEdit(row++, 0, {QStringLiteral("E-Mail"), BROKERS::Email}, ui::FormCell::spanning(2));
        // db_number, db_url and UrlBtn stay null when an error leaves the try before they are
        // made, hence the null tests further down.
        db_url = p->newEdit({{}, BROKERS::URL});
        UrlBtn = new QPushButton(QStringLiteral("www"), p);
        // Push buttons in a QDialog are auto-default; without this the www button could take Enter
        // away from the default set in updateButtons().
        UrlBtn->setAutoDefault(false);
        p->put(row++, 0, QStringLiteral("WWW URL"), {db_url, UrlBtn}, ui::FormCell::spanning(2));
        p->finish(row);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }

    const auto foot = ui::addFootButtons(this, layout, {.captions = {QStringLiteral("&Save"), QStringLiteral("&Cancel"),
                                                                     QStringLiteral("&Close")}});
    SaveBtn = foot.value(0);
    CancelBtn = foot.value(1);
    CloseBtn = foot.value(2);
    if (UrlBtn)
        connect(UrlBtn, &QPushButton::clicked, this, &TfmBrokerList::UrlBtnClick);
    connect(SaveBtn, &QPushButton::clicked, this, &TfmBrokerList::SaveBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TfmBrokerList::CancelBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    // Connected only once the foot buttons exist, because updateButtons() uses them unchecked. The
    // open() above has gone unheard by then, so the constructor ends with a call of its own.
    connect(&DBbrokers, &db::DataSet::stateChanged, this, &TfmBrokerList::updateButtons);

    resize(520, 460);
    m_storage = ui::attachPlacement(this, QStringLiteral("BrokerListWindow"));
    if (m_storage)
        m_storage->activate();
    updateButtons();
}

TfmBrokerList::~TfmBrokerList() = default;

void TfmBrokerList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Show events can come again, for example after minimising; only the first may start a row and
    // move the focus.
    m_shown = true;
    try {
        if (DBbrokers.isActive() && DBbrokers.isEmpty())
            DBbrokers.insert();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    if (db_number)
        db_number->setFocus();
}

// Close is enabled exactly while Save and Cancel are not, so a row being typed is ended by one of
// those two. With the table closed, Close alone remains.
void TfmBrokerList::updateButtons()
{
    const bool editing = DBbrokers.isActive() && DBbrokers.isEditing();
    SaveBtn->setEnabled(editing);
    CancelBtn->setEnabled(editing);
    CloseBtn->setEnabled(!editing);
    // Enter saves while a row is being typed and closes otherwise.
    (editing ? SaveBtn : CloseBtn)->setDefault(true);
}

void TfmBrokerList::UrlBtnClick()
{
    if (!DBbrokers.isActive())
        return;
    try {
        // A field can be written only in edit or insert state, so a browsed row is put into edit
        // first, and an empty table gets a new row.
        if (!DBbrokers.isEditing()) {
            if (DBbrokers.isEmpty())
                DBbrokers.insert();
            else
                DBbrokers.edit();
        }
        db::Field url = DBbrokers.field(BROKERS::URL);
        url.setString(kWebPrefix + url.asString());
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    // The caret goes to the end, so the rest of the address can be typed straight after the
    // prefix.
    if (db_url) {
        db_url->setFocus();
        db_url->setCursorPosition(int(db_url->text().size()));
    }
}

void TfmBrokerList::SaveBtnClick()
{
    if (!DBbrokers.isActive() || !DBbrokers.isEditing())
        return;
    try {
        // Runs before post() so that text still standing in an edit reaches the row. If it is
        // refused, the row stays in its editing state.
        if (!ui::commitDataControls(this, &DBbrokers))
            return;
        DBbrokers.post();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

void TfmBrokerList::CancelBtnClick()
{
    if (!DBbrokers.isActive() || !DBbrokers.isEditing())
        return;
    try {
        DBbrokers.cancel();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

void TfmBrokerList::done(int result)
{
    // Escape or the title bar: a row being typed is saved, not dropped; a refused row keeps the
    // window open with its message shown.
    if (DBbrokers.isActive() && DBbrokers.isEditing()) {
        // SaveBtnClick() returns nothing, so the state afterwards is the answer: still editing
        // means that the controls or the post refused.
        SaveBtnClick();
        if (DBbrokers.isEditing())
            return;
    }
    QDialog::done(result);
}
