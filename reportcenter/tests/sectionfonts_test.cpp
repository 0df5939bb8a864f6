// Section fonts: each window prints with its design fonts until a font is stored for it, and the
// stored fonts come back with the window, from the registry even on a USB drive.

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "platform/ui/formstorage.h"
#include "reportcenter/sectionfonts.h"
#include "reportcenter/statementwindow.h"
#include "reportcenter/tests/rctesting.h"

using namespace reportcenter;

namespace {

report::FontSpec font(const char *name, double size, bool bold, bool italic, bool underline, bool strike, QColor color)
{
    report::FontSpec f;
    f.name = QString::fromLatin1(name);
    f.size = size;
    f.bold = bold;
    f.italic = italic;
    f.underline = underline;
    f.strikeOut = strike;
    f.color = color;
    return f;
}

// A statement window with an empty body, so the title can be looked up without rows around it. It
// prints into memory and skips the setup dialog, which lets a click on Print run through with
// nobody answering.
class TitleOnly : public StatementWindow
{
public:
    explicit TitleOnly(AppContext &ctx)
        : StatementWindow(ctx, nullptr, {.title = QStringLiteral("Fonts"), .storageSection = QStringLiteral("JntAssetAllocFrm")})
    {
        ReportOutput.destination = report::Destination::Memory;
        ReportOutput.showSetupDialog = false;
    }

protected:
    void printBody(report::Report &, const QList<StatementPerson> &) override {}
};

// Returns null when the click left no job or no page, so callers assert before using it. The item
// belongs to the window's last job: read it before the window prints again or is destroyed.
const report::TextItem *printedTitle(TitleOnly &w)
{
    w.cmdPrint->click();
    if (!w.lastJob() || w.lastJob()->document().pageCount() == 0)
        return nullptr;
    return w.lastJob()->document().pages.first().find("Fonts");
}

} // namespace

TEST(SectionFonts, StoredTextRoundTripsAndDamagedTextIsNoFont)
{
    // Between them the samples set every style flag, a fractional size and colours other than
    // black.
    const report::FontSpec samples[] = {font("Arial", 14, true, true, false, false, Qt::black),
                                        font("Times New Roman", 9.5, false, false, true, true, QColor(10, 20, 30)),
                                        font("Courier New", 8, false, false, false, false, Qt::red)};
    for (const report::FontSpec &f : samples) {
        SCOPED_TRACE(fontToStoredText(f).toStdString());
        EXPECT_EQ(fontFromStoredText(fontToStoredText(f)), f);
    }
    // The round trip would pass with any format that reads back what it wrote; this pins the
    // stored text itself: name, size, style letters and colour, split by semicolons.
    EXPECT_EQ(fontToStoredText(samples[0]), "Arial;14;BI;#000000");
    // These fail on a field too few or too many, an empty name, a size that is no number, zero or
    // 900, the style letter Q, or an unreadable colour. An empty style field is no damage in
    // itself: the test below expects MS Sans Serif;8;;#000000.
    for (const char *damaged : {"", "Arial", "Arial;10;B", ";10;B;#000000", "Arial;x;B;#000000", "Arial;0;B;#000000",
                                "Arial;900;;#000000", "Arial;10;Q;#000000", "Arial;10;B;no colour", "Arial;10;B;#000000;x"}) {
        SCOPED_TRACE(damaged);
        EXPECT_FALSE(fontFromStoredText(QString::fromLatin1(damaged)).has_value());
    }
}

TEST(SectionFonts, EightHiddenLabelsHoldTheDesignFonts)
{
    QWidget window;
    SectionFonts fonts(&window, assetAllocationFonts());
    const struct
    {
        Section section;
        const char *name;
        report::FontSpec font;
    } design[] = {
        {Section::ReportTitle, "ReportTitle", font("Arial", 14, true, true, false, false, Qt::black)},
        {Section::BodyHeader, "BodyHeader", font("Arial", 10, true, false, false, false, Qt::black)},
        {Section::Totals, "Totals", font("Arial", 10, true, false, false, false, Qt::black)},
        {Section::Body, "Body", font("Arial", 10, false, false, false, false, Qt::black)},
        {Section::AgentInformation, "AgentInformation", font("Arial", 9, true, false, false, false, Qt::black)},
        {Section::brokerInformation, "brokerInformation", font("Arial", 9, true, false, false, false, Qt::black)},
        {Section::clientInformation, "clientInformation", font("Arial", 10, true, false, false, false, Qt::black)},
        {Section::subTotals, "subTotals", font("MS Sans Serif", 8, false, false, false, false, Qt::black)},
    };
    for (const auto &d : design) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(sectionName(d.section), d.name);
        // The same name stands before .Font in the stored key, as in ReportTitle.Font, so renaming
        // a section would lose touch with fonts already stored.
        EXPECT_EQ(fonts.label(d.section)->objectName(), d.name);
        // The window is never shown, so isVisible would be false for any child; isHidden needs the
        // label itself to be hidden.
        EXPECT_TRUE(fonts.label(d.section)->isHidden());
        EXPECT_EQ(fonts.font(d.section), d.font);
    }
}

TEST(SectionFonts, AWindowPrintsWithItsDesignFontsUntilAStoredFontWins)
{
    rctest::Databases data;
    data.addPerson(1, 0, "Doe Jane", {{"FirstName", "Jane"}, {"LastName", "Doe"}});
    // The program runs from a USB drive: statement windows keep their fonts in the registry still.
    data.ctx.FlashDriveMode = true;
    {
        TitleOnly w(data.ctx);
        const report::TextItem *title = printedTitle(w);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->font, font("Arial", 14, true, true, false, false, Qt::black));
        // Closing writes the fonts, so it has to come before the test stores its own; a later
        // close would overwrite the replacement.
        w.close();
    }
    // Stored when it closed; a font stored in place of it wins the next time.
    ui::FormStorage storage(nullptr, QStringLiteral("JntAssetAllocFrm"));
    storage.useRegistry(&data.registry);
    EXPECT_EQ(storage.readString("ReportTitle.Font"), "Arial;14;BI;#000000");
    EXPECT_EQ(storage.readString("subTotals.Font"), "MS Sans Serif;8;;#000000");
    const report::FontSpec stored = font("Times New Roman", 16, false, false, true, false, QColor(0, 0, 128));
    storage.writeString("ReportTitle.Font", fontToStoredText(stored));
    // Unreadable text costs only its own section the stored font: Body falls back to Arial 10
    // while the title keeps Times New Roman.
    storage.writeString("Body.Font", "damaged");
    TitleOnly w(data.ctx);
    EXPECT_EQ(w.Fonts.font(Section::ReportTitle), stored);
    EXPECT_EQ(w.Fonts.font(Section::Body), font("Arial", 10, false, false, false, false, Qt::black));
    const report::TextItem *title = printedTitle(w);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->font, stored);
    EXPECT_TRUE(data.ctx.UserIni->readString("JntAssetAllocFrm", "ReportTitle.Font").isEmpty());
}
