// What the holdings statements share: the tag filter, and the Report Center's items that open
// each of them once, over a grid of every person.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

#include "reportcenter/frmmain.h"
#include "reportcenter/taggedstatement.h"
#include "reportcenter/taxqual.h"
#include "reportcenter/tests/holdingsfixture.h"
#include "reportcenter/vannupdate.h"
#include "reportcenter/vlifeupdate.h"
#include "testsupport/support/screenshot.h"

using namespace reportcenter;

// The first test drives PrintRec alone with plain strings; the second drives the real windows
// through the Report Center. An include list asks for each of its tags, while an exclude list
// drops a person only when the person carries all of it: with exclude "X,Y", tags "X" still print
// and "y,x" do not.
TEST(TagFilter, EveryIncludeTagNeededAndOnlyAllExcludeTagsTogetherDrop)
{
    // Include and exclude work one after the other: a person who passes "A" is still dropped by
    // exclude "B". Items are split at commas without trimming, so "A, B" asks for "A" and " B",
    // and empty items ask for nothing.
    const struct
    {
        const char *name, *include, *exclude, *tags;
        bool printed;
    } cases[] = {
        {"no lists", "", "", "", true},
        {"no lists, tagged", "", "", "A,B", true},
        {"all include tags, any order and case", "A,B", "", "b,a,c", true},
        {"one include tag missing", "A,B", "", "A", false},
        {"include, person untagged", "A", "", "", false},
        {"empty include items ignored", "A,,B,", "", "a,b", true},
        {"a blank is part of the tag", "A, B", "", "A,B", false},
        {"a blank matches a blank", "A, B", "", "a, b", true},
        {"tags are whole, not parts", "Gol", "", "Gold", false},
        {"one of two exclude tags keeps", "", "X,Y", "X", true},
        {"both exclude tags drop", "", "X,Y", "y,x", false},
        {"a single exclude tag drops", "", "X", "a,x", false},
        {"exclude, person untagged", "", "X", "", true},
        {"commas alone include nothing", ",", "", "", true},
        {"commas alone exclude nothing", "", ",,", "A", true},
        {"passes include, then dropped", "A", "B", "a,b", false},
        {"passes include and exclude", "A", "B,C", "a,b", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PrintRec(QString::fromLatin1(c.include), QString::fromLatin1(c.exclude), QString::fromLatin1(c.tags)),
                  c.printed);
    }
}

// The cases run on one Report Center in turn, so each window must be gone and its menu item free
// before the next case starts.
TEST(HoldingsStatements, TheReportCenterOpensEachOnceOverAGridOfEveryPerson)
{
    rctest::HoldingsFixture f;
    TfrmMain rc(f.ctx);
    const struct
    {
        ReportId id;
        QAction *item;
        const char *title;
        const char *status;
        // The label text is compared whole, so the table carries it per window: one of them has no
        // colon.
        const char *exclude;
    } cases[] = {
        {ReportId::VariableAnnuityUpdate, rc.VariableAnnuityUpdate1, "Variable Annuity Update",
         "Variable Annuity Update [Quorvin Software]", "Exclude Tag:"},
        {ReportId::VariableLifeUpdate, rc.VariableLifeUpdate1, "Variable Life Update",
         "Variable Life Update [Quorvin Software]", "Exclude Tag"},
        {ReportId::TaxQualificationReport, rc.TaxQualificationReport1, "Tax Qualification Report",
         "Tax Qualification Report [Quorvin Software]", "Exclude Tag:"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(c.item->isEnabled());
        c.item->trigger();
        // The cast gives null if the id opened another kind of window, and the assertion then
        // stops the test before w is used.
        auto *w = qobject_cast<TaggedStatementWindow *>(rc.reportWindow(c.id));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), c.title);
        EXPECT_FALSE(c.item->isEnabled());
        // Opening it again brings the same window.
        rc.openReport(c.id);
        EXPECT_EQ(rc.reportWindow(c.id), w);

        QAbstractItemModel *grid = w->clientGrid->model();
        EXPECT_EQ(grid->headerData(0, Qt::Horizontal).toString(), "Client Name");
        EXPECT_EQ(grid->headerData(1, Qt::Horizontal).toString(), "Client ID");
        EXPECT_EQ(grid->headerData(2, Qt::Horizontal).toString(), "Dep. ID");
        // Clients and dependents, by name; by number once "Client ID" is chosen.
        ASSERT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(grid->index(1, 0).data().toString(), "Lane Tim");
        // The fixture's persons are 7/0, 7/1 and 9/0, so by number they stand in the same order as
        // by name.
        w->chkClientID->click();
        EXPECT_EQ(grid->index(0, 0).data().toString(), "Lane Mary");
        EXPECT_EQ(grid->index(1, 0).data().toString(), "Lane Tim");
        EXPECT_EQ(grid->index(2, 0).data().toString(), "Moss Carl");

        QStringList labels;
        for (QLabel *label : w->findChildren<QLabel *>())
            if (label->isVisibleTo(w))
                labels << label->text();
        EXPECT_TRUE(labels.contains(c.status));
        EXPECT_TRUE(labels.contains("Include Tag:"));
        EXPECT_TRUE(labels.contains(c.exclude));
        EXPECT_EQ(w->cmdDeselectAll->text(), "&Deselect All");
        testsupport::shoot(*w, w->objectName());
        w->close();
        // No event loop runs here, so the deferred deletion of the closed window has to be
        // delivered by hand; the item is checked after that.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(c.item->isEnabled());
    }
}
