/*
 * Collects a product category, an investment class, a product type and a company, and passes them
 * to UpdateInvestmentClass in a single call that returns the number of changed products. The
 * constructor connects the lists first and then fills them from three read-only lookup tables,
 * with signals blocked so that filling does not count as choosing. UpdateBtnClick refuses to run
 * until the user has picked in each list. The tables stay open until done closes them, but the
 * update itself needs just the names copied into the lists.
 */
#include "products/fmiclassupdate.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "products/core/globalupdate.h"
#include "shell/core/appcontext.h"

namespace {

// The names of a lookup table's rows, in its key order.
void fill(QListWidget *list, db::Table &table)
{
    // The lists are already connected when they are filled. Without the blocker, setCurrentRow(0)
    // would emit currentRowChanged and mark the list as chosen before the user has touched it.
    const QSignalBlocker quiet(list);
    list->clear();
    // One field name constant serves all three tables, so each of them needs a name field called
    // as in COMPANY.
    for (table.first(); !table.eof(); table.next())
        list->addItem(table.field(COMPANY::Name).asString());
    // An empty table leaves the list without a current item, which UpdateBtnClick tests for.
    if (list->count() > 0)
        list->setCurrentRow(0);
}

} // namespace

TfmIClassUpdate::TfmIClassUpdate(AppContext &ctx, QWidget *parent)
    : QDialog(parent), DBiclass(ctx.dbPELK, QStringLiteral("ICLASS")), DBptype(ctx.dbPELK, QStringLiteral("PTYPE")),
      DBcompany(ctx.dbPELK, QStringLiteral("COMPANY")), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Global Update - Investment Class"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(this);

    ProductCategory = new QGroupBox(QStringLiteral("Product Category"), this);
    auto *categories = new QHBoxLayout(ProductCategory);
    Categories = new QButtonGroup(this);
    // A button's place in this list becomes its id, which UpdateBtnClick casts to ClassCategory.
    // Inserting or reordering captions would therefore redirect updates to another category: the
    // third caption, Variable Annuity, has id 2. No button starts checked.
    int id = 0;
    for (const char *caption : {"Annuity", "Stock/Fund", "Variable Annuity", "Variable Life"}) {
        auto *button = new QRadioButton(QString::fromLatin1(caption), ProductCategory);
        Categories->addButton(button, id++);
        categories->addWidget(button);
    }
    categories->addStretch(1);
    layout->addWidget(ProductCategory);

    auto *lists = new QGridLayout;
    IClassList = new QListWidget(this);
    IClassList->setObjectName(QStringLiteral("IClassList"));
    ProductTypeList = new QListWidget(this);
    ProductTypeList->setObjectName(QStringLiteral("ProductTypeList"));
    CompanyList = new QListWidget(this);
    CompanyList->setObjectName(QStringLiteral("CompanyList"));
    int column = 0;
    for (auto [caption, list] : {std::pair{"Select Investment Class To Update", IClassList},
                                 std::pair{"Product Types", ProductTypeList}, std::pair{"Companies", CompanyList}}) {
        auto *label = new QLabel(QString::fromLatin1(caption), this);
        label->setBuddy(list);
        lists->addWidget(label, 0, column);
        lists->addWidget(list, 1, column);
        ++column;
    }
    layout->addLayout(lists, 1);
    ResultLabel = new QLabel(this);
    ResultLabel->setObjectName(QStringLiteral("ResultLabel"));
    layout->addWidget(ResultLabel);

    std::tie(UpdateBtn, CloseBtn) = ui::addAcceptCancel(this, layout, QStringLiteral("&Update"), QStringLiteral("&Close"));
    connect(UpdateBtn, &QPushButton::clicked, this, &TfmIClassUpdate::UpdateBtnClick);

    // A list counts as chosen from the user's first pick in it, by mouse or by key.
    for (auto [list, flag] : {std::pair{IClassList, &IClassChosen}, std::pair{ProductTypeList, &ProductTypeChosen},
                              std::pair{CompanyList, &CompanyChosen}}) {
        // Both signals are needed: pressing the preselected first row leaves the current row
        // unchanged and emits itemPressed alone, while moving by key emits currentRowChanged
        // alone.
        connect(list, &QListWidget::itemPressed, this, [flag] { *flag = true; });
        connect(list, &QListWidget::currentRowChanged, this, [flag] { *flag = true; });
    }

    try {
        // The index is set before opening because fill walks the rows in whatever order the table
        // gives. All three tables open before any list is filled, so if one fails to open, all
        // lists stay empty and an update stops at the empty-list checks.
        for (db::Table *t : {&DBiclass, &DBptype, &DBcompany}) {
            t->setReadOnly(true);
            t->setIndexName(QStringLiteral("idxPrimaryKey"));
            t->open();
        }
        fill(IClassList, DBiclass);
        fill(ProductTypeList, DBptype);
        fill(CompanyList, DBcompany);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }

    resize(640, 360);
    m_storage = ui::attachPlacement(this, QString::fromLatin1(StorageSection));
    if (m_storage)
        m_storage->activate();
}

TfmIClassUpdate::~TfmIClassUpdate() = default;

// Puts the focus on the class list at every show instead of leaving it to the tab order, where the
// radio buttons come first.
void TfmIClassUpdate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    IClassList->setFocus();
}

// The confirmation comes before the checks, so a Yes can still end in a message with nothing
// changed. Each failed check returns before the database is touched.
void TfmIClassUpdate::UpdateBtnClick()
{
    if (!ui::askYesNo(QStringLiteral("Update Selected.\rAre You Sure?"), this))
        return;
    const int category = Categories->checkedId();
    // checkedId returns -1 while no button is checked; that value must not reach the cast below.
    if (category < 0) {
        ui::showWarning(QStringLiteral("No product category selected"), this);
        return;
    }
    if (CompanyList->count() == 0) {
        ui::showMessage(QStringLiteral("No Companies To Choose From"), this);
        return;
    }
    if (ProductTypeList->count() == 0) {
        ui::showMessage(QStringLiteral("No ProductTypes To Choose From"), this);
        return;
    }
    // The flags tell that the user has picked, and the currentItem tests protect the dereferences
    // below. The flags stay set after an update, so a second one may reuse the current rows
    // without a new pick.
    if (!IClassChosen || !ProductTypeChosen || !CompanyChosen || !IClassList->currentItem() ||
        !ProductTypeList->currentItem() || !CompanyList->currentItem()) {
        ui::showMessage(QStringLiteral("Select an Investment Class, Product Type AND Company First"), this);
        return;
    }
    const QString iclass = IClassList->currentItem()->text();
    try {
        // The wait cursor object lives inside the try block, so it is already destroyed when the
        // error message opens.
        ui::WaitCursor hourglass;
        // Company comes first and product type second. Both are plain strings, so swapping them
        // would compile without complaint and select the wrong products.
        const qint64 changed = products::UpdateInvestmentClass(
            m_ctx.dbPELK, static_cast<products::ClassCategory>(category), iclass,
            {CompanyList->currentItem()->text(), ProductTypeList->currentItem()->text()});
        ResultLabel->setText(QStringLiteral("%1 Updated").arg(changed));
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

// Accepting, rejecting and closing the window all end in QDialog's done, which makes this the one
// place to close the tables. The lists hold copies of the names and are not affected.
void TfmIClassUpdate::done(int result)
{
    DBcompany.close();
    DBptype.close();
    DBiclass.close();
    QDialog::done(result);
}
