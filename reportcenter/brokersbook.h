#pragma once

// "Broker's Book": the trades of one representative for the chosen clients over a date range, by
// date across all of them, stocks and funds, variable annuities and variable life each in a
// section of its own, in ten columns (no CUSIP or fund code; a contract's own product type).

#include "reportcenter/blotterwindow.h"

namespace reportcenter {

class TfrmBrokersBook : public BlotterWindow
{
    Q_OBJECT
public:
    explicit TfrmBrokersBook(AppContext &ctx, QWidget *parent = nullptr);

    QListWidget *clientGrid = nullptr;    // the client pick list
    QLineEdit *txtNameSearch = nullptr;   // its quick search
    QCheckBox *chkStocks = nullptr, *chkVann = nullptr, *chkVLife = nullptr;

    static QString Description();

protected:
    void printBody(report::Report &r) override;
    void htmlBody(report::Report &r) override;

private:
    TradeRun runOf(TradeKind kind) const;
    TradeLayout layout() const;
};

} // namespace reportcenter
