// Mass-mailing lists: lists made, picked and dropped under any name a user types.

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include "correspondence/fmdbopen.h"
#include "correspondence/massmaillists.h"
#include "correspondence/tests/correspondencetesting.h"
#include "platform/db/query.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

const QString Reserved = QStringLiteral("List names starting with \"sqlite_\" are reserved by the database.\rChoose another name.");

class MassMail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ws.ctx.dbMM.create(ws.dir.file(QStringLiteral("mm.abs")), 8192);
    }

    void addRecord(const QString &list, const QVariantMap &values) { corrtest::Workstation::addRow(ws.ctx.dbMM, list, values); }

    corrtest::Workstation ws;
    testsupport::ScriptedMessages messages;
};

} // namespace

TEST(MassMailNames, FromOneTo255CharactersAndNoneTheEngineKeeps)
{
    struct Case
    {
        const char *name;
        QString list;
        QString problem;
    };
    const Case cases[] = {
        {"empty", QString(), QStringLiteral("Invalid Table Name")},
        {"255 characters", QString(255, 'x'), QString()},
        {"256 characters", QString(256, 'x'), QStringLiteral("Invalid Table Name")},
        {"blanks and quotes", QStringLiteral(R"(Spring "VIP" list; 2026)"), QString()},
        {"engine's own", QStringLiteral("sqlite_master"), Reserved},
        {"engine's own in capitals", QStringLiteral("SQLITE_x"), Reserved},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MassMailNameProblem(c.list), c.problem);
    }
}

TEST_F(MassMail, NamePromptAsksAgainUntilANameFitsOrTheUserCancels)
{
    messages.answerNextInput(QString());
    messages.answerNextInput(QString(256, 'n'));
    messages.answerNextInput(QStringLiteral("sqlite_list"));
    messages.answerNextInput(QStringLiteral("Prospects"));
    EXPECT_EQ(AskMassMailTableName(), QStringLiteral("Prospects"));
    EXPECT_EQ(messages.texts(), QStringList({"Invalid Table Name", "Invalid Table Name", Reserved}));
    ASSERT_FALSE(messages.inputsShown().isEmpty());
    EXPECT_EQ(messages.inputsShown().first().caption, QStringLiteral("Table Name"));

    messages.answerNextInput(std::nullopt);
    EXPECT_EQ(AskMassMailTableName(), QString());
    EXPECT_TRUE(ws.ctx.dbMM.tableNames().isEmpty());
}

TEST_F(MassMail, ListsUnderAnyNameAreMadePickedAndDropped)
{
    const QString odd = QStringLiteral(R"(Spring "VIP"; DROP TABLE x)");
    const QString longest(255, QLatin1Char('z'));
    for (const QString &name : {odd, longest, QStringLiteral("Alpha")})
        ASSERT_EQ(CreateMassMailTable(ws.ctx.dbMM, name), 0) << messages.lastText().toStdString();
    for (const char *last : {"One", "Two", "Three"})
        addRecord(odd, {{"LastName", last}});
    EXPECT_EQ(ws.ctx.dbMM.scalar(QStringLiteral("SELECT group_concat(ClientID) FROM %1").arg(db::quoteIdentifier(odd))).toString(),
              QStringLiteral("1,2,3"));

    // A name that is taken is refused with the database's word, whatever its letter case.
    EXPECT_EQ(CreateMassMailTable(ws.ctx.dbMM, QStringLiteral("ALPHA")), 1);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("already exists"))) << messages.lastText().toStdString();
    EXPECT_EQ(CreateMassMailTable(ws.ctx.dbMM, QStringLiteral("sqlite_x")), 1);
    EXPECT_EQ(messages.lastText(), Reserved);

    QStringList shown;
    QString caption, first;
    testsupport::whenModal<TfmDBOpen>([&](TfmDBOpen *d) {
        caption = d->windowTitle();
        for (int i = 0; i < d->FileNameList->count(); ++i)
            shown << d->FileNameList->item(i)->text();
        first = d->selectedName();
        d->FileNameList->setCurrentRow(1);
        d->OKBtn->click();
    });
    EXPECT_EQ(SelectMassMailTable(ws.ctx.dbMM, QStringLiteral(" Delete")), odd);
    EXPECT_EQ(caption, QStringLiteral("Mass Mailing - Delete"));
    EXPECT_EQ(shown, QStringList({"Alpha", odd, longest}));
    EXPECT_EQ(first, QStringLiteral("Alpha"));

    EXPECT_EQ(DropMassMailTable(ws.ctx.dbMM, odd), 0);
    EXPECT_EQ(DropMassMailTable(ws.ctx.dbMM, longest), 0);
    EXPECT_EQ(ws.ctx.dbMM.tableNames(), QStringList{"Alpha"});
    EXPECT_EQ(DropMassMailTable(ws.ctx.dbMM, odd), 1) << "a list that is gone";
}

TEST_F(MassMail, PickerOfAnEmptyDatabaseWaitsForCancel)
{
    bool stayed = false;
    testsupport::whenModal<TfmDBOpen>([&](TfmDBOpen *d) {
        d->OKBtn->click();
        stayed = d->isVisible();
        d->CancelBtn->click();
    });
    EXPECT_EQ(SelectMassMailTable(ws.ctx.dbMM, QStringLiteral(" Open")), QString());
    EXPECT_TRUE(stayed);
}
