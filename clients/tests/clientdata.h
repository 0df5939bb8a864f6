#pragma once

// A client-data file for the tests: every table of the catalogue in a fresh temporary folder, the
// client-number counter at 0, and small helpers that add persons (with their LCLIENT rows) and
// rows of the person-keyed tables.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "clients/personkeys.h"
#include "platform/config/registry.h"
#include "platform/db/database.h"
#include "shell/core/appcontext.h"
#include "testsupport/support/tempdir.h"

namespace clienttest {

class ClientData
{
public:
    ClientData();

    QString fileName() const { return m_file; }
    db::Database &db() { return m_db; }
    // A context of its own whose client-data connection is this file, for the windows.
    AppContext &ctx() { return m_ctx; }

    // A CLIENT row (DependentID 0) or a DEPEND row with the given columns and its sound-alike codes
    // and SearchName set as the client screen sets them, mirrored into LCLIENT.
    void addPerson(PersonKey key, const QString &last, const QString &first = {}, const QVariantMap &more = {});
    // A row of any table: column names and values.
    void addRow(const QString &table, const QVariantMap &values);
    // One row for `key` in every table that the move re-keys and the purge deletes (products with
    // `sequence` and account number `number`, their sub-accounts and transactions included, unless the number already has them).
    void addEverything(PersonKey key, const QString &number, int sequence = 1);

    qint64 count(const QString &sql, const QVariantMap &params = {});
    qint64 rowsOf(const QString &table, PersonKey key);

    // Every row of every client-data table as text, to compare the file before and after.
    QStringList snapshot();
    // The person rows of CLIENT and DEPEND that have no equal LCLIENT row, and LCLIENT rows with no
    // person row ("CLIENT 3-0" ...); empty when the mirror is in step.
    QStringList mirrorDifferences();

private:
    testsupport::TempDir m_dir;
    QString m_file;
    config::Registry m_registry{m_dir.file(QStringLiteral("registry.ini"))};
    AppContext m_ctx{m_dir.path()};
    db::Database &m_db = m_ctx.dbPELK;
};

} // namespace clienttest
