#pragma once

// A client-data file for the product tests: every table of the catalogue in a fresh temporary
// folder, and helpers that add persons (with their LCLIENT rows) and rows of any table.

#include <functional>
#include <memory>

#include <QList>
#include <QString>
#include <QVariantMap>

#include "platform/config/registry.h"
#include "platform/db/database.h"
#include "shell/core/appcontext.h"
#include "testsupport/support/tempdir.h"

class TfmMain;
namespace shelltest {
class Machine;
}

namespace producttest {

class ProductData
{
public:
    ProductData();

    db::Database &db() { return m_db; }
    // A context of its own whose client-data connection is this file, for the windows.
    AppContext &ctx() { return m_ctx; }
    QString fileName() const { return m_file; }

    // A row of any table: column names and values.
    void addRow(const QString &table, const QVariantMap &values);
    // A person's LCLIENT row (and its CLIENT or DEPEND row).
    void addPerson(int clientId, int dependentId, const QString &searchName, const QVariantMap &more = {});
    // A product row of `table` for the person, with SequenceNo `seq` and the given columns.
    void addProduct(const QString &table, int clientId, int dependentId, int seq, const QVariantMap &more = {});

private:
    testsupport::TempDir m_dir;
    QString m_file;
    config::Registry m_registry{m_dir.file(QStringLiteral("registry.ini"))};
    AppContext m_ctx{m_dir.path()};
    db::Database &m_db = m_ctx.dbPELK;
};

// The person of the fixture: one product of every kind, with deposits, sub-accounts and
// transactions, and a second person whose products must never show in the first one's list.
inline constexpr int FixtureClient = 7;
void addFixturePerson(ProductData &data);

// A main window of `m` shown and active, on a fresh client-data file of every table, with the
// products' commands and those of `wirings` wired (in that order, before the products') and its
// menus enabled: for the tests of how the program reaches the product windows.
std::unique_ptr<TfmMain> startProductsMainWindow(shelltest::Machine &m,
                                                 const QList<std::function<void(TfmMain &)>> &wirings = {});

} // namespace producttest
