#include "correspondence/addresslines.h"

#include "fieldnames/clientdata.h"
#include "platform/db/table.h"
#include "shell/core/utils.h"
#include "shell/schema/catalogue.h"

namespace {

constexpr int NameLineWidth = 60;

QString cityLine(const QString &city, const QString &state, const QString &zip, const QString &plusFour)
{
    QString line = QStringLiteral("%1 %2  %3").arg(city, state, zip);
    if (!plusFour.isEmpty())
        line += QLatin1Char('-') + plusFour;
    return line;
}

} // namespace

QStringList AddressLines(const AddressParts &p, bool dependent)
{
    QStringList lines;
    QString name = p.MI.isEmpty() ? QStringLiteral("%1 %2").arg(p.FirstName, p.LastName)
                                  : QStringLiteral("%1 %2 %3").arg(p.FirstName, p.MI, p.LastName);
    name = TrimStr(name.left(NameLineWidth));
    const QString nameLine = p.Title.isEmpty() ? name : QStringLiteral("%1 %2").arg(p.Title, name).left(NameLineWidth);
    if (!nameLine.isEmpty())
        lines << nameLine;
    if (p.ReportCompany && !p.Company.isEmpty())
        lines << p.Company;

    const bool alternate = !dependent && p.PrintAltAddress;
    const QString &address1 = alternate ? p.Aaddress1 : p.Address1;
    const QString &address2 = alternate ? p.Aaddress2 : p.Address2;
    if (!address1.isEmpty())
        lines << address1;
    if (!address2.isEmpty())
        lines << address2;
    // The city line is there even when it is all blank, so that every label has the same shape.
    lines << (alternate ? cityLine(p.Acity, p.Astate, p.AzipCode, p.AplusFour)
                        : cityLine(p.City, p.State, p.ZipCode, p.PlusFour));
    return lines;
}

void BuildAddressLines(QStringList &lines, db::Table &persons, int clientId, int dependentId)
{
    lines.clear();
    if (persons.indexName() != QLatin1String("idxPrimaryKey"))
        persons.setIndexName(QStringLiteral("idxPrimaryKey"));
    // A table that keys dependents too is searched on the whole key: searching it on the client
    // number alone would take the first dependent for a client whose own row is missing.
    const db::TableDef *def = schema::findTable(schema::DatabaseId::ClientData, persons.tableName());
    const db::IndexDef *key = def ? def->primaryIndex() : nullptr;
    const bool keyedByDependent = key && key->fields.size() > 1;
    const bool found = keyedByDependent ? persons.findKey({clientId, dependentId})
                                        : dependentId == 0 && persons.findKey({clientId});
    if (!found)
        return;
    auto text = [&persons](const QString &field) { return persons.field(field).asString(); };
    AddressParts p;
    p.FirstName = text(LCLIENT::FirstName);
    p.MI = text(LCLIENT::MI);
    p.LastName = text(LCLIENT::LastName);
    p.Title = text(LCLIENT::Title);
    p.Company = text(LCLIENT::Company);
    p.ReportCompany = persons.field(LCLIENT::ReportCompany).asBoolean();
    // DEPEND has no such flag: a dependent is always written to at the main address.
    const db::Field altFlag = persons.findField(LCLIENT::PrintAltAddress);
    p.PrintAltAddress = altFlag.isValid() && altFlag.asBoolean();
    p.Address1 = text(LCLIENT::Address1);
    p.Address2 = text(LCLIENT::Address2);
    p.City = text(LCLIENT::City);
    p.State = text(LCLIENT::State);
    p.ZipCode = text(LCLIENT::ZipCode);
    p.PlusFour = text(LCLIENT::PlusFour);
    p.Aaddress1 = text(LCLIENT::Aaddress1);
    p.Aaddress2 = text(LCLIENT::Aaddress2);
    p.Acity = text(LCLIENT::Acity);
    p.Astate = text(LCLIENT::Astate);
    p.AzipCode = text(LCLIENT::AzipCode);
    p.AplusFour = text(LCLIENT::AplusFour);
    lines = AddressLines(p, dependentId > 0);
}
