// Scanning against SANE's own "test" backend, alone in a configuration of the test program's, so
// that no real scanner is ever asked.

#include <thread>

#include <dlfcn.h>
#include <pthread.h>

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>

#include <gtest/gtest.h>

#include "platform/image/tifftopdf.h"
#include "platform/scan/scanner.h"
#include "testsupport/support/sanetest.h"

namespace {

// gtest builds a new fixture for each test, so the backend's configuration is set up before the
// test body opens a device. Sessions are locals of the bodies and are therefore gone before this
// member is.
class SaneScanning : public ::testing::Test
{
protected:
    // Gives a null session when the device does not open. The EXPECT only records that failure and
    // does not end the test, so callers check the pointer with ASSERT_TRUE before they use it.
    std::unique_ptr<scan::Session> openTest(const char *picture = "Grid")
    {
        QString error;
        auto session = scan::Session::open(QStringLiteral("test:0"), &error);
        EXPECT_TRUE(session) << error.toStdString();
        if (session) {
            EXPECT_TRUE(session->setOption(QStringLiteral("test-picture"), QString::fromLatin1(picture), &error))
                << error.toStdString();
        }
        return session;
    }

    // Settings for a scan from the feeder that stops after `pages` pages; -1 sets no limit, and
    // the scan then runs until the feeder is empty.
    static scan::Settings feeder(int pages)
    {
        scan::Settings s;
        s.feeder = true;
        s.maxPages = pages;
        s.resolution = 50;  // small pages keep the test quick
        s.pixelType = scan::PixelType::Gray;
        return s;
    }

    testsupport::SaneTestBackend sane;
};

// Loads the bytes as a PDF and counts its pages. Anything that does not load gives -1, which no
// expected count can equal. The buffer is declared before the document so that it outlives the
// document reading from it.
int pdfPages(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    return doc.status() == QPdfDocument::Status::Ready ? doc.pageCount() : -1;
}

} // namespace

TEST_F(SaneScanning, OnlyTheConfiguredBackendsScannersAreListed)
{
    QString error;
    const QList<scan::DeviceInfo> devices = scan::listDevices(&error);
    ASSERT_FALSE(devices.isEmpty()) << error.toStdString();
    for (const scan::DeviceInfo &d : devices)
        EXPECT_TRUE(d.name.startsWith(QStringLiteral("test:"))) << d.name.toStdString();
    EXPECT_FALSE(devices.front().label().isEmpty());

    // A backend that is not configured gives no session, and the reason is put into `error`.
    EXPECT_FALSE(scan::Session::open(QStringLiteral("nosuchbackend:0"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(SaneScanning, AThreePageFeederScanBecomesAThreePagePdf)
{
    auto session = openTest();
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->hasFeeder());
    int asked = 0;
    // The callback is asked once for each page, with numbers that start at 1, and its answer
    // decides whether the scan goes on. With a limit of three it must not be asked about a fourth
    // page.
    const scan::ScanResult result = session->acquire(feeder(3), [&asked](int page) {
        EXPECT_EQ(page, asked + 1);
        ++asked;
        return true;
    });
    ASSERT_EQ(result.outcome, scan::ScanResult::Outcome::Scanned) << result.error.toStdString();
    ASSERT_EQ(result.pages.size(), 3u);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(result.resolution, 50);
    const image::PdfConversion pdf = image::imagesToPdf(result.pages, result.resolution);
    ASSERT_EQ(pdf.outcome, image::PdfConversion::Outcome::Converted);
    EXPECT_EQ(pdfPages(pdf.pdf), 3);
}

TEST_F(SaneScanning, ABlankPageInTheFeederIsSkippedOnlyWhenAsked)
{
    for (const bool skip : {true, false}) {
        SCOPED_TRACE(skip ? "skipping blank pages" : "keeping blank pages");
        // Each pass opens its own session, so the picture option and the feeder's state do not
        // carry over from the pass before.
        auto session = openTest();
        ASSERT_TRUE(session);
        scan::Settings settings = feeder(3);
        settings.skipBlankPages = skip;
        // The second sheet is an empty one.
        const scan::ScanResult result = session->acquire(settings, [&session](int page) {
            // The callback runs before its page is scanned, so the picture set here is the one
            // that page shows: Grid, white, Grid. Skipping must give two pages and one counted as
            // blank, keeping gives three and none. The result of setOption is also the answer to
            // go on, so an option that fails stops the scan instead of passing unnoticed.
            return session->setOption(QStringLiteral("test-picture"),
                                      page == 2 ? QStringLiteral("Solid white") : QStringLiteral("Grid"));
        });
        ASSERT_EQ(result.outcome, scan::ScanResult::Outcome::Scanned) << result.error.toStdString();
        EXPECT_EQ(result.pages.size(), skip ? 2u : 3u);
        EXPECT_EQ(result.blankPagesSkipped, skip ? 1 : 0);
    }
}

TEST_F(SaneScanning, AnUnlimitedFeederScanTakesEveryPageUntilTheFeederIsEmpty)
{
    auto session = openTest("Solid black");
    ASSERT_TRUE(session);
    // Running out of paper is the normal end of a scan without a limit, so the outcome is Scanned
    // and not an error. No callback is given here; it is optional.
    const scan::ScanResult result = session->acquire(feeder(-1));
    ASSERT_EQ(result.outcome, scan::ScanResult::Outcome::Scanned) << result.error.toStdString();
    // The test backend's feeder holds ten sheets.
    EXPECT_EQ(result.pages.size(), 10u);
}

TEST_F(SaneScanning, TheFlatbedGivesOnePageInTheColoursAsked)
{
    // isGrayscale() is true for black and white as well as for grey, so it only sets colour apart.
    // The check for two tones is what tells the first two cases from each other.
    const struct
    {
        const char *name;
        scan::PixelType type;
        bool grey;
        bool onlyBlackAndWhite;
    } cases[] = {
        {"black and white", scan::PixelType::BlackAndWhite, true, true},
        {"grey", scan::PixelType::Gray, true, false},
        {"colour", scan::PixelType::Color, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto session = openTest("Color pattern");
        ASSERT_TRUE(session);
        scan::Settings settings;
        // 80 mm at this resolution come to about 189 pixels; the check below allows two either way
        // for rounding.
        settings.resolution = 60;
        settings.pixelType = c.type;
        const scan::ScanResult result = session->acquire(settings);
        ASSERT_EQ(result.outcome, scan::ScanResult::Outcome::Scanned) << result.error.toStdString();
        ASSERT_EQ(result.pages.size(), 1u);
        const QImage &page = result.pages.front();
        EXPECT_EQ(page.isGrayscale(), c.grey);
        // 80 mm wide at 60 dpi.
        EXPECT_NEAR(page.width(), 80 / 25.4 * 60, 2);
        // Samples every fifth pixel of every seventh row, which is enough to meet an in-between
        // tone in the colour pattern. One sampled value other than 0 or 255 makes this false for
        // good.
        bool twoTones = true;
        for (int y = 0; y < page.height(); y += 7)
            for (int x = 0; x < page.width(); x += 5) {
                const int g = qGray(page.pixel(x, y));
                twoTones = twoTones && (g == 0 || g == 255);
            }
        EXPECT_EQ(twoTones, c.onlyBlackAndWhite);
    }
}

TEST_F(SaneScanning, CancellingBetweenPagesKeepsNothing)
{
    auto session = openTest();
    ASSERT_TRUE(session);
    // The answer is yes for pages 1 and 2 and no for page 3. The two pages already scanned must be
    // dropped too, so that a cancelled scan never passes for a short one.
    const scan::ScanResult result = session->acquire(feeder(5), [](int page) { return page < 3; });
    EXPECT_EQ(result.outcome, scan::ScanResult::Outcome::Cancelled);
    EXPECT_TRUE(result.pages.empty());
}

// A driver looks the function up as dlsym does here. Were its reader threads cancelled
// asynchronously, a cancel at the end of a page could leave the loader's lock held and freeze the
// program when the next page's reader starts.
TEST(ReaderThreads, ADriverAskingForAsynchronousCancellationGetsDeferred)
{
    using SetCancelType = int (*)(int, int *);
    const auto seenByDrivers = reinterpret_cast<SetCancelType>(dlsym(RTLD_DEFAULT, "pthread_setcanceltype"));
    ASSERT_NE(seenByDrivers, nullptr);
    int asked = -1, kept = -1;
    // The cancel type belongs to a thread, so a thread of its own leaves the test runner's
    // untouched.
    std::thread reader([&] {
        seenByDrivers(PTHREAD_CANCEL_ASYNCHRONOUS, &asked);
        // Each call hands back the type that was in force before it. A new thread starts out
        // deferred, so the first call reports deferred in either case; it is this second one that
        // shows what the request for the asynchronous type left behind.
        seenByDrivers(PTHREAD_CANCEL_DEFERRED, &kept);
    });
    // Both values are written by the thread and may be read only after the join.
    reader.join();
    EXPECT_EQ(asked, PTHREAD_CANCEL_DEFERRED);
    EXPECT_EQ(kept, PTHREAD_CANCEL_DEFERRED) << "the asynchronous type was taken";
}

TEST(BlankPage, InkAboveTheThresholdMakesAPage)
{
    auto page = [](auto paint) {
        QImage image(850, 1100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        paint(p);
        return image;
    };
    // Of the page's 935,000 pixels the edge paints 25,500 (2.7 %), the specks 400 (under 0.1 %)
    // and the block 80,000 (8.6 %). The threshold of 0.04 used below lies between the edge and the
    // block.
    const struct
    {
        const char *name;
        QImage image;
        bool blank;
    } cases[] = {
        {"white", page([](QPainter &) {}), true},
        {"a dark scanner edge", page([](QPainter &p) { p.fillRect(0, 0, 850, 30, Qt::black); }), true},
        {"a few specks", page([](QPainter &p) { p.fillRect(400, 500, 20, 20, Qt::black); }), true},
        {"a dark block", page([](QPainter &p) { p.fillRect(100, 100, 400, 200, Qt::black); }), false},
        {"all black", page([](QPainter &p) { p.fillRect(0, 0, 850, 1100, Qt::black); }), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scan::isBlankPage(c.image, 0.04), c.blank);
    }
}
