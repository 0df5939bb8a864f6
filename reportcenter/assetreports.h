#pragma once

// "Asset Reports": everything one client holds, with the dependents or employees the agent picks,
// in one of three styles ("Combined Asset", "Detailed Investment", "Investment Performance").
// The agent picks the client, the dependents, the kinds to print and, for the first style,
// whether its third column shows the owner or the registration; "&Print / Preview" builds the
// work tables for that selection and prints them through the report kit.
//
// The window keeps its placement, the six kinds and the width of the dependents list in the
// registry under "Asset Reports".

#include <memory>

#include <QWidget>

#include "platform/report/printjob.h"
#include "reportcenter/assetreportlayout.h"

class AppContext;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QStatusBar;
class QTableView;

namespace db {
class DataSetModel;
class Query;
} // namespace db
namespace ui {
class FormStorage;
}

namespace reportcenter {

class TfrmAssetRpts : public QWidget
{
    Q_OBJECT
public:
    // Shows the database's message and makes no window when the broker-dealers cannot be read.
    static TfrmAssetRpts *create(AppContext &ctx, QWidget *owner);
    ~TfrmAssetRpts() override;

    QTableView *ClientGrid = nullptr;
    QTableView *dependentGrid = nullptr;
    QGroupBox *dependentGroup = nullptr;
    QPushButton *cmdSelectAll = nullptr, *cmdNoDependents = nullptr;
    QComboBox *CBReportStyle = nullptr;
    QPushButton *cmdPrint = nullptr, *cmdClose = nullptr;
    QRadioButton *chkName = nullptr, *chkClientID = nullptr;
    QLineEdit *txtSearch = nullptr;
    QCheckBox *cbPolicy = nullptr, *cbAnnuity = nullptr, *cbStock = nullptr, *cbVann = nullptr, *cbVlife = nullptr,
              *cbOassets = nullptr;
    QRadioButton *rbOwner = nullptr, *rbRegistration = nullptr;   // "Print Option"
    QStatusBar *StatusBar1 = nullptr;

    // Where "&Print / Preview" sends the report; the report setup asks first unless a caller (a
    // test) decides.
    report::PrintOptions ReportOutput;
    // The last report printed (its pages stay readable).
    const report::PrintJob *lastJob() const { return m_lastJob.get(); }
    // The sums of the last build.
    const AssetTotals &totals() const { return m_totals; }

    // The client current in the list (0 when the list is empty) and the dependents chosen for it.
    int currentClientId() const;
    QList<int> selectedDependents() const;
    // The check box of a kind.
    QCheckBox *kindBox(AssetKind kind) const;

    void cmdPrintClick();
    void cmdSelectAllClick();
    void cmdNoDependentsClick();
    void chkNameClick();
    void chkClientIDClick();
    void txtSearchChange();
    // Builds the work tables and sums and reads back what the report prints.
    AssetReportContent BuildReportData();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TfrmAssetRpts(AppContext &ctx, QWidget *owner);

    AppContext &m_ctx;
    std::unique_ptr<db::Query> m_clients;
    std::unique_ptr<db::Query> m_dependents;
    db::DataSetModel *m_clientModel = nullptr;
    db::DataSetModel *m_dependentModel = nullptr;
    QSplitter *m_splitter = nullptr;
    ui::FormStorage *m_storage = nullptr;
    std::unique_ptr<report::PrintJob> m_lastJob;
    AssetTotals m_totals;
    bool m_shown = false;
    int m_keptDependentsWidth = 0;

    void reloadClients(bool byClientId);
    void reloadDependents();
    void restoreSettings();
    void restoreDependentsWidth();
    void saveSettings();
};

} // namespace reportcenter
