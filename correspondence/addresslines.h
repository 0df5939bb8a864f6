#pragma once

// The lines of a mailing address as labels and envelopes print them: the name line (title first
// when there is one), the company when the person wants it on mail, the two address lines and
// the city line. The city line has no comma after the city, unlike the address block of letters.
//
//   QStringList lines;
//   BuildAddressLines(lines, DBlclient, 1042, 0);   // the client 1042 ...
//   BuildAddressLines(lines, DBlclient, 1042, 2);   // ... and the dependent 2 of that client

#include <QString>
#include <QStringList>

namespace db {
class Table;
}

// The person columns the address is made of.
struct AddressParts
{
    QString FirstName, MI, LastName, Title, Company;
    bool ReportCompany = false;
    bool PrintAltAddress = false;
    QString Address1, Address2, City, State, ZipCode, PlusFour;
    QString Aaddress1, Aaddress2, Acity, Astate, AzipCode, AplusFour;
};

// The address lines of one person. `dependent`: a dependent always gets the main address, the
// alternate one is for a client whose PrintAltAddress is set.
QStringList AddressLines(const AddressParts &person, bool dependent);

// Fills `lines` with the address of the person (`clientId`, `dependentId`) of `persons`, an open
// table of CLIENT, DEPEND or LCLIENT kind; its cursor moves to the person, looked up by the
// primary key. A person that is not there leaves `lines` empty.
void BuildAddressLines(QStringList &lines, db::Table &persons, int clientId, int dependentId);
