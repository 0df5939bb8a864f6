#pragma once

// The printed asset report in its three styles: the page header, the client with the
// broker-dealer and agent, the chosen dependents, a section per ticked kind with its rows and
// subtotal, the total of all kinds and the disclaimer at the foot of the last page. Everything it
// prints comes in one plain record, so that the layout is checked without a window.

#include <array>
#include <functional>

#include <QDate>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include "platform/db/currency.h"
#include "reportcenter/assetreportdata.h"
#include "reportcenter/statementpage.h"

namespace report {
class Report;
}

namespace reportcenter {

// The styles, by their position in the window's list.
enum class AssetReportStyle { CombinedAsset = 0, DetailedInvestment = 1, InvestmentPerformance = 2 };
// What "Combined Asset" shows in its third column of holdings: the owner or the registration.
enum class AssetPrintOption { Owner = 0, Registration = 1 };

// "Combined Asset", "Detailed Investment", "Investment Performance".
QString assetStyleName(AssetReportStyle style);
// Portrait for "Combined Asset", landscape for the two others.
QPageLayout::Orientation assetStyleOrientation(AssetReportStyle style);

// Money as the report prints it: "$1,234.50", "$.00".
QString AssetMoneyText(db::Currency value);

// A chosen dependent's LCLIENT columns that the dependents block prints.
struct AssetDependent
{
    int DependentID = 0;
    QString SearchName;
    QString Relationship;
    QString SSN;
    QString PreferredPhone;
    QString PreferredPhoneName;
    QDate DOB;
};

struct AssetReportContent
{
    AssetReportStyle style = AssetReportStyle::CombinedAsset;
    AssetPrintOption printOption = AssetPrintOption::Owner;
    std::array<bool, AssetKindCount> printed {true, true, true, true, true, true}; // by kind
    StatementPerson client;
    StatementAgent agent;
    BrokerDealer broker;
    int selectedDependents = 0;          // decides the DID column and the dependents block
    QList<AssetDependent> dependents;
    std::array<QList<AssetRow>, AssetKindCount> rows;
    AssetTotals totals;
    // What was put into a holding (Investment Performance), read as its row prints.
    std::function<db::Currency(AssetKind, const AssetRow &)> invested;
    QStringList disclaimer;
    QDate today;
};

// The whole report, from the first page header to the disclaimer, on a page with the margins
// left 0.5, top 1.0, right 0.5 and bottom 0.75 inches (set here).
void PrintAssetReport(report::Report &r, const AssetReportContent &content);

// The chosen dependents' rows of LCLIENT, in the order the database gives them.
QList<AssetDependent> readAssetDependents(db::Database &clientData, int clientId, const QList<int> &dependents);

} // namespace reportcenter
