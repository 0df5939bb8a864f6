#pragma once

// "Add Dividend" / "Add Capital Gain": one declared distribution of a stock or fund holding. The
// user gives its date, amount per share and the price it is reinvested at; the dialog shows the
// shares held on the eve of the date and the shares the distribution buys, and "&OK" stores the
// row in SDEPOSIT itself (a distribution paid out keeps its shares on the row but adds no money,
// and the share total leaves it out). A double-click on the dialog opens the calculator.

#include <QDate>
#include <QDialog>

class AppContext;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace db {
class DataSet;
}

class TfmDistributionEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TfmDistributionEdit(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmDistributionEdit() override;

    int Tag = 1; // 1 dividend, 2 capital gain
    int ClientID = 0;
    int DependentID = 0;
    int SequenceNo = 0;
    // The holding's row: its reinvestment options and current price start the dialog.
    void setHolding(db::DataSet *stock) { m_stock = stock; }

    QDateEdit *DistributionDate = nullptr;
    QComboBox *TxType = nullptr;
    QLineEdit *Description = nullptr, *AmountPerShare = nullptr, *PricePerShare = nullptr, *ShareBalance = nullptr,
              *Shares = nullptr;
    QCheckBox *Reinvest = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    QDate distributionDate() const;
    double amountPerShare() const;
    double price() const;
    double shareBalance() const { return m_shareBalance; }
    double shares() const;
    // The UniqueID of the row "&OK" stored; -1 before.
    qint64 storedId() const { return m_storedId; }

    // The share balance on the eve of the distribution date, read again.
    void RecalcShareBalance();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void showShares();

    AppContext &m_ctx;
    db::DataSet *m_stock = nullptr;
    double m_shareBalance = 0;
    qint64 m_storedId = -1;
    bool m_shown = false;
};
