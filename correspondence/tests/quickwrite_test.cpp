// Quick Write: the document editor, the letters merged for a household, and the word-processing
// window, driven as a user drives them; then the tables, PDF pages and files are read.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QCheckBox>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <QTextCursor>

#include "clients/fmclient.h"
#include "clients/mergefields.h"
#include "clients/noteseditorframe.h"
#include "correspondence/correspondencewiring.h"
#include "correspondence/fmbatchdate.h"
#include "correspondence/fmmergeprintstatus.h"
#include "correspondence/fmqwedit.h"
#include "correspondence/fmquickwrite.h"
#include "correspondence/fmqwselect.h"
#include "correspondence/tests/correspondencetesting.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/wp/editor.h"
#include "platform/wp/printing.h"
#include "platform/wp/storage.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// A stored document: "Dear <FirstName> <LastName>," and the city, as merge fields.
QString letterText()
{
    // The city is merged as well as the name, so a page such as "Dear Zoe Cole, of Kent." shows
    // that every value came from the same person's row.
    wp::Editor e;
    QTextCursor c = e.textCursor();
    c.insertText(QStringLiteral("Dear "));
    wp::insertMergeField(c, {2, QStringLiteral("FirstName")});
    c.insertText(QStringLiteral(" "));
    wp::insertMergeField(c, {3, QStringLiteral("LastName")});
    c.insertText(QStringLiteral(", of "));
    wp::insertMergeField(c, {10, QStringLiteral("City")});
    c.insertText(QStringLiteral("."));
    return e.storageText();
}

// One household serves all tests here: client 7, Ann, with dependents 1, Zoe, and 2, Max, each in
// a different city. Sorted by name, Max comes before Zoe, the reverse of their numbers, so the
// order of the output tells which sort was used.
class QuickWrite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Writes a person twice: as the full row in CLIENT or DEPEND that holds the city to be
        // merged, and through addPerson() for the member list. A test can remove the first and
        // leave the member listed.
        auto person = [this](const QString &table, int id, int dep, const QString &first, const QString &city) {
            QVariantMap row{{"ClientID", id}, {"FirstName", first}, {"LastName", "Cole"}, {"City", city},
                            {"SearchName", "COLE " + first.toUpper()}};
            if (dep > 0)
                row.insert("DependentID", dep);
            ws.addRow(table, row);
            ws.addPerson(id, dep, {{"FirstName", first}, {"LastName", "Cole"}, {"SearchName", "COLE " + first.toUpper()}});
        };
        person("CLIENT", 7, 0, "Ann", "Dayton");
        person("DEPEND", 7, 1, "Zoe", "Kent");
        person("DEPEND", 7, 2, "Max", "Troy");
        // Both documents have the same text, so it is their names that tell them apart.
        ws.addRow("QWRITE", {{"Name", "Birthday"}, {"Comments", letterText()}});
        ws.addRow("QWRITE", {{"Name", "Welcome"}, {"Comments", letterText()}});
        // Takes the place of the print dialog. It reads copies and pdfFile when printing starts,
        // so tests can set the number of copies after the window is open.
        wp::setPrinterChooser([this](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdfFile);
            printer.setCopyCount(copies);
            return true;
        });
    }
    // The chooser refers to this fixture and would otherwise stay in place after the fixture is
    // gone.
    void TearDown() override { wp::setPrinterChooser({}); }

    std::unique_ptr<TfmQuickWrite> open()
    {
        auto w = std::make_unique<TfmQuickWrite>(ws.ctx);
        // The client is set before the window is shown, as the tests expect its members to be
        // listed as soon as open() returns.
        w->ClientID = 7;
        w->show();
        return w;
    }
    // The texts must match the list entries exactly, including the space that follows the first
    // name.
    static void choose(TfmQuickWrite &w, const QStringList &texts) { corrtest::chooseItems(w.MemberList, texts); }
    QStringList pdfPages()
    {
        QStringList pages = corrtest::pdfPageTexts(pdfFile);
        for (QString &page : pages)
            page = page.simplified();
        return pages;
    }

    // Declared before the workstation, so the fixed time already holds while that is being set up.
    os::FixedClock clock{QDateTime(QDate(2026, 5, 4), QTime(10, 0))};
    corrtest::Workstation ws;
    testsupport::ScriptedMessages messages;
    // Takes its path from ws.dir, so it must stay below ws.
    QString pdfFile = ws.dir.file(QStringLiteral("letters.pdf"));
    int copies = 1;
};

} // namespace

TEST_F(QuickWrite, ThreeMembersTwoCopiesSixLettersEachWithItsOwnValues)
{
    auto w = open();
    ASSERT_EQ(w->MemberList->count(), 3);
    ASSERT_EQ(w->DocumentLibrary->count(), 2);
    choose(*w, {"Cole, Ann ", "Cole, Max ", "Cole, Zoe "});
    copies = 2;
    w->PrintBtnClick();
    const QStringList pages = pdfPages();
    // Letters follow the member list, and the copies for one member stay together: three members
    // times two copies make six pages.
    EXPECT_EQ(pages, QStringList({"Dear Ann Cole, of Dayton.", "Dear Ann Cole, of Dayton.", "Dear Max Cole, of Troy.",
                                  "Dear Max Cole, of Troy.", "Dear Zoe Cole, of Kent.", "Dear Zoe Cole, of Kent."}));
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
}

TEST_F(QuickWrite, MemberWithoutARowIsReportedAndNotPrinted)
{
    // Removes only Max's row in DEPEND. He is still listed and can be chosen, but his values
    // cannot be found when the letter is merged.
    ws.ctx.dbPELK.execute(QStringLiteral("DELETE FROM DEPEND WHERE DependentID = 2"));
    auto w = open();
    choose(*w, {"Cole, Ann ", "Cole, Max "});
    w->PrintBtnClick();
    // One missing member doesn't stop the others: Ann's letter is printed, and the message names
    // Max.
    EXPECT_EQ(pdfPages(), QStringList({"Dear Ann Cole, of Dayton."}));
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("Cole, Max ")));
}

TEST_F(QuickWrite, PreviewShowsTheClickedMembersValues)
{
    auto w = open();
    // The button is a switch: this press turns the preview on, the second one below turns it off.
    // Its text shows the present state.
    w->PreviewBtnClick();
    EXPECT_EQ(w->PreviewBtn->text(), QStringLiteral("Pre&view On"));
    QListWidgetItem *zoe = w->MemberList->findItems(QStringLiteral("Cole, Zoe "), Qt::MatchExactly).first();
    w->MemberList->setCurrentItem(zoe);
    // Setting the current item from code doesn't send the click signal that a user's mouse would,
    // so the test sends it itself.
    emit w->MemberList->itemClicked(zoe);
    EXPECT_EQ(w->Display->mergedCopy()->toPlainText(), QStringLiteral("Dear Zoe Cole, of Kent."));
    EXPECT_TRUE(w->Display->showsMergeValues());
    w->PreviewBtnClick();
    EXPECT_EQ(w->PreviewBtn->text(), QStringLiteral("Pre&view Off"));
    EXPECT_FALSE(w->Display->showsMergeValues());
}

TEST_F(QuickWrite, BatchQueuesOneLetterPerMemberWithTheDocumentName)
{
    auto w = open();
    // Row 1 is "Welcome", as the documents are listed by name. Choosing it, and not the first,
    // shows that the selected document is the one queued.
    w->DocumentLibrary->setCurrentRow(1);
    choose(*w, {"Cole, Ann ", "Cole, Max ", "Cole, Zoe "});
    QString clientName, documentName;
    testsupport::whenModal<TfmBatchDate>([&](TfmBatchDate *d) {
        clientName = d->ClientName->text();
        documentName = d->DocumentName->text();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Batch Letters"));
        d->BatchDate->setDate(QDate(2026, 6, 1));
        d->OKBtn->click();
    });
    w->BatchBtnClick();
    // With several members chosen, the dialog shows their number where a single name would stand.
    EXPECT_EQ(clientName, QStringLiteral("3 Members Selected"));
    EXPECT_EQ(documentName, QStringLiteral("Welcome"));
    // Ordered by rowid to see the order of insertion, which follows the member list: dependents 0,
    // 2, 1.
    db::Query q(ws.ctx.dbPELK, QStringLiteral("SELECT * FROM LETTERQ ORDER BY rowid"));
    q.open();
    QStringList rows;
    for (q.first(); !q.eof(); q.next())
        rows << QStringLiteral("%1 %2-%3 %4 %5").arg(q.field("DateToPrint").asDate().toString(Qt::ISODate), q.field("ClientID").asString(),
                                                     q.field("DependentID").asString(), q.field("LetterName").asString(),
                                                     q.field("DatePrinted").isNull() ? "pending" : "printed");
    EXPECT_EQ(rows, QStringList({"2026-06-01 7-0 Welcome pending", "2026-06-01 7-2 Welcome pending", "2026-06-01 7-1 Welcome pending"}));
}

// Uses the same workstation and its two documents. The editor is told its document names by the
// caller, so the list passed in has to agree with the rows in QWRITE.
class DocumentEditor : public QuickWrite
{
protected:
    std::unique_ptr<TfmQWEdit> openEditor(int index = 0)
    {
        auto e = std::make_unique<TfmQWEdit>(ws.ctx);
        // The index is the place in this list of the document to open first, counted from 0.
        e->setDocuments({"Birthday", "Welcome"}, index);
        e->show();
        return e;
    }
    QStringList names()
    {
        // Reads the names from the table, whereas DocumentNames() gives the editor's own list; the
        // tests use both to see that the two agree.
        db::Query q(ws.ctx.dbPELK, QStringLiteral("SELECT Name FROM QWRITE ORDER BY Name"));
        q.open();
        QStringList n;
        for (q.first(); !q.eof(); q.next())
            n << q.field("Name").asString();
        return n;
    }
};

TEST_F(DocumentEditor, DeletingTheOnlyDocumentClosesTheEditor)
{
    ws.ctx.dbPELK.execute(QStringLiteral("DELETE FROM QWRITE WHERE Name = 'Welcome'"));
    auto e = std::make_unique<TfmQWEdit>(ws.ctx);
    e->setDocuments({"Birthday"}, 0);
    e->show();
    // The answer must be waiting before DeleteDocument() is called, since the question is asked
    // inside that call.
    messages.answerNext(ui::MsgButton::Yes);
    e->DeleteDocument();
    EXPECT_EQ(messages.shown().first().text, QStringLiteral("Delete Birthday, are you sure?"));
    EXPECT_TRUE(names().isEmpty());
    // With no document left to show, the editor closes itself.
    EXPECT_FALSE(e->isVisible());
}

TEST_F(DocumentEditor, DeletingTheLastOfThreeMakesTheSecondCurrent)
{
    ws.addRow("QWRITE", {{"Name", "Zebra"}, {"Comments", "z"}});
    auto e = std::make_unique<TfmQWEdit>(ws.ctx);
    // Starts on index 2, the last document. After the deletion no document follows, so the one
    // before it, index 1, has to become current.
    e->setDocuments({"Birthday", "Welcome", "Zebra"}, 2);
    e->show();
    messages.answerNext(ui::MsgButton::Yes);
    e->DeleteDocument();
    EXPECT_EQ(e->CurrentName(), QStringLiteral("Welcome"));
    EXPECT_EQ(names(), QStringList({"Birthday", "Welcome"}));
}

TEST_F(DocumentEditor, CopyTakesTheTextShownUnsavedChangesIncluded)
{
    auto e = openEditor(0);
    e->Notes->WPRichText->setFocus();
    e->Notes->WPRichText->insertTextAtCaret(QStringLiteral("Unsaved. "));
    // Typing alone must put the record into edit. The rest of the test depends on there being a
    // change that is not saved.
    ASSERT_TRUE(e->DBqwrite.isEditing());
    messages.answerNextInput(QStringLiteral("Birthday Copy"));
    messages.answerNext(ui::MsgButton::No); // the source's changes, asked about when the copy is shown
    e->CopyDocument();
    EXPECT_EQ(e->CurrentName(), QStringLiteral("Birthday Copy"));
    db::Query q(ws.ctx.dbPELK, QStringLiteral("SELECT Name, Comments FROM QWRITE ORDER BY Name"));
    q.open();
    QMap<QString, QString> text;
    for (q.first(); !q.eof(); q.next()) {
        QTextDocument doc;
        // Comments holds the stored form of a document, so it is loaded into a text document
        // before its plain text can be compared.
        wp::fromStorage(doc, q.field("Comments").asString());
        text.insert(q.field("Name").asString(), doc.toPlainText());
    }
    EXPECT_TRUE(text.value("Birthday Copy").startsWith(QStringLiteral("Unsaved. ")));
    // The source keeps its old text because its changes were answered with No; they live on in the
    // copy only.
    EXPECT_FALSE(text.value("Birthday").startsWith(QStringLiteral("Unsaved. ")));
}

TEST_F(DocumentEditor, RenameIsRefusedWhileChangedAndKeepsTheOldNameOnADuplicate)
{
    auto e = openEditor(0);
    e->Notes->WPRichText->setFocus();
    e->Notes->WPRichText->insertTextAtCaret(QStringLiteral("x"));
    // No name is supplied for this call: the refusal has to come before the editor asks for one.
    e->ChangeName();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Cannot Change Name While In Edit or Insert Mode.\rTry saving/cancelling changes then try again"));
    // Ends the edit, so that the next attempt gets as far as the check for a name already in use.
    e->CancelChanges();
    messages.answerNextInput(QStringLiteral("Welcome"));
    e->ChangeName();
    // After the refused duplicate, the editor and the table must both still have the old name; a
    // change in only one of them would leave the editor on a record it cannot find.
    EXPECT_EQ(e->CurrentName(), QStringLiteral("Birthday"));
    EXPECT_EQ(names(), QStringList({"Birthday", "Welcome"}));
    EXPECT_EQ(messages.lastKind(), ui::MsgKind::Error);
    messages.answerNextInput(QStringLiteral("Anniversary"));
    e->ChangeName();
    EXPECT_EQ(e->CurrentName(), QStringLiteral("Anniversary"));
    EXPECT_EQ(e->DocumentNames(), QStringList({"Anniversary", "Welcome"}));
}

TEST_F(DocumentEditor, EveryMergeFieldSurvivesSaveAndReopen)
{
    auto e = openEditor(1);
    wp::Editor *text = e->Notes->WPRichText;
    text->setFocus();
    text->selectAll();
    text->clearAll();
    QList<wp::MergeField> all;
    for (int i = 0; i < MergeFieldNames().size(); ++i) {
        // Field numbers start at 1 while the list starts at 0, so the name at index 0 gets number
        // 1.
        all << wp::MergeField{i + 1, MergeFieldNames().at(i)};
        text->insertMergeField(all.last());
        // A space between the fields keeps two neighbours from touching, so they are stored and
        // read back as separate fields.
        text->insertTextAtCaret(QStringLiteral(" "));
    }
    // Guards against an empty or shortened list, with which the comparison below would prove
    // little. Adding a merge field means raising this number.
    ASSERT_EQ(all.size(), 69);
    e->SaveDocument();
    EXPECT_FALSE(e->DBqwrite.isEditing());
    e->close();
    // A second editor reads the document from the table, so the comparison covers the whole way
    // through storage: number, name and order of the fields.
    auto again = openEditor(1);
    EXPECT_EQ(wp::mergeFields(*again->Notes->WPRichText->document()), all);
}

TEST_F(DocumentEditor, NewDocumentIsAddedInNameOrderAndEditedAtOnce)
{
    auto e = openEditor(0);
    messages.answerNextInput(QStringLiteral("Holiday"));
    e->NewDocument();
    // The new name goes to its sorted place, not to the end: "Holiday" falls between "Birthday"
    // and "Welcome".
    EXPECT_EQ(e->DocumentNames(), QStringList({"Birthday", "Holiday", "Welcome"}));
    EXPECT_EQ(e->CurrentName(), QStringLiteral("Holiday"));
    EXPECT_TRUE(e->DBqwrite.isEditing());
    EXPECT_TRUE(e->Notes->WPRichText->isEmptyText());
    e->close(); // refused while the new document is in edit
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(messages.lastText(), QStringLiteral("Save or Cancel Changes First"));
    // Saving ends the edit that kept the editor from closing, and the stored names then match the
    // editor's list.
    e->SaveDocument();
    EXPECT_EQ(names(), QStringList({"Birthday", "Holiday", "Welcome"}));
}

TEST_F(QuickWrite, ClientScreenOpensQuickWriteForItsClient)
{
    // The client screen opens Quick Write through this static pointer, so it has to be set before
    // the button is clicked.
    TfmClient::OpenQuickWrite = &ShowQuickWrite;
    TfmClient screen(ws.ctx);
    screen.show();
    ASSERT_TRUE(screen.QuickWrite1->isEnabled());
    EXPECT_EQ(screen.QuickWrite1->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    int members = 0;
    QString caption;
    testsupport::whenModal<TfmQuickWrite>([&](TfmQuickWrite *d) {
        caption = d->windowTitle();
        members = d->MemberList->count();
        // The click on the client screen returns only after this dialog is closed, so the values
        // are copied out first.
        d->CloseBtn->click();
    });
    screen.QuickWriteSBtn->click();
    EXPECT_EQ(caption, QStringLiteral("Quick Write"));
    // All three members of client 7 are listed, so the screen passed its current client on to the
    // window.
    EXPECT_EQ(members, 3);
    // The pointer is static and would carry over into later tests, so it is put back to null.
    TfmClient::OpenQuickWrite = nullptr;
}

TEST_F(QuickWrite, PickerHandsBackTheChosenDocumentByOkOrDoubleClick)
{
    // OK on the first name, which is chosen when the picker opens; "Automatic Merge" starts ticked.
    testsupport::whenModal<TfmQWSelect>([](TfmQWSelect *d) {
        EXPECT_EQ(d->windowTitle(), "Select Document");
        EXPECT_EQ(d->DocumentList->count(), 2);
        EXPECT_EQ(d->DocumentList->currentItem()->text(), "Birthday");
        EXPECT_TRUE(d->AutoMerge->isChecked());
        // The picker shows the field names between guillemets, since no person has been chosen
        // whose values could be filled in.
        EXPECT_EQ(wp::plainText(*d->Preview->document()), QString::fromUtf8("Dear «FirstName» «LastName», of «City»."));
        d->OKBtn->click();
    });
    std::optional<QuickWriteDocument> chosen = SelectQuickWriteDocument(ws.ctx, nullptr);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->DocumentName, "Birthday");
    // The text handed back is the stored form with its merge fields intact, not the plain text
    // seen in the preview.
    EXPECT_EQ(chosen->Text, letterText());
    EXPECT_TRUE(chosen->AutoMerge);

    // A double-click on a name is OK for that name.
    testsupport::whenModal<TfmQWSelect>([](TfmQWSelect *d) {
        // The tick is the reverse of the starting state, so the result shows that it was read from
        // the dialog and not assumed.
        d->AutoMerge->setChecked(false);
        QListWidgetItem *welcome = d->DocumentList->item(1);
        d->DocumentList->setCurrentItem(welcome);
        emit d->DocumentList->itemDoubleClicked(welcome);
    });
    chosen = SelectQuickWriteDocument(ws.ctx, nullptr);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->DocumentName, "Welcome");
    EXPECT_FALSE(chosen->AutoMerge);

    // Cancel hands back nothing; without documents OK cannot be pressed.
    testsupport::whenModal<TfmQWSelect>([](TfmQWSelect *d) { d->CancelBtn->click(); });
    EXPECT_FALSE(SelectQuickWriteDocument(ws.ctx, nullptr));
    ws.ctx.dbPELK.execute("DELETE FROM QWRITE");
    testsupport::whenModal<TfmQWSelect>([](TfmQWSelect *d) {
        EXPECT_FALSE(d->OKBtn->isEnabled());
        // Calls the handler directly, as a disabled button would swallow a click. The handler
        // itself must also refuse when nothing is chosen, and leave the dialog open.
        d->OKClick();
        EXPECT_TRUE(d->isVisible());
        // Ends the modal dialog; SelectQuickWriteDocument() below would not return otherwise.
        d->CancelBtn->click();
    });
    EXPECT_FALSE(SelectQuickWriteDocument(ws.ctx, nullptr));
}
