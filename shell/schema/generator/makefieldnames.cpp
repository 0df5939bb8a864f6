// Writes one header of field-name constants per database from the schema catalogue, so that a
// window names a field as CLIENT::LastName and a misspelling fails to compile instead of showing
// a blank control. The build runs it; see shell/schema/CMakeLists.txt.
//
//   pelk_makefieldnames <output folder>

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

#include "shell/schema/catalogue.h"

namespace {

struct Output
{
    schema::DatabaseId database;
    const char *file;
    const char *what;
};

const Output Outputs[] = {
    {schema::DatabaseId::ClientData, "clientdata.h", "the client-data database (dbPELK)"},
    {schema::DatabaseId::System, "system.h", "the System database (dbSYS)"},
    {schema::DatabaseId::FundData, "funddata.h", "the fund-data database (dbVYK)"},
    {schema::DatabaseId::MassMail, "massmail.h", "the mass-mailing database (dbMM)"},
};

// The tables whose fields a header names. Every list of the mass-mailing database has the one
// layout, so its header names that layout once, as MassMailList::LastName.
QList<db::TableDef> tablesOf(const Output &out)
{
    if (out.database == schema::DatabaseId::MassMail)
        return {schema::MassMailListTable(QStringLiteral("MassMailList"))};
    return schema::tables(out.database);
}

bool isIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

QString headerText(const Output &out)
{
    QString text;
    QTextStream s(&text);
    s << "#pragma once\n\n"
      << "// Written by the build from the schema catalogue: the field names of the tables of " << out.what
      << ".\n// Do not edit; change the catalogue.\n\n#include <QString>\n";
    for (const db::TableDef &table : tablesOf(out)) {
        s << "\nnamespace " << table.name << " {\n";
        for (const db::ColumnDef &column : table.columns)
            s << "inline const QString " << column.name << " = QStringLiteral(\"" << column.name << "\");\n";
        s << "} // namespace " << table.name << "\n";
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: pelk_makefieldnames <output folder>\n");
        return 2;
    }
    const QDir folder(app.arguments().at(1));
    if (!QDir().mkpath(folder.path()))
        return 1;
    for (const Output &out : Outputs) {
        for (const db::TableDef &table : tablesOf(out)) {
            bool ok = isIdentifier(table.name);
            for (const db::ColumnDef &column : table.columns)
                ok = ok && isIdentifier(column.name);
            if (!ok) {
                std::fprintf(stderr, "pelk_makefieldnames: %s has a name that is no identifier\n", qPrintable(table.name));
                return 1;
            }
        }
        const QByteArray text = headerText(out).toUtf8();
        const QString path = folder.filePath(QString::fromLatin1(out.file));
        // An unchanged header keeps its time, so that nothing that includes it is built again.
        QFile old(path);
        if (old.open(QIODevice::ReadOnly) && old.readAll() == text)
            continue;
        old.close();
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
            std::fprintf(stderr, "pelk_makefieldnames: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
