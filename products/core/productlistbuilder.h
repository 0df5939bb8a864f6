#pragma once

// Reads one person's products from the seven product tables into the Control Center's list rows,
// with the totals of their detail rows. Every value goes in as a bound parameter; each kind reads
// its products and its detail rows in one query apiece, so a person with thousands of products
// costs a handful of statements, not one per product.
//
//   std::vector<ProductRow> rows = BuildProductList(dbPELK, clientId, dependentId);
//
// The builders run in this order and append in each table's key order: stocks, variable
// annuities, variable life, annuities, policies, other assets, agent appointments.

#include <vector>

#include <QString>

#include "products/core/productlist.h"

namespace db {
class Database;
}

namespace products {

// The whole list of the person (ClientID, DependentID). Database errors propagate.
std::vector<ProductRow> BuildProductList(db::Database &dbPELK, int clientId, int dependentId);

// The builders one by one, each appending to `rows`.
void ListStocks(db::Database &dbPELK, int clientId, int dependentId, std::vector<ProductRow> &rows);
void ListVanns(db::Database &dbPELK, int clientId, int dependentId, std::vector<ProductRow> &rows);
void ListVlifes(db::Database &dbPELK, int clientId, int dependentId, std::vector<ProductRow> &rows);
void ListAnnuities(db::Database &dbPELK, int clientId, int dependentId, std::vector<ProductRow> &rows);
void ListPolicies(db::Database &dbPELK, int clientId, int dependentId, std::vector<ProductRow> &rows);
void ListAssets(db::Database &dbPELK, int clientId, int dependentId, std::vector<ProductRow> &rows);
void ListAgentApps(db::Database &dbPELK, int clientId, int dependentId, std::vector<ProductRow> &rows);

// ---- the person around the list ---------------------------------------------------------------

// One entry of the "Relations" list: another person of the household.
struct RelatedPerson
{
    int ClientID = 0;
    int DependentID = 0;
    QString text; // "[Client Name] - phone" for the client row, "Name - phone" for a dependent
};
// The other persons of `clientId`'s household than (clientId, dependentId) from LCLIENT, in
// DependentID then name order.
std::vector<RelatedPerson> RelatedPersons(db::Database &dbPELK, int clientId, int dependentId);

// The status bar's first panel: "ClientID-DependentID-Seq".
QString PersonStatusId(int clientId, int dependentId, int seq);
// The status bar's second panel: the SSN unless it is empty or the blank mask "   -  -    ", else
// the tax id.
QString PersonStatusSsn(const QString &ssn, const QString &taxId);

} // namespace products
