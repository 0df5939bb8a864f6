#pragma once

// The databases of the holdings statements' tests: a broker-dealer, an agent, a few persons with
// tags, a fixed date and two disclaimer lines; helpers that pick persons in a statement window's
// grid and read the printed pages back.

#include <QItemSelectionModel>
#include <QTableView>

#include "platform/os/clock.h"
#include "platform/report/document.h"
#include "platform/report/printjob.h"
#include "reportcenter/reportcenterglobals.h"
#include "reportcenter/statementwindow.h"
#include "reportcenter/tests/rctesting.h"

namespace rctest {

struct HoldingsFixture : Databases
{
    HoldingsFixture()
    {
        os::setClock([] { return QDateTime(QDate(2026, 3, 9), QTime(10, 0)); });
        reportcenter::DisclaimerLines = {QStringLiteral("Figures are not an official statement"),
                                         QStringLiteral("Ask your agent")};
        addRow(ctx.dbSYS, "BROKERS",
               {{"Number", "1"}, {"Name", "Harbor Securities"}, {"Contact", "Ann Reyes"}, {"Address1", "1 Dock St"},
                {"Address2", "Suite 9"}, {"City", "Portland"}, {"State", "ME"}, {"ZipCode", "04101"},
                {"Phone1", "207-555-0100"}});
        addRow(ctx.dbPELK, "COMAGENT", {{"Name", "Sam Agent"}, {"Phone1", "207-555-0199"}});
        addPerson(7, 0, "Lane Mary", {{"FirstName", "Mary"}, {"MI", "Q"}, {"LastName", "Lane"}, {"Address1", "5 Elm Rd"},
                                      {"City", "Bath"}, {"State", "ME"}, {"ZipCode", "04530"}, {"PlusFour", "1234"},
                                      {"AgentName", "Sam Agent"}, {"Tag", "Gold,VIP"}});
        addPerson(7, 1, "Lane Tim", {{"FirstName", "Tim"}, {"LastName", "Lane"}, {"Tag", "vip"}});
        addPerson(9, 0, "Moss Carl", {{"FirstName", "Carl"}, {"LastName", "Moss"}, {"Tag", "Gold"}});
    }
    ~HoldingsFixture()
    {
        os::setClock({});
        reportcenter::DisclaimerLines.clear();
    }

    // Selects exactly the grid rows of these persons.
    static void select(reportcenter::StatementWindow &w, const QList<reportcenter::PersonKey> &persons)
    {
        w.clientGrid->clearSelection();
        QAbstractItemModel *model = w.clientGrid->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const reportcenter::PersonKey key{model->index(row, 1).data(Qt::EditRole).toInt(),
                                              model->index(row, 2).data(Qt::EditRole).toInt()};
            if (persons.contains(key))
                w.clientGrid->selectionModel()->select(model->index(row, 0),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // Prints to pages kept in memory, without the report setup.
    static void toMemory(reportcenter::StatementWindow &w)
    {
        w.ReportOutput.destination = report::Destination::Memory;
        w.ReportOutput.showSetupDialog = false;
        w.ReportOutput.showStatus = false;
    }
};

inline const report::Document &printed(const reportcenter::StatementWindow &w)
{
    static const report::Document none;
    return w.lastJob() ? w.lastJob()->document() : none;
}

// Every line of every page, in order.
inline QStringList allLines(const report::Document &doc)
{
    QStringList lines;
    for (const report::Page &page : doc.pages)
        lines << page.lines();
    return lines;
}

} // namespace rctest
