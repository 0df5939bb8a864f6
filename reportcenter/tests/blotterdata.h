#pragma once

// A client-data file and a System database of every table, open on one application context of
// their own, with helpers that add the persons, holdings, contracts, transactions and checks the
// blotters read.

#include <QDate>
#include <QString>
#include <QVariantMap>

#include "platform/config/registry.h"
#include "platform/db/currency.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/report/document.h"
#include "shell/core/appcontext.h"
#include "shell/schema/catalogue.h"
#include "testsupport/support/tempdir.h"

namespace blottertest {

inline QDate d(const char *iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

inline db::Currency money(const char *text)
{
    return *db::Currency::parse(QString::fromLatin1(text));
}

class BlotterData
{
public:
    BlotterData()
    {
        ctx.setRegistry(&registry);
        ctx.SystemDir = dir.path();
        create(ctx.dbPELK, QStringLiteral("client.abs"), schema::DatabaseId::ClientData);
        create(ctx.dbSYS, QStringLiteral("system.abs"), schema::DatabaseId::System);
    }

    void addRow(db::Database &db, const QString &table, const QVariantMap &values)
    {
        db::Table t(db, table);
        t.open();
        t.insert();
        for (auto it = values.begin(); it != values.end(); ++it)
            t.field(it.key()).setValue(it.value());
        t.post();
    }
    void addRow(const QString &table, const QVariantMap &values) { addRow(ctx.dbPELK, table, values); }

    void person(int clientId, int dependentId, const QString &searchName, const QString &ssn = {},
                const QString &agent = {})
    {
        addRow(QStringLiteral("LCLIENT"), {{QStringLiteral("ClientID"), clientId},
                                           {QStringLiteral("DependentID"), dependentId},
                                           {QStringLiteral("SearchName"), searchName},
                                           {QStringLiteral("SSN"), ssn},
                                           {QStringLiteral("AgentName"), agent}});
    }

    void agent(const QString &name, const QString &agentNo = {})
    {
        addRow(QStringLiteral("COMAGENT"), {{QStringLiteral("Name"), name}, {QStringLiteral("AgentNo"), agentNo}});
    }

    void lookups(const QStringList &productTypes, const QStringList &companies)
    {
        for (const QString &p : productTypes)
            addRow(QStringLiteral("PTYPE"), {{QStringLiteral("Name"), p}});
        for (const QString &c : companies)
            addRow(QStringLiteral("COMPANY"), {{QStringLiteral("Name"), c}});
    }

    void broker(const QVariantMap &values) { addRow(ctx.dbSYS, QStringLiteral("BROKERS"), values); }

    // A holding (STOCK) of a person; `agent` its AgentName.
    void stock(int c, int dep, int seq, const QString &number, const QString &company, const QString &productType,
               const QString &agent, const QString &cusip = {}, const QString &fundCode = {})
    {
        addRow(QStringLiteral("STOCK"), {{QStringLiteral("ClientID"), c},       {QStringLiteral("DependentID"), dep},
                                         {QStringLiteral("SequenceNo"), seq},   {QStringLiteral("Number"), number},
                                         {QStringLiteral("Company"), company},  {QStringLiteral("ProductType"), productType},
                                         {QStringLiteral("AgentName"), agent},  {QStringLiteral("CUSIP"), cusip},
                                         {QStringLiteral("FundCode"), fundCode}});
    }

    void deposit(int c, int dep, int seq, const QDate &date, double shares, double price, const char *amount,
                 const QString &txType = {})
    {
        addRow(QStringLiteral("SDEPOSIT"),
               {{QStringLiteral("ClientID"), c},          {QStringLiteral("DependentID"), dep},
                {QStringLiteral("SequenceNo"), seq},      {QStringLiteral("DepositDate"), date},
                {QStringLiteral("Shares"), shares},       {QStringLiteral("InitialSharePrice"), price},
                {QStringLiteral("InitialContribution"), QString::fromLatin1(amount)},
                {QStringLiteral("TxType"), txType}});
    }

    // A variable annuity (`table` "VANN") or variable life ("VLIFE") contract with one sub-account.
    void contract(const QString &table, int c, int dep, int seq, const QString &number, const QString &company,
                  const QString &productType, const QString &agent, const QString &subAccountType)
    {
        addRow(table, {{QStringLiteral("ClientID"), c},         {QStringLiteral("DependentID"), dep},
                       {QStringLiteral("SequenceNo"), seq},     {QStringLiteral("Number"), number},
                       {QStringLiteral("Company"), company},    {QStringLiteral("ProductType"), productType},
                       {QStringLiteral("AgentName"), agent}});
        addRow(table + QStringLiteral("SA"), {{QStringLiteral("Number"), number},
                                               {QStringLiteral("CUSIP"), QStringLiteral("C-") + number},
                                               {QStringLiteral("FundCode"), QStringLiteral("F1")},
                                               {QStringLiteral("ProductType"), subAccountType}});
    }

    void transaction(const QString &table, const QString &number, const QDate &date, double units, double price,
                     const char *amount, const QString &txType = {})
    {
        addRow(table + QStringLiteral("TX"),
               {{QStringLiteral("Number"), number},  {QStringLiteral("CUSIP"), QStringLiteral("C-") + number},
                {QStringLiteral("FundCode"), QStringLiteral("F1")}, {QStringLiteral("TxDate"), date},
                {QStringLiteral("Units"), units},    {QStringLiteral("UnitPrice"), price},
                {QStringLiteral("Amount"), QString::fromLatin1(amount)},
                {QStringLiteral("TxType"), txType}});
    }

    testsupport::TempDir dir;
    config::Registry registry{dir.file(QStringLiteral("registry.ini"))};
    AppContext ctx{dir.path()};

private:
    void create(db::Database &db, const QString &name, schema::DatabaseId id)
    {
        db.create(dir.file(name), 4096);
        db::Transaction tx(db);
        for (const db::TableDef &t : schema::tables(id))
            db.createTable(t);
        tx.commit();
    }
};

// Every line of every page, pages joined.
inline QStringList allLines(const report::Document &doc)
{
    QStringList out;
    for (const report::Page &p : doc.pages)
        out += p.lines();
    return out;
}

} // namespace blottertest
