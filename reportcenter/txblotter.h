#pragma once

// "Transaction Blotter": a "Detailed Transactions List" of one product kind over a date range,
// grouped by person in the order of their names, limited to chosen transaction types, chosen
// persons and, when asked, the holdings of one agent. Each person's block carries a header with
// the person's name and the column titles; it is printed once the block's rows are known, at the
// place kept for it above them, and again above the rows that go on to a new page.

#include <optional>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/db/currency.h"
#include "platform/report/document.h"
#include "platform/report/printjob.h"
#include "reportcenter/blotter.h"

class AppContext;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace ui {
class FormStorage;
}

namespace reportcenter {

struct TxPerson
{
    int clientId = 0;
    int dependentId = 0;
    QString searchName;
};

struct TxLine
{
    QString number;
    QString company;
    QString productType;
    double units = 0;
    double price = 0;
    db::Currency amount;     // units x price
    QDate date;
};

// Every person with a transaction of the kind in the range (both days included), in the order of
// their names, each once.
QList<TxPerson> transactionPersons(db::Database &clientData, TradeKind kind, const QDate &from, const QDate &to);

// What a person's block lists: the transactions of the kind in the range, limited to `types`
// (bound one by one; nullopt: every type, also codes not in the list of types) and to holdings or
// accounts of `agent` (nullopt: any agent; compared exactly), in date order (account by account
// for the variable kinds).
QList<TxLine> personLines(db::Database &clientData, TradeKind kind, const TxPerson &person, const QDate &from,
                          const QDate &to, const std::optional<QStringList> &types,
                          const std::optional<QString> &agent);

QString txUnitsText(double units, TradeKind kind);   // "###0.0000" for stocks, "#,##0.0000" for the others
QString txMoneyText(double value);                   // "$1,234.50", "-$125.00"

class TfrmTransBlotter : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmTransBlotter(AppContext &ctx, QWidget *parent = nullptr);
    ~TfrmTransBlotter() override;

    QLineEdit *StartDate = nullptr, *EndDate = nullptr;
    QRadioButton *chkStocks = nullptr, *chkVann = nullptr, *chkVLife = nullptr;
    QCheckBox *chkSeperate = nullptr;
    QTableWidget *gridTxTypes = nullptr;
    QPushButton *cmdSelectAll = nullptr, *cmdDeselectAll = nullptr;
    QListWidget *gridClients = nullptr;
    QPushButton *cmdSelectAllClients = nullptr, *cmdDeSelectAllClients = nullptr;
    QLineEdit *txtSearch = nullptr;
    QCheckBox *chkUseAgent = nullptr;
    QComboBox *cboAgentLookup = nullptr;
    QPushButton *cmdPrint = nullptr, *cmdClose = nullptr;

    // Where Print / Preview sends the report; by default the kit's setup dialog asks.
    report::PrintOptions PrintOutput;
    // The pages of the last run (tests read them).
    report::Document LastDocument;

    void cmdPrintClick();
    void chkUseAgentClick();
    void txtSearchChange();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;
    NameList m_selected;
    QDate m_from, m_to;
    std::optional<QStringList> m_types;
    std::optional<QString> m_agent;
    bool m_running = false;

    TradeKind kind() const;
    bool readDates();
    void printBody(report::Report &r);
    void printReportHeader(report::Report &r);
    void setSectionTabs(report::Report &r);
    void printPersonHeader(report::Report &r, const QString &name);
    void printPersonBlock(report::Report &r, const TxPerson &person, bool first);
};

} // namespace reportcenter
