#pragma once

// "Check Receipts and Disbursement Blotter": for one representative, a date range, the chosen
// clients and companies and up to five product kinds, every check the office received for a
// client's product and sent on, kind by kind, in nine boxed columns under a shaded header.

#include "reportcenter/blotterwindow.h"

class QComboBox;

namespace reportcenter {

// The product kinds of the check blotter, in the order of their sections.
struct CheckKind
{
    int fileType;            // PCRD.FileType
    const char *table;       // the product table
    const char *title;       // the section title
    const char *processing;  // the status text while the section is read
};
const QList<CheckKind> &checkKinds();

struct CheckLine
{
    QDate received;
    QString customer;
    QString account;
    db::Currency amount;
    QString sentTo;
    QDate sent;
    QString checkNo;
    QString sendMethod;
    db::Currency commission;
};

// The column of the sort order's item: "Date Received" DateRecv, "Date Sent" DateSent,
// "Check Sent To" SentTo (the first for anything else).
QString SortFieldName(const QString &item);

// The checks of a kind sent from `from` to `to` (both days included; a check not yet sent is
// never listed), in the order of the sort item (`SortFieldName`), whose person is among `clients` and whose product
// is of one of `companies` and names `rep` exactly. `afterRow` runs after every check read.
void forEachCheck(db::Database &clientData, const CheckKind &kind, const QDate &from, const QDate &to,
                  const QString &sortItem, const NameList &clients, const NameList &companies, const QString &rep,
                  const std::function<void(const CheckLine &)> &each, const std::function<void()> &afterRow = {});
int countChecks(db::Database &clientData, const CheckKind &kind, const QDate &from, const QDate &to);

// The nine cell texts of a check line.
QStringList checkCells(const CheckLine &line);
// A shade colour moved three quarters of the way towards white.
QColor lightShade(const QColor &color);

class TfrmChecksAndDisbursements : public BlotterWindow
{
    Q_OBJECT
public:
    explicit TfrmChecksAndDisbursements(AppContext &ctx, QWidget *parent = nullptr);

    QListWidget *gridClient = nullptr;
    QListWidget *gridCompany = nullptr;
    QLineEdit *txtSearch = nullptr;
    QCheckBox *chkStocks = nullptr, *chkVann = nullptr, *chkVLife = nullptr, *chkAnnuities = nullptr,
              *chkPolicies = nullptr;
    QComboBox *cboSort = nullptr;
    QComboBox *cboColor = nullptr;

    // The colours of the shade list, with their names.
    static QList<std::pair<QString, QColor>> shadeColors();
    QColor shadeColor() const;

protected:
    void printBody(report::Report &r) override;
    void htmlBody(report::Report &r) override;
    double headerRightTab() const override { return 10; }
    bool carriesTaxIds() const override { return false; }
    void saveSettings() override;
    void showEvent(QShowEvent *event) override;

private:
    QString m_sectionTitle;    // the section being printed, for continuation headers

    void PrintCheckSection(report::Report &r, const CheckKind &kind);
    void PrintHtmlCheckSection(report::Report &r, const CheckKind &kind);
    void PrintBodyHeader(report::Report &r);
    void SetBodyTabs(report::Report &r);
    void CheckForNewPage(report::Report &r);
};

} // namespace reportcenter
