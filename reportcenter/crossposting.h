#pragma once

// "Cross Posting Report": for one product kind at a time, the trades of one representative in date
// order across the chosen clients, kept to the chosen product types and companies: who traded a
// given kind of security with a given company.

#include "reportcenter/blotterwindow.h"

namespace reportcenter {

class TfrmCrossPost : public BlotterWindow
{
    Q_OBJECT
public:
    explicit TfrmCrossPost(AppContext &ctx, QWidget *parent = nullptr);

    QRadioButton *chkStocks = nullptr, *chkVann = nullptr, *chkVLife = nullptr;

    static QString Description();

protected:
    void printBody(report::Report &r) override;
    void htmlBody(report::Report &r) override;

private:
    TradeKind chosenKind() const;
    TradeRun runOf(TradeKind kind) const;
    TradeLayout layoutOf(TradeKind kind, bool html) const;
};

} // namespace reportcenter
