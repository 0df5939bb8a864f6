#pragma once

// The window every compliance blotter is: pick lists of clients (and, where the blotter has them,
// of product types and companies) with a quick search, the product kinds, the transaction dates,
// the representative, the section fonts, "&Print / Preview", "&Email.." and "&Close", and a
// status bar with a gauge. A blotter says which parts it has and prints its own body:
//
//   class TfrmTradeBlotter : public BlotterWindow
//   {
//       void printBody(report::Report &r) override;   // paper
//       void htmlBody(report::Report &r) override;    // the e-mailed HTML
//   };
//
// Every run checks first that a representative is chosen and that both dates can be read (a date
// typed wrongly is refused, never taken as today while the header shows what was typed), rebuilds
// the selection lists from the grids, and refuses to start while another run is going; the window
// cannot be closed during a run.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/report/document.h"
#include "platform/report/printjob.h"
#include "reportcenter/blotter.h"

class AppContext;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QToolButton;
class QVBoxLayout;

namespace ui {
class FormStorage;
}

namespace reportcenter {

struct BlotterWindowSetup
{
    QString title;                    // caption and report title
    QString statusTitle;              // at rest in the status bar (title + " [Quorvin Software]")
    QString section;                  // where the window keeps its settings
    bool productTypes = false;        // the "Products to Include" grid over PTYPE
    bool companies = false;           // the "Companies to Include" grid over COMPANY
    QString clientUnselectCaption = QStringLiteral("&Unselect All");
    QStringList companyCaptions = {QStringLiteral("Sele&ct All"), QStringLiteral("Unsel&ect All")};
    QString kindsTitle = QStringLiteral("Products");
    QStringList kinds;                // the product kinds' captions
    bool oneKind = false;             // radio buttons instead of check boxes
    QString fromDefault;
    QString toDefault;
    QString datesTitle = QStringLiteral("Transaction Dates");
    bool storeDates = true;           // the date edits' texts are kept for the next opening
    bool storeKinds = false;          // and the product kinds
    bool storeFonts = false;          // and the section fonts
};

class BlotterWindow : public QWidget
{
    Q_OBJECT
public:
    BlotterWindow(AppContext &ctx, const BlotterWindowSetup &setup, QWidget *parent = nullptr);
    ~BlotterWindow() override;

    AppContext &context() const { return m_ctx; }

    // ---- controls ----
    QListWidget *gridClients = nullptr;
    QPushButton *cmdClientSelectAll = nullptr, *cmdClientUnSelectAll = nullptr;
    QListWidget *prodGrid = nullptr;          // null when the blotter has none
    QPushButton *cmdProductSelectAll = nullptr, *cmdProductUnSelectAll = nullptr;
    QListWidget *companyGrid = nullptr;       // null when the blotter has none
    QPushButton *cmdCompanySelectAll = nullptr, *cmdCompanyUnselectAll = nullptr;
    QLineEdit *txtSearchName = nullptr;
    QList<QCheckBox *> kindBoxes;             // check boxes, or
    QList<QRadioButton *> kindButtons;        // radio buttons when one kind is printed at a time
    QLineEdit *dateStart = nullptr, *dateEnd = nullptr;
    QComboBox *cboRep = nullptr;
    QComboBox *cboFSettings = nullptr;
    QLabel *lblFont = nullptr;
    QToolButton *cmdChangeFont = nullptr;
    QPushButton *cmdPrint = nullptr, *cmdEmail = nullptr, *cmdClose = nullptr;
    QStatusBar *StatusBar = nullptr;
    QProgressBar *proGauge = nullptr;
    QLabel *statusText = nullptr;             // panel 1

    // Where Print / Preview sends the report; by default the kit's setup dialog asks.
    report::PrintOptions PrintOutput;
    // The pages of the last printed run (tests read them).
    report::Document LastDocument;
    // Picks the font of "Change Font"; the platform's font dialog unless a test replaces it.
    std::function<std::optional<QFont>(const QFont &current, QWidget *parent)> ChooseFont;
    // Sends the HTML file of an e-mail run: the Report Center's e-mail dialog unless a test
    // replaces it. Returns false when the report did not go out.
    std::function<bool(BlotterWindow &window, const std::function<void(report::Report &)> &body)> SendEmail;

    BlotterFonts Fonts;

    // Selection lists, rebuilt from the grids at the start of every run.
    NameList SelectedClients;
    NameList SelectedProductTypes;
    NameList SelectedCompanies;

    // The handlers.
    void cmdPrintClick();
    void cmdEmailClick();
    void cboFSettingsChange();
    void cmdChangeFontClick();
    void txtSearchNameChange();
    void BuildLists();
    void ShowFontSample();

    // The representative chosen (empty: none) and its agent number.
    QString rep() const;
    QString repNo() const;
    // The date range of the run; set by a run's checks.
    QDate fromDate() const { return m_from; }
    QDate toDate() const { return m_to; }
    // The header of this window's report.
    BlotterHeader header() const;
    bool running() const { return m_running; }
    // Whether the product kind at `index` is to be printed.
    bool kindChosen(int index) const;

    // The HTML report as the e-mail run writes it, into `fileName` (tests). False when the run's
    // checks refused it.
    bool writeHtml(const QString &fileName);

protected:
    // The whole printed report and the whole HTML report.
    virtual void printBody(report::Report &r) = 0;
    virtual void htmlBody(report::Report &r) = 0;
    // Header right column on paper.
    virtual double headerRightTab() const { return 10.25; }
    // Whether the report names clients by their tax ids (the e-mail's protection depends on it).
    virtual bool carriesTaxIds() const { return true; }

    // Gauge and status text of the window.
    void setStatus(const QString &text);
    // The progress gauge over a run of `rows` steps, and one step of it.
    void startGauge(int rows);
    void stepGauge();
    void restStatus();
    // The window's pick-list panel and its settings column, for a blotter's own additions.
    QVBoxLayout *settingsColumn() const { return m_settingsColumn; }
    ui::FormStorage *storage() const { return m_storage; }
    const BlotterWindowSetup &setup() const { return m_setup; }
    // Adds a group of the blotter's own to the settings column, above the font settings.
    void addSetting(QWidget *group);
    // Runs `work` as a run of this window (checks, selection lists, running flag).
    bool startRun();
    void endRun();

    void closeEvent(QCloseEvent *event) override;

private:
    AppContext &m_ctx;
    BlotterWindowSetup m_setup;
    ui::FormStorage *m_storage = nullptr;
    QVBoxLayout *m_settingsColumn = nullptr;
    QDate m_from;
    QDate m_to;
    bool m_running = false;

    QListWidget *addPickList(QVBoxLayout *column, const QString &title, const QString &sql, const QString &field,
                             const QString &selectCaption, const QString &unselectCaption, QPushButton **selectAll,
                             QPushButton **unselectAll);
    QWidget *m_fontGroup = nullptr;
    bool readDates();
    void restoreSettings();

protected:
    // Keeps what the setup says is kept; a blotter adds its own values after calling it.
    virtual void saveSettings();
};

// Fills `list` with `values` (multi-selection).
void fillPickList(QListWidget *list, const QStringList &values);
// The texts of the selected rows of a pick list, as a selection list.
void buildNameList(const QListWidget *list, NameList &names);
// Moves the current row of `list` to the first row that begins with `text`, ignoring case; the
// selection stays as it is, and nothing moves when no row matches.
void quickSearch(QListWidget *list, const QString &text);

} // namespace reportcenter
