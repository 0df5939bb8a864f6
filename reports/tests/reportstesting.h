/*
 * Gives each test a private System database, built and opened by the constructor of one fixture
 * object. Tests then insert rows into REPORT and REPORT1 through it and hand the open connection
 * to the code that reads definitions. Objects share nothing with each other, so a definition added
 * in one test cannot show up in another.
 */
#pragma once

// A System database of the shipped kind in a temporary folder, open as the System connection of
// an application context of its own (its system folder the same folder), with helpers to add
// report definitions of a test's own.

#include <memory>

#include <QString>
#include <QStringList>

#include "platform/config/registry.h"
#include "platform/db/database.h"
#include "shell/core/appcontext.h"
#include "shell/schema/systemdatabase.h"
#include "testsupport/support/tempdir.h"

namespace reportstest {

// One REPORT1 row: a width in characters, two heading texts with a letter each, and the letter for
// the data. The letters are L, C or R; the tests rely on an empty or different letter printing
// nothing.
struct Column
{
    int width;
    QString title1;
    QString just1;
    QString title2;
    QString just2;
    QString justData;
};

class SystemDb
{
public:
    SystemDb()
    {
        // The file has to be written before it can be opened, and both calls must use the same
        // password.
        schema::writeSystemDatabase(file, QStringLiteral("pw"), QStringLiteral(PELK_SYSTEMDATA_DIR));
        ctx.setRegistry(&registry);
        ctx.SystemDir = dir.path();
        db->open(file, QStringLiteral("pw"));
    }

    void addDefinition(const QString &id, const QString &description, const QString &orientation,
                       const QList<Column> &columns, int titleSize = 12, int bodySize = 10, double margin = 0.5)
    {
        // One margin value is bound to all four margin columns, and both fonts are Arial, so tests
        // vary only the sizes.
        db->execute(QStringLiteral("INSERT INTO REPORT (ReportID, Description, TitleFontName, TitleFontSize, "
                                   "BodyFontName, BodyFontSize, TopMargin, LeftMargin, RightMargin, BottomMargin, "
                                   "Orientation) VALUES (:Id, :Description, 'Arial', :TitleSize, 'Arial', :BodySize, "
                                   ":M, :M, :M, :M, :Orientation)"),
                    {{QStringLiteral("Id"), id}, {QStringLiteral("Description"), description},
                     {QStringLiteral("TitleSize"), titleSize}, {QStringLiteral("BodySize"), bodySize},
                     {QStringLiteral("M"), margin}, {QStringLiteral("Orientation"), orientation}});
        // Column numbers follow the order of the list, starting at 1.
        int no = 1;
        for (const Column &c : columns)
            db->execute(QStringLiteral("INSERT INTO REPORT1 (ReportID, ColumnNo, ColumnWidth, ColumnTitle1, "
                                       "Justification1, ColumnTitle2, Justification2, JustifyData) VALUES (:Id, :No, "
                                       ":Width, :T1, :J1, :T2, :J2, :JD)"),
                        {{QStringLiteral("Id"), id}, {QStringLiteral("No"), no++}, {QStringLiteral("Width"), c.width},
                         {QStringLiteral("T1"), c.title1}, {QStringLiteral("J1"), c.just1},
                         {QStringLiteral("T2"), c.title2}, {QStringLiteral("J2"), c.just2},
                         {QStringLiteral("JD"), c.justData}});
    }

    // Name left, Mode centred, Amount right, and a column whose letters print nothing.
    void addTestDefinition(const QString &orientation = QStringLiteral("P"))
    {
        addDefinition(QStringLiteral("TEST"), QStringLiteral("Alignment Test"), orientation,
                      {{10, QStringLiteral("Client"), QStringLiteral("L"), QStringLiteral("Name"), QStringLiteral("L"), QStringLiteral("L")},
                       {8, QString(), QStringLiteral("C"), QStringLiteral("Mode"), QStringLiteral("C"), QStringLiteral("C")},
                       {12, QString(), QStringLiteral("R"), QStringLiteral("Amount"), QStringLiteral("R"), QStringLiteral("R")},
                       {6, QString(), QString(), QStringLiteral("Code"), QStringLiteral("X"), QString()}});
    }

    // The order of these members matters: file, registry and ctx are initialised from dir, and db
    // points into ctx. Destruction runs in reverse, so the context and its connection go before
    // the folder object.
    testsupport::TempDir dir;
    QString file = dir.file(QStringLiteral("Quorvin System.abs"));
    config::Registry registry{dir.file(QStringLiteral("registry.ini"))};
    AppContext ctx{dir.path()};
    db::Database *db = &ctx.dbSYS;
};

} // namespace reportstest
