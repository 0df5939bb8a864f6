#pragma once

// "Trade Blotter": every trade of one representative in date order across the chosen clients and
// product types, stocks and funds first, then variable annuity and variable life transactions,
// each kind in a section of its own.

#include "reportcenter/blotterwindow.h"

namespace reportcenter {

class TfrmTradeBlotter : public BlotterWindow
{
    Q_OBJECT
public:
    explicit TfrmTradeBlotter(AppContext &ctx, QWidget *parent = nullptr);

    QCheckBox *chkStocks = nullptr, *chkvann = nullptr, *chkVLife = nullptr;

    static QString Description();

protected:
    void printBody(report::Report &r) override;
    void htmlBody(report::Report &r) override;

private:
    TradeRun runOf(TradeKind kind) const;
    TradeLayout layoutOf(TradeKind kind, bool html) const;
};

} // namespace reportcenter
