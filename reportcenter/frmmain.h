#pragma once

// "Report Center": the window from which the agent opens every report of the Report Center. Two
// icon lists ("Standard Reports" and "Compliance Reports") and a "&Reports" menu open the same
// reports. A report window is an ordinary top-level window owned by the Report Center; it exists
// at most once, and while it is open its menu item is disabled (opening it again brings it to the
// front). Closing the Report Center closes its reports first.
//
// The Report Center also owns the state its reports share (reportcenterglobals.h): it fills it
// when it is made and empties it when it closes.
//
// Reports whose window is not part of the program yet keep their icon and menu item, disabled,
// and say so in their hint. A report window joins by its opener in reportwindows.cpp:
//
//   case ReportId::AssetAllocation:
//       return [](TfrmMain &rc) -> QWidget * { return new TfrmAssetAlloc3(rc.context(), &rc); };
//
// (a modal one runs its dialog in the opener and returns nullptr).

#include <functional>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class AppContext;
class QAction;
class QActionGroup;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTabWidget;

namespace reportcenter {

// The reports the Report Center opens, in the order of its "&Reports" menu.
enum class ReportId {
    YTDReport,
    AssetAllocation,
    PortfolioEvaluation,
    VariableAnnuityUpdate,
    TransactionBlotter,
    TaxQualificationReport,
    VariableLifeUpdate,
    ClientList,
    AssetReports,
    InsuranceReports,
    JointAssetAllocation,
    FundComparison,
    TradeBlotter,
    BrokersBook,
    CrosspostingReport,
    CheckReceipts,
    EmailSetup,
};

class TfrmMain;

// Opens one report: a modeless report returns its new window (owned by the Report Center, not
// yet shown); a modal one shows and frees its dialog and returns nullptr.
using ReportOpener = std::function<QWidget *(TfrmMain &rc)>;

// The opener of `id` in this program; empty while its window is not built.
ReportOpener builtReportOpener(ReportId id);
// Whether `id` opens a modeless window (one at a time, its menu item disabled while it is open).
bool isModelessReport(ReportId id);

class TfrmMain : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmMain(AppContext &ctx, QWidget *parent = nullptr);
    ~TfrmMain() override;

    AppContext &context() const { return m_ctx; }

    QTabWidget *PageControl1 = nullptr;
    QListWidget *lstRpts = nullptr;
    QListWidget *lstCompliance = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QMenuBar *MainMenu1 = nullptr;

    QMenu *ReportCenterMenu1 = nullptr, *Reports1 = nullptr, *ComplianceReports1 = nullptr, *View1 = nullptr,
          *Help1 = nullptr;
    // "Report Center &Menu"
    QAction *ReportSetup1 = nullptr, *EmailSetup1 = nullptr, *Exit1 = nullptr;
    // "&Reports"
    QAction *YTDReport1 = nullptr, *AssetAllocation1 = nullptr, *PortfolioEvaluation1 = nullptr,
            *VariableAnnuityUpdate1 = nullptr, *TransactionBlotter1 = nullptr, *TaxQualificationReport1 = nullptr,
            *VariableLifeUpdate1 = nullptr, *ClientList1 = nullptr, *AssetReports1 = nullptr,
            *InsuranceReports1 = nullptr, *JointAssetAllocation1 = nullptr, *FundComparison1 = nullptr,
            *PortfolioSummary1 = nullptr, *TradeBlotter1 = nullptr, *BrokersBook1 = nullptr,
            *CrosspostingReport1 = nullptr, *mnuCheckReceipts = nullptr;
    // "&View"
    QAction *LargeIcons1 = nullptr, *SmallIcons1 = nullptr, *List1 = nullptr;
    // "&Help"
    QAction *About1 = nullptr;

    // The menu item of a report (its "open" flag for a modeless one).
    QAction *reportItem(ReportId id) const;
    // The open window of a modeless report; nullptr when none is open.
    QWidget *reportWindow(ReportId id) const { return m_open.value(id); }
    // Why the report cannot be opened (empty when it can).
    QString unavailableReason(ReportId id) const;

    // Replaces the opener of a report (tests); an empty one makes the report unbuilt.
    void setReportOpener(ReportId id, ReportOpener opener);

    // Runs the opener of `id`: a modeless report already open comes to the front.
    void openReport(ReportId id);

    // The handlers, as the Part names them.
    void YTDReport1Click() { openReport(ReportId::YTDReport); }
    void AssetAllocation1Click() { openReport(ReportId::AssetAllocation); }
    void PortfolioEvaluation1Click() { openReport(ReportId::PortfolioEvaluation); }
    void VariableAnnuityUpdate1Click() { openReport(ReportId::VariableAnnuityUpdate); }
    void TransactionBlotter1Click() { openReport(ReportId::TransactionBlotter); }
    void TaxQualificationReport1Click() { openReport(ReportId::TaxQualificationReport); }
    void VariableLifeUpdate1Click() { openReport(ReportId::VariableLifeUpdate); }
    void ClientList1Click() { openReport(ReportId::ClientList); }
    void AssetReports1Click() { openReport(ReportId::AssetReports); }
    void InsuranceReports1Click() { openReport(ReportId::InsuranceReports); }
    void JointAssetAllocation1Click() { openReport(ReportId::JointAssetAllocation); }
    void FundComparison1Click() { openReport(ReportId::FundComparison); }
    void TradeBlotter1Click() { openReport(ReportId::TradeBlotter); }
    void BrokersBook1Click() { openReport(ReportId::BrokersBook); }
    void CrosspostingReport1Click() { openReport(ReportId::CrosspostingReport); }
    void mnuCheckReceiptsClick() { openReport(ReportId::CheckReceipts); }
    void EmailSetup1Click() { openReport(ReportId::EmailSetup); }
    void About1Click();
    void ReportSetup1Click();
    void Exit1Click();

    void lstRptsDblClick();
    void lstComplianceDblClick();
    void LargeIcons1Click();
    void SmallIcons1Click();
    void List1Click();

    // The IRA or plan type named by `code`; "error" for a code not in the table.
    static QString IraTypeText(const QString &code);
    // The hint over the item at `position` of each list.
    static QString lstRptsInfoTip(int position);
    static QString lstComplianceInfoTip(int position);

    // Room for the icons of every standard report (the main window's frame sizes a child window by
    // its hint).
    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext &m_ctx;
    QActionGroup *m_viewGroup = nullptr;
    QHash<ReportId, ReportOpener> m_openers;
    QHash<ReportId, QPointer<QWidget>> m_open;
    // The list items that open each report.
    QHash<ReportId, QListWidgetItem *> m_listItems;

    void createMenus();
    void createLists();
    void setViewStyle(int style);
    void updateReportState(ReportId id);
    void openListItem(QListWidget *list, QListWidgetItem *item);
};

} // namespace reportcenter
