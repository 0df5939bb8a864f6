#pragma once

// The import of registration records ("NAA", "AMP", "NFA" of the new-account, account-master and
// non-financial files). A registration describes an account: its owner, its fund and its agent.
// The importer finds the holding the record belongs to (a fund holding in STOCK, or a variable
// annuity contract in VANN with its sub-account in VANNSA), or else its owner by tax identifier,
// and creates what is missing: a client with a number from the shared counter, the holding or
// contract with the company and product type of the CUSIP table. It then completes the owner's
// person row without overwriting what the user typed, gives a new client its LCLIENT row, keeps
// the registration text as a client note and finds or adds the selling agent in COMAGENT.
//
//   auto registrations = std::make_shared<RegistrationImporter>(dbPELK);
//   engine.setImporter(ftNewAcctActivity, [registrations](ImportEngine &e) {
//       return registrations->ImportRegistration(e);
//   });
//
// A wrong match puts one person's money in another's record, so the importer matches only on
// what identifies: the account number (never an empty one), the account with its CUSIP and fund
// code, a tax identifier of nine digits. Everything one record writes runs inside the engine's
// savepoint of that record: a database error undoes the whole record (no client without its
// holding, no holding without its note) and leaves it pending with an error row.
//
// The tables stay open for the whole run and every look-up goes through an index, so a record
// costs the same in a book of any size.

#include <memory>
#include <optional>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "clients/personkeys.h"
#include "funddata/importengine.h"
#include "funddata/registrationtext.h"
#include "products/core/cusiplist.h"

namespace db {
class Database;
class Table;
}

namespace funddata {

// The messages of the registration importer's error rows.
inline const QString kNoAccountNumberMessage = QStringLiteral("Account Number Missing");
inline const QString kNewOwnerNoTaxIdMessage = QStringLiteral("No Valid Tax ID - New Client Added");

class RegistrationImporter
{
public:
    explicit RegistrationImporter(db::Database &dbPELK);
    ~RegistrationImporter();
    RegistrationImporter(const RegistrationImporter &) = delete;
    RegistrationImporter &operator=(const RegistrationImporter &) = delete;

    // The engine's importer of registration files: the current record (the engine's Line1 to
    // Line3) by the file's kind, fund or variable annuity.
    RecordOutcome ImportRegistration(ImportEngine &engine);

    // Adds the sub-account (number, CUSIP, fund code) of the contract of that number, with the
    // fund type and product type of the CUSIP table (the contract's empty company and product
    // type are completed from it too). `fixedAccount` unset leaves FixedAcct empty. False when a
    // database error stopped it; its writes are undone and LastError says why.
    bool AddSubaccountFromCusip(const QString &accountNumber, const QString &cusip,
                                std::optional<bool> fixedAccount, const QString &fundCode);
    QString LastError;

private:
    struct Record;
    // The tables stay open for the run: opened at the first record.
    void openTables();
    RecordOutcome ImportFundRegistration(ImportEngine &engine, Record &r);
    RecordOutcome ImportAnnuityRegistration(ImportEngine &engine, Record &r);

    // The owner of a usable tax identifier: the first client that holds it, else the first
    // dependent; nullopt (a new owner) when none does, or for type 0 or an unusable identifier.
    std::optional<PersonKey> ownerByTaxId(Record &r);
    PersonKey addOwner();
    void AddFundHolding(Record &r, PersonKey &owner, bool add, bool newOwner, int &sequenceNo);
    void AddAnnuityContract(Record &r, PersonKey &owner, bool newOwner, int &sequenceNo);
    // Completes the owner's CLIENT or DEPEND row, adds a new client's LCLIENT row and the note.
    void CreateOwnerFromRegistration(Record &r, const PersonKey &owner, int sequenceNo, bool newOwner);
    QString FindOrAddAgent(Record &r);
    void addListNames(const QString &companyName, const QString &productTypeName);
    void addListName(const QString &table, const QString &name);
    // The CUSIP table's row of a fund, asked once a run: its look-up ignores letter case and so
    // cannot use the table's key.
    std::optional<products::CusipEntry> findCusip(const QString &cusip, const QString &fundCode);

    db::Database &m_db;
    QHash<QString, std::optional<products::CusipEntry>> m_cusips;
    // Company and product-type names the lists were seen to hold: each is looked for once a run.
    // What a record saw joins only when the record was imported: a name it added itself and then
    // found again would go with it, should it fail.
    QSet<QString> m_listedNames, m_recordListedNames;
    std::unique_ptr<db::Table> m_client, m_depend, m_lclient, m_stock, m_vann, m_vannByNumber, m_vannsa, m_cnote,
        m_comagent;
};

} // namespace funddata
