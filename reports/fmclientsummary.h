#pragma once

// "Client Summary": a landscape statement of one household for the client: one person's
// demographics, the family members (or a group client's employees), the active products of the
// members the agent picks, section by section with their transactions, sub-accounts and totals,
// a grand total and a notice. Printed, previewed or written to PDF through the report setup.
//
//   TfmClientSummary dlg(ctx, clientScreen);
//   dlg.ClientID = 12;              // the client row the screen shows
//   dlg.exec();

#include <memory>

#include <QDialog>
#include <QList>
#include <QStringList>

#include "platform/report/printjob.h"
#include "reports/commissionwindow.h"

class AppContext;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace report {
class Report;
}
namespace ui {
class FormStorage;
}

class TfmClientSummary : public QDialog
{
    Q_OBJECT
public:
    explicit TfmClientSummary(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmClientSummary() override;

    // Set by the opener before showing: the client row the client screen shows, and whether it is
    // a group client (its dependents are employees).
    int ClientID = 0;
    int DependentID = 0;
    bool EnableGroup = false;

    QListWidget *MemberList = nullptr;
    RadioGroup RGProductSort;   // "Default", "Last Name, First Name", "Company, Product Date"
    QCheckBox *IncludeClient = nullptr, *IncludeDependents = nullptr, *IncludePolicy = nullptr,
              *IncludeStock = nullptr, *PrintAcctPlusFund = nullptr, *IncludeAnnuity = nullptr,
              *IncludeVanns = nullptr, *IncludeVlifes = nullptr, *IncludeOAssets = nullptr,
              *IncludeDeposits = nullptr, *PrintNotice = nullptr;
    QGroupBox *PanelFromThru = nullptr;   // "Tx. Date Range"
    // "From" and "Thru": typed dates with four-digit years; an empty one sets no bound.
    QLineEdit *DateEditFrom = nullptr, *DateEditThru = nullptr;
    QDoubleSpinBox *SELeftMargin = nullptr;   // "Shift Page Left/Right", inches
    QSpinBox *FooterFontSize = nullptr;       // "Notice Font Size"
    QPlainTextEdit *Memo1 = nullptr;          // the notice
    QPushButton *SelectAllBtn = nullptr, *DeselectAllBtn = nullptr, *PrintBtn = nullptr, *CloseBtn = nullptr;

    // Where Print sends the report; the report setup asks first unless a caller (a test) decides.
    report::PrintOptions ReportOutput;
    // The last report printed (its pages stay readable).
    const report::PrintJob *lastJob() const { return m_lastJob.get(); }

    void PrintBtnClick();
    void SelectAllBtnClick();
    void DeselectAllBtnClick();
    // The whole report onto `r`, from the options as they are now.
    void PrintReport(report::Report &r);

    // The notice's three lines before any are remembered.
    static QStringList defaultNotice();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;
    std::unique_ptr<report::PrintJob> m_lastJob;
    bool m_filled = false;
    bool m_saved = false;
    void setStockBox(bool checked);
    void setDepositsBox(bool checked);
    void setNoticeBox(bool checked);
    void restoreOptions();
    void saveOptions();
    QStringList noticeLines() const;
};

// Opens the summary for the client row the client screen shows (its number and group flag).
void ShowClientSummary(AppContext &ctx, QWidget *parent, int clientId, bool group);
