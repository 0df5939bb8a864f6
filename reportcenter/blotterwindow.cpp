/*
 * Builds the window the blotters share, keeps its settings between openings, and wraps print,
 * e-mail and HTML output in one common run. A run goes through startRun, which checks the input
 * and copies the grids' selections into the name lists, then a body supplied by the subclass, then
 * endRun. The bodies work from state the run has fixed, namely the parsed dates and the name
 * lists, and from the controls through header() and kindChosen(). The m_running flag ties it
 * together: it blocks a second run and holds the window open until endRun clears it.
 */
#include "reportcenter/blotterwindow.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "reportcenter/reportcenterglobals.h"
#include "reportcenter/reportmail.h"
#include "shell/core/appcontext.h"

namespace reportcenter {

namespace {

const QString kNoAgent = QStringLiteral("Please select an agent to report on");

// Collects one field of every row in query order. Duplicates stay, so two rows with the same name
// give two lines in a pick list.
QStringList columnValues(db::Database &db, const QString &sql, const QString &field)
{
    db::Query q(db, sql);
    QStringList out;
    q.forEachRow([&] { out << q.field(field).asString(); });
    return out;
}

} // namespace

void fillPickList(QListWidget *list, const QStringList &values)
{
    list->clear();
    list->addItems(values);
}

// Clearing comes before the null test, so a blotter without this grid ends up with an empty list
// and not with names left from earlier. An empty list contains no name at all, which differs from
// the null pointer that TradeTests takes as no test.
void buildNameList(const QListWidget *list, NameList &names)
{
    names.clear();
    if (!list)
        return;
    // NameList folds case, so selected rows that differ only in case become one entry, and picking
    // one of them picks the other as well.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            names.add(list->item(i)->text());
}

void quickSearch(QListWidget *list, const QString &text)
{
    // Every text starts with the empty string, so without this test clearing the search box would
    // jump to the first row.
    if (text.isEmpty())
        return;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().startsWith(text, Qt::CaseInsensitive)) {
            // NoUpdate moves only the current row. With rows "Adams", "Baker" and "Bates", typing
            // "ba" stops at row 1, "Baker", and whatever was selected before stays selected.
            list->setCurrentRow(i, QItemSelectionModel::NoUpdate);
            list->scrollToItem(list->item(i));
            return;
        }
    }
}

BlotterWindow::BlotterWindow(AppContext &ctx, const BlotterWindowSetup &setup, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ctx(ctx), m_setup(setup)
{
    // An accepted close deletes the window, so it must be created with new, and nobody may use a
    // pointer to it after that. This is also why closeEvent has to refuse while a run is going.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(setup.title);

    // These defaults are set before a subclass constructor body runs, so a blotter can still
    // change them there.
    PrintOutput.title = QStringLiteral("ReportPrinter Report");
    PrintOutput.orientation = QPageLayout::Landscape;
    PrintOutput.showSetupDialog = true;
    PrintOutput.parent = this;

    ChooseFont = [](const QFont &current, QWidget *parent) -> std::optional<QFont> {
        // The dialog hands back the starting font when the user cancels, so only this flag tells a
        // cancel from choosing the same font again.
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, current, parent);
        return ok ? std::optional<QFont>(f) : std::nullopt;
    };

    // The Report Center's e-mail: report.html in the private folder, sent from its "Email To"
    // dialog; a blotter that names clients by their tax ids never goes out unprotected unless the
    // user allowed it.
    SendEmail = [](BlotterWindow &w, const std::function<void(report::Report &)> &body) {
        ReportEmailJob job;
        job.privateDir = ReportPrivateDir;
        job.programDir = ReportProgramDir;
        job.userIni = w.context().UserIni.get();
        job.carriesTaxIds = w.carriesTaxIds();
        // The options are copied, so the report title set on the next line stays with this e-mail
        // and PrintOutput keeps its own.
        job.options = w.PrintOutput;
        job.options.title = w.m_setup.title;
        return EmailReport(&w, job, EmailAttachmentList, body);
    };

    auto *outer = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);

    auto *lists = new QVBoxLayout;
    body->addLayout(lists, 1);
    gridClients = addPickList(lists, QStringLiteral("Clients"),
                              QStringLiteral("SELECT SearchName FROM LCLIENT ORDER BY SearchName COLLATE NOCASE"),
                              QStringLiteral("SearchName"), QStringLiteral("&Select All"), setup.clientUnselectCaption,
                              &cmdClientSelectAll, &cmdClientUnSelectAll);
    if (setup.productTypes)
        prodGrid = addPickList(lists, QStringLiteral("Products to Include"),
                               QStringLiteral("SELECT Name FROM PTYPE ORDER BY Name COLLATE NOCASE"), QStringLiteral("Name"),
                               QStringLiteral("Select &All"), QStringLiteral("Unselec&t All"), &cmdProductSelectAll,
                               &cmdProductUnSelectAll);
    if (setup.companies)
        companyGrid = addPickList(lists, QStringLiteral("Companies to Include"),
                                  QStringLiteral("SELECT Name FROM COMPANY ORDER BY Name COLLATE NOCASE"), QStringLiteral("Name"),
                                  setup.companyCaptions.value(0), setup.companyCaptions.value(1), &cmdCompanySelectAll,
                                  &cmdCompanyUnselectAll);

    m_settingsColumn = new QVBoxLayout;
    body->addLayout(m_settingsColumn);

    auto *search = new QGroupBox(QStringLiteral("Quick Search"));
    auto *searchRow = new QHBoxLayout(search);
    searchRow->addWidget(new QLabel(QStringLiteral("Name")));
    txtSearchName = new QLineEdit;
    searchRow->addWidget(txtSearchName);
    m_settingsColumn->addWidget(search);
    connect(txtSearchName, &QLineEdit::textChanged, this, [this] { txtSearchNameChange(); });

    auto *kinds = new QGroupBox(setup.kindsTitle);
    auto *kindsColumn = new QVBoxLayout(kinds);
    for (const QString &caption : setup.kinds) {
        if (setup.oneKind) {
            auto *b = new QRadioButton(caption);
            // The list is still empty only for the first caption, so exactly that radio button
            // starts checked.
            b->setChecked(kindButtons.isEmpty());
            kindButtons << b;
            kindsColumn->addWidget(b);
        } else {
            auto *b = new QCheckBox(caption);
            b->setChecked(true);
            kindBoxes << b;
            kindsColumn->addWidget(b);
        }
    }
    m_settingsColumn->addWidget(kinds);

    auto *dates = new QGroupBox(setup.datesTitle);
    auto *dateRow = new QHBoxLayout(dates);
    dateRow->addWidget(new QLabel(QStringLiteral("From")));
    dateStart = new QLineEdit(setup.fromDefault);
    dateRow->addWidget(dateStart);
    dateRow->addWidget(new QLabel(QStringLiteral("To")));
    dateEnd = new QLineEdit(setup.toDefault);
    dateRow->addWidget(dateEnd);
    m_settingsColumn->addWidget(dates);

    auto *repBox = new QGroupBox(QStringLiteral("Agent / Rep"));
    auto *repRow = new QHBoxLayout(repBox);
    cboRep = new QComboBox;
    cboRep->setMaxVisibleItems(8);
    // The blank first row is the starting choice. It makes rep() empty, and startRun refuses to
    // run until a real name is picked.
    cboRep->addItem(QString());
    db::Query agents(ctx.dbPELK, QStringLiteral("SELECT Name, AgentNo FROM COMAGENT ORDER BY Name COLLATE NOCASE"));
    agents.forEachRow([&] {
        // The agent number travels as the row's item data, so rep() and repNo() come from the same
        // row even when two agents share a name.
        cboRep->addItem(agents.field(QStringLiteral("Name")).asString(), agents.field(QStringLiteral("AgentNo")).asString());
    });
    repRow->addWidget(cboRep);
    m_settingsColumn->addWidget(repBox);

    auto *fonts = new QGroupBox(QStringLiteral("Font Settings"));
    auto *fontGrid = new QVBoxLayout(fonts);
    auto *fontRow = new QHBoxLayout;
    cboFSettings = new QComboBox;
    cboFSettings->addItems(blotterSectionNames());
    fontRow->addWidget(cboFSettings, 1);
    cmdChangeFont = new QToolButton;
    cmdChangeFont->setText(QStringLiteral("..."));
    cmdChangeFont->setToolTip(QStringLiteral("Change Font"));
    fontRow->addWidget(cmdChangeFont);
    fontGrid->addLayout(fontRow);
    lblFont = new QLabel;
    lblFont->setMinimumHeight(36);
    fontGrid->addWidget(lblFont);
    m_settingsColumn->addWidget(fonts);
    m_fontGroup = fonts;
    // Connected after the names were added, so filling the box does not call the handler. The
    // first sample is therefore drawn by the direct call to ShowFontSample further down.
    connect(cboFSettings, &QComboBox::currentIndexChanged, this, [this] { cboFSettingsChange(); });
    connect(cmdChangeFont, &QToolButton::clicked, this, [this] { cmdChangeFontClick(); });
    m_settingsColumn->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdPrint = new QPushButton(QStringLiteral("&Print / Preview"));
    cmdEmail = new QPushButton(QStringLiteral("&Email.."));
    cmdEmail->setToolTip(QStringLiteral("Email this report..."));
    cmdClose = new QPushButton(QStringLiteral("&Close"));
    for (QPushButton *b : {cmdPrint, cmdEmail, cmdClose})
        buttons->addWidget(b);
    outer->addLayout(buttons);
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrintClick(); });
    connect(cmdEmail, &QPushButton::clicked, this, [this] { cmdEmailClick(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    StatusBar = new QStatusBar;
    proGauge = new QProgressBar;
    proGauge->setFixedWidth(120);
    proGauge->setTextVisible(false);
    proGauge->setValue(0);
    statusText = new QLabel(setup.statusTitle);
    StatusBar->addWidget(proGauge);
    StatusBar->addWidget(statusText, 1);
    outer->addWidget(StatusBar);

    cboFSettings->setCurrentIndex(0);
    ShowFontSample();
    resize(900, 620);

    // Storage may be null, and then the setup's defaults simply stay. Restoring has to wait until
    // here because it writes into the controls built above. Controls that a subclass adds do not
    // exist yet at this point, so a blotter must read back its own values in its own constructor,
    // through storage().
    m_storage = ui::attachPlacement(this, setup.section);
    if (m_storage) {
        m_storage->activate();
        restoreSettings();
    }
}

BlotterWindow::~BlotterWindow() = default;

// Builds one titled grid with its two buttons and returns the grid. The buttons go back through
// the two pointers, which must not be null because they are written and used without a test.
QListWidget *BlotterWindow::addPickList(QVBoxLayout *column, const QString &title, const QString &sql,
                                        const QString &field, const QString &selectCaption,
                                        const QString &unselectCaption, QPushButton **selectAll,
                                        QPushButton **unselectAll)
{
    auto *group = new QGroupBox(title);
    auto *layout = new QVBoxLayout(group);
    auto *list = new QListWidget;
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    fillPickList(list, columnValues(m_ctx.dbPELK, sql, field));
    layout->addWidget(list, 1);
    auto *row = new QHBoxLayout;
    *selectAll = new QPushButton(selectCaption);
    *unselectAll = new QPushButton(unselectCaption);
    row->addWidget(*selectAll);
    row->addWidget(*unselectAll);
    row->addStretch(1);
    layout->addLayout(row);
    column->addWidget(group, 1);
    // Select All keeps the current row where it is.
    connect(*selectAll, &QPushButton::clicked, list, [list] {
        // Remembered because selectAll() may move the current row; -1 means there was none, and
        // then nothing is put back.
        const int current = list->currentRow();
        list->selectAll();
        if (current >= 0)
            list->setCurrentRow(current, QItemSelectionModel::NoUpdate);
    });
    connect(*unselectAll, &QPushButton::clicked, list, &QListWidget::clearSelection);
    return list;
}

void BlotterWindow::addSetting(QWidget *group)
{
    // Inserts at the font group's present position, which pushes that group down by one. The
    // column starts with search, kinds, dates, agent and fonts, so the first added group lands at
    // index 4 and the second at 5: groups appear in the order they were added.
    m_settingsColumn->insertWidget(m_settingsColumn->indexOf(m_fontGroup), group);
}

// Needs m_storage, which the constructor has tested. Each date is read with the edit's present
// text as fallback, so a value not yet stored leaves the setup's default in place.
void BlotterWindow::restoreSettings()
{
    if (m_setup.storeDates) {
        dateStart->setText(m_storage->readString(QStringLiteral("dateStart"), dateStart->text()));
        dateEnd->setText(m_storage->readString(QStringLiteral("dateEnd"), dateEnd->text()));
    }
    if (m_setup.storeKinds)
        for (int i = 0; i < kindBoxes.size(); ++i)
            kindBoxes.at(i)->setChecked(m_storage->readBool(QStringLiteral("Kind%1").arg(i + 1), true));
    if (m_setup.storeFonts) {
        // The keys Font1 to Font6 follow the order of BlotterSection, so reordering that enum
        // would give stored fonts to the wrong sections. A line that cannot be read leaves the
        // section's font as it was.
        for (int i = 0; i < BlotterSectionCount; ++i)
            if (const auto f = BlotterFonts::fromText(m_storage->readString(QStringLiteral("Font%1").arg(i + 1))))
                Fonts.setFont(BlotterSection(i), *f);
        // The constructor drew the sample with the default fonts, so it has to be drawn again.
        ShowFontSample();
    }
}

// Writes the same keys restoreSettings reads, and the two must change together. Only check boxes
// are covered: with radio buttons kindBoxes is empty, so the loop stores nothing.
void BlotterWindow::saveSettings()
{
    if (!m_storage)
        return;
    if (m_setup.storeDates) {
        m_storage->writeString(QStringLiteral("dateStart"), dateStart->text());
        m_storage->writeString(QStringLiteral("dateEnd"), dateEnd->text());
    }
    if (m_setup.storeKinds)
        for (int i = 0; i < kindBoxes.size(); ++i)
            m_storage->writeBool(QStringLiteral("Kind%1").arg(i + 1), kindBoxes.at(i)->isChecked());
    if (m_setup.storeFonts)
        for (int i = 0; i < BlotterSectionCount; ++i)
            m_storage->writeString(QStringLiteral("Font%1").arg(i + 1), BlotterFonts::toText(Fonts.font(BlotterSection(i))));
}

QString BlotterWindow::rep() const
{
    return cboRep->currentText();
}

QString BlotterWindow::repNo() const
{
    return cboRep->currentData().toString();
}

bool BlotterWindow::kindChosen(int index) const
{
    if (index < kindBoxes.size())
        return kindBoxes.at(index)->isChecked();
    if (index < kindButtons.size())
        return kindButtons.at(index)->isChecked();
    return false;
}

// Carries the dates as typed, while fromDate() and toDate() hold the parsed ones. The broker block
// is read from the database on each call, so a failing query can throw from here.
BlotterHeader BlotterWindow::header() const
{
    BlotterHeader h;
    h.title = m_setup.title;
    h.rep = rep();
    h.repNo = repNo();
    h.fromText = dateStart->text();
    h.toText = dateEnd->text();
    h.generated = os::today();
    h.broker = readBroker(m_ctx.dbSYS);
    h.rightTab = headerRightTab();
    return h;
}

void BlotterWindow::BuildLists()
{
    buildNameList(gridClients, SelectedClients);
    buildNameList(prodGrid, SelectedProductTypes);
    buildNameList(companyGrid, SelectedCompanies);
}

void BlotterWindow::txtSearchNameChange()
{
    quickSearch(gridClients, txtSearchName->text());
}

void BlotterWindow::ShowFontSample()
{
    // A combo box without a current row reports -1, which must not be used as a section number.
    const int index = std::max(0, cboFSettings->currentIndex());
    const report::FontSpec spec = Fonts.spec(BlotterSection(index));
    lblFont->setFont(report::toQFont(spec));
    QPalette p = lblFont->palette();
    // A QFont holds no colour, so the section's colour reaches the label through its palette.
    p.setColor(QPalette::WindowText, spec.color);
    lblFont->setPalette(p);
    lblFont->setText(cboFSettings->itemText(index));
}

void BlotterWindow::cboFSettingsChange()
{
    ShowFontSample();
}

void BlotterWindow::cmdChangeFontClick()
{
    const auto section = BlotterSection(std::max(0, cboFSettings->currentIndex()));
    // The dialog opens on the sample's font, which is the section's present one. A cancel gives
    // nullopt and changes nothing; a choice replaces the font but keeps the section's colour.
    if (const auto chosen = ChooseFont(lblFont->font(), this)) {
        Fonts.setFont(section, *chosen);
        ShowFontSample();
    }
}

// Stops at the first edit that cannot be read and puts the focus there. The start date is stored
// before the end date is tried, so the range is only meaningful after a true result.
bool BlotterWindow::readDates()
{
    const QDate today = os::today();
    for (QLineEdit *edit : {dateStart, dateEnd}) {
        // The date edits pad their digits with blanks (" 1/ 1/2000").
        const auto date = ui::DBDateEdit::parseDate(QString(edit->text()).remove(QLatin1Char(' ')), today);
        if (!date || !date->isValid()) {
            ui::showError(QStringLiteral("\"%1\" is not a date. Please enter the date as mm/dd/yyyy.").arg(edit->text()),
                          this);
            edit->setFocus();
            return false;
        }
        (edit == dateStart ? m_from : m_to) = *date;
    }
    return true;
}

// Every refusal comes before the flag is set and the buttons are disabled, so a false result
// leaves nothing to undo. After true the caller must reach endRun on every path, or the window can
// neither run again nor close.
bool BlotterWindow::startRun()
{
    if (m_running)
        return false;
    if (rep().isEmpty()) {
        ui::showInformation(kNoAgent, this);
        cboRep->setFocus();
        return false;
    }
    if (!readDates())
        return false;
    m_running = true;
    cmdPrint->setEnabled(false);
    cmdEmail->setEnabled(false);
    // Takes a copy of the selections, so clicks in the grids during the run do not change which
    // names it tests.
    BuildLists();
    return true;
}

void BlotterWindow::endRun()
{
    m_running = false;
    cmdPrint->setEnabled(true);
    cmdEmail->setEnabled(true);
    restStatus();
}

void BlotterWindow::setStatus(const QString &text)
{
    statusText->setText(text);
}

void BlotterWindow::startGauge(int rows)
{
    // A progress bar with the range 0 to 0 shows a busy animation, so a run with no rows gets 0 to
    // 1 and stays empty.
    proGauge->setRange(0, std::max(rows, 1));
    proGauge->setValue(0);
}

void BlotterWindow::stepGauge()
{
    // QProgressBar ignores a value beyond its range, so steps past the announced number of rows
    // leave the gauge full.
    proGauge->setValue(proGauge->value() + 1);
}

void BlotterWindow::restStatus()
{
    statusText->setText(m_setup.statusTitle);
    proGauge->setValue(0);
}

void BlotterWindow::cmdPrintClick()
{
    if (!startRun())
        return;
    try {
        report::PrintJob job(PrintOutput);
        job.run([this](report::Report &r) { printBody(r); });
        // Reached only when run() did not throw; after an exception the pages of the previous run
        // stay here.
        LastDocument = job.document();
    } catch (const std::exception &e) {
        // A database that fails under the run ends it; the window stays usable.
        ui::showError(QString::fromUtf8(e.what()), this);
    }
    endRun();
}

void BlotterWindow::cmdEmailClick()
{
    if (!startRun())
        return;
    try {
        // The body is passed as a callback, and the sender decides when to write it. It must be
        // called before this returns, because endRun then releases the window.
        if (SendEmail)
            SendEmail(*this, [this](report::Report &r) { htmlBody(r); });
    } catch (const std::exception &e) {
        ui::showError(QString::fromUtf8(e.what()), this);
    }
    endRun();
}

// Works on a copy of PrintOutput, so the user's own print settings survive. Besides a refused
// start, an exception or any job result other than Done also gives false.
bool BlotterWindow::writeHtml(const QString &fileName)
{
    if (!startRun())
        return false;
    report::PrintOptions o = PrintOutput;
    o.showSetupDialog = false;
    o.showStatus = false;
    o.destination = report::Destination::File;
    o.fileFormat = report::FileFormat::Html;
    o.fileName = fileName;
    bool ok = false;
    try {
        report::PrintJob job(o);
        ok = job.run([this](report::Report &r) { htmlBody(r); }) == report::JobResult::Done;
    } catch (const std::exception &e) {
        ui::showError(QString::fromUtf8(e.what()), this);
    }
    endRun();
    return ok;
}

void BlotterWindow::closeEvent(QCloseEvent *event)
{
    // The run reads this window's lists and controls until it ends.
    if (m_running) {
        event->ignore();
        return;
    }
    // Saved here and not in the destructor, because the controls still exist and the virtual call
    // still reaches the blotter's own override.
    saveSettings();
    QWidget::closeEvent(event);
}

} // namespace reportcenter
