/*
 * Applies one rate, price or distribution to the products of a chosen company and product type.
 * Tag selects the variant: settingsOf supplies its texts, applyTag puts them on the widgets and
 * run picks the matching update function. The constructor opens the two lookup tables, and the
 * first showEvent copies them into the lists or closes the dialog if they could not be opened.
 * From then on the combo boxes hold the names, and OKBtnClick checks them before run passes the
 * work to the base class's runUpdate.
 */
#include "products/fmglobalupdate.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/os/clock.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "products/core/globalupdate.h"
#include "products/valueedit.h"
#include "shell/core/appcontext.h"

namespace {

// What each Tag changes: the value's caption, the caption's ending, the value's picture, the date's
// caption and the progress window's text.
struct TagSettings
{
    // These are plain Latin-1 literals that live as long as the program, and the code using them
    // converts them to QString. An ampersand in a label marks the shortcut key of the field that
    // is its buddy.
    const char *valueLabel;
    const char *caption;
    const char *picture;
    const char *dateLabel;
    const char *task;
};

// Tag 3 gives the distribution texts, 2 the price texts and any other value the rate texts. The
// returned reference stays valid because the three sets are static. A further Tag value would need
// its texts here and a branch in run.
const TagSettings &settingsOf(int tag)
{
    static const TagSettings rates{"&Interest Rate", " - Interest Rates", "%,0.0000", "Rate Date", "Updating Interest Rates"};
    static const TagSettings prices{"&Price/Share", " - Price Per Share", "$,0.0000", "Price Date", "Updating Prices"};
    static const TagSettings dividends{"&Distribution Amount", " - Dividends/Capital Gains", "$,0.0000",
                                       "Distribution Date", "Posting Distributions"};
    return tag == 3 ? dividends : tag == 2 ? prices : rates;
}

} // namespace

TfmGlobalUpdate::TfmGlobalUpdate(AppContext &ctx, QWidget *parent)
    : products::GlobalUpdateDialog(parent), DBcompany(ctx.dbPELK, QStringLiteral("COMPANY")), DBptype(ctx.dbPELK, QStringLiteral("PTYPE")),
      m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Global Update"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    CompanyList = new QComboBox(this);
    CompanyList->setObjectName(QStringLiteral("CompanyList"));
    ProductList = new QComboBox(this);
    ProductList->setObjectName(QStringLiteral("ProductList"));
    // The width is fixed by a minimum of 28 characters instead of the longest entry, so filling
    // the lists later does not stretch the dialog.
    for (QComboBox *list : {CompanyList, ProductList}) {
        list->setMinimumContentsLength(28);
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    auto *companyLabel = new QLabel(QStringLiteral("Co&mpany"), this);
    // A form row made from a ready label widget does not link the label to its field, so each
    // buddy is set by hand; without it the shortcut keys would not reach the fields.
    companyLabel->setBuddy(CompanyList);
    auto *productLabel = new QLabel(QStringLiteral("&Product Type"), this);
    productLabel->setBuddy(ProductList);
    Rate = new products::ValueEdit(this);
    Rate->setObjectName(QStringLiteral("Rate"));
    RateEditLabel = new QLabel(this);
    RateEditLabel->setBuddy(Rate);
    DividendDate = new QDateEdit(this);
    DividendDate->setObjectName(QStringLiteral("DividendDate"));
    DividendDate->setCalendarPopup(true);
    DividendDate->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    DateLabel = new QLabel(this);
    DateLabel->setBuddy(DividendDate);
    form->addRow(companyLabel, CompanyList);
    form->addRow(productLabel, ProductList);
    form->addRow(RateEditLabel, Rate);
    form->addRow(DateLabel, DividendDate);
    layout->addLayout(form);

    UpdateType = new QGroupBox(QStringLiteral("&Type"), this);
    auto *types = new QHBoxLayout(UpdateType);
    DividendBtn = new QRadioButton(QStringLiteral(" Dividend"), UpdateType);
    CapitalGainsBtn = new QRadioButton(QStringLiteral(" Capital Gains"), UpdateType);
    DividendBtn->setChecked(true);
    types->addWidget(DividendBtn);
    types->addWidget(CapitalGainsBtn);
    types->addStretch(1);
    layout->addWidget(UpdateType);
    // The choice between dividend and capital gain starts hidden, and applyTag shows it for Tag 3
    // only.
    UpdateType->hide();

    const QList<QPushButton *> foot = ui::addFootButtons(
        this, layout, {.captions = {QStringLiteral("&OK"), QStringLiteral("Close"), QStringLiteral("&Help")}});
    OKBtn = foot.at(0);
    CloseBtn = foot.at(1);
    HelpBtn = foot.at(2);
    connect(OKBtn, &QPushButton::clicked, this, &TfmGlobalUpdate::OKBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { m_ctx.ShowHelpContents(this); });

    try {
        // The first failure ends the loop, so a COMPANY table that cannot be opened leaves PTYPE
        // closed as well. showEvent tests both for this reason.
        for (db::Table *t : {&DBcompany, &DBptype}) {
            t->setReadOnly(true);
            t->setIndexName(QStringLiteral("idxPrimaryKey"));
            t->open();
        }
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}

TfmGlobalUpdate::~TfmGlobalUpdate() = default;

void TfmGlobalUpdate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // A zero timer puts the reject off until control returns to the event loop, so the dialog is
    // not closed in the middle of its own show event.
    if (!DBcompany.isActive() || !DBptype.isActive()) {
        // The lists could not be read: there is nothing to choose from.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // The names are copied into the lists, which therefore no longer depend on the tables. An
    // empty table gives index -1, the value OKBtnClick reports as nothing selected.
    try {
        for (auto [table, list] : {std::pair{&DBcompany, CompanyList}, std::pair{&DBptype, ProductList}}) {
            list->clear();
            for (table->first(); !table->eof(); table->next())
                list->addItem(table->field(COMPANY::Name).asString());
            list->setCurrentIndex(list->count() > 0 ? 0 : -1);
        }
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    // Done here and not in the constructor because the caller sets Tag only after construction.
    applyTag();
    Rate->setFocus();
}

void TfmGlobalUpdate::applyTag()
{
    const TagSettings &s = settingsOf(Tag);
    RateEditLabel->setText(QString::fromLatin1(s.valueLabel));
    // The ending is joined to the fixed part, so Tag 2 gives "Global Update - Price Per Share".
    setWindowTitle(QStringLiteral("Global Update") + QString::fromLatin1(s.caption));
    Rate->setDisplayFormat(QString::fromLatin1(s.picture), 4);
    DateLabel->setText(QString::fromLatin1(s.dateLabel));
    DateLabel->show();
    DividendDate->show();
    DividendDate->setDate(os::today());
    UpdateType->setVisible(Tag == 3);
    // Showing or hiding the type group changes the height needed, so the window is fitted again
    // afterwards.
    adjustSize();
}

void TfmGlobalUpdate::OKBtnClick()
{
    // The guard comes before the question so that a second click during a run neither asks again
    // nor starts another update.
    if (running())
        return;
    if (!ui::askYesNo(QStringLiteral("Continue ?"), this))
        return;
    if (CompanyList->currentIndex() < 0) {
        ui::showWarning(QStringLiteral("No Company Selected"), this);
        return;
    }
    if (ProductList->currentIndex() < 0) {
        ui::showWarning(QStringLiteral("No Product Selected"), this);
        return;
    }
    run();
}

// The selection, value and date are copied before the run, so the update works with the figures
// that stood there at the start. The lambda captures these locals by reference and must therefore
// not be called after runUpdate has returned.
void TfmGlobalUpdate::run()
{
    const products::GlobalTarget target{CompanyList->currentText(), ProductList->currentText()};
    const double value = Rate->value();
    const QDate date = DividendDate->date();
    db::Database &db = m_ctx.dbPELK;
    runUpdate(QString::fromLatin1(settingsOf(Tag).task), {OKBtn, CloseBtn}, [&](const products::RunProgress &tell) {
        // Rates and prices are passed a time of day along with the date; distributions are posted
        // by date alone.
        if (Tag == 1)
            return products::UpdateAnnuityRates(db, target, value, date, os::now().time(), tell);
        if (Tag == 2)
            return products::UpdateStockPrices(db, target, value, date, os::now().time(), tell);
        const auto type = CapitalGainsBtn->isChecked() ? products::DistributionType::CapitalGain
                                                       : products::DistributionType::Dividend;
        // The extra callback receives the product key and the error for a failure, and only the
        // error's message is shown to the user.
        return products::PostDistributions(db, target, type, value, date, tell,
                                           [this](const products::ProductKey &, const db::Error &e) {
                                               ui::showError(e.message(), this);
                                           });
    });
}

// Both OK-style and cancelling closes come through done, which makes it the one place to release
// the tables. The lists keep their entries because those are copies.
void TfmGlobalUpdate::done(int result)
{
    DBcompany.close();
    DBptype.close();
    QDialog::done(result);
}
