#pragma once

// "Policy Commission/Premium Update": quick entry of the premium payments received on insurance
// policies. The agent types an account number, the list of every client's policies goes to the
// nearest one, and "&OK" records a payment of it (TfmPolicyUpdateEdit) while the policy's mode,
// premiums and current value can be corrected. "&Show Payments" shows the policy's payments,
// which are changed and deleted there. The date of the last payment entered is proposed for the
// next one.
//
// Modal; kept under "PolicyPremiumUpdateWindow": the placement, the width of the payments panel
// and the height of its buttons.

#include <QDate>
#include <QDialog>

#include "platform/db/table.h"

class AppContext;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableView;

namespace db {
class DataSetModel;
}
namespace ui {
class FormStorage;
}
namespace products {
class EqualButtonBar;
class InsuredGridModel;
} // namespace products

class TfmPolicyUpdate : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *StorageSection = "PolicyPremiumUpdateWindow";

    explicit TfmPolicyUpdate(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmPolicyUpdate() override;

    db::Table DBclient, DBdepend; // the insured's names
    db::Table DBpolicy;           // every policy, by account number
    db::Table DBppay;             // the payments of the current policy

    QLineEdit *EditNumber = nullptr;
    QCheckBox *ShowDeposits = nullptr;
    QSplitter *Splitter = nullptr;
    QTableView *DBGridPolicies = nullptr;
    QWidget *PanelPayments = nullptr;
    QTableView *DBGridPayments = nullptr;
    products::EqualButtonBar *ButtonPanel = nullptr;
    QPushButton *EditBtn = nullptr, *DeleteBtn = nullptr, *OkBtn = nullptr, *CloseBtn = nullptr;
    products::InsuredGridModel *PolicyModel = nullptr;
    db::DataSetModel *PaymentModel = nullptr;

    // The proposed date of the next new payment: today at first, then the date received of the
    // last payment dialog closed with OK.
    QDate LastPaymentDate;

    // The insured of a policy: the person's "Last, First MI" (the company when both names are
    // empty); "Unknown" when the person is missing.
    QString insuredOf(int clientId, int dependentId);

    // Tag 1 ("&OK") a new payment of the current policy, 2 ("&Edit") a change of its current one.
    void PaymentClick(int tag);
    void DeleteBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void done(int result) override;

private:
    void numberChanged(const QString &text);
    void focusChanged(QWidget *now);

    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;
    bool m_panelSized = false; // the payments panel has its width (stored, or given once)
};

// The name of a person row as the premium update shows it: "Last, First MI" when the last and
// first names are not both empty, otherwise the company.
QString PolicyInsuredName(const QString &last, const QString &first, const QString &mi, const QString &company);
