// The printing of a mass-mailing list as a user runs it from the list editor: a range, sort
// columns and a start record chosen, the selection processed, then printed as a list report, a
// merge, labels or envelopes; the pages, PDF files and merged letters are read.

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextCursor>

#include "correspondence/fmenvelopeoptions.h"
#include "correspondence/fmlabelposition.h"
#include "correspondence/fmleadedit.h"
#include "correspondence/fmleadreports.h"
#include "correspondence/listreports.h"
#include "correspondence/listselection.h"
#include "correspondence/massmaillists.h"
#include "correspondence/tests/correspondencetesting.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/wp/editor.h"
#include "platform/wp/storage.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// Drives the print window of a mass-mailing list through its own widgets and reads back what comes
// out, either as a report document kept in memory or as text taken from a PDF. The fixture makes
// the Leads table in a temporary database, and window() builds a print window on it whose output
// needs no setup dialog. A test adds its records, opens the window, sets range, sort order and
// start record, clicks Process to fill Records, and then clicks Print. The moment fixed here
// decides both the ages computed and the date printed on a report.
const QDateTime Now(QDate(2026, 3, 15), QTime(9, 30, 0));

QString letterText()
{
    wp::Editor e;
    // textCursor() returns a copy, but the copy edits the editor's own document, so storageText()
    // sees what is inserted here. One cursor serves all the pieces, and each lands behind the one
    // before.
    QTextCursor c = e.textCursor();
    c.insertText(QStringLiteral("Dear "));
    wp::insertMergeField(c, {2, QStringLiteral("FirstName")});
    c.insertText(QStringLiteral(" "));
    wp::insertMergeField(c, {3, QStringLiteral("LastName")});
    c.insertText(QStringLiteral("."));
    return e.storageText();
}

class LeadReports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ws.ctx.dbMM.create(ws.dir.file(QStringLiteral("mm.abs")), 8192);
        ws.ctx.UserIni->writeString("Labels", "CurrentStyle", "5160");
        ws.ctx.UserIni->writeString("Envelopes", "CurrentStyle", "Size 10");
        // googletest skips the test body after a fatal failure in SetUp, so no test goes on
        // without its table.
        ASSERT_EQ(CreateMassMailTable(ws.ctx.dbMM, "Leads"), 0);
    }

    // Tests count on ClientID running up from 1 in the order of these calls: the fifth record
    // added is the one that ClientID = 5 finds.
    void add(const QVariantMap &values) { corrtest::Workstation::addRow(ws.ctx.dbMM, "Leads", values); }
    // Twelve records, Person01 to Person12, in record order.
    void addTwelve()
    {
        // Two digits keep the names apart in a text search: Person01 does not occur inside
        // Person12, as Person1 would.
        for (int i = 1; i <= 12; ++i)
            add({{"FirstName", "Pat"}, {"LastName", QStringLiteral("Person%1").arg(i, 2, 10, QLatin1Char('0'))},
                 {"Address1", QStringLiteral("%1 Oak St").arg(i)}, {"City", "Akron"}, {"State", "OH"},
                 {"ZipCode", "44301"}});
    }

    // The window borrows the fixture's context and printer, so it must go before they do; a
    // unique_ptr local to the test body sees to that. Everything is set before show(), and the
    // pending events are run before a test clicks anything.
    std::unique_ptr<TfmLeadReports> window(int kind, bool customerMode = false)
    {
        auto w = std::make_unique<TfmLeadReports>(ws.ctx);
        w->Tag = kind;
        w->CustomerMode = customerMode;
        w->ListName = "Leads";
        // Calculated fields have no column in the table, so just the stored ones are handed over
        // for sorting.
        for (const LeadField &f : LeadEditFields())
            if (f.stored)
                w->FieldList << QString::fromLatin1(f.name);
        // A report kept in memory can be read page by page through printedReport(). Labels and
        // envelopes go to the PDF file instead. A setup dialog would be modal and hold up the
        // test, hence it is off for all three.
        w->ReportOutput.showSetupDialog = false;
        w->ReportOutput.destination = report::Destination::Memory;
        for (report::PrintOptions *o : {&w->LabelOutput, &w->EnvelopeOutput}) {
            o->showSetupDialog = false;
            o->destination = report::Destination::File;
            o->fileName = pdfFile;
        }
        // A merge prints through this QPrinter and not through the option objects above, so it is
        // pointed at the same PDF file and pdfPages() can read any of the three.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfFile);
        w->MergePrinter = &printer;
        w->show();
        QApplication::processEvents();
        return w;
    }
    // The enum value is the index into RangeItems. A bound left out empties its box, so nothing
    // typed for an earlier case stays behind when a window is used again.
    static void chooseRange(TfmLeadReports &w, ListRange range, const QString &from = {}, const QString &thru = {})
    {
        w.RangeItems.at(int(range))->click();
        w.FromEdit->setText(from);
        w.ThruEdit->setText(thru);
    }
    // Takes the captions as shown, such as "Zip Code", not the column names. A caption must still
    // be in FieldsList, because adding it moves it out and first() needs a match; naming one twice
    // would fail. The first name given is the leading sort column.
    static void sortBy(TfmLeadReports &w, const QStringList &fields)
    {
        for (const QString &f : fields) {
            w.FieldsList->setCurrentItem(w.FieldsList->findItems(f, Qt::MatchExactly).first());
            w.AddSortBtn->click();
        }
    }
    // Reads the selection in the order it would print: Records holds record numbers, and the query
    // is moved to each in turn. Its current record is therefore a different one afterwards.
    static QStringList names(TfmLeadReports &w)
    {
        QStringList out;
        for (const qint64 recNo : w.Records) {
            w.DBquery.setRecNo(recNo);
            out << w.DBquery.field("LastName").asString();
        }
        return out;
    }
    // simplified() turns line breaks and runs of blanks into one blank, so a page can be compared
    // as a single sentence. Tests that care about the raw text call pdfPageTexts() themselves.
    QStringList pdfPages()
    {
        QStringList pages = corrtest::pdfPageTexts(pdfFile);
        for (QString &page : pages)
            page = page.simplified();
        return pages;
    }
    // The report's body lines (below the headings) of every page.
    static QStringList reportLines(const TfmLeadReports &w)
    {
        // There must be a printed report, so callers that are not sure assert it first. The report
        // title and date are found among these lines too.
        QStringList out;
        for (const report::Page &p : w.printedReport()->pages)
            out << p.lines();
        return out;
    }

    // Stays the first member: pdfFile below takes its path from ws.dir, and members are
    // initialized in the order of declaration.
    corrtest::Workstation ws;
    testsupport::ScriptedMessages messages;
    // Ages and report dates would otherwise change with the day the tests run.
    os::FixedClock clock{Now};
    QString pdfFile = ws.dir.file("out.pdf");
    QPrinter printer{QPrinter::HighResolution};
};

} // namespace

// ---- the selection ---------------------------------------------------------------------------

TEST_F(LeadReports, TagRangeNeedsAllIncludedTagsUnlessCumulative)
{
    add({{"LastName", "Both"}, {"Tag", "VIP,GOLD"}});
    add({{"LastName", "Vip"}, {"Tag", "VIP"}});
    // The lower-case tag is found by GOLD below, so letter case does not matter in the comparison.
    add({{"LastName", "Gold"}, {"Tag", "gold,SILVER"}});
    // Without a tag this record is in none of the expected lists, not even when both boxes are
    // empty: the tag range shows tagged records alone.
    add({{"LastName", "None"}});
    add({{"LastName", "Bronze"}, {"Tag", "BRONZE"}});
    struct Case
    {
        const char *include;
        const char *exclude;
        bool cumulative;
        QStringList expected;
    };
    // Cumulative means that one of the tags is enough. Excluding VIP,GOLD without it drops just
    // Both, which carries the two; with it Vip and Gold go as well, and Bronze is left.
    const Case cases[] = {
        {"VIP,GOLD", "", false, {"Both"}},
        {"VIP,GOLD", "", true, {"Both", "Vip", "Gold"}},
        {"", "VIP", true, {"Gold", "Bronze"}},
        {"", "VIP,GOLD", false, {"Vip", "Gold", "Bronze"}},
        {"", "VIP,GOLD", true, {"Bronze"}},
        {"", "", false, {"Both", "Vip", "Gold", "Bronze"}},
    };
    // One window serves all the cases, so they also show that Process replaces the former
    // selection and does not add to it.
    auto w = window(TfmLeadReports::Reports);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.include) + " / " + c.exclude + (c.cumulative ? " any" : " all"));
        chooseRange(*w, ListRange::Tag, c.include, c.exclude);
        w->CumulativeTags->setChecked(c.cumulative);
        w->ProcessBtn->click();
        EXPECT_EQ(names(*w), c.expected);
    }
    // For tags the first box holds the tags to include and the second those to exclude, so its
    // caption changes with the range.
    EXPECT_EQ(w->FromLabel->text(), "&Include");
    EXPECT_FALSE(w->CumulativeTags->isHidden());
}

TEST_F(LeadReports, AgeBoundsAreInclusiveAndARecordWithoutBirthDateIsVeryOld)
{
    // Completed ages on 15 March 2026.
    add({{"LastName", "SixtyFour"}, {"DOB", QDate(1961, 3, 16)}});
    // The birthday is today, so 65 years are complete; born one day later, SixtyFour is still 64.
    add({{"LastName", "SixtyFive"}, {"DOB", QDate(1961, 3, 15)}});
    // Turns 71 tomorrow and is still 70, just inside the upper bound. Born one day earlier,
    // SeventyOne is outside it.
    add({{"LastName", "Seventy"}, {"DOB", QDate(1955, 3, 16)}});
    add({{"LastName", "SeventyOne"}, {"DOB", QDate(1955, 3, 15)}});
    add({{"LastName", "Unknown"}});
    auto w = window(TfmLeadReports::Reports);
    chooseRange(*w, ListRange::Age, "65", "70");
    w->ProcessBtn->click();
    EXPECT_EQ(names(*w), (QStringList{"SixtyFive", "Seventy"}));
    // A missing birth date is not an error and does not count as age 0: the record turns up
    // between 120 and 130.
    chooseRange(*w, ListRange::Age, "120", "130");
    w->ProcessBtn->click();
    EXPECT_EQ(names(*w), QStringList{"Unknown"});

    // An empty bound is no number: nothing is shown.
    chooseRange(*w, ListRange::Age, "65", "");
    w->ProcessBtn->click();
    EXPECT_EQ(messages.lastText(), "'' is not a valid integer value");
    // The record found by the run before must be gone too, or Print could still put out a
    // selection that does not match the boxes.
    EXPECT_TRUE(w->Records.isEmpty());
    EXPECT_FALSE(w->PrintBtn->isEnabled());
}

TEST_F(LeadReports, TextRangeWithSortColumnsOrdersAndBindsWhatWasTyped)
{
    add({{"LastName", "Moss"}, {"ZipCode", "20000"}});
    add({{"LastName", "Baker"}, {"ZipCode", "30000"}});
    add({{"LastName", "adams"}, {"ZipCode", "30000"}});
    add({{"LastName", "Young"}, {"ZipCode", "10000"}});
    add({{"LastName", "O'Brien"}, {"ZipCode", "10000"}});
    add({{"LastName", "M"}, {"ZipCode", "40000"}});
    auto w = window(TfmLeadReports::Reports);
    // The bound is compared as a whole text and not as a first letter, so M itself is in and Moss,
    // which sorts after it, is out. Case is ignored, which lets adams in.
    chooseRange(*w, ListRange::LastName, "A", "M");
    // The zip code leads: 30000 comes before the 40000 of M. Two records share 30000, and there
    // the last name decides, adams before Baker.
    sortBy(*w, {"Zip Code", "Last Name"});
    w->ProcessBtn->click();
    EXPECT_EQ(names(*w), (QStringList{"adams", "Baker", "M"}));
    EXPECT_TRUE(w->PrintBtn->isEnabled());
    // The record adams was added third, yet the first cell reads 1: the column counts the rows of
    // the sorted selection and is not the ClientID.
    EXPECT_EQ(w->PreviewGrid->model()->index(0, 0).data().toInt(), 1);

    // A quote is part of the value, not of the statement.
    chooseRange(*w, ListRange::LastName, "O'Brien", "O'Brien");
    w->ProcessBtn->click();
    EXPECT_EQ(names(*w), QStringList{"O'Brien"});
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
}

TEST_F(LeadReports, RecordIdRangeWithoutBothNumbersIsDroppedWithAWarning)
{
    addTwelve();
    auto w = window(TfmLeadReports::Reports);
    chooseRange(*w, ListRange::RecordID, "3", "5");
    w->ProcessBtn->click();
    EXPECT_EQ(names(*w), (QStringList{"Person03", "Person04", "Person05"}));
    // A blank is no number, but unlike the age range this one is dropped with a warning and the
    // whole list is selected.
    chooseRange(*w, ListRange::RecordID, " ", "5");
    w->ProcessBtn->click();
    EXPECT_EQ(messages.lastText(), "Invalid Range Values.\r\rNo Range/Filter Applied");
    EXPECT_EQ(w->Records.size(), 12);
}

TEST_F(LeadReports, SortOffersOnlyTheListsColumnsAndFieldsMoveBetweenTheLists)
{
    auto w = window(TfmLeadReports::Reports);
    EXPECT_TRUE(w->FieldsList->findItems("Age", Qt::MatchExactly).isEmpty());
    // The item shows the caption and keeps the column name in its user data.
    EXPECT_EQ(w->FieldsList->findItems("Zip Code", Qt::MatchExactly).value(0)->data(Qt::UserRole).toString(), "ZipCode");
    sortBy(*w, {"City"});
    EXPECT_TRUE(w->FieldsList->findItems("City", Qt::MatchExactly).isEmpty());
    ASSERT_EQ(w->SortList->count(), 1);
    w->SortList->setCurrentRow(0);
    w->RemoveSortBtn->click();
    EXPECT_EQ(w->SortList->count(), 0);
    // A field taken back goes to the end of the list and not to its former place.
    EXPECT_EQ(w->FieldsList->item(w->FieldsList->count() - 1)->text(), "City");
    // clearSelection() leaves the current item as it is, so this shows that Add goes by the
    // selection and not by the current row.
    w->FieldsList->clearSelection();
    w->AddSortBtn->click();
    EXPECT_EQ(messages.lastText(), "No Field Selected");
}

// ---- start record and outputs ----------------------------------------------------------------

TEST_F(LeadReports, StartAtFivePrintsFiveToTwelveInEveryReportStyle)
{
    addTwelve();
    // The donation columns of the customer's lists, for the pledge sheet.
    for (const char *column : {"LastPaidAmount SMALLINT", "Year2005pd CURRENCY", "Year2006pd CURRENCY",
                               "Year2007pd CURRENCY", "Year2008pd CURRENCY"})
        ws.ctx.dbMM.execute(QStringLiteral("ALTER TABLE Leads ADD COLUMN %1").arg(QLatin1String(column)));
    // Record 5 is the first one printed, so its amount must appear as $1,250.00 in the style that
    // shows donations.
    ws.ctx.dbMM.execute("UPDATE Leads SET LastPaidAmount = 1250 WHERE ClientID = 5");
    // The last style is offered in customer mode alone, so each style gets a window of its own,
    // built in the mode it needs.
    for (int style = 0; style < 4; ++style) {
        SCOPED_TRACE(style);
        auto w = window(TfmLeadReports::Reports, style == 3);
        EXPECT_EQ(w->StyleItems.at(3)->isVisibleTo(w.get()), style == 3);
        w->StyleItems.at(style)->setChecked(true);
        w->StartRecord->setText("5");
        w->ProcessBtn->click();
        w->PrintBtn->click();
        ASSERT_NE(w->printedReport(), nullptr);
        const QString all = reportLines(*w).join('\n');
        // Person04 is the last record before the start, the one a count that is off by one would
        // let through.
        EXPECT_FALSE(all.contains("Person04")) << all.toStdString();
        for (int i = 5; i <= 12; ++i)
            EXPECT_TRUE(all.contains(QStringLiteral("Person%1").arg(i, 2, 10, QLatin1Char('0')))) << i;
        EXPECT_TRUE(all.contains("Mass Mailing Report"));
        EXPECT_TRUE(all.contains("March 15, 2026"));
        if (style == 3)
            EXPECT_TRUE(all.contains("$1,250.00")) << all.toStdString();
        if (style == 1)
            EXPECT_TRUE(all.contains("Akron, OH 44301"));
    }
}

TEST_F(LeadReports, ReportHeadingNamesTheListAndItsRangeAndRepeatsTheColumnHeadings)
{
    // Sixty records in the two-line style fill more than one page, which the repeated headings
    // need; the page count is asserted below.
    for (int i = 1; i <= 60; ++i)
        add({{"FirstName", "Al"}, {"LastName", QStringLiteral("Name%1").arg(i, 2, 10, QLatin1Char('0'))}});
    auto w = window(TfmLeadReports::Reports);
    // The blanks around the bound are typed on purpose: the heading must show it without them.
    chooseRange(*w, ListRange::LastName, " Name01 ", "Name60");
    w->StyleItems.at(int(ListReportStyle::DoubleLine))->setChecked(true);
    w->ProcessBtn->click();
    w->PrintBtn->click();
    const report::Document *doc = w->printedReport();
    ASSERT_NE(doc, nullptr);
    ASSERT_GT(doc->pageCount(), 1);
    EXPECT_GT(doc->paperSize.width(), doc->paperSize.height());
    for (const report::Page &p : doc->pages) {
        EXPECT_TRUE(p.contains("Leads : Last Name(Name01 - Name60)"));
        EXPECT_TRUE(p.contains("Name/Company"));
        // The page number comes from the element's place in the array, so the loop variable has to
        // be a reference; a copy would have an unrelated address.
        EXPECT_TRUE(p.contains(QStringLiteral("Page %1").arg(&p - doc->pages.data() + 1)));
    }
}

TEST_F(LeadReports, MergePrintsFromTheStartRecordAndTheFaxMergeFromTheFirst)
{
    addTwelve();
    ws.addRow("QWRITE", {{"Name", "Welcome"}, {"Comments", letterText()}});
    for (const int kind : {int(TfmLeadReports::MailMerge), int(TfmLeadReports::FaxMerge)}) {
        SCOPED_TRACE(kind);
        // Without this, a merge that printed nothing could pass on the pages left by the kind
        // before it.
        QFile::remove(pdfFile);
        auto w = window(kind);
        // The test picks no letter itself, so there must be exactly one.
        ASSERT_EQ(w->DocumentLibrary->count(), 1);
        EXPECT_TRUE(w->LibraryGroup->isVisibleTo(w.get()));
        EXPECT_FALSE(w->StyleGroup->isVisibleTo(w.get()));
        w->StartRecord->setText("5");
        w->ProcessBtn->click();
        w->PrintBtn->click();
        const QStringList pages = pdfPages();
        // Records 5 to 12 make 12 - 5 + 1 = 8 letters. The fax merge takes no notice of the start
        // record and gives all 12.
        const int expected = kind == TfmLeadReports::MailMerge ? 8 : 12;
        EXPECT_EQ(w->MergedCount, expected);
        ASSERT_EQ(pages.size(), expected) << messages.texts().join("|").toStdString();
        EXPECT_EQ(pages.first(), kind == TfmLeadReports::MailMerge ? "Dear Pat Person05." : "Dear Pat Person01.");
        EXPECT_EQ(pages.last(), "Dear Pat Person12.");
    }
}

TEST_F(LeadReports, LabelsStartAtTheStartRecordWithTwoBlanksBeforeTheZipCode)
{
    addTwelve();
    ws.ctx.dbMM.execute("UPDATE Leads SET PlusFour = '1234', Title = 'Dr.', Company = 'Acme' WHERE ClientID = 5");
    auto w = window(TfmLeadReports::Labels);
    EXPECT_EQ(w->windowTitle(), "Labels");
    w->StartRecord->setText("5");
    w->ProcessBtn->click();
    // The position dialog opens inside the click on Print and blocks it, so its answer has to be
    // in place beforehand.
    testsupport::whenModal<TfmLabelPosition>([](TfmLabelPosition *d) { d->accept(); });
    w->PrintBtn->click();
    const QStringList pages = pdfPages();
    // The eight labels share one sheet, where eight envelopes take a page each.
    ASSERT_EQ(pages.size(), 1) << messages.texts().join("|").toStdString();
    EXPECT_FALSE(pages.first().contains("Person04"));
    EXPECT_TRUE(pages.first().contains("Person12"));
    const QStringList raw = corrtest::pdfPageTexts(pdfFile);
    EXPECT_TRUE(raw.first().contains("Dr. Pat Person05")) << raw.first().toStdString();
    EXPECT_TRUE(raw.first().contains("Acme"));
    // (The PDF's text gives one blank for two; the two blanks are checked on the lines themselves.)
    EXPECT_TRUE(raw.first().contains("Akron, OH 44301-1234")) << raw.first().toStdString();
}

TEST_F(LeadReports, EnvelopesOnePerRecordFromTheStartRecord)
{
    addTwelve();
    auto w = window(TfmLeadReports::Envelopes);
    w->StartRecord->setText("5");
    w->ProcessBtn->click();
    testsupport::whenModal<TfmEnvelopeOptions>([](TfmEnvelopeOptions *d) { d->OKBtn->click(); });
    w->PrintBtn->click();
    const QStringList pages = pdfPages();
    // One page for each of the records 5 to 12.
    ASSERT_EQ(pages.size(), 8) << messages.texts().join("|").toStdString();
    EXPECT_TRUE(pages.first().contains("Pat Person05"));
    EXPECT_TRUE(pages.last().contains("Pat Person12"));
}

TEST_F(LeadReports, StartRecordThatIsNoNumberGoesBackToOne)
{
    addTwelve();
    auto w = window(TfmLeadReports::Reports);
    w->StartRecord->setText("x5");
    // Called directly in place of moving the focus out of the box, which a test cannot count on.
    w->StartRecordExit();
    EXPECT_EQ(messages.lastText(), "'x5' is not a valid integer value");
    EXPECT_EQ(w->StartRecord->text(), "1");
}

// ---- a record's texts ------------------------------------------------------------------------

TEST(ListRecordTexts, ReportsHaveOneBlankBeforeTheZipLabelsTwo)
{
    // Declared before the database so that it is destroyed after it: the file is closed before its
    // folder is removed.
    testsupport::TempDir dir;
    db::Database mm;
    mm.create(dir.file("mm.abs"), 8192);
    ASSERT_EQ(CreateMassMailTable(mm, "L"), 0);
    corrtest::Workstation::addRow(mm, "L", {{"FirstName", "Ann"}, {"MI", "B"}, {"LastName", "Cole"}, {"Title", "Mrs."},
                                            {"City", "Troy"}, {"State", "NY"}, {"ZipCode", "12180"}, {"PlusFour", "0001"}});
    corrtest::Workstation::addRow(mm, "L", {{"Company", "Acme"}, {"City", "Troy"}, {"State", "NY"}, {"ZipCode", "12180"}});
    db::Table t(mm, "L");
    t.open();
    t.first();
    EXPECT_EQ(ListRecordName(t), "Ann B Cole");
    EXPECT_EQ(ListReportCityLine(t), "Troy, NY 12180-0001");
    // The title is part of the address but not of ListRecordName(). Company and street are empty
    // here and leave no blank line behind.
    EXPECT_EQ(ListAddressLines(t), (QStringList{"Mrs. Ann B Cole", "Troy, NY  12180-0001"}));
    t.next();
    // No name at all still gives its line.
    EXPECT_EQ(ListAddressLines(t), (QStringList{" ", "Acme", "Troy, NY  12180"}));
    // Without a PlusFour there is no hyphen after the zip code.
    EXPECT_EQ(ListReportCityLine(t), "Troy, NY 12180");
}

// ---- from the list editor --------------------------------------------------------------------

TEST_F(LeadReports, EditorsPrintCommandsOpenTheirKindOnTheOpenList)
{
    addTwelve();
    auto *editor = new TfmLeadEdit(ws.ctx);
    editor->show();
    ASSERT_TRUE(editor->OpenList("Leads"));
    QStringList seen;
    QStringList offered;
    for (QAction *item : editor->PrintItems) {
        // Set anew before each trigger, since the window is modal and trigger() returns when it
        // has been closed. The captured locals are still alive then.
        testsupport::whenModal<TfmLeadReports>([&](TfmLeadReports *d) {
            seen << d->windowTitle();
            if (offered.isEmpty())
                for (int i = 0; i < d->FieldsList->count(); ++i)
                    offered << d->FieldsList->item(i)->data(Qt::UserRole).toString();
            d->CancelBtn->click();
        });
        // Enabled by hand, so the test does not depend on when the editor offers the command.
        item->setEnabled(true);
        item->trigger();
    }
    EXPECT_EQ(seen, (QStringList{"Reports", "Mail Merge", "Labels", "Envelopes", "Fax Merge"}));
    EXPECT_FALSE(offered.contains("Calc_aged"));
    EXPECT_TRUE(offered.contains("ZipCode"));
    editor->close();
    delete fmLeadEdit;
}
