#pragma once

// What the two asset allocation windows share: the "Include" boxes that choose the product
// families, the "Graph" group with "Display Graph" and "Graph Options", and the statement body:
// the holdings by investment class, each with its rows, class total and share, the grand total
// with "100%", then the allocation graph. The windows differ in the persons a statement is about,
// whether inactive products count, and where the body may break to a new page.
//
// Both keep their settings under "JntAssetAllocFrm": the four product boxes other than "Other
// Assets", the search option, the section fonts and the graph options.

#include <vector>

#include <QStringList>

#include "platform/db/currency.h"
#include "reportcenter/assetallocation.h"
#include "reportcenter/statementwindow.h"

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace reportcenter {

class AssetAllocationWindow : public StatementWindow
{
    Q_OBJECT
public:
    AssetAllocationWindow(AppContext &ctx, QWidget *owner, const StatementSetup &setup, const QString &otherAssetsName);

    QGroupBox *grpInclude = nullptr;
    QCheckBox *chkStocks = nullptr;     // "Mutual Funds"
    QCheckBox *chkVann = nullptr;       // "Variable Annuities"
    QCheckBox *chkFann = nullptr;       // "Fixed Annuities"
    QCheckBox *chkVLife = nullptr;      // "Variable Life"
    QCheckBox *chkOAssets = nullptr;    // "Other Assets"
    QGroupBox *grpGraph = nullptr;
    QCheckBox *chkShowGraph = nullptr;  // "Display Graph"
    QPushButton *cmdGraphModify = nullptr;

    // The graph options as stored (ten lines, reportgraphs.h).
    QStringList strChart;

    // What the last print run found: the classes in print order with their shares ("12.50"), as
    // the graph reads them, and the grand total.
    QStringList ClassNames;
    QStringList ClassShares;
    db::Currency GrandTotal;
    const std::vector<allocation::Holding> &holdings() const { return m_holdings; }

    void cmdGraphModifyClick();
    allocation::Include included() const;

protected:
    // Where the body may go on to a new page.
    enum class BreakPoint { BeforeClass, AfterRow, BeforeClassTotal, BeforeGrandTotal };
    virtual void pageCheck(report::Report &r, BreakPoint where) = 0;
    // The persons whose holdings the statement takes, for the `chosen` ones of the grid.
    virtual QList<PersonKey> reportedPersons(const QList<PersonKey> &chosen) const = 0;
    virtual allocation::Status productStatus() const = 0;

    void buildWorkData(const QList<PersonKey> &persons) override;
    void printBody(report::Report &r, const QList<StatementPerson> &persons) override;
    // The column headings of the holdings.
    void printBodyHeader(report::Report &r) override;
    void closeEvent(QCloseEvent *event) override;

    // Ends the page with the disclaimer at its foot and starts the next (before the graph).
    void breakBeforeGraph(report::Report &r);
    // After a page break inside the body: the headings again and plain text.
    void repeatHeader(report::Report &r);

private:
    std::vector<allocation::Holding> m_holdings;
    QHash<qint64, QString> m_ownerNames;
    bool m_printed = false;

    void setColumnTabs(report::Report &r);
    void printClass(report::Report &r, const QString &className);
};

} // namespace reportcenter
