#pragma once

// The frame of a statement window of the Report Center: the grid of persons from LCLIENT with its
// quick search ("Name" or "Client ID"), "&Select All", "Print / Preview" and the close button, a
// status bar with the window's gauge and the report information and warning pictures, the section
// fonts and the print run through the report kit (setup, status window with Cancel, preview).
// Every person printed starts on a new page that opens with the report header and the broker
// block and whose pages end with the disclaimer at the foot.
//
// A statement window derives from it and gives its title, its body and, where it has them, its
// own rows, work data and body header:
//
//   class TfrmVannUpdate : public StatementWindow
//   {
//   public:
//       TfrmVannUpdate(AppContext &ctx, QWidget *owner)
//           : StatementWindow(ctx, owner, {.title = "Variable Annuity Update", .storageSection = "VannUpdate"}) {}
//   protected:
//       void printBody(report::Report &r, const StatementPerson &person) override;
//   };
//
// The window keeps its stored settings (search option, section fonts) in the registry under its
// section, also when the program runs from a USB drive.

#include <functional>
#include <memory>

#include <QList>
#include <QStringList>
#include <QWidget>

#include "platform/report/printjob.h"
#include "reportcenter/sectionfonts.h"
#include "reportcenter/statementpage.h"

class AppContext;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableView;
class QToolButton;

namespace db {
class DataSetModel;
class Query;
} // namespace db
namespace ui {
class FormStorage;
}

namespace reportcenter {

struct StatementSetup
{
    QString title;                  // the window's caption and the printed title
    QString storageSection;         // where its settings are kept
    SectionFontDesign fonts = assetAllocationFonts();
    bool multiSelect = true;        // several persons at once
    bool hasSelectAll = true;
    bool hasDeselectAll = false;
    QList<int> columnShares {70, 25}; // percent of the grid's width, by column
    bool listsDependents = false;   // the grid shows each person's dependent number
    bool includesDependents = false; // the grid lists dependents too, not clients only
    bool hasReportInfo = false;     // the "About this report" and warnings pictures
    QStringList aboutReport {};     // the window's description for "About this report"
    // The grid's column titles: the person's name, number and dependent number.
    QStringList gridTitles {QStringLiteral("Name"), QStringLiteral("Client ID"), QStringLiteral("Dependent")};
    QString statusText {};          // the status bar's text beside the gauge
    // Print only the rows selected in the grid (not the current row when none is); with a
    // message, an empty selection says it.
    bool onlySelectedRows = false;
    QString noSelectionMessage {};
    bool controlsOnRight = false;   // the quick search (and addSideControl's) right of the grid
};

// A person's key in LCLIENT.
struct PersonKey
{
    int ClientID = 0;
    int DependentID = 0;
    bool operator==(const PersonKey &) const = default;
};

// The quick search's keys while it searches by client number: a typed character that is not a
// digit takes back the one before the caret. True when `event` was such a key (it is then handled).
bool refuseNonDigitKey(QLineEdit *search, QEvent *event);

class StatementWindow : public QWidget
{
    Q_OBJECT
public:
    StatementWindow(AppContext &ctx, QWidget *owner, const StatementSetup &setup);
    ~StatementWindow() override;

    AppContext &context() const { return m_ctx; }

    QTableView *clientGrid = nullptr;
    QRadioButton *chkName = nullptr;
    QRadioButton *chkClientID = nullptr;
    QLineEdit *txtSearch = nullptr;
    QPushButton *cmdClose = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdSelectAll = nullptr;   // nullptr when the window has none
    QPushButton *cmdDeselectAll = nullptr; // nullptr when the window has none
    QStatusBar *StatusBar1 = nullptr;
    QProgressBar *proGauge = nullptr;
    QToolButton *sQuestion = nullptr;      // nullptr when the window has no report information
    QToolButton *sWarning = nullptr;
    SectionFonts Fonts;

    // The grid's rows.
    db::Query &gridQuery() const { return *m_grid; }
    // Where "Print / Preview" sends the report; the report setup asks first unless a caller (a
    // test) decides.
    report::PrintOptions ReportOutput;
    // The last report printed (its pages stay readable).
    const report::PrintJob *lastJob() const { return m_lastJob.get(); }

    void chkNameClick();
    void chkClientIDClick();
    void txtSearchChange();
    void cmdSelectAllClick();
    void cmdDeselectAllClick();
    // Builds the work data and prints a statement per chosen person; a window whose report is
    // laid out elsewhere runs its own.
    virtual void cmdPrintClick();
    void sQuestionClick();
    void sWarningClick();

    // The persons chosen in the grid, in grid order (the current row when none is selected).
    QList<PersonKey> selectedPersons() const;

    // The page furniture, for the body: the report header of the persons, the broker block of
    // the person's agent, the disclaimer, and the page-break test that repeats the body header.
    // A window whose header or broker block reads differently prints its own.
    virtual void PrintReportHeader(report::Report &r, const QList<StatementPerson> &persons);
    virtual void PrintBrokerInfo(report::Report &r, const StatementPerson &person);
    void PrintDisclaimer(report::Report &r, bool atFoot);
    bool CheckForNewPage(report::Report &r, int needed, bool repeatHeader);

protected:
    // Asks what the run needs beyond the persons (a pick list of their holdings) before anything
    // is read; false ends the run with nothing printed.
    virtual bool beforePrint(const QList<PersonKey> &chosen) { Q_UNUSED(chosen); return true; }
    // The broker-dealer read for the run.
    const BrokerDealer &broker() const { return m_broker; }
    // Places a panel of the window's own options between the grid and the quick search.
    void addOptions(QWidget *panel);
    // The grid's SQL: clients only, or every person when the setup includes dependents, by name
    // or by number. The constructor loads the grid, before a derived window's override exists:
    // a window chooses its persons through the setup.
    virtual QString gridSql(bool byClientId) const;
    // Builds what the report reads for the chosen persons (before the report setup).
    virtual void buildWorkData(const QList<PersonKey> &persons) { Q_UNUSED(persons); }
    // Drops it again, whatever the run's end.
    virtual void closeWorkData() {}
    // The persons one statement is about (the chosen ones, one statement each by default).
    virtual QList<QList<PersonKey>> statements(const QList<PersonKey> &chosen) const;
    // The body of one statement, between the broker block and the disclaimer.
    virtual void printBody(report::Report &r, const QList<StatementPerson> &persons) = 0;
    // The body's column headings, printed again on each page a body goes on to.
    virtual void printBodyHeader(report::Report &r) { Q_UNUSED(r); }
    // The layout of the header and the broker block.
    virtual StatementLayout layout() const;

    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The window's stored settings (its section in the registry).
    ui::FormStorage &formStorage() const { return *m_storage; }
    // Runs a report with `options`; its pages stay readable through lastJob().
    void runJob(const report::PrintOptions &options, const std::function<void(report::Report &)> &body);
    // More controls: a panel above the grid, or one more below the quick search when the
    // controls stand right of the grid.
    void addTopPanel(QWidget *panel);
    void addSideControl(QWidget *control);

    // The disclaimer's date (today when the run started).
    QDate reportDate() const { return m_reportDate; }

private:
    AppContext &m_ctx;
    StatementSetup m_setup;
    std::unique_ptr<db::Query> m_grid;
    bool m_includesDependents = false;
    db::DataSetModel *m_gridModel = nullptr;
    class QVBoxLayout *m_layout = nullptr;
    class QVBoxLayout *m_side = nullptr;
    ui::FormStorage *m_storage = nullptr;
    std::unique_ptr<report::PrintJob> m_lastJob;
    QDate m_reportDate;
    BrokerDealer m_broker;
    bool m_shown = false;

    void reloadGrid(bool byClientId);
    void printStatements(report::Report &r, const QList<QList<PersonKey>> &statements);
};

} // namespace reportcenter
