/*
 * Drives the print window of a query as a user would: sets its controls, clicks its buttons, then
 * reads back the settings or the printed pages. A Result holds a small table, an open query over
 * it and the layout settings; a Window is built on top of it, so the Result must outlive the
 * Window. Output goes to memory, where pages can be searched by text and position. Answers to
 * questions come from ScriptedMessages and have to be queued before the click that asks.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <numeric>

#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "reports/frmqueryprint.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

using reports::QueryPrintSettings;

namespace {

struct Result
{
    explicit Result(int rows = 3)
    {
        d.create(dir.file(QStringLiteral("r.abs")), 4096);
        d.execute(QStringLiteral("CREATE TABLE T (Name VARCHAR(40), Amount CURRENCY, City VARCHAR(20))"));
        // Zero padding to three digits makes text order equal insertion order: with 150 rows,
        // Person 002 sorts ahead of Person 010 and Person 150 comes last.
        for (int i = 1; i <= rows; ++i)
            d.execute(QStringLiteral("INSERT INTO T VALUES (:n, :a, :c)"),
                      {{QStringLiteral("n"), QStringLiteral("Person %1").arg(i, 3, 10, QLatin1Char('0'))},
                       {QStringLiteral("a"), i * 10.5},
                       {QStringLiteral("c"), QStringLiteral("City %1").arg(i)}});
        q.setSql(QStringLiteral("SELECT Name, Amount, City FROM T ORDER BY Name"));
        q.open();
        settings.resetColumns({QStringLiteral("Name"), QStringLiteral("Amount"), QStringLiteral("City")});
    }

    // Declaration order matters: members are destroyed in reverse, so the query goes before the
    // database it reads, and the database before the folder holding its file.
    testsupport::TempDir dir;
    db::Database d;
    db::Query q{d};
    QueryPrintSettings settings;
};

struct Window
{
    explicit Window(Result &r) : w(r.settings, r.q)
    {
        // With the dialog and status display off and the output in memory, the click in print()
        // needs no user.
        w.ReportOutput.showSetupDialog = false;
        w.ReportOutput.showStatus = false;
        w.ReportOutput.destination = report::Destination::Memory;
    }
    // Uses lastJob() without a null test, so it suits only prints that are expected to happen.
    // Where printing is refused, the tests click cmdPrint themselves and compare lastJob() with
    // nullptr.
    const report::Document &print()
    {
        w.cmdPrint->click();
        return w.lastJob()->document();
    }
    TfrmQueryPrint w;
};

// The middle of a text on the page, in inches.
double middleOf(const report::Page &page, const QString &text)
{
    const report::TextItem *t = page.find(text);
    // -1 lies off the page, so a missing text fails the comparison with a real centre such as
    // 4.25.
    return t ? (t->left() + t->right()) / 2 : -1;
}

} // namespace

TEST(QueryPrintWindow, ColumnsAreCheckedSizedTitledAndOrderedAndGoBackToTheToolOnClose)
{
    Result r;
    r.settings.ColumnChecks[1] = QStringLiteral("1");
    testsupport::ScriptedMessages msgs;
    {
        // The inner scope destroys the window before the settings are read, so the checks after it
        // see what closing wrote to r.settings.
        Window win(r);
        TfrmQueryPrint &w = win.w;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Print/View Report"));
        ASSERT_EQ(w.lstColumns->count(), 3);
        EXPECT_EQ(w.lstColumns->item(1)->checkState(), Qt::Checked);
        EXPECT_FALSE(w.EditTitle->isEnabled());
        EXPECT_EQ(w.txtLeftMargin->value(), 1.0);

        w.cmdModifyColumn->click();
        EXPECT_EQ(msgs.lastText(), QStringLiteral("Please select a column to modify the size"));
        w.lstColumns->setCurrentRow(0);
        EXPECT_TRUE(w.EditTitle->isEnabled());
        EXPECT_EQ(w.lblColSize->text(), QStringLiteral("1.0"));
        // The typed answer is queued before the click, because the input is asked for during it. A
        // text that is no number must give an error and leave the old width.
        msgs.answerNextInput(QStringLiteral("two"));
        w.cmdModifyColumn->click();
        EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
        EXPECT_TRUE(msgs.lastText().startsWith(QStringLiteral("Please enter a valid real number (Example 2.5).")));
        EXPECT_EQ(r.settings.ColumnSizes[0], QStringLiteral("1.0"));
        msgs.answerNextInput(QStringLiteral("2.5"));
        w.cmdModifyColumn->click();
        EXPECT_EQ(w.lblColSize->text(), QStringLiteral("2.5"));
        w.EditTitle->setText(QStringLiteral("Client"));
        // QLineEdit::setText does not emit editingFinished, so the signal is sent by hand to make
        // the window take the title.
        emit w.EditTitle->editingFinished();

        // The last column up and down again: the set is as it was; the first down carries its
        // width and title along.
        w.lstColumns->setCurrentRow(2);
        w.cmdMoveUp->click();
        w.cmdMoveDown->click();
        EXPECT_EQ(w.lstColumns->currentRow(), 2);
        // Name, Amount, City becomes Amount, Name, City and then Amount, City, Name. The selection
        // follows the moved column, so the next click moves the same one.
        w.lstColumns->setCurrentRow(0);
        w.cmdMoveDown->click();
        EXPECT_EQ(w.lstColumns->currentRow(), 1);
        EXPECT_EQ(w.lblColSize->text(), QStringLiteral("2.5"));
        EXPECT_EQ(w.EditTitle->text(), QStringLiteral("Client"));
        w.cmdMoveDown->click();
        w.cmdMoveDown->click(); // the last one goes no further
        EXPECT_EQ(w.lstColumns->currentRow(), 2);

        w.txtTitle->setPlainText(QStringLiteral("Line one\nLine two"));
        w.cboOrientation->setCurrentIndex(1);
        w.txtLeftMargin->setValue(9);   // held to the page
        w.spinLinesLeft->setValue(4);
        w.cmdClose->click();
    }
    EXPECT_EQ(r.settings.ColumnFieldNames, (QStringList{"Amount", "City", "Name"}));
    EXPECT_EQ(r.settings.ColumnChecks, (QStringList{"1", "0", "0"}));
    EXPECT_EQ(r.settings.ColumnSizes, (QStringList{"1.0", "1.0", "2.5"}));
    EXPECT_EQ(r.settings.ColumnTitles, (QStringList{"Amount", "City", "Client"}));
    EXPECT_EQ(r.settings.TitleLines, (QStringList{"Line one", "Line two"}));
    EXPECT_EQ(r.settings.Orientation, 1);
    // The spin box cut the 9 entered to its maximum of 5.
    EXPECT_EQ(r.settings.LeftMargin, 5.0);
    EXPECT_EQ(r.settings.LinesLeftForNewPage, 4);
}

TEST(QueryPrintWindow, ReportPrintsTheCheckedColumnsInOrderUnderTheTitleAndEndsWithTheDate)
{
    // Half the page width in inches: 8.5 / 2 = 4.25 upright and 11 / 2 = 5.5 sideways. Title and
    // date are centred on the sheet despite the left margin of 0.5.
    const struct
    {
        int orientation;
        double centre;
    } cases[] = {{0, 4.25}, {1, 5.5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.orientation);
        Result r;
        r.settings.Orientation = c.orientation;
        r.settings.LeftMargin = 0.5;
        // The order differs from the SELECT, so values must be found by field name, not by
        // position.
        r.settings.ColumnFieldNames = {QStringLiteral("City"), QStringLiteral("Amount"), QStringLiteral("Name")};
        r.settings.ColumnTitles = {QStringLiteral("Town"), QStringLiteral("Money"), QStringLiteral("Who")};
        r.settings.ColumnChecks = {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1")};
        r.settings.ColumnSizes = {QStringLiteral("1.5"), QStringLiteral("1"), QStringLiteral("2")};
        r.settings.TitleLines = {QStringLiteral("Our Clients")};
        testsupport::ScriptedMessages msgs;
        Window win(r);
        const report::Document &doc = win.print();
        ASSERT_EQ(doc.pageCount(), 1);
        const report::Page &page = doc.pages.at(0);
        EXPECT_NEAR(middleOf(page, QStringLiteral("Our Clients")), c.centre, 0.02);
        EXPECT_EQ(page.lines().mid(1, 4),
                  (QStringList{"Town Who", "City 1 Person 001", "City 2 Person 002", "City 3 Person 003"}));
        EXPECT_FALSE(page.contains(QStringLiteral("Money")));
        EXPECT_FALSE(page.contains(QStringLiteral("10.50")));
        EXPECT_NEAR(page.find(QStringLiteral("Town"))->left(), 0.5, 0.01);
        // The margin of 0.5 plus Town's width of 1.5 gives 2.0. The unchecked Amount between them
        // takes no room, or its width of 1 would push this to 3.0.
        EXPECT_NEAR(page.find(QStringLiteral("Who"))->left(), 2.0, 0.01);
        const QString footer = page.lines().last();
        EXPECT_TRUE(footer.contains(QString::number(QDate::currentDate().year() % 100))) << footer.toStdString();
        EXPECT_NEAR(middleOf(page, footer), c.centre, 0.02);
        EXPECT_EQ(msgs.count(), 0);
    }
}

TEST(QueryPrintWindow, LinesLeftStartsPagesWithTheHeadingsButNeverTheTitle)
{
    // 150 rows need more than two pages, so page index 1 is a full one, with neither the title of
    // the first page nor the short end of the last.
    Result r(150);
    r.settings.ColumnChecks = {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0")};
    r.settings.TitleLines = {QStringLiteral("Everyone")};
    testsupport::ScriptedMessages msgs;
    // Prints anew and returns the number of detail rows on each page. Name is the first checked
    // column, so detail lines start with Person and headings are not counted. The checks are
    // EXPECT ones, as gtest's ASSERT macros need a function returning void.
    const auto rowsPerPage = [&](int linesLeft) {
        r.settings.LinesLeftForNewPage = linesLeft;
        Window win(r);
        const report::Document &doc = win.print();
        EXPECT_GT(doc.pageCount(), 2);
        QList<int> rows;
        for (int p = 0; p < doc.pageCount(); ++p) {
            const report::Page &page = doc.pages.at(p);
            EXPECT_EQ(page.contains(QStringLiteral("Everyone")), p == 0) << p;
            EXPECT_TRUE(page.contains(QStringLiteral("Name"))) << p;
            const QStringList lines = page.lines();
            rows << int(std::count_if(lines.cbegin(), lines.cend(),
                                      [](const QString &l) { return l.startsWith(QStringLiteral("Person")); }));
        }
        return rows;
    };
    const QList<int> free = rowsPerPage(0);
    const QList<int> kept = rowsPerPage(5);
    // Five lines kept free: four rows fewer on a full page (the current line counts).
    EXPECT_EQ(kept.at(1), free.at(1) - 4);
    // Breaking pages earlier must neither drop nor repeat a row.
    EXPECT_EQ(std::accumulate(kept.cbegin(), kept.cend(), 0), 150);
    EXPECT_EQ(std::accumulate(free.cbegin(), free.cend(), 0), 150);
}

TEST(QueryPrintWindow, TitleQuestionNoColumnsAndAMissingColumn)
{
    Result r;
    testsupport::ScriptedMessages msgs;
    Window win(r);
    // Yes: the user writes a title first, nothing prints.
    msgs.answerNext(ui::MsgButton::Yes);
    win.w.cmdPrint->click();
    EXPECT_EQ(msgs.lastText(), QStringLiteral("You have not entered a title, would you like to enter one now?"));
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Information);
    EXPECT_EQ(win.w.lastJob(), nullptr);
    // No: no title block; no column checked prints empty lines, and no date when it is not wanted.
    win.w.chkPrintDateTime->setChecked(false);
    msgs.answerNext(ui::MsgButton::No);
    const report::Document &doc = win.print();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_TRUE(doc.pages.at(0).lines().isEmpty()) << doc.pages.at(0).lines().join(QLatin1Char('|')).toStdString();

    // A layout written for another query names a column this result lacks: nothing prints.
    Result other;
    other.settings.ColumnFieldNames[2] = QStringLiteral("Zip");
    other.settings.ColumnChecks[2] = QStringLiteral("1");
    // With a title set, the title question does not come up, and the last message is the one about
    // the column.
    other.settings.TitleLines = {QStringLiteral("T")};
    Window otherWin(other);
    otherWin.w.cmdPrint->click();
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("\"Zip\"")));
    EXPECT_EQ(otherWin.w.lastJob(), nullptr);
}
