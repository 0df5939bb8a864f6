/*
 * Prints envelopes to PDF files and to an in-memory job, then measures where address and logo
 * landed. Most tests go through EnvelopeRun::run(), which queues an answer for the modal options
 * dialog, calls PrintEnvelopes and leaves the output in pdfFile for QPdfDocument to read back. The
 * style name comes from the user settings and its sizes from the system database, so a test that
 * needs another style writes its name before the run. Runs that are cancelled or refused must
 * return false and leave no file. Feed offsets and the return address are also checked directly,
 * without printing.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "correspondence/envelopes.h"
#include "correspondence/fmenvelopeoptions.h"
#include "correspondence/printabortdlg.h"
#include "correspondence/tests/correspondencetesting.h"
#include "platform/report/report.h"
#include "shell/core/printstyles.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// A feed method with the offsets expected for it, in pixels at 300 per inch.
struct FeedCase
{
    int method;
    int x;
    int y;
};

class EnvelopeRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ws.ctx.UserIni->writeString("Envelopes", "CurrentStyle", "Size 10");
        // PlusFour is filled in here, so the return address ends in 45402-0001; the separate
        // return address test leaves it empty.
        ws.ctx.dbSYS.execute(QStringLiteral("UPDATE AGENT SET Name = 'Pat Agent', Company = 'Agent Co', Address = '1 Main St', "
                                            "City = 'Dayton', State = 'OH', ZipCode = '45402', PlusFour = '0001'"));
    }

    // Runs `count` envelopes into memory with the options dialog answered by `options`.
    bool run(int count, const std::function<void(TfmEnvelopeOptions &)> &options, const std::function<void(int)> &onEnvelope = {})
    {
        // Queued first because PrintEnvelopes blocks while the dialog is open. The callback is
        // captured by value since the handler runs later, from inside that call.
        testsupport::whenModal<TfmEnvelopeOptions>([options](TfmEnvelopeOptions *d) {
            if (options)
                options(*d);
            // The callback may already have closed the dialog itself; OK is pressed only if it is
            // still open.
            if (d->isVisible())
                d->OKBtn->click();
        });
        report::PrintOptions o = EnvelopeReportOptions(nullptr);
        o.showSetupDialog = false;
        o.destination = report::Destination::File;
        o.fileName = pdfFile;
        // Called with an index counted from zero, so index 0 prints "Envelope 1". The test's own
        // hook runs before the address is handed over, which lets a test step in while the job is
        // under way.
        return PrintEnvelopes(ws.ctx, nullptr, o, count, [&](int i) {
            if (onEnvelope)
                onEnvelope(i);
            return QStringList{QStringLiteral("Envelope %1").arg(i + 1), QStringLiteral("2 Elm St"), QStringLiteral("Akron OH  44301")};
        });
    }

    corrtest::Workstation ws;
    testsupport::ScriptedMessages messages;
    // Built from ws.dir, so it has to be declared after ws.
    QString pdfFile = ws.dir.file(QStringLiteral("envelopes.pdf"));
};

} // namespace

TEST(EnvelopePlacement, FeedMethodsPlaceTheEnvelopeOnThePage)
{
    corrtest::Workstation ws;
    TEnvelopeStyle style(ws.ctx.dbSYS, QStringLiteral("Size 10")); // 9.5 x 4.125
    ASSERT_TRUE(style.Found);
    style.Width = 4.125f; // upright: the short side across
    style.Height = 9.5f;
    const EnvelopeDrawing portrait(style);
    // Feed method 7 on a portrait page 2550 pixels wide at 300 pixels per inch: W = 1237.
    EXPECT_EQ(portrait.FeedOffsetX(7, 300, 2550), 656);
    // At 300 pixels per inch 4.125 inches are 1237.5, cut to 1237. Of the 2550 pixels across, 1313
    // are left over: method 6 uses none of them, 7 half (656) and 8 all.
    const FeedCase upright[] = {{6, 0, 0}, {7, 656, 0}, {8, 1313, 0}};
    for (const FeedCase &c : upright) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(portrait.FeedOffsetX(c.method, 300, 2550), c.x);
        EXPECT_EQ(portrait.FeedOffsetY(c.method, 300, 3300), c.y);
    }
    // Across a landscape page 3300 x 2550: W = 2850, H = 1237.
    style.Width = 9.5f;
    style.Height = 4.125f;
    const EnvelopeDrawing across(style);
    // Across, 3300 - 2850 leaves 450 and down, 2550 - 1237 leaves 1313. Methods 0 to 2 sit at the
    // right edge from top to bottom, 3 to 5 at the left edge from bottom to top. Numbers outside
    // the known methods, such as 9 and -1, give no offset.
    const FeedCase landscape[] = {{0, 450, 0}, {1, 450, 656}, {2, 450, 1313}, {3, 0, 1313}, {4, 0, 656}, {5, 0, 0}, {9, 0, 0}, {-1, 0, 0}};
    for (const FeedCase &c : landscape) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(across.FeedOffsetX(c.method, 300, 3300), c.x);
        EXPECT_EQ(across.FeedOffsetY(c.method, 300, 2550), c.y);
    }
}

TEST(EnvelopeReturnAddress, AgencyRecordWithTwoBlanksAroundTheState)
{
    corrtest::Workstation ws;
    ws.ctx.dbSYS.execute(QStringLiteral("UPDATE AGENT SET Name = '', Company = 'Agent Co', Address = '1 Main St', "
                                        "City = 'Dayton', State = 'OH', ZipCode = '45402', PlusFour = ''"));
    // The empty name leaves no blank line, and the empty PlusFour leaves no hyphen after the ZIP
    // code. Passing false drops the company line as well.
    EXPECT_EQ(AgentReturnAddress(ws.ctx.dbSYS, true), QStringList({"Agent Co", "1 Main St", "Dayton  OH  45402"}));
    EXPECT_EQ(AgentReturnAddress(ws.ctx.dbSYS, false), QStringList({"1 Main St", "Dayton  OH  45402"}));
}

TEST_F(EnvelopeRun, EachEnvelopeOnItsOwnPageWithTheDeliveryAddressAtItsPlace)
{
    // Feed method 5: across a landscape page, the envelope in the page's corner.
    ASSERT_TRUE(run(3, [](TfmEnvelopeOptions &d) { d.FeedButtons.at(5)->click(); }));
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(pdfFile), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), 3);
    // The chosen feed method also decides the orientation: wider than high means landscape.
    EXPECT_GT(pdf.pagePointSize(0).width(), pdf.pagePointSize(0).height());
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        const QString text = pdf.getAllText(page).text();
        EXPECT_TRUE(text.contains(QStringLiteral("Envelope %1").arg(page + 1)));
        EXPECT_FALSE(text.contains(QStringLiteral("Pat Agent"))); // no return address asked for
    }
    // Method 5 adds no offset, so the distances from the envelope's edges in the style can be read
    // directly as distances from the page's edges, in inches.
    const QRectF at = corrtest::pdfTextRect(pdf, 0, QStringLiteral("Envelope 1"));
    EXPECT_NEAR(at.left(), 4.0, 0.03);  // DeliveryFromLeft of "Size 10"
    EXPECT_NEAR(at.top(), 2.0, 0.06);   // DeliveryFromTop
}

TEST_F(EnvelopeRun, PortraitFeedCentresTheEnvelopeAndPrintsTheReturnAddress)
{
    ws.ctx.UserIni->writeString("Envelopes", "CurrentStyle", "Monarch"); // 7.5 x 3.875
    ASSERT_TRUE(run(1, [](TfmEnvelopeOptions &d) {
        d.FeedButtons.at(7)->click();
        d.PrintReturnAddress->click();
        // Checked inside the handler, while the dialog is still there. Ticking the box is enough
        // to offer the agency's address.
        EXPECT_EQ(d.ReturnLines(), QStringList({"Pat Agent", "Agent Co", "1 Main St", "Dayton  OH  45402-0001"}));
    }));
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(pdfFile), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_LT(pdf.pagePointSize(0).width(), pdf.pagePointSize(0).height());
    // 8.5 inches across, the envelope 7.5 wide: its edge at (8.5 - 7.5) / 2 = 0.5 inch, the return
    // address 0.25 inch inside it.
    const QRectF name = corrtest::pdfTextRect(pdf, 0, QStringLiteral("Pat Agent"));
    EXPECT_NEAR(name.left(), 0.5 + 0.25, 0.03);
    const QRectF company = corrtest::pdfTextRect(pdf, 0, QStringLiteral("Agent Co"));
    // Distances from the top grow downwards, so a larger value puts the company below the name.
    EXPECT_GT(company.top(), name.top());
}

TEST_F(EnvelopeRun, ReturnAddressWantedButEmptyPrintsTheDeliveryAddressOnly)
{
    ASSERT_TRUE(run(1, [](TfmEnvelopeOptions &d) {
        d.PrintReturnAddress->click();
        // An address the user has emptied stays empty: the run succeeds and must not fall back on
        // the agency record.
        d.ReturnAddress->clear();
    }));
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(pdfFile), QPdfDocument::Error::None);
    const QString text = pdf.getAllText(0).text();
    EXPECT_TRUE(text.contains(QStringLiteral("Envelope 1")));
    EXPECT_FALSE(text.contains(QStringLiteral("Pat Agent")));
}

TEST_F(EnvelopeRun, CancelInThePrintingWindowStopsBeforeTheNextEnvelopeAndDiscardsTheJob)
{
    int asked = 0;
    EXPECT_FALSE(run(3, {}, [&](int) {
        ++asked;
        // The printing window is created inside PrintEnvelopes, so it can only be found among the
        // application's top-level windows while the job runs.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *abort = qobject_cast<TPrintAbortDlg *>(w); abort && abort->isVisible()) {
                EXPECT_EQ(abort->text(), QStringLiteral("Printing Envelope(s)"));
                abort->CancelBtn->click();
            }
    }));
    // Cancel is pressed while the first of three addresses is being asked for, so the second is
    // never requested.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFile::exists(pdfFile));
}

TEST_F(EnvelopeRun, CancelledOptionsPrintNothing)
{
    testsupport::whenModal<TfmEnvelopeOptions>([](TfmEnvelopeOptions *d) { d->CancelBtn->click(); });
    report::PrintOptions o = EnvelopeReportOptions(nullptr);
    o.showSetupDialog = false;
    o.destination = report::Destination::File;
    o.fileName = pdfFile;
    EXPECT_FALSE(PrintEnvelopes(ws.ctx, nullptr, o, 2, [](int) { return QStringList{"x"}; }));
    EXPECT_FALSE(QFile::exists(pdfFile));
}

TEST_F(EnvelopeRun, StyleMissingFromTheSystemDatabaseIsReportedAndNothingPrints)
{
    ws.ctx.UserIni->writeString("Envelopes", "CurrentStyle", "Size 99");
    EXPECT_FALSE(run(1, {}));
    // The message has to quote the style name, so the user can tell which setting does not match.
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("\"Size 99\"")));
    EXPECT_FALSE(QFile::exists(pdfFile));
}

TEST_F(EnvelopeRun, LogoPositionThatIsNoNumberStopsTheRun)
{
    EXPECT_FALSE(run(1, [](TfmEnvelopeOptions &d) {
        d.PrintLogo->setChecked(true);
        // The comma and the unit keep this from being read as a number. The run must stop and
        // quote the text as typed, not print the logo at some other place.
        d.LogoTop->setText(QStringLiteral("1,5in"));
    }));
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("'1,5in'")));
    EXPECT_FALSE(QFile::exists(pdfFile));
}

TEST_F(EnvelopeRun, LogoIsStretchedIntoItsRectangle)
{
    const QString logo = ws.dir.file(QStringLiteral("logo.png"));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(logo));
    TEnvelopeStyle style(ws.ctx.dbSYS, QStringLiteral("Size 10"));
    EnvelopeDrawing drawing(style);
    // The logo is wanted here, but its file does not exist, so the drawing must report that it
    // prints none. The second call then replaces this setting completely.
    drawing.SetLogo(ws.dir.file(QStringLiteral("missing.bmp")), true, 0.5f, 0.5f, 2, 1);
    EXPECT_FALSE(drawing.printsLogo());
    drawing.SetLogo(logo, true, 0.5f, 0.25f, 2, 1);
    ASSERT_TRUE(drawing.printsLogo());

    report::PrintOptions o = EnvelopeReportOptions(nullptr);
    o.showSetupDialog = false;
    o.showStatus = false;
    // The in-memory job keeps its pages as separate items, so the rectangle of the image can be
    // read exactly.
    o.destination = report::Destination::Memory;
    o.orientation = QPageLayout::Landscape;
    report::PrintJob job(o);
    // No options dialog takes part here, which is why landscape was set by hand above. With method
    // 5 the logo's position on the envelope is also its position on the page.
    ASSERT_EQ(job.run([&](report::Report &r) { drawing.PrintEnvelope(r, {"To"}, {}, false, 5); }), report::JobResult::Done);
    const report::Page &page = job.document().pages.at(0);
    // Stays null if the page holds no image, which the fatal check after the loop catches before
    // the rectangle is read.
    const report::ImageItem *image = nullptr;
    for (const report::Item &item : page.items)
        if (const auto *i = std::get_if<report::ImageItem>(&item.data))
            image = i;
    ASSERT_NE(image, nullptr);
    EXPECT_NEAR(image->rect.left(), 0.5, 1e-3);
    EXPECT_NEAR(image->rect.top(), 0.25, 1e-3);
    EXPECT_NEAR(image->rect.width(), 2.0, 1e-3);
    EXPECT_NEAR(image->rect.height(), 1.0, 1e-3);
}

TEST_F(EnvelopeRun, OptionsAreKeptForTheNextRun)
{
    ASSERT_TRUE(run(1, [](TfmEnvelopeOptions &d) {
        d.FeedButtons.at(4)->click();
        d.PrintReturnAddress->click();
        // A backslash and a line break both have to survive being stored: the backslash must not
        // be taken for an escape, and the two lines must not run together.
        d.ReturnAddress->setPlainText(QStringLiteral("Back\\Office\nSecond line"));
    }));
    // A fresh dialog that is never shown. What it holds can only come from the settings the
    // finished run stored.
    TfmEnvelopeOptions again(ws.ctx);
    EXPECT_EQ(again.FeedMethod(), 4);
    EXPECT_TRUE(again.FeedButtons.at(4)->isChecked());
    EXPECT_TRUE(again.PrintReturnAddress->isChecked());
    EXPECT_EQ(again.ReturnLines(), QStringList({"Back\\Office", "Second line"}));
}
