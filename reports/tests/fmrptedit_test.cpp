/*
 * Works the report definition editor and its column and title dialogs on a small system database,
 * then checks both the widgets and the stored rows. A definition's settings are a row in REPORT
 * and its columns are rows in REPORT1 with the same ReportID, so many tests look at both tables.
 * The fixture tests prepare data, call open(), pick a line in the outline, change widgets and read
 * the outcome back with SQL. Answers and dialog handlers are queued before the action that needs
 * them. The last two tests build their own editor, for a database without tables and for a second
 * opening.
 */
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "platform/db/table.h"
#include "reports/fmrptcolumnedit.h"
#include "reports/fmrptedit.h"
#include "reports/fmrpttitleedit.h"
#include "reports/tests/reportstesting.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// The editor on a System database of the shipped kind, shown as the user sees it.
class ReportEditorTest : public testing::Test
{
protected:
    reportstest::SystemDb sys;
    testsupport::TempDir systemDir;
    testsupport::ScriptedMessages msgs;
    // Declared last so that it is destroyed first, while the database, folder and message script
    // it was used with still exist. It stays null until open(), so data can be changed before the
    // editor loads it.
    std::unique_ptr<TfmRptEdit> editor;

    void open(bool marker = false)
    {
        // The file is empty, since its presence is what counts. It has to exist before the editor
        // is made and shown, because the button visibility is checked right after.
        if (marker)
            systemDir.write(QStringLiteral("makedisk.ini"), QByteArray());
        // Set without the marker as well, to an empty temporary folder, so that no marker from
        // elsewhere can show the buttons.
        sys.ctx.SystemDir = systemDir.path();
        editor = std::make_unique<TfmRptEdit>(sys.ctx);
        editor->show();
    }

    // Goes by id and not by position, because adding and deleting definitions moves the lines.
    // Returns null when the id has no line, which tests also use to check that a definition is
    // gone. Look the line up again after an action that changes the outline instead of keeping the
    // pointer.
    QTreeWidgetItem *definitionLine(const QString &id) const
    {
        for (int i = 0; i < editor->ReportList->topLevelItemCount(); ++i)
            if (TfmRptEdit::lineReportId(editor->ReportList->topLevelItem(i)) == id)
                return editor->ReportList->topLevelItem(i);
        return nullptr;
    }

    // Makes the line current without a mouse event. Qt reports only a change of the current item,
    // so calling this for the line that is already current has no effect.
    void click(QTreeWidgetItem *line) { editor->ReportList->setCurrentItem(line); }

    // Reads one value straight from the database, so it shows what was saved and not what the
    // widgets hold.
    QVariant stored(const QString &sql, const QVariantMap &params = {}) { return sys.db->scalar(sql, params); }
};

} // namespace

TEST_F(ReportEditorTest, OutlineListsDefinitionsWithTheirColumns)
{
    open();
    ASSERT_EQ(editor->ReportList->topLevelItemCount(), 2);
    QTreeWidgetItem *crpc = editor->ReportList->topLevelItem(0);
    EXPECT_EQ(crpc->text(0), QStringLiteral("CRPC - Policy Commission Report"));
    ASSERT_EQ(crpc->childCount(), 12);
    // Number and width each fill two places, left-aligned, with a blank after each: width 16 gives
    // "1  16 Product Type", and a width of 8 gives "2  8  Rate" in a later test.
    EXPECT_EQ(crpc->child(0)->text(0), QStringLiteral("1  16 Product Type"));
    // A column without a first heading shows the second alone.
    EXPECT_EQ(crpc->child(1)->text(0), QStringLiteral("2  12 Company"));
    // The child index counts from 0 and column numbers from 1, and this definition has no gaps, so
    // child 11 is column 12.
    EXPECT_EQ(TfmRptEdit::lineColumnNo(crpc->child(11)), 12);
    EXPECT_EQ(editor->ReportList->topLevelItem(1)->childCount(), 11);
    // The first definition is current as soon as the editor opens. Tests that work on CRPC
    // therefore click nothing.
    EXPECT_EQ(editor->ReportList->currentItem(), crpc);

    // The hint of a column line joins the headings without a blank.
    click(crpc->child(0));
    EXPECT_EQ(editor->ReportList->toolTip(), QStringLiteral("Column # 1  Width:16 Titles: ProductType"));
    click(editor->ReportList->topLevelItem(1));
    // The hint of a definition line has the same form as its text: id, dash, description.
    EXPECT_EQ(editor->ReportList->toolTip(), QStringLiteral("CRPO - Policy Override Report"));
    EXPECT_EQ(msgs.count(), 0);
}

// Hiding the buttons does not make the editor read-only: edits are still tracked, and closing
// offers to save them.
TEST_F(ReportEditorTest, WithoutMarkerButtonsStayHiddenYetChangesAreSavedOnClosing)
{
    open();
    for (QPushButton *b : {editor->AddReportBtn, editor->DeleteReportBtn, editor->SaveReportBtn, editor->EditReportBtn})
        EXPECT_FALSE(b->isVisible()) << b->text().toStdString();
    // Showing a definition's settings is no change.
    click(definitionLine(QStringLiteral("CRPO")));
    // The enabled state of Save tells whether there are unsaved changes, even while the button
    // itself is hidden.
    EXPECT_FALSE(editor->SaveReportBtn->isEnabled());
    EXPECT_EQ(editor->HeadingFontList->currentText(), QStringLiteral("Arial"));
    EXPECT_EQ(editor->TopMarginEdit->text(), QStringLiteral("0.5"));
    EXPECT_TRUE(editor->LandscapeBtn->isChecked());

    editor->HeadingFontSize->setValue(14);
    editor->LeftMarginEdit->setText(QStringLiteral("0.75"));
    // setText() does not emit textEdited(), which Qt sends only for typing, so the test sends it
    // to have the change noticed. The spin box above needs no such help, as setValue() emits
    // valueChanged() itself.
    emit editor->LeftMarginEdit->textEdited(editor->LeftMarginEdit->text());
    editor->PortraitBtn->setChecked(true);
    EXPECT_TRUE(editor->SaveReportBtn->isEnabled());

    msgs.answerNext(ui::MsgButton::Yes);
    editor->CloseBtn->click();
    EXPECT_EQ(msgs.texts(), QStringList {QStringLiteral("Changes Made, Save Them?")});
    EXPECT_FALSE(editor->isVisible());
    const QVariantMap crpo {{QStringLiteral("Id"), QStringLiteral("CRPO")}};
    EXPECT_EQ(stored(QStringLiteral("SELECT TitleFontSize FROM REPORT WHERE ReportID = :Id"), crpo).toInt(), 14);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("SELECT LeftMargin FROM REPORT WHERE ReportID = :Id"), crpo).toDouble(), 0.75);
    // "P" replaces the landscape setting seen above, so the radio buttons are saved along with the
    // numbers.
    EXPECT_EQ(stored(QStringLiteral("SELECT Orientation FROM REPORT WHERE ReportID = :Id"), crpo).toString(), QStringLiteral("P"));
    // The other definition is untouched.
    EXPECT_EQ(stored(QStringLiteral("SELECT TitleFontSize FROM REPORT WHERE ReportID = 'CRPC'")).toInt(), 12);
}

TEST_F(ReportEditorTest, AnsweringNoOnClosingKeepsTheStoredSettings)
{
    open();
    editor->BodyFontSize->setValue(20);
    msgs.answerNext(ui::MsgButton::No);
    editor->CloseBtn->click();
    EXPECT_FALSE(editor->isVisible());
    // 8 is the size from the test data; the 20 in the widget was dropped with the window.
    EXPECT_EQ(stored(QStringLiteral("SELECT BodyFontSize FROM REPORT WHERE ReportID = 'CRPC'")).toInt(), 8);
}

TEST_F(ReportEditorTest, MarkerFileShowsTheDefinitionButtons)
{
    open(true);
    EXPECT_TRUE(editor->markerFilePresent());
    for (QPushButton *b : {editor->AddReportBtn, editor->DeleteReportBtn, editor->SaveReportBtn, editor->EditReportBtn})
        EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
    // The marker makes Save visible, but it stays disabled until something changes.
    EXPECT_FALSE(editor->SaveReportBtn->isEnabled());
}

TEST_F(ReportEditorTest, MarginsOutsideTheFieldRuleAreRefused)
{
    open(true);
    // The limits themselves are accepted: 0.1 and 11 pass while 0.05 and 12 do not. The refused
    // values come first, so the stored margin is still the original one while they are tried.
    struct Case { const char *text; bool accepted; } cases[] = {
        {"0.05", false}, {"12", false}, {"abc", false}, {"0.1", true}, {"11", true}, {"2.125", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each case, so the counts below cover one save only.
        msgs.clear();
        editor->TopMarginEdit->setText(QString::fromLatin1(c.text));
        emit editor->TopMarginEdit->textEdited(editor->TopMarginEdit->text());
        editor->SaveReportBtn->click();
        const double top = stored(QStringLiteral("SELECT TopMargin FROM REPORT WHERE ReportID = 'CRPC'")).toDouble();
        if (c.accepted) {
            EXPECT_EQ(msgs.count(), 0);
            EXPECT_DOUBLE_EQ(top, QString::fromLatin1(c.text).toDouble());
            // A successful save also ends the unsaved state, which the next case starts again with
            // its own edit.
            EXPECT_FALSE(editor->SaveReportBtn->isEnabled());
        } else {
            ASSERT_EQ(msgs.count(), 1);
            EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
            EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("TopMargin"))) << msgs.lastText().toStdString();
            EXPECT_NE(top, QString::fromLatin1(c.text).toDouble());
            // The refused edit is still pending, so the user can correct the field and save again.
            EXPECT_TRUE(editor->SaveReportBtn->isEnabled());
        }
    }
}

TEST_F(ReportEditorTest, FontTheSystemLacksHasNoSelectionAndSavesEmpty)
{
    // Changed before open(), so that the editor loads a font name it cannot find in its list.
    sys.db->execute(QStringLiteral("UPDATE REPORT SET TitleFontName = 'Wingdings 9' WHERE ReportID = 'CRPC'"));
    open(true);
    EXPECT_EQ(editor->HeadingFontList->currentIndex(), -1);
    EXPECT_EQ(editor->BodyFontList->currentText(), QStringLiteral("Arial"));
    // Any change will do to enable Save: saving writes the whole set of settings, including the
    // font list that has no selection.
    editor->BodyFontSize->setValue(9);
    editor->SaveReportBtn->click();
    EXPECT_EQ(msgs.count(), 0);
    // An empty and a null QString compare equal, so this holds whether the field is stored as
    // empty text or as null.
    EXPECT_EQ(stored(QStringLiteral("SELECT TitleFontName FROM REPORT WHERE ReportID = 'CRPC'")).toString(), QString());
    EXPECT_EQ(stored(QStringLiteral("SELECT BodyFontSize FROM REPORT WHERE ReportID = 'CRPC'")).toInt(), 9);
}

TEST_F(ReportEditorTest, SwitchingDefinitionsAsksBeforeDroppingChanges)
{
    open();
    editor->HeadingFontSize->setValue(16);
    msgs.answerNext(ui::MsgButton::Yes);
    // Leaving CRPC with an edit pending brings up the question, and the save must reach CRPC
    // before the settings of CRPO are loaded into the same widgets.
    click(definitionLine(QStringLiteral("CRPO")));
    EXPECT_EQ(msgs.texts(), QStringList {QStringLiteral("Changes Made, Save Them?")});
    EXPECT_EQ(stored(QStringLiteral("SELECT TitleFontSize FROM REPORT WHERE ReportID = 'CRPC'")).toInt(), 16);
    // The 16 went to the definition being left and not to the one being entered.
    EXPECT_EQ(stored(QStringLiteral("SELECT TitleFontSize FROM REPORT WHERE ReportID = 'CRPO'")).toInt(), 12);
    EXPECT_EQ(editor->HeadingFontSize->value(), 12);   // CRPO's own settings now show
    EXPECT_FALSE(editor->SaveReportBtn->isEnabled());
}

// A new column gets the highest number plus one. After columns 1 and 2, deleting 1 leaves 2 as the
// highest, so the next is 3; counting the rows would have given 2 again and clashed.
TEST_F(ReportEditorTest, ColumnsAreNumberedFromTheHighestAndTheOutlineCatchesUp)
{
    sys.addDefinition(QStringLiteral("ZNEW"), QStringLiteral("New Definition"), QStringLiteral("P"), {});
    open();
    click(definitionLine(QStringLiteral("ZNEW")));
    editor->TNreport->setCurrentIndex(1);
    EXPECT_TRUE(editor->ColumnGrid->isColumnHidden(0));
    // Looking at the columns page is not a change; the flag turns on with the first column added
    // below.
    EXPECT_FALSE(editor->ColumnsChanged);

    // Adds a column through the dialog and returns the number the dialog proposed. The handler
    // writes to a local by reference, which works because click() returns only after the dialog
    // has closed. If no dialog appeared, the result would be 0 and the caller's check would fail.
    const auto addColumn = [&](const QString &title, int width) {
        int number = 0;
        testsupport::whenModal<TfmRptColumnEdit>([&](TfmRptColumnEdit *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Report Column - Add"));
            number = d->ColumnNoEdit->value();
            d->WidthEdit->setValue(width);
            d->Heading2Edit->setText(title);
            d->Alignment2->button(2)->setChecked(true);
            // Button 2 of the data alignment is the one stored as "R", checked below for column 3.
            d->DataAlignment->button(2)->setChecked(true);
            d->SaveBtn->click();
        });
        editor->AddColumnBtn->click();
        return number;
    };
    EXPECT_EQ(addColumn(QStringLiteral("Amount"), 12), 1);
    EXPECT_TRUE(editor->ColumnsChanged);
    EXPECT_EQ(addColumn(QStringLiteral("Rate"), 8), 2);
    EXPECT_EQ(editor->ColumnGrid->model()->rowCount(), 2);

    // Deleting the first column does not reuse its number.
    editor->ColumnGrid->selectRow(0);
    msgs.answerNext(ui::MsgButton::Yes);
    editor->DeleteColumnBtn->click();
    EXPECT_EQ(msgs.lastText(), QStringLiteral("Delete Selected\rAre You Sure?"));
    EXPECT_EQ(addColumn(QStringLiteral("Owed"), 10), 3);

    const QVariantMap id {{QStringLiteral("Id"), QStringLiteral("ZNEW")}};
    // Three columns were added and one deleted, which leaves 2 and 3.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM REPORT1 WHERE ReportID = :Id"), id).toInt(), 2);
    EXPECT_EQ(stored(QStringLiteral("SELECT JustifyData FROM REPORT1 WHERE ReportID = :Id AND ColumnNo = 3"), id).toString(),
              QStringLiteral("R"));

    editor->TNreport->setCurrentIndex(0);
    // Looked up only after returning to the outline page, when the lines are expected to include
    // the new columns.
    QTreeWidgetItem *line = definitionLine(QStringLiteral("ZNEW"));
    ASSERT_TRUE(line);
    ASSERT_EQ(line->childCount(), 2);
    EXPECT_EQ(line->child(0)->text(0), QStringLiteral("2  8  Rate"));
    EXPECT_EQ(line->child(1)->text(0), QStringLiteral("3  10 Owed"));
    EXPECT_EQ(editor->ReportList->currentItem(), line);   // the definition stays current
}

TEST_F(ReportEditorTest, ColumnDialogKeepsARefusedColumnOpenAndCancelLeavesNoRow)
{
    open();
    click(definitionLine(QStringLiteral("CRPO")));
    editor->TNreport->setCurrentIndex(1);
    // A column number already taken: the dialog reports it and stays; Cancel then drops the row.
    testsupport::whenModal<TfmRptColumnEdit>([&](TfmRptColumnEdit *d) {
        // CRPO already has columns 1 to 11, so 3 clashes.
        d->ColumnNoEdit->setValue(3);
        d->SaveBtn->click();
        // Checked inside the handler, since the dialog is gone by the time AddColumnBtn's click()
        // returns.
        EXPECT_TRUE(d->isVisible());
        d->CancelBtn->click();
    });
    editor->AddColumnBtn->click();
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM REPORT1 WHERE ReportID = 'CRPO'")).toInt(), 11);
    // A row left in edit state would still be waiting to be written; Cancel has to take the table
    // out of it.
    EXPECT_FALSE(editor->DBcolumn->isEditing());
}

TEST_F(ReportEditorTest, DefinitionActionsOnAColumnLineAreRefused)
{
    open(true);
    // A column line is current here, so there is no definition to rename. Deleting is different: a
    // later test deletes a definition from one of its column lines.
    click(editor->ReportList->topLevelItem(0)->child(2));
    editor->EditReportBtn->click();
    EXPECT_EQ(msgs.lastText(), QStringLiteral("The Selected Item Is A Column\rSelect A Report Description And Retry"));
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Information);
}

TEST_F(ReportEditorTest, AddedDefinitionJoinsTheOutlineAndRenamingTakesItsColumns)
{
    open(true);
    testsupport::whenModal<TfmRptTitleEdit>([](TfmRptTitleEdit *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Report Title - Add"));
        // Typed in lower case on purpose: the line is found below only as "ABCD", and the
        // comparison there is case-sensitive.
        d->ReportIDEdit->setText(QStringLiteral("abcd"));
        d->DescriptionEdit->setText(QStringLiteral("Agent Book"));
        d->SaveBtn->click();
    });
    editor->AddReportBtn->click();
    EXPECT_EQ(msgs.count(), 0);
    ASSERT_TRUE(definitionLine(QStringLiteral("ABCD")));
    EXPECT_EQ(definitionLine(QStringLiteral("ABCD"))->text(0), QStringLiteral("ABCD - Agent Book"));
    EXPECT_EQ(editor->ReportList->currentItem(), definitionLine(QStringLiteral("ABCD")));
    EXPECT_TRUE(definitionLine(QStringLiteral("CRPC")));   // the others keep their lines
    // The dialog handler set no margins, so 0.5 is the default for a new definition.
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("SELECT TopMargin FROM REPORT WHERE ReportID = 'ABCD'")).toDouble(), 0.5);

    click(definitionLine(QStringLiteral("CRPO")));
    testsupport::whenModal<TfmRptTitleEdit>([](TfmRptTitleEdit *d) {
        EXPECT_EQ(d->ReportIDEdit->text(), QStringLiteral("CRPO"));
        d->ReportIDEdit->setText(QStringLiteral("CRPX"));
        d->SaveBtn->click();
    });
    editor->EditReportBtn->click();
    EXPECT_EQ(msgs.count(), 0);
    // All 11 column rows must move to the new id with the definition; any that stayed under CRPO
    // would belong to nothing.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM REPORT1 WHERE ReportID = 'CRPX'")).toInt(), 11);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM REPORT1 WHERE ReportID = 'CRPO'")).toInt(), 0);
    ASSERT_TRUE(definitionLine(QStringLiteral("CRPX")));
    EXPECT_EQ(definitionLine(QStringLiteral("CRPX"))->childCount(), 11);
}

TEST_F(ReportEditorTest, DuplicateIdIsReportedAndNothingChanges)
{
    open(true);
    testsupport::whenModal<TfmRptTitleEdit>([](TfmRptTitleEdit *d) {
        d->ReportIDEdit->setText(QStringLiteral("CRPC"));
        d->SaveBtn->click();
    });
    editor->AddReportBtn->click();
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM REPORT")).toInt(), 2);
    // The refused row must not stay pending in the table, or a later action could try to write it
    // again.
    EXPECT_FALSE(editor->DBheading->isEditing());
    EXPECT_EQ(editor->ReportList->topLevelItemCount(), 2);
}

TEST_F(ReportEditorTest, DeletingADefinitionRemovesItsColumnsAndItsLines)
{
    open(true);
    click(definitionLine(QStringLiteral("CRPO"))->child(4));   // a column line names its definition
    msgs.answerNext(ui::MsgButton::No);
    editor->DeleteReportBtn->click();
    // Answering No leaves both definitions in place, so the second click starts from the same
    // state.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM REPORT")).toInt(), 2);

    msgs.answerNext(ui::MsgButton::Yes);
    editor->DeleteReportBtn->click();
    EXPECT_EQ(msgs.lastText(), QStringLiteral("Delete Selected\rAre You Sure?"));
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM REPORT WHERE ReportID = 'CRPO'")).toInt(), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM REPORT1 WHERE ReportID = 'CRPO'")).toInt(), 0);
    // The twelve columns of the other definition show that the delete was limited to one ReportID.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM REPORT1 WHERE ReportID = 'CRPC'")).toInt(), 12);
    EXPECT_EQ(editor->ReportList->topLevelItemCount(), 1);
    EXPECT_FALSE(definitionLine(QStringLiteral("CRPO")));
}

TEST_F(ReportEditorTest, ExpandAndCollapseShowAndHideTheColumns)
{
    open();
    editor->ExpandSBtn->click();
    EXPECT_TRUE(editor->ReportList->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(editor->ReportList->topLevelItem(1)->isExpanded());
    editor->CollapseSBtn->click();
    EXPECT_FALSE(editor->ReportList->topLevelItem(0)->isExpanded());
}

// The database exists but is empty, so the window opens with one message, and choosing the columns
// page has to fall back to the first page.
TEST(ReportEditor, ColumnsPageIsRefusedWithoutTheTables)
{
    testsupport::ScriptedMessages msgs;
    testsupport::TempDir dir;
    config::Registry registry(dir.file(QStringLiteral("registry.ini")));
    AppContext ctx(dir.path());
    // The context is given the address of the registry, so the registry is declared before it and
    // outlives it.
    ctx.setRegistry(&registry);
    ctx.dbSYS.create(dir.file(QStringLiteral("empty.abs")), 4096);
    TfmRptEdit editor(ctx);
    editor.show();
    EXPECT_EQ(msgs.count(), 1);   // the tables could not be opened
    editor.TNreport->setCurrentIndex(1);
    EXPECT_EQ(editor.TNreport->currentIndex(), 0);
}

TEST(ReportEditorWindow, EscapeAsksAboutChangesAndThePlacementComesBack)
{
    reportstest::SystemDb sys;
    testsupport::TempDir systemDir;
    testsupport::ScriptedMessages msgs;
    sys.ctx.SystemDir = systemDir.path();
    // sendEvent() delivers the key directly and returns after it was handled, so the messages and
    // visibility can be checked on the next line.
    const auto escape = [](QWidget &w) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
    };
    {
        // The inner block destroys this editor before a second one is made on the same context and
        // registry.
        TfmRptEdit editor(sys.ctx);
        editor.show();
        editor.resize(700, 520);
        editor.BodyFontSize->setValue(11);
        // 12 is above the limit of 11, so the save after Yes is refused and an error follows the
        // question.
        editor.TopMarginEdit->setText(QStringLiteral("12"));
        emit editor.TopMarginEdit->textEdited(editor.TopMarginEdit->text());

        // A save refused by the field rule keeps the window open with the changes in it.
        msgs.answerNext(ui::MsgButton::Yes);
        escape(editor);
        ASSERT_EQ(msgs.count(), 2);
        EXPECT_EQ(msgs.texts().first(), QStringLiteral("Changes Made, Save Them?"));
        EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
        EXPECT_TRUE(editor.isVisible());

        msgs.clear();
        // No textEdited() this time: the refused save left changes pending, so the next Escape
        // asks anyway.
        editor.TopMarginEdit->setText(QStringLiteral("0.75"));
        msgs.answerNext(ui::MsgButton::Yes);
        escape(editor);
        EXPECT_EQ(msgs.texts(), QStringList {QStringLiteral("Changes Made, Save Them?")});
        EXPECT_FALSE(editor.isVisible());
    }
    // The size of 11 was entered before the refused save, so it survived that attempt and went in
    // with the corrected margin.
    EXPECT_EQ(sys.db->scalar(QStringLiteral("SELECT BodyFontSize FROM REPORT WHERE ReportID = 'CRPC'")).toInt(), 11);
    EXPECT_DOUBLE_EQ(sys.db->scalar(QStringLiteral("SELECT TopMargin FROM REPORT WHERE ReportID = 'CRPC'")).toDouble(), 0.75);
    EXPECT_EQ(sys.registry.readInteger(QStringLiteral("Software\\Pelkw7\\ReportSetupWindow"), QStringLiteral("Width")), 700);

    TfmRptEdit again(sys.ctx);
    again.show();
    // The size comes from the registry values that the first window left behind.
    EXPECT_EQ(again.size(), QSize(700, 520));
}
