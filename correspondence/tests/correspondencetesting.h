#pragma once

// What the correspondence tests share: a workstation in a temporary folder with a client-data
// file of every table, the System database as the build ships it (label and envelope styles,
// the agency record), a user configuration file, all on an application context of its own.

#include <memory>

#include <QListWidget>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <QtPdf/QPdfDocument>
#include <QtPdf/QPdfSelection>

#include "platform/config/inifile.h"
#include "platform/config/registry.h"
#include "platform/db/database.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "shell/core/appcontext.h"
#include "shell/schema/catalogue.h"
#include "shell/schema/systemdatabase.h"
#include "testsupport/support/tempdir.h"

namespace corrtest {

class Workstation
{
public:
    Workstation()
    {
        ctx.setRegistry(&registry);
        ctx.SystemDir = dir.path();
        ctx.UserIni = std::make_unique<config::IniFile>(dir.file(QStringLiteral("PELKW.INI")));
        schema::writeSystemDatabase(systemFile, QStringLiteral("pw"), QStringLiteral(PELK_SYSTEMDATA_DIR));
        ctx.dbSYS.open(systemFile, QStringLiteral("pw"));
        ctx.dbPELK.create(dir.file(QStringLiteral("clients.abs")), 4096);
        db::Transaction tx(ctx.dbPELK);
        for (const db::TableDef &t : schema::tables(schema::DatabaseId::ClientData))
            ctx.dbPELK.createTable(t);
        tx.commit();
    }

    // A row of `table` of the client-data file.
    void addRow(const QString &table, const QVariantMap &values) { addRow(ctx.dbPELK, table, values); }
    static void addRow(db::Database &db, const QString &table, const QVariantMap &values)
    {
        db::Table t(db, table);
        t.open();
        t.insert();
        for (auto it = values.begin(); it != values.end(); ++it)
            t.field(it.key()).setValue(it.value());
        t.post();
    }
    // An LCLIENT row of the person with the given columns.
    void addPerson(int clientId, int dependentId, QVariantMap values)
    {
        values.insert(QStringLiteral("ClientID"), clientId);
        values.insert(QStringLiteral("DependentID"), dependentId);
        addRow(QStringLiteral("LCLIENT"), values);
    }

    testsupport::TempDir dir;
    QString systemFile = dir.file(QStringLiteral("Quorvin System.abs"));
    config::Registry registry{dir.file(QStringLiteral("registry.ini"))};
    AppContext ctx{dir.path()};
};

// Where `text` first lies on a PDF page, in inches from the top-left corner; empty when absent.
inline QRectF pdfTextRect(QPdfDocument &pdf, int page, const QString &text)
{
    const QString all = pdf.getAllText(page).text();
    const qsizetype at = all.indexOf(text);
    if (at < 0)
        return {};
    const QRectF r = pdf.getSelectionAtIndex(page, int(at), int(text.size())).boundingRectangle();
    return {r.x() / 72, r.y() / 72, r.width() / 72, r.height() / 72};
}

// The text of each page of a PDF file; empty when it cannot be read.
inline QStringList pdfPageTexts(const QString &file)
{
    QPdfDocument pdf;
    if (pdf.load(file) != QPdfDocument::Error::None)
        return {};
    QStringList pages;
    for (int i = 0; i < pdf.pageCount(); ++i)
        pages << pdf.getAllText(i).text();
    return pages;
}

// Selects the items of `list` with these texts, and no other.
inline void chooseItems(QListWidget *list, const QStringList &texts)
{
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i)
        if (texts.contains(list->item(i)->text()))
            list->item(i)->setSelected(true);
}

} // namespace corrtest
