// Document containers: the description dialog on a grid's table (add, edit, the one description
// per owner), and opening a container that still holds a TIFF image.

#include <QBuffer>
#include <QDir>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPushButton>

#include <gtest/gtest.h>
#include <tiffio.h>

#include "clients/containergrid.h"
#include "correspondence/correspondencewiring.h"
#include "correspondence/fmcontaineredit.h"
#include "correspondence/imagecontainer.h"
#include "correspondence/tests/correspondencetesting.h"
#include "fieldnames/clientdata.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// A one-page grey TIFF of `width` x `height` pixels, as a scanner stores it.
QByteArray makeTiff(const QString &path, int width, int height)
{
    // An empty array stands for failure here and at the end of the function, and the caller
    // asserts on it before using the bytes.
    TIFF *tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tif)
        return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    // In this photometric mode 0 is black and 255 is white, so the 0x80 bytes written below make
    // an even mid grey.
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // One strip holds the whole picture, because its row count equals the image height.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    // With 8 bits and one sample per pixel a scanline is exactly `width` bytes, 600 for the fax
    // used below. The same buffer serves for each line.
    QByteArray row(width, '\x80');
    for (int y = 0; y < height; ++y)
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    // Closing writes the image directory and flushes the file, so it has to come before the bytes
    // are read back.
    TIFFClose(tif);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Containers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The two policies differ in SequenceNo and Number but share the client, so a description
        // check that looked at the client alone would refuse the second policy too.
        w.addRow("POLICY", {{"ClientID", 7}, {"DependentID", 0}, {"SequenceNo", 1}, {"Number", "P-1"}});
        w.addRow("POLICY", {{"ClientID", 7}, {"DependentID", 0}, {"SequenceNo", 2}, {"Number", "P-2"}});
        // The index is chosen before the table opens. The tests count on the cursor standing on
        // sequence 1 at first and on sequence 2 after one next().
        policies.setIndexName("idxPrimaryKey");
        policies.open();
        grid.setOwner(&policies, schema::ImageKind::Policy);
        // The program's own wiring of Add, Edit and Open.
        TContainerGrid::EditContainer = [](db::Table &t, int mode, QWidget *parent) { EditImageContainer(t, mode, parent); };
        TContainerGrid::OpenContainer = [](db::Table &t, QWidget *parent) { OpenImageContainer(t, CIMAGE::ImageStore, parent); };
    }
    void TearDown() override
    {
        // These hooks are static or global and outlive the fixture. ShowDocumentEditor in
        // particular holds lambdas that capture a test's local variables by reference, which
        // dangle once the test body ends.
        TContainerGrid::EditContainer = nullptr;
        TContainerGrid::OpenContainer = nullptr;
        ShowDocumentEditor = nullptr;
    }

    // Presses Add and types into the dialog; `ok` presses OK, else Cancel.
    void add(const QString &description, bool ok = true)
    {
        // The handler is registered before the click, because the click opens a modal dialog and
        // does not return until it closes. The handler runs while the dialog is up.
        testsupport::whenModal<TfmContainerEdit>([description, ok](TfmContainerEdit *d) {
            EXPECT_EQ(d->windowTitle(), "Image Container Add");
            d->EditDescription->setText(description);
            d->EditKeyWords->setText("scan");
            (ok ? d->OKBtn : d->CancelBtn)->click();
            // A refused description keeps the dialog open: the user cancels it.
            if (d->isVisible())
                d->CancelBtn->click();
        });
        grid.AddBtn->click();
    }

    // Each container becomes one string in the order of the select list: "1 2 Application 1 scan"
    // is SequenceNo 1, FileType 2, the description, ImageType 1 and the key words.
    QStringList rows()
    {
        QStringList out;
        db::Query q(w.ctx.dbPELK, "SELECT SequenceNo, FileType, ImageDesc, ImageType, KeyWords FROM CIMAGE "
                                  "ORDER BY SequenceNo, ImageDesc");
        q.open();
        for (q.first(); !q.eof(); q.next())
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(q.field("SequenceNo").asInteger())
                       .arg(q.field("FileType").asInteger())
                       .arg(q.field("ImageDesc").asString())
                       .arg(q.field("ImageType").asInteger())
                       .arg(q.field("KeyWords").asString());
        return out;
    }

    // Declaration order matters: the table and the grid are built on this workstation's database,
    // so it must be constructed before them and destroyed after them.
    corrtest::Workstation w;
    testsupport::ScriptedMessages msgs;
    db::Table policies{w.ctx.dbPELK, "POLICY"};
    TContainerGrid grid{w.ctx.dbPELK};
};

TEST_F(Containers, OneDescriptionPerOwnerAndCancelAddsNothing)
{
    add("Application");
    add("Discarded", false);
    EXPECT_EQ(rows(), QStringList({"1 2 Application 1 scan"}));
    EXPECT_TRUE(msgs.texts().isEmpty());

    add("Application"); // the same policy: refused with the database's message
    EXPECT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_EQ(rows(), QStringList({"1 2 Application 1 scan"}));

    // The grid was given a pointer to this table in SetUp, so moving the cursor is enough to
    // change the owner of the next container.
    policies.next(); // the other policy may have one of that description
    add("Application");
    EXPECT_EQ(rows(), QStringList({"1 2 Application 1 scan", "2 2 Application 1 scan"}));
}

TEST_F(Containers, EditChangesTheDescriptionOfTheRowShown)
{
    // The misspelling is deliberate; the edit below corrects it.
    add("Aplication");
    testsupport::whenModal<TfmContainerEdit>([](TfmContainerEdit *d) {
        EXPECT_EQ(d->windowTitle(), "Image Container Edit");
        EXPECT_EQ(d->EditDescription->text(), "Aplication");
        EXPECT_FALSE(d->TimeStamp->text().isEmpty());
        d->EditDescription->setText("Application");
        d->OKBtn->click();
    });
    grid.EditBtn->click();
    // A single row shows that the edit changed the stored record and did not add a second one.
    EXPECT_EQ(rows(), QStringList({"1 2 Application 1 scan"}));
}

TEST_F(Containers, OpeningATiffContainerStoresItAsPdfOnceAndLeavesNoFileBehind)
{
    // The private directory is a new folder of its own, so a file left there by the conversion can
    // be found by listing it.
    const QString privateFolder = w.dir.file("private");
    QDir().mkpath(privateFolder);
    w.ctx.UserIni->writeString("Directories", "Private", privateFolder);
    const QByteArray tiff = makeTiff(w.dir.file("scan.tif"), 600, 300);
    ASSERT_FALSE(tiff.isEmpty());
    w.addRow("CIMAGE", {{"ClientID", 7}, {"DependentID", 0}, {"SequenceNo", 1}, {"FileType", 2}, {"ImageDesc", "Old fax"},
                        {"ImageType", 0}, {"ImageDate", os::now()}, {"ImageStore", tiff}});
    // The row was written through a separate table object, so the grid has to reread before its
    // Open button can act on it.
    grid.DBcimage().refresh();
    int shown = 0;
    QString heading;
    // This stands in for the real editor. It runs once the conversion is done, which is why the
    // row it receives must already carry ImageType 1 although 0 was stored.
    ShowDocumentEditor = [&](db::DataSet &row, QWidget *) {
        ++shown;
        heading = ContainerHeading(row);
        EXPECT_EQ(row.field(CIMAGE::ImageType).asInteger(), 1);
    };
    grid.OpenBtn->click();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(heading.startsWith("Policy - Old fax - ")) << heading.toStdString();

    db::Query q(w.ctx.dbPELK, "SELECT ImageType, ImageStore FROM CIMAGE");
    q.open();
    EXPECT_EQ(q.field("ImageType").asInteger(), 1);
    // The data is set before the buffer opens, since QBuffer ignores setData while open. The PDF
    // document reads from the buffer, so the buffer is declared first and outlives it.
    QBuffer buffer;
    buffer.setData(q.field("ImageStore").asBlob());
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument pdf;
    pdf.load(&buffer);
    ASSERT_EQ(pdf.pageCount(), 1);
    // PDF pages are measured in points, 72 to the inch, so 600 / 300 * 72 gives 144. makeTiff sets
    // no resolution tag, so the 300 dpi does not come from the image.
    EXPECT_NEAR(pdf.pagePointSize(0).width(), 144, 1); // 600 pixels at 300 dpi: 2 inches
    EXPECT_TRUE(QDir(privateFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFile::exists(privateFolder + "/tifconvert.tif"));
    EXPECT_FALSE(QFile::exists(privateFolder + "/pdfconvert.pdf"));

    // A second opening finds a PDF and stores nothing again.
    const QByteArray stored = q.field("ImageStore").asBlob();
    grid.OpenBtn->click();
    EXPECT_EQ(shown, 2);
    db::Query again(w.ctx.dbPELK, "SELECT ImageStore FROM CIMAGE");
    again.open();
    // Equal bytes show that the stored document was not rewritten, while the count of 2 shows that
    // the editor was still called.
    EXPECT_EQ(again.field("ImageStore").asBlob(), stored);
}

TEST_F(Containers, ADamagedTiffIsReportedAndKeptAsItWas)
{
    // The bytes start with the little-endian TIFF signature, but no image directory follows. The
    // explicit length of 11 is needed because the zero byte would otherwise end the string after
    // three characters.
    w.addRow("CIMAGE", {{"ClientID", 7}, {"DependentID", 0}, {"SequenceNo", 1}, {"FileType", 2}, {"ImageDesc", "Broken"},
                        {"ImageType", 0}, {"ImageDate", os::now()}, {"ImageStore", QByteArray("II*\0garbage", 11)}});
    grid.DBcimage().refresh();
    bool shown = false;
    ShowDocumentEditor = [&](db::DataSet &, QWidget *) { shown = true; };
    grid.OpenBtn->click();
    EXPECT_FALSE(shown);
    EXPECT_EQ(msgs.lastText(), "Error Writing TIF Image To Temporary File");
    db::Query q(w.ctx.dbPELK, "SELECT ImageType, ImageStore FROM CIMAGE");
    q.open();
    // The type stays 0 and the bytes stay equal, so a failed conversion must not leave the row
    // half changed.
    EXPECT_EQ(q.field("ImageType").asInteger(), 0);
    EXPECT_EQ(q.field("ImageStore").asBlob(), QByteArray("II*\0garbage", 11));
}

} // namespace
