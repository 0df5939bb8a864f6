/*
 * Turns a registration record into a fund holding or an annuity contract with its sub-account, and
 * completes the owner's row, the agent and a note. ImportRegistration decodes the record once into
 * a Record; the fund or annuity path then looks for the account by number, after that for an owner
 * by tax id, and failing both adds a client. CreateOwnerFromRegistration runs last and needs the
 * owner's row and the sequence number settled by then. The table cursors stay open from one record
 * to the next, so an edit left pending by one record would reach into the following one.
 */
#include "funddata/registrationimport.h"

#include <QDate>

#include "clients/linearclient.h"
#include "clients/personrules.h"
#include "fieldnames/clientdata.h"
#include "funddata/funddatafile.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/os/clock.h"
#include "products/core/cusiplist.h"
#include "products/core/productcommands.h"
#include "shell/core/utils.h"

namespace funddata {

namespace {

// Not blank, so setWhenBlank treats a field holding this text as filled and leaves it.
const QString kCusipNotFound = QStringLiteral("Vyk-CUSIP Not Found");

bool isBlank(const db::Field &f)
{
    return TrimStr(f.asString()).isEmpty();
}

// An identifier column holding nothing but the dashes of the blank form ("   -  -    ", or the
// form an older file cut to its width) counts as empty.
bool isBlankIdentifier(const QString &value)
{
    // An empty value never enters the loop and counts as blank too; a single digit among the
    // dashes makes it an identifier.
    for (const QChar c : value)
        if (c != u' ' && c != u'-')
            return false;
    return true;
}

// Fills gaps and overwrites nothing: "Smith" stays, while an empty field or one of spaces takes
// the new value. The row must already be in insert or edit, as the field is written directly.
void setWhenBlank(db::DataSet &row, const QString &name, const QString &value)
{
    db::Field f = row.field(name);
    if (isBlank(f))
        f.setString(value);
}

// `value` as the column would store it (cut to the column's width), so that a search finds the
// row a longer value once became.
QString storedText(db::DataSet &table, const QString &name, const QString &value)
{
    // With a width of 5, "Johnson" is searched for as "Johns". A width of 0 means the column sets
    // no limit.
    const int width = table.field(name).def().width;
    return width > 0 ? value.left(width) : value;
}

} // namespace

// What the importer reads of the record in hand.
struct RegistrationImporter::Record
{
    QString line1, line3;
    RegistrationRecord fields;
    // The text lines of the registration; name, owner line, address, plan and note are all taken
    // from them.
    QStringList lines;
    QString account;
    RegistrationTaxId taxId;
    int lineCode = 0;
    QString systemId;
    bool annuity = false;

    std::optional<QString> agentName; // FindOrAddAgent's answer, once asked
    // Set by ownerByTaxId when the record has a tax id that cannot be used, and reported only
    // after the import has succeeded.
    bool newOwnerWithoutTaxId = false;
};

RegistrationImporter::RegistrationImporter(db::Database &dbPELK) : m_db(dbPELK) {}

// Defined here, where db::Table is a complete type, as destroying the table pointers requires.
RegistrationImporter::~RegistrationImporter() = default;

RecordOutcome RegistrationImporter::ImportRegistration(ImportEngine &engine)
{
    Record r;
    r.line1 = engine.Line1;
    r.line3 = engine.Line3;
    r.fields = parseRegistration(engine.Line1, engine.Line2, engine.Line3);
    r.lines = SplitRegistrationLines(engine.Line2, engine.Line3);
    r.account = RegistrationAccountNumber(engine.Line1);
    r.taxId = RegistrationTaxIdOf(engine.Line1);
    r.lineCode = RegistrationLineCode(engine.Line1);
    r.systemId = field(engine.Header, 65, 3);
    r.annuity = engine.Annuity;

    // The engine's fields are filled before the first check that can log, so an error already
    // names the account and fund. A tax id that is not usable is passed as its bare digits.
    engine.AccountNumber = r.account;
    engine.Cusip = r.fields.cusip;
    engine.FundCode = r.fields.fundCode;
    engine.TaxIdType = QString(r.taxId.type);
    engine.TaxId = r.taxId.isUsable() ? r.taxId.formatted() : r.taxId.digits;

    // An account without a number would match every holding typed without one.
    if (r.account.isEmpty()) {
        engine.LogImportError(r.account, r.fields.cusip, kNoAccountNumberMessage, 0, 0, 0, engine.TaxIdType,
                              engine.TaxId, r.fields.fundCode);
        return RecordOutcome::Logged;
    }

    RecordOutcome outcome;
    // Names gathered for a record wait in this set until its outcome is known.
    m_recordListedNames.clear();
    try {
        openTables();
        outcome = r.annuity ? ImportAnnuityRegistration(engine, r) : ImportFundRegistration(engine, r);
    } catch (const db::Error &) {
        // The engine undoes the record's writes; a row left half-written here must not be
        // posted by the next record's first move.
        for (db::Table *t : {m_client.get(), m_depend.get(), m_lclient.get(), m_stock.get(), m_vann.get(), m_vannByNumber.get(),
                             m_vannsa.get(), m_cnote.get(), m_comagent.get()})
            if (t && t->isEditing())
                t->cancel();
        throw;
    }
    // Only an imported record passes its names on. If those of an undone record were remembered,
    // addListName would skip them later although the pick list does not hold them.
    if (outcome == RecordOutcome::Imported)
        m_listedNames.unite(m_recordListedNames);
    // A notice beside a successful import: the outcome stays Imported.
    if (outcome == RecordOutcome::Imported && r.newOwnerWithoutTaxId)
        engine.LogImportError(r.account, r.fields.cusip, kNewOwnerNoTaxIdMessage, 0, 0, 0, engine.TaxIdType,
                              engine.TaxId, r.fields.fundCode);
    return outcome;
}

void RegistrationImporter::openTables()
{
    if (m_client)
        return;
    auto open = [this](const QString &table, const QString &index) {
        auto t = std::make_unique<db::Table>(m_db, table);
        t->setIndexName(index);
        t->open();
        return t;
    };
    const QString primary = QStringLiteral("idxPrimaryKey");
    m_client = open(QStringLiteral("CLIENT"), primary);
    m_depend = open(QStringLiteral("DEPEND"), primary);
    m_lclient = open(QStringLiteral("LCLIENT"), primary);
    m_stock = open(QStringLiteral("STOCK"), primary);
    m_vann = open(QStringLiteral("VANN"), primary);
    // A second cursor on VANN, because each one searches by the index it was opened with: m_vann
    // inserts contracts, this one finds them by account number.
    m_vannByNumber = open(QStringLiteral("VANN"), QStringLiteral("ByNumber"));
    m_vannsa = open(QStringLiteral("VANNSA"), primary);
    m_cnote = open(QStringLiteral("CNOTE"), primary);
    m_comagent = open(QStringLiteral("COMAGENT"), primary);
}

// Settles the holding in one of three ways. The exact holding exists: nothing in it changes. The
// account exists under other keys: its first row is completed or a further one is added for the
// same owner. The account is new: the owner comes from the tax id or is created, and a holding is
// added.
RecordOutcome RegistrationImporter::ImportFundRegistration(ImportEngine &engine, Record &r)
{
    PersonKey owner;
    int sequenceNo = 0;
    bool newOwner = false;
    if (const auto holding = engine.FindHolding(r.account, r.fields.cusip, r.fields.fundCode)) {
        // Known holding: it stays as it is; only its owner is completed.
        owner = {holding->value(STOCK::ClientID).toInt(), holding->value(STOCK::DependentID).toInt()};
        sequenceNo = holding->value(STOCK::SequenceNo).toInt();
    } else {
        // The account's first holding in (Number, CUSIP, FundCode) order: one without a fund,
        // when there is one, comes first.
        db::Query first(m_db, QStringLiteral("SELECT ClientID, DependentID, SequenceNo, CUSIP, FundCode FROM STOCK "
                                             "WHERE Number = :Number ORDER BY Number, CUSIP, FundCode LIMIT 1"));
        first.setParam(QStringLiteral("Number"), r.account);
        first.open();
        if (!first.isEmpty()) {
            owner = {first.field(STOCK::ClientID).asInteger(), first.field(STOCK::DependentID).asInteger()};
            sequenceNo = first.field(STOCK::SequenceNo).asInteger();
            const QString cusip = TrimStr(first.field(STOCK::CUSIP).asString());
            const QString fund = TrimStr(first.field(STOCK::FundCode).asString());
            // A holding typed in with a number but no fund is filled in instead of gaining a
            // second row beside it.
            const bool noFund = cusip.isEmpty() && fund.isEmpty();
            // Ignores case and padding, so "abc " and "ABC" are one fund and the row is edited,
            // not doubled.
            const bool sameFund = cusip.compare(TrimStr(r.fields.cusip), Qt::CaseInsensitive) == 0
                                  && fund.compare(TrimStr(r.fields.fundCode), Qt::CaseInsensitive) == 0;
            // The values needed are already copied, so the query can close before AddFundHolding
            // writes to the same table.
            first.close();
            AddFundHolding(r, owner, !(noFund || sameFund), false, sequenceNo);
        } else {
            first.close();
            const std::optional<PersonKey> found = ownerByTaxId(r);
            newOwner = !found;
            if (found)
                owner = *found;
            AddFundHolding(r, owner, true, newOwner, sequenceNo);
        }
    }
    CreateOwnerFromRegistration(r, owner, sequenceNo, newOwner);
    return RecordOutcome::Imported;
}

// The contract is found by number alone, while its funds are sub-accounts. One record may
// therefore add a contract and a sub-account, only a sub-account, or neither. The contract has to
// come first, since AddSubaccountFromCusip looks it up to complete it.
RecordOutcome RegistrationImporter::ImportAnnuityRegistration(ImportEngine &engine, Record &r)
{
    PersonKey owner;
    int sequenceNo = 0;
    bool newOwner = false;
    db::Query contract(m_db, QStringLiteral("SELECT ClientID, DependentID, SequenceNo FROM VANN WHERE Number = :Number "
                                            "ORDER BY Number LIMIT 1"));
    contract.setParam(QStringLiteral("Number"), r.account);
    contract.open();
    if (!contract.isEmpty()) {
        owner = {contract.field(VANN::ClientID).asInteger(), contract.field(VANN::DependentID).asInteger()};
        sequenceNo = contract.field(VANN::SequenceNo).asInteger();
        contract.close();
    } else {
        contract.close();
        const std::optional<PersonKey> found = ownerByTaxId(r);
        newOwner = !found;
        if (found)
            owner = *found;
        AddAnnuityContract(r, owner, newOwner, sequenceNo);
    }
    CreateOwnerFromRegistration(r, owner, sequenceNo, newOwner);

    // The second call runs only when the sub-account is unknown. A registration does not say
    // whether the account is fixed, so it passes nullopt; when the call returns false, LastError
    // holds the reason logged below.
    if (!engine.FindHolding(r.account, r.fields.cusip, r.fields.fundCode)
        && !AddSubaccountFromCusip(r.account, r.fields.cusip, std::nullopt, r.fields.fundCode)) {
        engine.LogImportError(r.account, r.fields.cusip, LastError, 0, 0, 0, engine.TaxIdType, engine.TaxId,
                              r.fields.fundCode);
        return RecordOutcome::Logged;
    }
    return RecordOutcome::Imported;
}

// Looks among the clients first, then among the dependents. No result means that the caller must
// add a client, whether the id is absent, unusable or unknown; only the unusable one is flagged
// for the log.
std::optional<PersonKey> RegistrationImporter::ownerByTaxId(Record &r)
{
    if (r.taxId.isNone())
        return std::nullopt;
    if (!r.taxId.isUsable()) {
        r.newOwnerWithoutTaxId = true;
        return std::nullopt;
    }
    // The column is one of two fixed names; the value is bound.
    const QString column = r.taxId.column();
    // Compares the formatted id, the same form CreateOwnerFromRegistration stores, so a later
    // record with this id finds the person.
    const QVariantMap id{{QStringLiteral("Id"), r.taxId.formatted()}};
    const QVariant client =
        m_db.scalar(QStringLiteral("SELECT ClientID FROM CLIENT WHERE %1 = :Id ORDER BY %1 LIMIT 1").arg(column), id);
    // A DependentID of 0 stands for the client, as in the key that addOwner returns.
    if (!client.isNull())
        return PersonKey{client.toInt(), 0};
    db::Query dependent(m_db, QStringLiteral("SELECT ClientID, DependentID FROM DEPEND WHERE %1 = :Id ORDER BY %1 LIMIT 1")
                                  .arg(column));
    dependent.setParams(id);
    dependent.open();
    if (dependent.isEmpty())
        return std::nullopt;
    return PersonKey{dependent.field(DEPEND::ClientID).asInteger(), dependent.field(DEPEND::DependentID).asInteger()};
}

// Posts a row with nothing but its key. CreateOwnerFromRegistration finds it by that key later in
// the same record and fills in the rest.
PersonKey RegistrationImporter::addOwner()
{
    // From the shared counter: a client added by hand meanwhile takes another number.
    const PersonKey owner{GetNextClientID(m_db), 0};
    m_client->insert();
    m_client->field(CLIENT::ClientID).setInteger(owner.ClientID);
    m_client->field(CLIENT::DependentID).setInteger(0);
    m_client->post();
    return owner;
}

// With newOwner it creates the client and sets both owner and sequenceNo for the caller; with add
// alone it sets the next free sequenceNo. With neither, the two must already name an existing
// holding, which is edited. A new owner always comes with add, as there is no holding to edit yet.
void RegistrationImporter::AddFundHolding(Record &r, PersonKey &owner, bool add, bool newOwner, int &sequenceNo)
{
    if (newOwner) {
        owner = addOwner();
        // A client created a moment ago has no holdings, so there is no need to ask for the next
        // number.
        sequenceNo = 1;
    } else if (add) {
        sequenceNo = products::NextSequenceNo(m_db, products::ProductKind::Stock, owner.ClientID, owner.DependentID);
    }
    db::Table &stock = *m_stock;
    if (add) {
        stock.insert();
        stock.field(STOCK::ClientID).setInteger(owner.ClientID);
        stock.field(STOCK::DependentID).setInteger(owner.DependentID);
        stock.field(STOCK::SequenceNo).setInteger(sequenceNo);
        stock.field(STOCK::Number).setString(r.account);
        stock.field(STOCK::IRA).setBoolean(true);
    } else {
        if (!stock.findKey({owner.ClientID, owner.DependentID, sequenceNo}))
            throw db::Error(QStringLiteral("The holding of account %1 was deleted by another user.").arg(r.account));
        stock.edit();
    }
    // Written in an edited row as well: that row had either no fund or this same one, so no other
    // fund is lost.
    stock.field(STOCK::CUSIP).setString(r.fields.cusip);
    stock.field(STOCK::FundCode).setString(r.fields.fundCode);
    stock.field(STOCK::TxDate).setDate(dateOfText(r.fields.establishDate));

    const std::optional<products::CusipEntry> fund = findCusip(r.fields.cusip, r.fields.fundCode);
    setWhenBlank(stock, STOCK::ProductType, fund ? fund->FundName : kCusipNotFound);
    setWhenBlank(stock, STOCK::Company, fund ? fund->MgmtName : kCusipNotFound);
    // Tested before the call and not through setWhenBlank, because FindOrAddAgent may insert an
    // agent, and a holding that already names one should not cause that.
    if (isBlank(stock.field(STOCK::AgentName)))
        stock.field(STOCK::AgentName).setString(FindOrAddAgent(r));
    // Only a new holding takes its plan from the registration; an edited one keeps what it has.
    if (add)
        stock.field(STOCK::IRAType).setString(IraTypeFromRegistration(r.lines));
    setWhenBlank(stock, STOCK::Owner, OwnerLineFromRegistration(r.lines));
    stock.field(STOCK::SWPAccount).setBoolean(r.fields.swpAccount);
    stock.field(STOCK::ACHAccount).setBoolean(r.fields.achAccount);
    // A null character is turned into an empty string, since QString of a null QChar would be one
    // character long.
    stock.field(STOCK::CGDO).setString(r.fields.cgdo.isNull() ? QString() : QString(r.fields.cgdo));
    stock.field(STOCK::DDO).setString(r.fields.ddo.isNull() ? QString() : QString(r.fields.ddo));
    // Only the status character "0" gives "A"; anything else, a blank included, gives "I".
    stock.field(STOCK::Status).setString(r.fields.accountStatus == u'0' ? QStringLiteral("A") : QStringLiteral("I"));
    stock.field(STOCK::IsVyk).setBoolean(true);
    stock.field(STOCK::IRAQStatus).setBoolean(false);
    stock.post();
    // Comes after the post, so a holding that could not be written adds no names.
    if (fund)
        addListNames(fund->MgmtName, fund->FundName);
}

// Always inserts, so it may be called only when no contract has the number. Company and product
// type are left blank here for AddSubaccountFromCusip to fill from the fund.
void RegistrationImporter::AddAnnuityContract(Record &r, PersonKey &owner, bool newOwner, int &sequenceNo)
{
    if (newOwner) {
        owner = addOwner();
        sequenceNo = 1;
    } else {
        sequenceNo =
            products::NextSequenceNo(m_db, products::ProductKind::VariableAnnuity, owner.ClientID, owner.DependentID);
    }
    db::Table &vann = *m_vann;
    vann.insert();
    vann.field(VANN::ClientID).setInteger(owner.ClientID);
    vann.field(VANN::DependentID).setInteger(owner.DependentID);
    vann.field(VANN::SequenceNo).setInteger(sequenceNo);
    vann.field(VANN::Number).setString(r.account);
    vann.field(VANN::AcctOpen).setDate(dateOfText(r.fields.establishDate));
    vann.field(VANN::AgentName).setString(FindOrAddAgent(r));
    vann.field(VANN::Owner).setString(OwnerLineFromRegistration(r.lines));
    // A contract's plan is the user's to say: the registration's words are not read for it.
    vann.field(VANN::IRAType).setString(QStringLiteral("0"));
    vann.field(VANN::SWPAccount).setBoolean(r.fields.swpAccount);
    vann.field(VANN::ACHAccount).setBoolean(r.fields.achAccount);
    vann.field(VANN::Status).setString(r.fields.accountStatus == u'0' ? QStringLiteral("A") : QStringLiteral("I"));
    vann.field(VANN::IsVyk).setBoolean(true);
    vann.field(VANN::IRAQStatus).setBoolean(false);
    vann.post();
}

// Reports a database error as false with the text in LastError instead of throwing, so a caller
// can log it and carry on. The contract's completion and the sub-account share one savepoint and
// are kept together or not at all. Without a contract of that number the sub-account is still
// inserted.
bool RegistrationImporter::AddSubaccountFromCusip(const QString &accountNumber, const QString &cusip,
                                                  std::optional<bool> fixedAccount, const QString &fundCode)
{
    LastError.clear();
    db::Transaction savepoint(m_db);
    try {
        // The position and directive imports add sub-accounts before any registration is read.
        openTables();
        const std::optional<products::CusipEntry> fund = findCusip(cusip, fundCode);
        if (fund && m_vannByNumber->findKey({accountNumber})) {
            db::Table &contract = *m_vannByNumber;
            // Both answers are taken before the edit and used again after the post, when the
            // fields themselves are no longer blank.
            const bool noCompany = isBlank(contract.field(VANN::Company));
            const bool noProductType = isBlank(contract.field(VANN::ProductType));
            if (noCompany || noProductType) {
                contract.edit();
                if (noCompany)
                    contract.field(VANN::Company).setString(fund->MgmtName);
                if (noProductType)
                    contract.field(VANN::ProductType).setString(fund->ProdCode);
                contract.post();
                if (noCompany)
                    addListName(QStringLiteral("COMPANY"), fund->MgmtName);
                if (noProductType)
                    addListName(QStringLiteral("PTYPE"), fund->ProdCode);
            }
        }
        db::Table &sub = *m_vannsa;
        sub.insert();
        sub.field(VANNSA::Number).setString(accountNumber);
        sub.field(VANNSA::CUSIP).setString(cusip);
        sub.field(VANNSA::FundCode).setString(fundCode);
        // Without a value the column is not touched, which differs from storing false.
        if (fixedAccount)
            sub.field(VANNSA::FixedAcct).setBoolean(*fixedAccount);
        // The fund type is set only for a known fund; otherwise the product type says that the
        // CUSIP was not found.
        if (fund) {
            sub.field(VANNSA::FType).setString(fund->Type);
            sub.field(VANNSA::ProductType).setString(fund->FundName);
        } else {
            sub.field(VANNSA::ProductType).setString(kCusipNotFound);
        }
        sub.post();
        if (fund)
            addListName(QStringLiteral("PTYPE"), fund->FundName);
        savepoint.commit();
        return true;
    } catch (const db::Error &e) {
        // These are the two cursors edited here. Since the error goes no further, the clean-up in
        // ImportRegistration would not run for them.
        for (db::Table *t : {m_vannByNumber.get(), m_vannsa.get()})
            if (t && t->isEditing())
                t->cancel();
        // Only the first 128 characters of the message are kept.
        LastError = e.message().left(128);
        return false;
    }
}

std::optional<products::CusipEntry> RegistrationImporter::findCusip(const QString &cusip, const QString &fundCode)
{
    const QString key = cusip + QLatin1Char('|') + fundCode;
    const auto known = m_cusips.constFind(key);
    if (known != m_cusips.constEnd())
        return *known;
    const std::optional<products::CusipEntry> entry = products::FindCusip(m_db, cusip, fundCode);
    // A miss is stored as well, as an empty entry, so a CUSIP the list does not have is searched
    // for once and not for each record that names it.
    m_cusips.insert(key, entry);
    return entry;
}

void RegistrationImporter::addListNames(const QString &companyName, const QString &productTypeName)
{
    addListName(QStringLiteral("COMPANY"), companyName);
    addListName(QStringLiteral("PTYPE"), productTypeName);
}

void RegistrationImporter::addListName(const QString &table, const QString &name)
{
    // The table is part of the key, so "COMPANY|Growth" and "PTYPE|Growth" are separate entries.
    const QString key = table + QLatin1Char('|') + name;
    if (name.isEmpty() || m_listedNames.contains(key))
        return;
    if (!products::AddListName(m_db, table, name))
        m_recordListedNames.insert(key);
}

// Returns the name from the registration even when no agent is added, so the holding shows it
// either way. The answer is kept in the record because both the holding or contract and a new
// client's row ask for it.
QString RegistrationImporter::FindOrAddAgent(Record &r)
{
    if (r.agentName)
        return *r.agentName;
    const QString name = AgentNameFromRegistration(r.line3);
    // Stored before the searches, so a second call within the record neither searches nor inserts
    // again.
    r.agentName = name;
    if (name.isEmpty())
        return name; // no agent named, none added
    db::Table &agents = *m_comagent;
    if (agents.findKey({storedText(agents, COMAGENT::Name, name)}))
        return name;
    const QString number = AgentNumberFromRegistration(r.line3);
    // An agent known by the number under another name keeps that name; an empty number names
    // no one.
    if (!number.isEmpty()
        && !m_db.scalar(QStringLiteral("SELECT 1 FROM COMAGENT WHERE AgentNo = :AgentNo ORDER BY AgentNo LIMIT 1"),
                        {{QStringLiteral("AgentNo"), storedText(agents, COMAGENT::AgentNo, number)}})
                .isNull())
        return name;
    // Reached only when the name is unknown and the number is either empty or not yet used by
    // another agent.
    agents.insert();
    agents.field(COMAGENT::Name).setString(name);
    agents.field(COMAGENT::AgentNo).setString(number);
    agents.field(COMAGENT::DealerNo).setString(r.fields.dealerNo);
    agents.field(COMAGENT::BranchNo).setString(r.fields.branchNo);
    agents.field(COMAGENT::PrintAltAddress).setBoolean(false);
    agents.field(COMAGENT::LastChanged).setDateTime(os::now());
    agents.post();
    return name;
}

// Completes the person's row and adds the note for the holding. An existing person mostly has
// blanks filled, while a row fresh from addOwner also gets its defaults and its copy in LCLIENT.
// If the row cannot be found, nothing is written, the note included.
void RegistrationImporter::CreateOwnerFromRegistration(Record &r, const PersonKey &owner, int sequenceNo,
                                                       bool newOwner)
{
    const bool client = owner.isClient();
    db::Table &person = client ? *m_client : *m_depend;
    // CLIENT is keyed by one column and DEPEND by two. From here on the same CLIENT field names
    // serve both tables, so a column used for a dependent must have the same name in DEPEND.
    const bool found = client ? person.findKey({owner.ClientID}) : person.findKey({owner.ClientID, owner.DependentID});
    if (!found)
        return;
    person.edit();

    const RegistrationName name =
        OwnerNameFromRegistration(r.lines, r.lineCode, field(r.line1, 77, 5), field(r.line1, 82, 4));
    setWhenBlank(person, CLIENT::LastName, CapitalizedName(name.LastName));
    setWhenBlank(person, CLIENT::FirstName, CapitalizedName(name.FirstName));
    setWhenBlank(person, CLIENT::MI, name.MI);
    // Built from the row after the three fills, not from the registration, so a name the user
    // typed also decides the search name.
    person.field(CLIENT::SearchName)
        .setString(LastFirstMI(person.field(CLIENT::LastName).asString(), person.field(CLIENT::FirstName).asString(),
                               person.field(CLIENT::MI).asString()));
    // Replaced on every registration, unlike the name and address, and only for a client.
    if (client)
        person.field(CLIENT::CustomerNo).setString(TrimStr(r.fields.customerNo));

    const int addressLine = r.lineCode == 0 ? 2 : r.lineCode;
    // The code counts from 1 and the list from 0: code 3 takes lines.at(2). A code past the last
    // line leaves the address as it is.
    if (addressLine >= 1 && addressLine <= r.lines.size())
        setWhenBlank(person, CLIENT::Address1, r.lines.at(addressLine - 1));

    if (isBlank(person.field(CLIENT::ZipCode))) {
        const QString zip = TrimStr(r.fields.zipCode);
        // Only a code of exactly five characters is taken. A shorter one leaves the field blank,
        // and city and state are not looked up.
        if (zip.size() == 5) {
            person.field(CLIENT::ZipCode).setString(zip);
            db::Query place(m_db, QStringLiteral("SELECT City, State FROM ZIPCODE WHERE ZipCode = :ZipCode"));
            place.setParam(QStringLiteral("ZipCode"), zip);
            place.open();
            if (!place.isEmpty()) {
                // What the user typed stays, as everywhere else in the row.
                setWhenBlank(person, CLIENT::City, place.field(ZIPCODE::City).asString());
                setWhenBlank(person, CLIENT::State, place.field(ZIPCODE::State).asString());
            }
        }
    }
    if (isBlank(person.field(CLIENT::PlusFour))) {
        const QString plusFour = TrimStr(r.fields.plusFour);
        if (plusFour.size() == 4)
            person.field(CLIENT::PlusFour).setString(plusFour);
    }
    if (!r.taxId.isNone() && r.taxId.isUsable()) {
        db::Field id = person.field(r.taxId.column());
        // A plain blank test would take the dashes of an empty form for an id and keep the real
        // one out.
        if (isBlankIdentifier(id.asString()))
            id.setString(r.taxId.formatted());
    }
    // Defaults for a client just created; an existing person keeps these fields. The sound code is
    // taken from the row, so it must follow the filling of the last name above.
    if (newOwner) {
        person.field(CLIENT::AgentNo).setString(AgentNumberFromRegistration(r.line3));
        person.field(CLIENT::AgentName).setString(FindOrAddAgent(r));
        person.field(CLIENT::NameMetaCode).setString(SoundexCode(person.field(CLIENT::LastName).asString()));
        person.field(CLIENT::EnableGroup).setBoolean(false);
        person.field(CLIENT::Tag).setString(QStringLiteral("Vyk,") + r.systemId);
        person.field(CLIENT::PreferredPhoneName).setString(QStringLiteral("Home"));
        person.field(CLIENT::ReportCompany).setBoolean(false);
        person.field(CLIENT::PrintAltAddress).setBoolean(false);
        person.field(CLIENT::Status).setString(QStringLiteral("A"));
    }
    person.field(CLIENT::IsVykAcct).setBoolean(true);
    person.field(CLIENT::LastChanged).setDateTime(os::now());
    person.post();
    // Follows the post, so the finished row is what gets mirrored. A new owner is always a client,
    // so the row is from CLIENT.
    if (newOwner)
        MirrorLinearClient(person, lcInsert, *m_lclient);

    // One note per holding: a second registration of the same holding adds none.
    const QString desc = RegistrationNoteDesc(sequenceNo);
    db::Table &notes = *m_cnote;
    // The description is cut to the column's width for the search; at full length, a note stored
    // shorter would not be found and a second one would be added.
    if (notes.findKey({owner.ClientID, owner.DependentID, storedText(notes, CNOTE::NoteDesc, desc)}))
        return;
    notes.insert();
    notes.field(CNOTE::ClientID).setInteger(owner.ClientID);
    notes.field(CNOTE::DependentID).setInteger(owner.DependentID);
    notes.field(CNOTE::NoteDesc).setString(desc);
    notes.field(CNOTE::NoteText)
        .setString(RegistrationNoteText(r.account, r.annuity, r.fields.cusip, r.fields.fundCode, r.lineCode, r.lines));
    notes.post();
}

} // namespace funddata
