#pragma once

// Checks and certificates that pass through the agency for a product: a PCRD row per receipt or
// disbursement, keyed by the product's key, the date received and the time of its last save.
//
// TfmPaymentEdit ("Cash Receipt/Disbursement") is the dialog of one record; it writes no table.
// EditReceipt runs it for an add (Tag 1) or a change (Tag 2) of a dataset's current row and
// posts what was typed: the receipts view, the receipts tool window and the Control Center's
// quick add all save a record through it.

#include <optional>

#include <QDate>
#include <QDialog>
#include <QStringList>

#include "platform/db/currency.h"
#include "platform/db/datasetmodel.h"

class QBoxLayout;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace db {
class Database;
class DataSet;
} // namespace db

class AppContext;

class TfmPaymentEdit : public QDialog
{
    Q_OBJECT
public:
    // The "How Sent" choices are MAILLIST's names, in table order.
    explicit TfmPaymentEdit(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmPaymentEdit() override;

    QLabel *Heading = nullptr;
    QDateEdit *DateReceived = nullptr;
    QLineEdit *PaymentAmount = nullptr;
    QLineEdit *EditSentTo = nullptr;
    QToolButton *SentToBtn = nullptr;
    QDateEdit *EditDateSent = nullptr;
    QComboBox *CBHowSent = nullptr;
    QLineEdit *EditCheckNo = nullptr;
    QLineEdit *EditCommissionAmt = nullptr;
    QPushButton *OkBtn = nullptr, *CancelBtn = nullptr;

    // The amounts as typed ("$1,234.50", "1234.5", empty: 0); nullopt when the text is no amount.
    static std::optional<db::Currency> amountOf(const QString &text);
    // "How Sent": the selected entry's text; empty when none is selected.
    QString howSent() const;
    // The "Sent To" button: the company names' lookup-list editor; its chosen entry becomes the text.
    void SentToBtnClick();

    void accept() override;

private:
    AppContext &m_ctx;
};

// The product a record belongs to.
struct ReceiptOwner
{
    int clientId = 0;
    int dependentId = 0;
    int sequenceNo = 0;
    int fileType = 0; // the product kind: 1 policy ... 5 variable life
    QString number;   // the product's account number
};

// Writes the dialog's values into `pcrd` and posts: Tag 1 a new row of `owner` (not posted, by
// `userName`), Tag 2 the current row. DateEntered is now on every save. A refused post is thrown
// with the row cancelled.
void PostReceipt(db::DataSet &pcrd, int tag, const ReceiptOwner &owner, const TfmPaymentEdit &dialog,
                 const QString &userName);

// The record dialog over `pcrd` for an add (Tag 1) or a change of its current row (Tag 2), with
// `heading` at its top; after "&Save" the record is posted. A change without records says so and
// opens nothing. True when a record was saved; a database error is shown over `parent`.
bool EditReceipt(AppContext &ctx, QWidget *parent, db::DataSet &pcrd, int tag, const ReceiptOwner &owner,
                 const QString &heading);

// The columns of a grid of PCRD rows, "Date Recv." to "Last Changed", with the commission's
// column under `commissionTitle`.
QList<db::DataSetModel::Column> ReceiptGridColumns(const QString &commissionTitle);
// Points `grid` at `model`: whole rows, one at a time, nothing edited in place, the columns as
// wide as `widths` (empty: the widths of ReceiptGridColumns).
void ShowReceiptGrid(QTableView *grid, db::DataSetModel *model, const QList<int> &widths = {});

// The bold, centred top line of a record dialog, added to `layout`.
QLabel *AddDialogHeading(QWidget *dialog, QBoxLayout *layout);
