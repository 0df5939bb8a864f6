#pragma once

// A System database of the shipped kind and a client-data file of every table, both open on one
// application context, with helpers that add the rows the commission reports read.

#include <QDate>
#include <QString>
#include <QVariantMap>

#include "platform/db/currency.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "reports/tests/reportstesting.h"
#include "shell/schema/catalogue.h"

namespace reportstest {

class CommissionData : public SystemDb
{
public:
    CommissionData()
    {
        clientFile = dir.file(QStringLiteral("client.abs"));
        pelk().create(clientFile, 4096);
        db::Transaction tx(pelk());
        for (const db::TableDef &t : schema::tables(schema::DatabaseId::ClientData))
            pelk().createTable(t);
        tx.commit();
    }

    db::Database &pelk() { return ctx.dbPELK; }

    void addRow(const QString &table, const QVariantMap &values)
    {
        db::Table t(pelk(), table);
        t.open();
        t.insert();
        for (auto it = values.begin(); it != values.end(); ++it)
            t.field(it.key()).setValue(it.value());
        t.post();
    }

    // A person in LCLIENT and in CLIENT or DEPEND.
    void addPerson(int clientId, int dependentId, const QString &first, const QString &last, const QVariantMap &more = {})
    {
        QVariantMap v = more;
        v.insert(QStringLiteral("ClientID"), clientId);
        v.insert(QStringLiteral("DependentID"), dependentId);
        v.insert(QStringLiteral("FirstName"), first);
        v.insert(QStringLiteral("LastName"), last);
        v.insert(QStringLiteral("SearchName"), (last + QLatin1Char(' ') + first).trimmed());
        addRow(QStringLiteral("LCLIENT"), v);
        addRow(dependentId == 0 ? QStringLiteral("CLIENT") : QStringLiteral("DEPEND"), v);
    }

    void addLookups(const QStringList &companies, const QStringList &agents)
    {
        for (const QString &c : companies)
            addRow(QStringLiteral("COMPANY"), {{QStringLiteral("Name"), c}});
        for (const QString &a : agents)
            addRow(QStringLiteral("COMAGENT"), {{QStringLiteral("Name"), a}});
    }

    QString clientFile;
};

// An amount written as text ("1,234.5").
inline db::Currency money(const char *text)
{
    return *db::Currency::parse(QString::fromLatin1(text));
}

// The text of every page of a PDF file, pages separated by form feeds.
QString pdfText(const QString &file);

} // namespace reportstest
