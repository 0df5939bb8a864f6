/*
 * Builds and runs the dialog behind the commission report windows: criteria on the left, companies
 * and agents loaded from the database, and a row of run buttons. The constructor creates the
 * widgets, connects them and then fills the lists, since the handlers touch buttons that must
 * already exist. A changed criterion goes through criteriaChanged() to setResultReady(), which
 * switches View and Print together; a subclass supplies what Process, View and Print do and
 * reports readiness through the same method. Closing and destruction both drop the work table
 * named in the constructor.
 */
#include "reports/commissionwindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"
#include "reports/worktable.h"
#include "shell/core/appcontext.h"
#include "shell/core/printersetup.h"

int RadioGroup::itemIndex() const
{
    // -1 stands for no choice: checkedId() gives it when no button is checked, and a group not yet
    // built has no QButtonGroup to ask.
    return buttons ? buttons->checkedId() : -1;
}

void RadioGroup::setItemIndex(int index)
{
    // An index outside the list is ignored and leaves the present choice, so passing -1 does not
    // clear the group.
    if (index >= 0 && index < items.size())
        items.at(index)->setChecked(true);
}

QString RadioGroup::itemText() const
{
    const int i = itemIndex();
    if (i < 0)
        return {};
    // Example: " Rene&wal" loses its ampersand here and its leading blank in trimmed(), giving
    // "Renewal".
    QString text = items.at(i)->text();
    const int amp = text.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        text.remove(amp, 1);
    return text.trimmed();
}

RadioGroup makeRadioGroup(QWidget *parent, const QString &title, const QStringList &captions, int checked)
{
    RadioGroup g;
    g.box = new QGroupBox(title, parent);
    g.buttons = new QButtonGroup(g.box);
    auto *layout = new QVBoxLayout(g.box);
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions.at(i), g.box);
        // The id is the caption's position, which is what lets itemIndex() and itemText() use
        // checkedId() as an index into items.
        g.buttons->addButton(b, i);
        layout->addWidget(b);
        g.items << b;
    }
    g.setItemIndex(checked);
    return g;
}

CommissionReportWindow::CommissionReportWindow(AppContext &ctx, const CommissionWindowTexts &texts,
                                               const QString &workTable, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_db(ctx.dbPELK), m_workTable(workTable)
{
    setWindowTitle(texts.title);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    layout->addLayout(row, 1);

    m_criteria = new QVBoxLayout;
    row->addLayout(m_criteria);
    auto *dateLabel = new QLabel(QStringLiteral("Commission &Date"), this);
    CommissionDateEdit = new QDateEdit(this);
    CommissionDateEdit->setCalendarPopup(true);
    CommissionDateEdit->setDisplayFormat(QStringLiteral("M/d/yyyy"));
    CommissionDateEdit->setDate(os::today());
    dateLabel->setBuddy(CommissionDateEdit);
    m_criteria->addWidget(dateLabel);
    m_criteria->addWidget(CommissionDateEdit);
    ReportType = makeRadioGroup(this, QStringLiteral("&Report Type"), {QStringLiteral(" Commission"), QStringLiteral(" Override")}, 0);
    m_criteria->addWidget(ReportType.box);
    YearRange = makeRadioGroup(this, QString(),
                               {QStringLiteral(" First &Year"), QStringLiteral(" Rene&wal"), QStringLiteral(" &All")}, 2);
    m_criteria->addWidget(YearRange.box);
    IncludeAll = new QCheckBox(texts.includeAllCaption, this);
    IncludeAll->setToolTip(texts.includeAllHint);
    m_criteria->addWidget(IncludeAll);
    m_criteria->addStretch(1);

    auto *companies = new QVBoxLayout;
    row->addLayout(companies, 1);
    auto *companyLabel = new QLabel(QStringLiteral("&Companies"), this);
    CompanyList = new QListWidget(this);
    CompanyList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    CompanyList->setToolTip(QStringLiteral("To select more than one company, press Control then Click"));
    companyLabel->setBuddy(CompanyList);
    AllBtn = new QPushButton(texts.allCaption, this);
    companies->addWidget(companyLabel);
    companies->addWidget(CompanyList, 1);
    companies->addWidget(AllBtn, 0, Qt::AlignLeft);

    auto *agents = new QVBoxLayout;
    row->addLayout(agents, 1);
    auto *agentLabel = new QLabel(QStringLiteral("A&gent"), this);
    AgentList = new QComboBox(this);
    agentLabel->setBuddy(AgentList);
    agents->addWidget(agentLabel);
    agents->addWidget(AgentList);
    agents->addStretch(1);

    QStringList captions {QStringLiteral("Pr&ocess"), QStringLiteral("&View"), QStringLiteral("&Print"),
                          QStringLiteral("&Setup"), QStringLiteral("&Close")};
    if (texts.helpButton)
        captions << QStringLiteral("&Help");
    ui::FootRow foot;
    foot.captions = captions;
    // The buttons come back in caption order, so the indexes below must follow any change to the
    // captions; index 5 exists only when Help was added.
    const QList<QPushButton *> buttons = ui::addFootButtons(this, layout, foot);
    ProcessBtn = buttons.at(0);
    ViewBtn = buttons.at(1);
    PrintBtn = buttons.at(2);
    PrinterSelectBtn = buttons.at(3);
    CancelBtn = buttons.at(4);
    if (texts.helpButton) {
        HelpBtn = buttons.at(5);
        connect(HelpBtn, &QPushButton::clicked, this, [this] { m_ctx.ShowHelpContents(this); });
    }
    connect(ProcessBtn, &QPushButton::clicked, this, [this] { ProcessBtnClick(); });
    connect(ViewBtn, &QPushButton::clicked, this, [this] { ViewBtnClick(); });
    connect(PrintBtn, &QPushButton::clicked, this, [this] { PrintBtnClick(); });
    connect(PrinterSelectBtn, &QPushButton::clicked, this, [this] { PrinterSelectBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(AllBtn, &QPushButton::clicked, this, [this] { AllBtnClick(); });
    // View and Print must be assigned before this call and before the criteria signals are
    // connected, because criteriaChanged() uses both.
    setResultReady(false);

    connect(CommissionDateEdit, &QDateEdit::dateChanged, this, [this] { criteriaChanged(); });
    // Changing the choice toggles two buttons, the old one off and the new one on; testing for on
    // handles the change once.
    connect(ReportType.buttons, &QButtonGroup::idToggled, this, [this](int, bool on) { if (on) criteriaChanged(); });
    connect(YearRange.buttons, &QButtonGroup::idToggled, this, [this](int, bool on) { if (on) criteriaChanged(); });
    connect(CompanyList, &QListWidget::itemSelectionChanged, this, [this] { criteriaChanged(); });
    connect(AgentList, &QComboBox::currentIndexChanged, this, [this] { criteriaChanged(); });

    ReportOutput.showSetupDialog = true;
    ReportOutput.destination = report::Destination::Printer;
    ReportOutput.parent = this;

    // A database error is shown and the window still opens with whatever was loaded. If
    // LoadAgents() throws, LoadCompanies() is not run and the company list stays empty.
    try {
        LoadAgents();
        LoadCompanies();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    setResultReady(false);
}

CommissionReportWindow::~CommissionReportWindow()
{
    FormClose();
}

void CommissionReportWindow::LoadAgents()
{
    AgentList->clear();
    db::Query q(m_db, QStringLiteral("SELECT Name FROM COMAGENT ORDER BY Name"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        AgentList->addItem(q.field(QStringLiteral("Name")).asString());
    // Index -1 means no agent, so currentText() is empty when the table has no rows.
    AgentList->setCurrentIndex(AgentList->count() > 0 ? 0 : -1);
}

void CommissionReportWindow::LoadCompanies()
{
    CompanyList->clear();
    db::Query q(m_db, QStringLiteral("SELECT Name FROM COMPANY ORDER BY Name"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        CompanyList->addItem(q.field(QStringLiteral("Name")).asString());
}

void CommissionReportWindow::AllBtnClick()
{
    CompanyList->selectAll();
}

QStringList CommissionReportWindow::selectedCompanies() const
{
    // Walking the rows by index returns the names in list order, not in the order they were
    // clicked; with nothing selected the list is empty.
    QStringList out;
    for (int i = 0; i < CompanyList->count(); ++i)
        if (CompanyList->item(i)->isSelected())
            out << CompanyList->item(i)->text();
    return out;
}

void CommissionReportWindow::criteriaChanged()
{
    setResultReady(false);
}

void CommissionReportWindow::setResultReady(bool ready)
{
    ViewBtn->setEnabled(ready);
    PrintBtn->setEnabled(ready);
}

void CommissionReportWindow::takeCommissionDate()
{
    const QDate d = commissionDate();
    CommissionYear = d.year();
    CommissionMonth = d.month();
    CommissionDay = d.day();
}

QDate CommissionReportWindow::commissionDate() const
{
    return CommissionDateEdit->date();
}

void CommissionReportWindow::PrinterSelectBtnClick()
{
    ShowPrinterSetup(this);
}

void CommissionReportWindow::done(int result)
{
    // QDialog's accept() and reject() both end in done(), so the Close button and Esc pass through
    // this cleanup. The table is dropped first, so an error message appears while the window is
    // still open.
    FormClose();
    QDialog::done(result);
}

void CommissionReportWindow::FormClose()
{
    // This runs from done() and again from the destructor, which covers a window destroyed without
    // being closed. Database errors are caught here because an exception leaving a destructor
    // would end the program.
    try {
        reports::DropWorkTable(m_db, m_workTable);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
}
