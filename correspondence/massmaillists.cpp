#include "correspondence/massmaillists.h"

#include "correspondence/fmdbopen.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/transaction.h"
#include "platform/ui/messages.h"
#include "shell/schema/catalogue.h"

#include <QListWidget>

QString MassMailNameProblem(const QString &name)
{
    if (name.isEmpty() || name.size() > MassMailNameMaxLength)
        return QStringLiteral("Invalid Table Name");
    // The engine keeps these names for its own tables and refuses them with a message that names
    // no way out; this one does.
    if (name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive))
        return QStringLiteral("List names starting with \"sqlite_\" are reserved by the database.\rChoose another name.");
    return {};
}

QString AskMassMailTableName(QWidget *owner)
{
    QString name;
    for (;;) {
        name.clear();
        if (!ui::inputQuery(QStringLiteral("Table Name"), QString(), name, owner))
            return {};
        const QString problem = MassMailNameProblem(name);
        if (problem.isEmpty())
            return name;
        ui::showWarning(problem, owner);
    }
}

int CreateMassMailTable(db::Database &dbMM, const QString &name, QWidget *owner)
{
    if (const QString problem = MassMailNameProblem(name); !problem.isEmpty()) {
        ui::showError(problem, owner);
        return 1;
    }
    try {
        QStringList statements = db::createStatements(schema::MassMailListTable(name));
        // A name that is taken must fail, not quietly open the other list.
        const QString ifNotExists = QStringLiteral("CREATE TABLE IF NOT EXISTS ");
        if (statements.first().startsWith(ifNotExists))
            statements.first() = QStringLiteral("CREATE TABLE ") + statements.first().mid(ifNotExists.size());
        // The table with all of its indexes, or nothing.
        db::Transaction tx(dbMM);
        for (const QString &sql : std::as_const(statements))
            dbMM.execute(sql);
        tx.commit();
    } catch (const db::Error &e) {
        ui::showError(e.message(), owner);
        return 1;
    }
    return 0;
}

QString SelectMassMailTable(db::Database &dbMM, const QString &action, QWidget *owner)
{
    TfmDBOpen dlg(owner);
    dlg.setWindowTitle(QStringLiteral("Mass Mailing -") + action);
    try {
        dlg.FileNameList->addItems(dbMM.tableNames());
    } catch (const db::Error &e) {
        ui::showError(e.message(), owner);
    }
    if (dlg.FileNameList->count() > 0)
        dlg.FileNameList->setCurrentRow(0);
    if (dlg.exec() != QDialog::Accepted)
        return {};
    return dlg.selectedName();
}

int DropMassMailTable(db::Database &dbMM, const QString &name, QWidget *owner)
{
    try {
        // Only a list of this database can be named here; its indexes and numbering go with it.
        const QString table = dbMM.checkedTableName(name);
        dbMM.execute(QStringLiteral("DROP TABLE %1").arg(db::quoteIdentifier(table)));
    } catch (const db::Error &e) {
        ui::showError(e.message(), owner);
        return 1;
    }
    return 0;
}
