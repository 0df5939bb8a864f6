#pragma once

// A client-data and a System database of every table in a temporary folder, open on one
// application context with a registry and a user configuration file of the test's own, and
// helpers that add the rows statements read.

#include <algorithm>
#include <memory>

#include <QImage>
#include <QPainter>
#include <QString>
#include <QVariantMap>

#include "platform/config/inifile.h"
#include "platform/config/registry.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/report/printjob.h"
#include "shell/core/appcontext.h"
#include "shell/schema/catalogue.h"
#include "testsupport/support/screenshot.h"
#include "testsupport/support/tempdir.h"

namespace rctest {

// Page `index` of a report as a picture named `name`, for a person to look at (see shoot).
inline void shootPage(const report::PrintJob *job, int index, const QString &name)
{
    if (!testsupport::shotsWanted() || !job || index >= job->document().pageCount())
        return;
    const QSizeF paper = report::orientedPaper(job->options());
    QImage image((paper * 90).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    report::paintPage(painter, job->document().pages.at(index), 90, 90, false);
    painter.end();
    image.save(qEnvironmentVariable("PELK_SHOTS") + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The first page of a report as a picture.
inline void shootFirstPage(const report::PrintJob *job, const QString &name)
{
    shootPage(job, 0, name);
}

// The lowest text of a page (the bottom of its lowest line).
inline double lowestText(const report::Page &page)
{
    double lowest = 0;
    for (const report::TextItem &t : page.texts())
        lowest = std::max(lowest, t.baseline() + t.descent);
    return lowest;
}

// The pictures (graphs) drawn on a page.
inline QList<const report::PictureItem *> picturesOf(const report::Page &page)
{
    QList<const report::PictureItem *> pictures;
    for (const report::Item &item : page.items)
        if (const auto *p = std::get_if<report::PictureItem>(&item.data))
            pictures << p;
    return pictures;
}

class Databases
{
public:
    Databases()
    {
        ctx.setRegistry(&registry);
        ctx.UserIni = std::make_unique<config::IniFile>(dir.file(QStringLiteral("PELKW.INI")));
        ctx.UserIni->writeString(QStringLiteral("Directories"), QStringLiteral("Private"), dir.file(QStringLiteral("private")));
        make(ctx.dbPELK, schema::DatabaseId::ClientData, QStringLiteral("client.abs"));
        make(ctx.dbSYS, schema::DatabaseId::System, QStringLiteral("system.abs"));
    }

    void addRow(db::Database &database, const QString &table, const QVariantMap &values)
    {
        db::Table t(database, table);
        t.open();
        t.insert();
        for (auto it = values.begin(); it != values.end(); ++it)
            t.field(it.key()).setValue(it.value());
        t.post();
    }
    // A person of LCLIENT.
    void addPerson(int clientId, int dependentId, const QString &searchName, const QVariantMap &more = {})
    {
        QVariantMap v = more;
        v.insert(QStringLiteral("ClientID"), clientId);
        v.insert(QStringLiteral("DependentID"), dependentId);
        v.insert(QStringLiteral("SearchName"), searchName);
        addRow(ctx.dbPELK, QStringLiteral("LCLIENT"), v);
    }

    testsupport::TempDir dir;
    config::Registry registry{dir.file(QStringLiteral("registry.ini"))};
    AppContext ctx{dir.path()};

private:
    void make(db::Database &database, schema::DatabaseId id, const QString &name)
    {
        database.create(dir.file(name), 4096);
        db::Transaction tx(database);
        for (const db::TableDef &t : schema::tables(id))
            database.createTable(t);
        tx.commit();
    }
};

} // namespace rctest
