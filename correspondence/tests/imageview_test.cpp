// The imaging browser over a real client-data file: the join with LCLIENT, the filters as typed,
// sorting by the titles, Open and Delete on the chosen row, and the report's limit.

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include "correspondence/fmimagefilter.h"
#include "correspondence/fmimageview.h"
#include "correspondence/imagecardreport.h"
#include "correspondence/tests/correspondencetesting.h"
#include "fieldnames/clientdata.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/pdf/pdfviewer.h"
#include "platform/report/printjob.h"
#include "testsupport/pdfpages/pdfpages.h"
#include "testsupport/support/scriptedmessages.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Fills CIMAGE with containers, opens the browser over them and reads its grid back as text. Tests
// add their rows with container() before makeView(), then use the grid, the filter window or the
// buttons and compare what rows() or descriptions() return. Names come from the persons added in
// SetUp(), so a container whose ClientID and DependentID match none of them has no name to join
// with.
class ImageView : public ::testing::Test
{
protected:
    // Two persons share client 1 and differ only in DependentID, so a join on ClientID alone would
    // show.
    void SetUp() override
    {
        w.addPerson(1, 0, {{"SearchName", "Adams, Ann"}});
        w.addPerson(1, 1, {{"SearchName", "Adams, Bob"}});
        w.addPerson(2, 0, {{"SearchName", "Baker, Cy"}});
    }

    // kind is the FileType code as stored, which is not the position in the filter's type list;
    // see filter().
    void container(int client, int dependent, int kind, const QString &description, const QString &keyWords = {},
                   int sequence = 0, const QByteArray &document = {})
    {
        w.addRow("CIMAGE", {{"ClientID", client}, {"DependentID", dependent}, {"SequenceNo", sequence}, {"FileType", kind},
                            {"ImageDesc", description}, {"ImageType", 1}, {"ImageDate", os::now()},
                            {"KeyWords", keyWords}, {"ImageStore", document}});
    }

    // Called after the rows are in place, so the view's first load finds them.
    void makeView()
    {
        view = std::make_unique<TfmImageView>(w.ctx);
        view->show();
    }

    // The grid's rows as "name | type | description".
    QStringList rows()
    {
        // Read through the grid's model, so the rows come in displayed order and the type appears
        // as its label, not its code.
        QStringList out;
        QAbstractItemModel *m = view->Grid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, TfmImageView::NameColumn).data().toString() + " | "
                       + m->index(r, TfmImageView::TypeColumn).data().toString() + " | "
                       + m->index(r, TfmImageView::DescriptionColumn).data().toString();
        return out;
    }
    QStringList descriptions()
    {
        QStringList out;
        QAbstractItemModel *m = view->Grid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, TfmImageView::DescriptionColumn).data().toString();
        return out;
    }

    // Sets all four criteria on each call, so nothing carries over from an earlier filter. type is
    // an index into the type list, where 0 means no filter. Nothing reaches the grid until
    // ApplyBtn is clicked.
    void filter(const QString &name, const QString &description, const QString &keyWords = {}, int type = 0)
    {
        view->fmImageFilter->EditName->setText(name);
        view->fmImageFilter->EditDescription->setText(description);
        view->fmImageFilter->EditKeyWords->setText(keyWords);
        view->fmImageFilter->TypeList->setCurrentIndex(type);
        view->fmImageFilter->ApplyBtn->click();
    }

    corrtest::Workstation w;
    testsupport::ScriptedMessages msgs;
    std::unique_ptr<TfmImageView> view;
};

} // namespace

TEST_F(ImageView, ListsEveryPersonsContainersAndNoOrphans)
{
    container(1, 0, 0, "Will");
    container(1, 1, 1, "Birth certificate");
    container(2, 0, 2, "Application", {}, 1);
    container(2, 0, 12, "Appointment letter", {}, 1);
    container(2, 0, 10, "Deed", {}, 1);
    container(9, 0, 0, "Nobody's");  // no such person in LCLIENT
    makeView();
    // Sorted by name, then by description. Kind 12 has no label and shows as its number; the row
    // of client 9 is missing because the join finds no person for it.
    EXPECT_EQ(rows(), QStringList({"Adams, Ann | Client | Will", "Adams, Bob | Dep/Emp | Birth certificate",
                                   "Baker, Cy | Policy | Application", "Baker, Cy | 12 | Appointment letter",
                                   "Baker, Cy | Other Assets | Deed"}));
    // Row 2 is Baker's "Application", so the label reads client 2, dependent 0, sequence 1.
    view->Grid->setCurrentIndex(view->Grid->model()->index(2, 1));
    EXPECT_EQ(view->IDLabel->text(), "2 : 0 : 1");
    EXPECT_EQ(view->SearchNameLabel->text(), "Baker, Cy");
}

TEST_F(ImageView, PatternsAreTakenAsTypedAndTheTypeFiltersByItsCode)
{
    container(1, 0, 0, "Tax return 2024");
    container(1, 0, 0, "Old tax return");
    container(1, 0, 0, "Tax");
    container(2, 0, 10, "Deed", "house tax", 1);
    makeView();
    // Patterns work as in SQL LIKE: % matches any run of characters, letter case is ignored
    // ("tax%" finds "Tax"), and no % is added for the user. The type is a list index turned into a
    // stored code: index 8 finds FileType 10, index 1 finds FileType 0.
    const struct
    {
        const char *name;
        QString namePattern, description, keyWords;
        int type;
        QStringList expected;
    } cases[] = {
        {"a word and % finds only what starts with it", "", "tax%", "", 0, {"Tax", "Tax return 2024"}},
        {"no % finds only the same text", "", "Tax", "", 0, {"Tax"}},
        {"% on both sides finds it anywhere", "", "%tax%", "", 0, {"Old tax return", "Tax", "Tax return 2024"}},
        {"the name pattern", "baker%", "", "", 0, {"Deed"}},
        {"key words", "", "", "%tax", 0, {"Deed"}},
        {"Other Assets is the kind other assets are stored with", "", "", "", 8, {"Deed"}},
        {"Client is kind 0", "", "", "", 1, {"Old tax return", "Tax", "Tax return 2024"}},
        {"criteria together", "adams%", "%return%", "", 1, {"Old tax return", "Tax return 2024"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        filter(c.namePattern, c.description, c.keyWords, c.type);
        QStringList got = descriptions();
        // Sorted here because these cases are about which rows are found; the grid's own order has
        // its own test.
        got.sort();
        EXPECT_EQ(got, c.expected);
    }
    // Cancelling clears the criteria as well as the filter: all four rows return and the type box
    // is back on its first entry.
    view->fmImageFilter->CancelFilterBtn->click();
    EXPECT_EQ(descriptions().size(), 4);
    EXPECT_EQ(view->fmImageFilter->TypeList->currentText(), "<No Filter>");
}

TEST_F(ImageView, TitlesReverseTheirOrderAndTheNameButtonHidesTheNames)
{
    container(1, 0, 0, "B");
    container(1, 0, 2, "A", {}, 1);
    container(2, 0, 0, "C");
    makeView();
    EXPECT_EQ(descriptions(), QStringList({"A", "B", "C"}));  // by name, then description
    // The name stays the leading key. Adams's two rows turn round to B, A, while Baker's C remains
    // last.
    view->TitleClick(TfmImageView::DescriptionColumn);       // first click: descending
    EXPECT_EQ(descriptions(), QStringList({"B", "A", "C"}));
    view->TitleClick(TfmImageView::DescriptionColumn);
    EXPECT_EQ(descriptions(), QStringList({"A", "B", "C"}));
    view->TitleClick(TfmImageView::NameColumn);              // does nothing
    EXPECT_EQ(descriptions(), QStringList({"A", "B", "C"}));

    view->NameBtn->click();  // up: names hidden, sorted by type (now descending) first
    EXPECT_TRUE(view->Grid->isColumnHidden(TfmImageView::NameColumn));
    EXPECT_FALSE(view->NameSearch->isEnabled());
    // With the type leading in descending order, A (kind 2) comes first, and B and C (both kind 0)
    // follow by description.
    EXPECT_EQ(descriptions(), QStringList({"A", "B", "C"}));
    view->TitleClick(TfmImageView::DescriptionColumn);  // descending again
    // A is last although its kind is the highest, so the clicked description now leads and the
    // type no longer does.
    EXPECT_EQ(descriptions(), QStringList({"C", "B", "A"}));
}

TEST_F(ImageView, NameSearchGoesToTheFirstNameStartingWithTheText)
{
    container(1, 0, 0, "One");
    container(2, 0, 0, "Two");
    makeView();
    view->NameSearch->setText("Bak");
    // The search moves the grid's current row, and the label shows the name of that row; it starts
    // on Adams and goes to Baker.
    view->NameSearchChange("Bak");
    EXPECT_EQ(view->SearchNameLabel->text(), "Baker, Cy");
    view->NameSearchChange("bak");  // letter case counts: the cursor stays
    EXPECT_EQ(view->SearchNameLabel->text(), "Baker, Cy");
}

TEST_F(ImageView, PreviewOpenAndDeleteActOnTheChosenContainer)
{
    container(1, 0, 0, "Letters", {}, 0, testsupport::pdfOfPages("L", 2));
    container(2, 0, 0, "Contract", {}, 0, testsupport::pdfOfPages("C", 1));
    makeView();
    // The first row is current as soon as the view opens, so its two-page document is already in
    // the preview; moving to row 1 brings up the one-page contract.
    EXPECT_EQ(view->Preview->pageCount(), 2);
    view->Grid->setCurrentIndex(view->Grid->model()->index(1, 1));
    EXPECT_EQ(view->Preview->pageCount(), 1);

    QString opened;
    // Replaces the real editor and notes which row it is handed, so the test sees that Open passes
    // on the chosen row.
    view->OpenEditor = [&](db::DataSet &row, QWidget *) { opened = row.field(CIMAGE::ImageDesc).asString(); };
    view->OpenBtn->click();
    EXPECT_EQ(opened, "Contract");

    msgs.answerNext(ui::MsgButton::No);
    view->DeleteBtn->click();
    EXPECT_EQ(msgs.lastText(), "Delete Selected!\r\rAre You Sure?");
    EXPECT_EQ(descriptions().size(), 2);
    msgs.answerNext(ui::MsgButton::Yes);
    view->DeleteBtn->click();
    EXPECT_EQ(descriptions(), QStringList({"Letters"}));
    // Asks the table directly, so the container is shown to be deleted and not just gone from the
    // grid.
    db::Query left(w.ctx.dbPELK, "SELECT ImageDesc FROM CIMAGE");
    left.open();
    EXPECT_EQ(left.recordCount(), 1);
}

TEST_F(ImageView, TheReportRefusesMoreThanTwoHundredContainers)
{
    // Numbers run from 000 to 200, which makes 201, one over the limit. Padding to three digits
    // lets "Doc 0%" match exactly 000 to 099.
    for (int i = 0; i < 201; ++i)
        container(1, 0, 0, QStringLiteral("Doc %1").arg(i, 3, 10, QLatin1Char('0')));
    makeView();
    view->ReportOutput.showSetupDialog = false;
    view->ReportOutput.destination = report::Destination::File;
    view->ReportOutput.fileName = w.dir.file("cards.pdf");
    view->ReportOutput.showStatus = false;
    view->PrintBtn->click();
    EXPECT_EQ(msgs.lastText(), "This Report Limited to 200 Containers\r\rPlease use a filter to reduce the size of the report");
    // The refusal must come before any output, so not even an empty file may be left.
    EXPECT_FALSE(QFile::exists(w.dir.file("cards.pdf")));

    filter("", "Doc 0%");  // 100 containers
    // Drops the refusal from above, so the check below sees only messages from this print.
    msgs.clear();
    view->PrintBtn->click();
    EXPECT_TRUE(msgs.texts().isEmpty());
    EXPECT_TRUE(QFile::exists(w.dir.file("cards.pdf")));

    // Exactly 200 print.
    db::Query(w.ctx.dbPELK, "DELETE FROM CIMAGE WHERE ImageDesc = 'Doc 200'").execute();
    // The row was deleted without the view's knowledge; applying an empty filter makes it load
    // again and also lifts "Doc 0%".
    filter("", "");
    ASSERT_EQ(descriptions().size(), 200);
    // The report of 100 cards left this file; unless it is removed, the last check would pass
    // without a new print.
    QFile::remove(w.dir.file("cards.pdf"));
    view->PrintBtn->click();
    EXPECT_TRUE(msgs.texts().isEmpty());
    EXPECT_TRUE(QFile::exists(w.dir.file("cards.pdf")));
}

TEST(ContainerCards, FourCardsARowTwoRowsOnTheFirstPage)
{
    // Nine cards at four a row and two rows make 4 x 2 = 8 on the first page, so the ninth goes
    // over to the second.
    QList<ContainerCard> cards;
    for (int i = 1; i <= 9; ++i)
        cards.append({"Client", QStringLiteral("Card %1").arg(i), QStringLiteral("words %1").arg(i)});
    report::PrintOptions o;
    // Kept in memory, the finished pages can be searched for text items and their positions.
    o.destination = report::Destination::Memory;
    o.orientation = QPageLayout::Landscape;
    o.showStatus = false;
    report::PrintJob job(o);
    ASSERT_EQ(job.run([&](report::Report &r) { PrintContainerCards(r, cards, QDate(2026, 12, 18)); }), report::JobResult::Done);
    const report::Document &doc = job.document();
    ASSERT_EQ(doc.pageCount(), 2);
    auto find = [&doc](int page, const QString &text) { return doc.pages[page].find(text); };
    const report::TextItem *first = find(0, "Card 1");
    const report::TextItem *fourth = find(0, "Card 4");
    const report::TextItem *fifth = find(0, "Card 5");
    const report::TextItem *ninth = find(1, "Card 9");
    // find() gives a pointer that is null when the text is not on the page, so all four are
    // checked before their positions are read.
    ASSERT_TRUE(first && fourth && fifth && ninth);
    // Cards 1 and 4 are three columns apart, so at 2.45 a column the distance is 7.35.
    EXPECT_NEAR(fourth->left() - first->left(), 3 * 2.45, 0.01);
    EXPECT_NEAR(fifth->left(), first->left(), 0.01);
    // Baselines grow down the page. Card 5 is back in the first column, more than 2.75 below card
    // 1.
    EXPECT_GT(fifth->baseline(), first->baseline() + 2.75);
    EXPECT_TRUE(find(0, "Image Containers Report"));
    EXPECT_TRUE(find(1, "Page: 2"));
    EXPECT_TRUE(find(0, "12/18/2026"));
    EXPECT_LT(ninth->baseline(), first->baseline());  // the next page's first row sits higher
}
