// The printed reports' items of the main window open their windows on the main window's
// connections.

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/wiring/reportswiring.h"
#include "reports/fmrptedit.h"
#include "shell/fmmain.h"
#include "shell/schema/systemdatabase.h"
#include "testsupport/shell/shelltestsupport.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

TEST(ReportsWiring, ReportSetupItemOpensTheEditorOnTheSystemDatabase)
{
    shelltest::Machine m;
    m.method(0);
    m.userIni("[Databases]\r\n");
    auto main = m.start();
    WireReports(*main);
    main->EnableMenus(true);
    const QString system = m.dir.file("system.abs");
    schema::writeSystemDatabase(system, QStringLiteral("pw"), QStringLiteral(PELK_SYSTEMDATA_DIR));
    main->dbSYS.open(system, QStringLiteral("pw"));   // the main window's System connection
    testsupport::ScriptedMessages msgs;

    QStringList lines;
    shelltest::ModalAnswer<TfmRptEdit> answer([&](TfmRptEdit &editor) {
        EXPECT_EQ(&editor, fmRptEdit);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Report Editor"));
        for (int i = 0; i < editor.ReportList->topLevelItemCount(); ++i)
            lines << editor.ReportList->topLevelItem(i)->text(0);
        editor.CloseBtn->click();
    });
    main->ReportTitles1->trigger();
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("CRPC - Policy Commission Report"),
                                  QStringLiteral("CRPO - Policy Override Report")}));
    EXPECT_EQ(fmRptEdit, nullptr);
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
}

} // namespace
