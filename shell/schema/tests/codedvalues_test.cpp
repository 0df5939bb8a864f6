/*
 * Pins the fixed code lists and the helpers that turn stored codes into display text. The tests
 * call the schema functions directly, without a database, and compare the results with literals.
 * Code and text lists run in parallel, so a code's position in one list finds its text in the
 * other. Changing an entry therefore means changing both lists and the expected values here. The
 * table-driven tests put the current case in a SCOPED_TRACE, so a failure names its row.
 */
#include <gtest/gtest.h>

#include "shell/schema/codedvalues.h"

using namespace schema;

TEST(CodedValues, IraListsStayPairedWithEmptyFirstEntry)
{
    const QStringList chars = IraTypeChars();
    const QStringList strings = IraTypeStrings();
    ASSERT_EQ(chars.size(), strings.size());
    // The count includes the blank entry at position 0, which leaves 22 positions for codes.
    ASSERT_EQ(chars.size(), 23);
    EXPECT_TRUE(chars.first().isEmpty());
    EXPECT_TRUE(strings.first().isEmpty());

    struct Case { const char *code; const char *text; };
    const Case cases[] = {
        {"0", "Not An IRA"},  // the main window's list, not the editors' "Non-Qualified"
        {"9", "Simple"},
        {"A", "Other"},
        {"B", "TSA - 403(b)"},
        {"I", "Severence Benefit"},
        {"L", "529 Plan"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const qsizetype at = chars.indexOf(QString::fromLatin1(c.code));
        // A missing code gives -1, and QStringList::at() must not be called with that, so the test
        // stops here instead of going on.
        ASSERT_GE(at, 0);
        EXPECT_EQ(strings.at(at), QString::fromLatin1(c.text));
    }
    // Code 0 has two texts: the parallel lists say "Not An IRA" while codeText() over IraTypes
    // says "Non-Qualified". Merging the two sources would change one of the displays.
    EXPECT_EQ(codeText(IraTypes, QStringLiteral("0")), QStringLiteral("Non-Qualified"));
    EXPECT_EQ(chars.indexOf(QStringLiteral("M")), -1);
}

TEST(CodedValues, StatusListsPairCodesWithTexts)
{
    EXPECT_EQ(PolicyStatusChars().size(), PolicyStatusStrings().size());
    EXPECT_EQ(PolicyStatusStrings().at(PolicyStatusChars().indexOf("X")), "1035 Exchange");
    EXPECT_EQ(ProductStatusChars(), (QStringList{"A", "I", "C", "P"}));
    EXPECT_EQ(ProductStatusStrings(), (QStringList{"Active", "Inactive", "Cancelled", "Pending"}));
}

TEST(CodedValues, DocumentKindOfEveryProductKind)
{
    struct Case { ProductKind product; ImageKind image; const char *table; const char *label; };
    const Case cases[] = {
        {ProductKind::Policy, ImageKind::Policy, "POLICY", "Policy"},
        {ProductKind::Annuity, ImageKind::Annuity, "ANNUITY", "Annuity"},
        {ProductKind::Stock, ImageKind::Stock, "STOCK", "Stock/Fund"},
        {ProductKind::VariableAnnuity, ImageKind::VariableAnnuity, "VANN", "V. Annuity"},
        {ProductKind::VariableLife, ImageKind::VariableLife, "VLIFE", "V. Life"},
        // Other assets keep 10 instead of 11.
        {ProductKind::OtherAssets, ImageKind::OtherAssets, "OASSETS", "Other Assets"},
        // Agent appointments are stored as 12, which has no label.
        {ProductKind::AgentAppointment, ImageKind::AgentAppointment, "AGENTAPP", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(imageKindOf(c.product), c.image);
        EXPECT_EQ(productTableName(c.product), QString::fromLatin1(c.table));
        ProductKind back{};
        // A round trip: the table name made from the product kind must lead back to the same kind,
        // also when written in lower case.
        ASSERT_TRUE(productKindOfTable(QString::fromLatin1(c.table).toLower(), &back));
        EXPECT_EQ(back, c.product);
        EXPECT_EQ(imageTypeText(int(c.image)), QString::fromLatin1(c.label));
    }
    // An unknown table name is reported by the return value, and the output pointer may be null in
    // that case.
    EXPECT_FALSE(productKindOfTable(QStringLiteral("CLIENT"), nullptr));
    EXPECT_EQ(imageTypeText(int(ImageKind::Client)), "Client");
    EXPECT_EQ(imageTypeText(int(ImageKind::Dependent)), "Dep/Emp");
    // Image types without a label give empty text, not their digits as the activity codes below
    // do.
    for (int never : {7, 8, 9, 11, -1})
        EXPECT_TRUE(imageTypeText(never).isEmpty()) << never;
}

TEST(CodedValues, UnlistedActivityCodesShowTheirDigits)
{
    EXPECT_EQ(activityCodeText(ActivityTypes, 2), "To-Do");
    // Index 13 is the last lead time in the list; 14 is one past it and comes back as "14".
    EXPECT_EQ(activityCodeText(ActivityLeadTimes, 13), "90 Days");
    EXPECT_EQ(activityCodeText(ActivityLeadTimes, 14), "14");
    EXPECT_EQ(activityCodeText(ActivityPriorities, -1), "-1");
    EXPECT_EQ(activityCodeText(ActivityStatuses, 1), "Completed");
}

TEST(CodedValues, UserLevelThatIsNotANumberCountsAs999)
{
    struct Case { const char *text; int level; };
    const Case cases[] = {
        {"0", 0}, {"10", 10}, {"99", 99}, {"100", 100},
        {"10a", 999}, {"", 999}, {"abc", 999}, {"1.5", 999},
    };
    // The whole text must be a whole number. "10a" does not count as 10, nor "1.5" as 1; both
    // become 999.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(userLevelOf(QString::fromLatin1(c.text)), c.level);
    }
    EXPECT_GT(userLevelOf("10a"), UserLevelProductScreensMax);
}

TEST(ActivityTexts, CodesAndTheirDigitsOutsideTheList)
{
    EXPECT_EQ(LeadTimeText(0), "10 Min.");
    EXPECT_EQ(LeadTimeText(13), "90 Days");
    EXPECT_EQ(LeadTimeText(14), "14");
    EXPECT_EQ(ActivityTypeText(2), "To-Do");
    EXPECT_EQ(ActivityTypeText(-1), "-1");
    EXPECT_EQ(PriorityText(3), "Urgent");
    EXPECT_EQ(PriorityText(4), "4");
    EXPECT_EQ(ActivityStatusText(1), "Completed");
    EXPECT_EQ(ActivityStatusText(3), "3");
    // 125 minutes are 2 * 60 + 5. From 60 up the minutes are shown even when zero, and below 60
    // the hour part is left out.
    EXPECT_EQ(DurationText(125), "2 hr 5 min");
    EXPECT_EQ(DurationText(60), "1 hr 0 min");
    EXPECT_EQ(DurationText(45), "45 min");
    EXPECT_EQ(DurationText(0), "0 min");
}
