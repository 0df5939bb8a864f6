/*
 * Builds, for each test, a throw-away world in a temporary directory: an ini file, a registry and
 * a database that AppContext hands to the window under test. The tests first insert rows with
 * track, stage and company, then let the window build its list, and compare what the grid shows
 * through column or what the tables hold through count. The rows are joined by file name and by
 * management code, so the same values must be passed to the helpers that belong together.
 */
#pragma once

// What the download manager's tests share: a context with a fresh fund-data database holding its
// tables, a user configuration and a registry of the test's own, and small readers of the rows.

#include <memory>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDeadlineTimer>
#include <QTableView>
#include <QThread>

#include <gtest/gtest.h>

#include "funddata/fmvykmain.h"
#include "platform/config/inifile.h"
#include "platform/config/registry.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "shell/core/appcontext.h"
#include "shell/schema/systemdatabase.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

namespace vyktest {

// The condition is tested before the deadline, so one that already holds gives true even with ms
// at 0; false means time ran out.
inline bool waitUntil(const std::function<bool()> &done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending; the short sleep keeps the loop
        // from spinning.
        QThread::msleep(2);
    }
    return true;
}

class VykFixture : public ::testing::Test
{
protected:
    VykFixture()
    {
        registry = std::make_unique<config::Registry>(dir.file("registry.ini"));
        // The context gets a plain pointer; the fixture stays the owner.
        ctx.setRegistry(registry.get());
        dir.write("PELKW.INI", "[VYK]\r\n");
        ctx.UserIni = std::make_unique<config::IniFile>(dir.file("PELKW.INI"));
        ctx.dbVYK.create(dir.file("vyk.abs"), 4096);
        schema::CreateFundDataTables(ctx.dbVYK);
    }

    db::Database &dbVYK() { return ctx.dbVYK; }

    // A tracked file; `loaded` empty: never imported.
    void track(const QString &fileName, int fileType, const QString &sysMgmt, const QString &processDate,
               const QString &loaded = {}, int badRecords = 0, const QString &reqNo = "0000001", int recordType = 0)
    {
        // An empty `loaded` binds NULL to both date and time; otherwise the time is fixed at
        // 10:00:00.
        dbVYK().execute("INSERT INTO VYKTRAK (FileName, FileType, ReqNo, DateLoaded, TimeLoaded, GoodRecords, "
                        "BadRecords, SysMgmtCode, ProcessDate, RecordType) VALUES (:F, :T, :R, :DL, :TL, 0, :B, :S, "
                        ":P, :RT)",
                        {{"F", fileName}, {"T", fileType}, {"R", reqNo},
                         {"DL", loaded.isEmpty() ? QVariant() : QVariant(loaded)},
                         {"TL", loaded.isEmpty() ? QVariant() : QVariant("10:00:00")}, {"B", badRecords},
                         {"S", sysMgmt}, {"P", processDate}, {"RT", recordType}});
    }
    void stage(const QString &fileName, int fileType, int sequenceNo, const QString &imported = {},
               const QString &reqNo = "0000001")
    {
        // Rec1 gets a placeholder text; tests that import or print overwrite it with real record
        // lines.
        dbVYK().execute("INSERT INTO vykdata (FileName, FileType, ReqNo, SequenceNo, ImportDate, ImportTime, "
                        "StatusID, Rec1) VALUES (:F, :T, :R, :N, :D, :TM, 0, :L)",
                        {{"F", fileName}, {"T", fileType}, {"R", reqNo}, {"N", sequenceNo},
                         {"D", imported.isEmpty() ? QVariant() : QVariant(imported)},
                         {"TM", imported.isEmpty() ? QVariant() : QVariant("10:00:00")},
                         {"L", QString("APR record %1").arg(sequenceNo)}});
    }
    void company(const QString &sysMgmt, const QString &name)
    {
        dbVYK().execute("INSERT INTO fundid (SYSMGT, MGTNAME) VALUES (:S, :N)", {{"S", sysMgmt}, {"N", name}});
    }
    qint64 count(const QString &sql, const QVariantMap &params = {})
    {
        // Also used to read single numbers; a null value reads as 0.
        return dbVYK().scalar(sql, params).toLongLong();
    }

    // The texts of one column of a grid, top to bottom.
    static QStringList column(const QTableView *grid, int col)
    {
        QStringList out;
        // Reads the model, not the view, so hidden columns can be read too.
        const QAbstractItemModel *m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->data(m->index(r, col)).toString();
        return out;
    }
    static void selectRows(QTableView *grid, const QList<int> &rows)
    {
        // Rows are added one by one after clearing, in the order given, which the import test
        // relies on.
        grid->clearSelection();
        for (int r : rows)
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Members are built in this order and destroyed in reverse: ctx needs the path of dir, and
    // goes before the registry it points to.
    testsupport::TempDir dir;
    std::unique_ptr<config::Registry> registry;
    AppContext ctx{dir.path()};
    testsupport::ScriptedMessages messages;
};

} // namespace vyktest
