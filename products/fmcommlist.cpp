/*
 * Lists the commission splits of one product in a read-only grid, where they can be added, edited
 * and deleted, and lists the templates of a commission library for picking or deleting. The three
 * split tables are opened on construction, setTag points DScomm at one of them, and the first show
 * narrows it to the product, so the tag and the three key values must be set before exec. The
 * split editor fills a row of the list's own table, and runEditor posts or cancels that row once
 * the editor has closed. The template list hands back its choice as the current row of its
 * caller's table.
 */
#include "products/fmcommlist.h"

#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "products/core/productformat.h"
#include "products/fmcommedit.h"
#include "shell/core/appcontext.h"

namespace {

QString percentText(const QVariant &v)
{
    return v.isNull() ? QString() : products::FormatNumber(QString::fromLatin1(products::RateFormat), v.toDouble());
}

QString yesNoText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
}

// The title of a split column, and how its values read.
db::DataSetModel::Column splitColumn(const db::FieldDef &def)
{
    const QString &n = def.name;
    // Builds the title from what follows the prefix: "C_y3" leaves "3" and reads "Comm. Yr 3",
    // while "C_y10plus" reads "Comm. Yr 10+". A name without the prefix gives an empty string,
    // which the fallback below relies on.
    auto years = [&n](const QString &prefix, const QString &title) -> QString {
        if (!n.startsWith(prefix))
            return {};
        const QString year = n.mid(prefix.size());
        return year == QLatin1String("10plus") ? title + QStringLiteral(" Yr 10+") : title + QStringLiteral(" Yr ") + year;
    };
    QString title;
    if (n == PCOMM::Agent)
        title = QStringLiteral("Agent Name");
    else if (n == PCOMM::AgentNo)
        title = QStringLiteral("Agent Number");
    else if (n == PCOMM::Split)
        title = QStringLiteral("Split %");
    else if (n == ACOMM::Bonus)
        title = QStringLiteral("Bonus");
    else if (n == SCOMM::TwelveB1Fees)
        title = QStringLiteral("12 B-1");
    else if (n == PCOMM::Paid)
        title = QStringLiteral("Paid");
    else if (n == PCOMM::PaidDate)
        title = QStringLiteral("Date Paid");
    else if (n == PCOMM::Override)
        title = QStringLiteral("Compute Override");
    else if (n == PCOMM::OverrideMethod)
        title = QStringLiteral("Override Method");
    else if (n.startsWith(QLatin1String("Or_y")))
        title = years(QStringLiteral("Or_y"), QStringLiteral("Override"));
    else
        title = years(QStringLiteral("C_y"), QStringLiteral("Comm."));
    // A field that no branch recognizes keeps its own name as the title, so it still gets a
    // readable heading.
    db::DataSetModel::Column column{n, title.isEmpty() ? n : title};
    // The type decides first, so every float field reads as a rate, the split and the bonus as
    // well as the years. The override method holds a code and is picked out by name to show its
    // text instead.
    if (def.type == db::FieldType::Float)
        column.format = percentText;
    else if (def.type == db::FieldType::Boolean)
        column.format = yesNoText;
    else if (n == PCOMM::OverrideMethod)
        column.format = [](const QVariant &v) { return schema::codeText(schema::OverrideMethods, v.toString()); };
    else if (def.type == db::FieldType::Date)
        column.format = [](const QVariant &v) { return v.toDate().toString(QStringLiteral("MMM d, yyyy")); };
    return column;
}

// The range fixes these three values, so they would be the same in every row. The PCOMM names
// serve for all three split tables.
bool isKeyField(const QString &name)
{
    return name == PCOMM::ClientID || name == PCOMM::DependentID || name == PCOMM::SequenceNo;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The list

TfmCommList::TfmCommList(AppContext &ctx, QWidget *parent)
    : QDialog(parent),
      DBpcomm(ctx.dbPELK, QStringLiteral("PCOMM")),
      DBacomm(ctx.dbPELK, QStringLiteral("ACOMM")),
      DBscomm(ctx.dbPELK, QStringLiteral("SCOMM")),
      m_ctx(ctx)
{
    auto *layout = new QVBoxLayout(this);
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("CommGrid"));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    layout->addWidget(Grid, 1);
    const QList<QPushButton *> buttons = ui::addFootButtons(
        this, layout, {.captions = {QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete"),
                                    QStringLiteral("&Close")},
                       .alignment = ui::FootAlignment::Fill, .leading = {}, .firstIsDefault = false});
    // The buttons come back in the order of the captions, so a change to that list has to be
    // matched in these indices.
    AddBtn = buttons[0];
    EditBtn = buttons[1];
    DeleteBtn = buttons[2];
    CloseBtn = buttons[3];
    connect(AddBtn, &QPushButton::clicked, this, &TfmCommList::AddBtnClick);
    connect(EditBtn, &QPushButton::clicked, this, &TfmCommList::EditBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TfmCommList::DeleteBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid, &QTableView::doubleClicked, this, &TfmCommList::EditBtnClick);
    try {
        // The range set in showEvent runs over the client, dependent and sequence number, hence
        // the primary key index. One try covers the loop: the first table that fails ends it, the
        // later ones stay closed, and the dialog still comes up after the message.
        for (db::Table *t : {&DBpcomm, &DBacomm, &DBscomm}) {
            t->setIndexName(QStringLiteral("idxPrimaryKey"));
            t->open();
            products::LimitCommissionPercents(*t);
        }
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    resize(560, 300);
    ui::attachPlacement(this, QStringLiteral("CommissionListWindow"))->activate();
}

TfmCommList::~TfmCommList() = default;

// Tag 3 is served by the last branch. When no family is found, DScomm stays null and the title
// empty; the show and the three buttons test for that and do nothing.
void TfmCommList::setTag(int tag)
{
    m_family = products::commissionFamilyOfTag(tag);
    DScomm = !m_family ? nullptr : tag == 1 ? &DBpcomm : tag == 2 ? &DBacomm : &DBscomm;
    setWindowTitle(m_family ? m_family->listCaption : QString());
}

void TfmCommList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once, so the model doubles as the mark that the first show
    // has done its work.
    if (m_model || !DScomm)
        return;
    try {
        // Both ends of the range are the same key, so client 12, dependent 0, sequence 3 keeps
        // just the splits of that one product. It cannot be done in the constructor, because
        // callers assign the key values afterwards.
        DScomm->setRange({ClientID, DependentID, SequenceNo}, {ClientID, DependentID, SequenceNo});
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    m_model = new db::DataSetModel(DScomm, this);
    QList<db::DataSetModel::Column> columns;
    for (const db::FieldDef &def : DScomm->fieldDefs()) {
        if (isKeyField(def.name))
            continue;
        // A policy's list is short: who and what share.
        if (tag() == 1 && def.name != PCOMM::Agent && def.name != PCOMM::AgentNo && def.name != PCOMM::Split)
            continue;
        columns << splitColumn(def);
    }
    m_model->setColumns(columns);
    m_model->attachView(Grid);
    connect(m_model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    Grid->resizeColumnsToContents();
}

// The editor gets the list's table by reference and so works on its current row. It has both a Qt
// parent and a unique_ptr; deleting it through the pointer takes it off the parent's child list,
// so it is not deleted twice.
std::unique_ptr<TCommEdit> TfmCommList::makeEditor()
{
    switch (tag()) {
    case 1:
        return std::make_unique<TfmPcommEdit>(m_ctx, *DScomm, this);
    case 2:
        return std::make_unique<TfmAcommEdit>(m_ctx, *DScomm, this);
    case 3:
        return std::make_unique<TfmScommEdit>(m_ctx, *DScomm, this);
    default:
        return nullptr;
    }
}

void TfmCommList::runEditor(int mode)
{
    std::unique_ptr<TCommEdit> editor = makeEditor();
    if (!editor)
        return;
    editor->EditMode = mode;
    // m_family is not null here: without a family tag() is 0 and makeEditor has already returned
    // null.
    editor->Key = {ClientID, DependentID, m_family->kind, SequenceNo};
    const bool saved = editor->exec() == QDialog::Accepted;
    // The editor is destroyed before the row is posted or cancelled, so none of its bound controls
    // is left to react to the change of state.
    editor.reset();
    try {
        if (saved && DScomm->isEditing())
            DScomm->post();
    } catch (const db::Error &e) {
        // A second split of one agent, a row another user changed: nothing of it is stored.
        ui::showError(e.message(), this);
    }
    // Runs after every outcome. A posted row is no longer in edit and is left alone; a dismissed
    // editor's row, or one whose post was refused, is dropped so that the table does not stay in
    // edit behind the grid.
    try {
        if (DScomm->isEditing())
            DScomm->cancel();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

void TfmCommList::AddBtnClick()
{
    if (DScomm)
        runEditor(3);
}

// Also runs on a double-click in the grid. Mode 2 edits the current split, so there has to be one.
void TfmCommList::EditBtnClick()
{
    if (DScomm && DScomm->isActive() && !DScomm->isEmpty())
        runEditor(2);
}

void TfmCommList::DeleteBtnClick()
{
    if (!DScomm || !DScomm->isActive() || DScomm->isEmpty())
        return;
    if (!ui::askYesNo(QStringLiteral("Delete selected, are you sure ?"), this))
        return;
    try {
        DScomm->remove();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// A kind of product without a commission family opens nothing. The tag and key are all in place
// before exec, since the first show reads them for the range.
void ShowCommissionList(AppContext &ctx, QWidget *parent, const products::ProductKey &key)
{
    const products::CommissionFamily *family = products::commissionFamily(key.kind);
    if (!family)
        return;
    TfmCommList list(ctx, parent);
    list.setTag(family->tag);
    list.ClientID = key.ClientID;
    list.DependentID = key.DependentID;
    list.SequenceNo = key.Seq;
    list.exec();
}

// ---------------------------------------------------------------------------------------------
// The library's templates

TfmCommLibList::TfmCommLibList(db::Table &library, QWidget *parent) : QDialog(parent), DSpcomml(library)
{
    setWindowTitle(QStringLiteral("Commission Library List"));
    auto *layout = new QVBoxLayout(this);
    TemplateList = new QListWidget(this);
    TemplateList->setObjectName(QStringLiteral("TemplateList"));
    layout->addWidget(TemplateList, 1);
    const QList<QPushButton *> buttons = ui::addFootButtons(
        this, layout,
        {.captions = {QStringLiteral("&Delete"), QStringLiteral("&OK"), QStringLiteral("&Cancel")},
         .alignment = ui::FootAlignment::Fill, .leading = {}, .firstIsDefault = true});
    DeleteBtn = buttons[0];
    OKBtn = buttons[1];
    CancelBtn = buttons[2];
    DeleteBtn->setToolTip(QStringLiteral("Delete Selected Commission Template"));
    OKBtn->setToolTip(QStringLiteral("Use Selected Commission Template"));
    connect(OKBtn, &QPushButton::clicked, this, &TfmCommLibList::OKBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TfmCommLibList::DeleteBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(TemplateList, &QListWidget::itemDoubleClicked, this, &TfmCommLibList::OKBtnClick);
    resize(320, 300);
}

// Fills the list by walking the library from its first row to the end, which moves the caller's
// table off the row it was on. A list that already has items is kept as it is, and the first
// template is selected so that OK works without a click.
void TfmCommLibList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (TemplateList->count() > 0)
        return;
    try {
        DSpcomml.first();
        while (!DSpcomml.eof()) {
            TemplateList->addItem(DSpcomml.field(PCOMML::Description).asString());
            DSpcomml.next();
        }
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    if (TemplateList->count() > 0)
        TemplateList->setCurrentRow(0);
}

// Looks the template up by its text, so the library's active index has to lead with the
// description. With no selection, a name no longer found or an error, the dialog closes as
// rejected; an accepted result therefore means that the library stands on the chosen row.
void TfmCommLibList::OKBtnClick()
{
    QListWidgetItem *item = TemplateList->currentItem();
    bool found = false;
    try {
        found = item && DSpcomml.findKey({item->text()});
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    done(found ? QDialog::Accepted : QDialog::Rejected);
}

void TfmCommLibList::DeleteBtnClick()
{
    QListWidgetItem *item = TemplateList->currentItem();
    if (!item)
        return;
    try {
        // Selecting an item does not move the library's table, so the row is looked up first;
        // otherwise remove would take whichever row was current.
        if (!DSpcomml.findKey({item->text()}))
            return;
        if (!ui::askYesNo(QStringLiteral("Delete selected, are you sure?"), this))
            return;
        DSpcomml.remove();
        // Reached only when remove has not thrown, so a template that could not be deleted stays
        // listed. takeItem gives up ownership of the item, which is why it is deleted here.
        delete TemplateList->takeItem(TemplateList->row(item));
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}
