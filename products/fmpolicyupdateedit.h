#pragma once

// "Policy Update": one premium payment of a policy (a PPAY row) with the policy's premium settings
// beside it. The caller binds the dialog to its policy row (in edit state) and its payments, sets
// the Tag (1 a new payment, 2 a change of the current one) and the first values, and shows it
// modally. "&OK" saves the policy's settings and then the payment, each on its own: an error of
// one is shown and does not keep the other from being saved; the dialog closes all the same.
// "&Cancel" drops the changes of the policy row.

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class DataSet;
class Table;
} // namespace db
namespace ui {
class DBComboBox;
class DBDateEdit;
class DBEdit;
} // namespace ui

class TfmPolicyUpdateEdit : public QDialog
{
    Q_OBJECT
public:
    // `policy`: the policy row, in edit state; `payments`: its PPAY rows.
    TfmPolicyUpdateEdit(db::Table &policy, db::DataSet &payments, QWidget *parent = nullptr);
    ~TfmPolicyUpdateEdit() override;

    int Tag = 1;

    QLabel *Heading = nullptr;
    QLabel *Issued = nullptr;
    QDateEdit *DateReceived = nullptr;
    QLineEdit *PaymentAmount = nullptr;
    ui::DBEdit *ModalPremium = nullptr, *AnnualPremium = nullptr, *CurrentValue = nullptr;
    ui::DBComboBox *Mode = nullptr;
    ui::DBDateEdit *AsOf = nullptr;
    QPushButton *OkBtn = nullptr, *CancelBtn = nullptr;

    // Leaving "Mode": the annual premium from the modal premium, the additional sum and the mode.
    void ModeExit();
    void OkBtnClick();
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    db::Table &m_policy;
    db::DataSet &m_payments;
};
