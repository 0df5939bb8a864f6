/*
 * The data-bound edits, check boxes, combos and grid columns are tested against a real dataset
 * over a database in a temporary directory. A control is bound to a field through its link; typing
 * then puts the row in edit and goes on to the field, while cursor moves, cancels and posts flow
 * back to the control. Text that is no valid value yet stays in the control until
 * commitDataControls reports it or a cancel drops it. Errors are read from the scripted messages.
 */
#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/messages.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

namespace {

// The widths matter to the tests: typing has to stop at the 10 characters of Name and the 15 of
// CallTime.
db::TableDef personTable()
{
    return {"PERSON",
            {{"ID", "INTEGER"},
             {"Name", "VARCHAR(10)"},
             {"Phone", "VARCHAR(12)"},
             {"State", "VARCHAR(2)"},
             {"Born", "DATE"},
             {"Active", "LOGICAL"},
             {"Status", "VARCHAR(1)"},
             {"CallTime", "VARCHAR(15)"},
             {"Agent", "VARCHAR(30)"},
             {"Weight", "SMALLINT"}},
            {{"idxPrimaryKey", {"ID"}, true, true}}};
}

db::TableDef agentTable()
{
    return {"AGENTS", {{"Name", "VARCHAR(30)"}, {"AgentNo", "VARCHAR(15)"}}, {{"idxPrimaryKey", {"Name"}, true, true}}};
}

// A form with one dataset over PERSON holding two rows.
class DataControls : public ::testing::Test
{
protected:
    // Both rows are in place before the dataset opens on the ID index, so every test starts on row
    // 1, Smith, with Brown as the next row. Columns the INSERT leaves out, such as Weight and
    // Born, start as null.
    void SetUp() override
    {
        database.create(dir.file("controls.db"), 4096);
        database.createTable(personTable());
        database.createTable(agentTable());
        database.execute("INSERT INTO PERSON (ID, Name, Phone, Status, Agent, Active) VALUES "
                         "(1, 'Smith', '555-111-2222', 'A', 'Jones', 1), (2, 'Brown', '', 'I', '', 0)");
        database.execute("INSERT INTO AGENTS VALUES ('Jones', 'J1'), ('Adams', 'A7')");
        people.setIndexName("idxPrimaryKey");
        people.open();
        form.resize(400, 300);
        new QVBoxLayout(&form);
    }

    // The form is passed as the last constructor argument and owns the control. Binding to the
    // open dataset shows the current row at once, so a test can check the text straight after this
    // call.
    template <typename T, typename... Args>
    T *add(const QString &field, Args &&...args)
    {
        auto *control = new T(std::forward<Args>(args)..., &form);
        form.layout()->addWidget(control);
        control->link()->bind(&people, field);
        return control;
    }

    // A widget gets the keyboard focus only in the active window, so the form is shown and
    // activated first. Handling the pending events lets the focus change take effect before the
    // test types.
    void showAndFocus(QWidget *control)
    {
        form.show();
        QApplication::setActiveWindow(&form);
        control->setFocus();
        QApplication::processEvents();
    }

    // Asks the database and not the dataset, so it shows what a post really wrote. The column name
    // is put into the SQL text because a parameter can stand only for a value.
    QVariant stored(const QString &column, int id)
    {
        return database.scalar(QString("SELECT %1 FROM PERSON WHERE ID = :Id").arg(column), {{"Id", id}});
    }

    // Members are destroyed from the last to the first: the form and its controls go before the
    // dataset they are bound to, the dataset before its database, and the database before the
    // directory holding its file. Keep this order when adding members.
    testsupport::TempDir dir;
    db::Database database;
    db::Table people{database, "PERSON"};
    QWidget form;
    testsupport::ScriptedMessages messages;
};

TEST_F(DataControls, TypingPutsTheRowInEditAndEveryKeystrokeReachesTheField)
{
    auto *name = add<ui::DBEdit>("Name");
    EXPECT_EQ(name->text(), "Smith");
    showAndFocus(name);
    // With the caret at the end and nothing selected, the keys append to "Smith".
    name->end(false);
    QTest::keyClicks(name, "e");
    EXPECT_EQ(people.state(), db::DataSet::State::Edit);
    EXPECT_EQ(people.field("Name").asString(), "Smithe");
    EXPECT_EQ(name->text(), "Smithe") << "starting the edit must not put the old text back";
    // The second key comes with the row already in edit, a different path from the first, which
    // had to start the edit.
    QTest::keyClicks(name, "s");
    EXPECT_EQ(people.field("Name").asString(), "Smithes");
    people.post();
    EXPECT_EQ(stored("Name", 1).toString(), "Smithes");
}

TEST_F(DataControls, RefusedEditShowsTheReasonAndKeepsTheRowsValue)
{
    auto *name = add<ui::DBEdit>("Name");
    // The hook throws before the row enters edit, so the dataset stays in Browse and the typed "x"
    // has to be taken back out of the control.
    people.beforeEdit = [](db::DataSet &) { throw db::Error("Record Locked"); };
    showAndFocus(name);
    QTest::keyClicks(name, "x");
    EXPECT_EQ(messages.lastText(), "Record Locked");
    EXPECT_EQ(people.state(), db::DataSet::State::Browse);
    EXPECT_EQ(name->text(), "Smith");
}

TEST_F(DataControls, TextCannotOutgrowItsColumnUnseen)
{
    auto *name = add<ui::DBEdit>("Name");
    showAndFocus(name);
    name->clear();
    // Sixteen letters are typed and ten stay, both on screen and in the field, so the person sees
    // the limit before posting.
    QTest::keyClicks(name, "Abcdefghijklmnop");
    EXPECT_EQ(name->text(), "Abcdefghij");
    EXPECT_EQ(people.field("Name").asString(), "Abcdefghij");
}

TEST_F(DataControls, MaskedEditStoresItsLiteralsOnlyWithDigits)
{
    auto *phone = add<ui::DBEdit>("Phone");
    phone->setInputMask("999-999-9999;_");
    // Bound again so that the row's number is loaded through the mask just set.
    phone->link()->bind(&people, "Phone");
    EXPECT_EQ(phone->text(), "555-111-2222");
    showAndFocus(phone);
    phone->selectAll();
    // After the delete the control still holds the mask's dashes; the field must get an empty
    // string instead.
    QTest::keyClick(phone, Qt::Key_Delete);
    EXPECT_TRUE(people.isEditing());
    EXPECT_EQ(people.field("Phone").asString(), "") << "the dashes alone are no telephone number";
    phone->setCursorPosition(0);
    // Ten digits fill the mask's places from the left and the mask adds the dashes: 8005550100
    // becomes 800-555-0100.
    QTest::keyClicks(phone, "8005550100");
    EXPECT_EQ(people.field("Phone").asString(), "800-555-0100");
}

TEST_F(DataControls, UpperCaseEditStoresWhatItShows)
{
    auto *state = add<ui::DBEdit>("State");
    state->setCharCase(ui::CharCase::Upper);
    showAndFocus(state);
    // Typed in lower case, so the capitals in both control and field come from the control's
    // setting.
    QTest::keyClicks(state, "tx");
    EXPECT_EQ(state->text(), "TX");
    EXPECT_EQ(people.field("State").asString(), "TX");
}

TEST_F(DataControls, ControlsFollowTheCursorAndShowTheRowAgainOnCancel)
{
    auto *name = add<ui::DBEdit>("Name");
    auto *active = add<ui::DBCheckBox>("Active", QString("Active"));
    people.next();
    EXPECT_EQ(name->text(), "Brown");
    EXPECT_FALSE(active->isChecked());
    showAndFocus(name);
    // No caret is set here: loading a text leaves it at the end, so the keys turn "Brown" into
    // "Browning".
    QTest::keyClicks(name, "ing");
    EXPECT_EQ(people.field("Name").asString(), "Browning");
    // The control is not touched by the test; the dataset's cancel alone brings the old text back.
    people.cancel();
    EXPECT_EQ(name->text(), "Brown");
    people.first();
    EXPECT_EQ(name->text(), "Smith");
    EXPECT_TRUE(active->isChecked());
}

TEST_F(DataControls, DisplayFormatGivesWayToThePlainValueWhileEditing)
{
    auto *weight = add<ui::DBEdit>("Weight");
    // The format is for display only. "180 lbs." could not be read back as a number, so the
    // control shows plain "180" while it has the focus and the formatted text again once it loses
    // it.
    weight->setDisplayFormat([](const db::Field &f) { return QString("%1 lbs.").arg(f.asInteger()); });
    // Needed only as a place for the focus to go, since leaving the weight is what brings the
    // format back.
    auto *other = add<ui::DBEdit>("Name");
    people.edit();
    people.field("Weight").setInteger(180);
    people.post();
    EXPECT_EQ(weight->text(), "180 lbs.");
    showAndFocus(weight);
    EXPECT_EQ(weight->text(), "180");
    weight->selectAll();
    QTest::keyClicks(weight, "175");
    EXPECT_EQ(people.field("Weight").asInteger(), 175);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(weight->text(), "175 lbs.");
}

TEST_F(DataControls, NumberOnItsWayIsHeldUntilItIsOne)
{
    people.edit();
    // Weight is null in the test rows; 180 gives an old value that could wrongly reappear while a
    // new one is typed.
    people.field("Weight").setInteger(180);
    people.post();
    auto *weight = add<ui::DBEdit>("Weight");
    auto *other = add<ui::DBEdit>("Name");
    showAndFocus(weight);
    weight->selectAll();
    // "-" alone is no number yet: no message, and the old value is not put back under the caret
    // to be mixed into what comes next.
    QTest::keyClicks(weight, "-");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
    EXPECT_TRUE(people.isEditing()) << "Save and Cancel must be offered";
    EXPECT_EQ(weight->text(), "-");
    // The "5" joins the "-" still on screen. Had 180 been put back in between, the field could not
    // read -5.
    QTest::keyClicks(weight, "5");
    EXPECT_EQ(people.field("Weight").asInteger(), -5);

    // Left as no number, it stays on screen and stops the post.
    weight->selectAll();
    QTest::keyClicks(weight, "7x");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(weight->text(), "7x");
    // A held text makes the commit return false, show the reason and move the focus back to the
    // control at fault, so the caller knows not to post.
    EXPECT_FALSE(ui::commitDataControls(&form, &people));
    EXPECT_TRUE(messages.lastText().contains("\"7x\" is not a valid value")) << messages.lastText().toStdString();
    EXPECT_TRUE(weight->hasFocus());
    weight->selectAll();
    QTest::keyClicks(weight, "75");
    // A successful commit only brings the controls' texts into the row; posting is left to the
    // caller.
    EXPECT_TRUE(ui::commitDataControls(&form, &people));
    people.post();
    EXPECT_EQ(stored("Weight", 1).toInt(), 75);

    // A cancel shows the row's value again.
    weight->selectAll();
    // A lone "+" is held just as "-" was. The cancel drops it, so the last commit finds nothing to
    // refuse.
    QTest::keyClicks(weight, "+");
    people.cancel();
    EXPECT_EQ(weight->text(), "75");
    EXPECT_TRUE(ui::commitDataControls(&form, &people));
}

TEST_F(DataControls, ExitTellsWhetherTheTextWasChanged)
{
    auto *name = add<ui::DBEdit>("Name");
    auto *other = add<ui::DBEdit>("Phone");
    QList<bool> exits;
    // The flag covers one visit to the control: the first leaves without typing and gives false,
    // the second types "x" and gives true.
    QObject::connect(name, &ui::DBEdit::exited, [&](bool changed) { exits << changed; });
    showAndFocus(name);
    other->setFocus();
    name->setFocus();
    QTest::keyClicks(name, "x");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(exits, (QList<bool>{false, true}));
}

TEST_F(DataControls, CheckBoxWritesTheBoolean)
{
    auto *active = add<ui::DBCheckBox>("Active", QString("Active"));
    showAndFocus(active);
    // Smith starts as active, so one click means false, stored as 0.
    active->click();
    EXPECT_TRUE(people.isEditing());
    EXPECT_FALSE(people.field("Active").asBoolean());
    EXPECT_FALSE(active->isChecked());
    people.post();
    EXPECT_EQ(stored("Active", 1).toInt(), 0);
}

TEST_F(DataControls, ComboStoresTheCodeOfTheChosenText)
{
    auto *status = add<ui::DBComboBox>("Status");
    // Texts and codes pair up by position: "Active" is stored as "A", "Inactive" as "I".
    status->setItems({"Active", "Inactive"}, {"A", "I"});
    EXPECT_EQ(status->currentText(), "Active");
    people.next();
    EXPECT_EQ(status->currentText(), "Inactive");
    showAndFocus(status);
    status->setCurrentIndex(0);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it to act as one.
    emit status->activated(0);
    EXPECT_EQ(people.field("Status").asString(), "A");

    people.cancel();
    people.edit();
    // "Z" has no entry in the code list. Keeping the earlier text would show a status the row does
    // not have.
    people.field("Status").setString("Z");
    EXPECT_EQ(status->currentIndex(), -1) << "a code not in the list shows no text of another code";
}

TEST_F(DataControls, EditableComboKeepsFreeText)
{
    auto *call = add<ui::DBComboBox>("CallTime");
    call->setEditable(true);
    // Without a list of codes the text itself is what gets stored.
    call->setItems({"Nights", "Days"});
    showAndFocus(call);
    QTest::keyClicks(call->lineEdit(), "After 6");
    EXPECT_EQ(people.field("CallTime").asString(), "After 6");
    call->setCurrentIndex(1);
    emit call->activated(1);
    EXPECT_EQ(people.field("CallTime").asString(), "Days");

    // Free text stops at the column's width, where the person sees it stop.
    call->lineEdit()->selectAll();
    // CallTime holds 15 characters, exactly "Right after the"; the other 13 typed are refused in
    // the line edit and never reach the field.
    QTest::keyClicks(call->lineEdit(), "Right after the evening news");
    EXPECT_EQ(call->currentText(), "Right after the");
    EXPECT_EQ(people.field("CallTime").asString(), call->currentText());
}

TEST_F(DataControls, LookupComboOffersTheListAndAnEmptyChoice)
{
    db::Table agents(database, "AGENTS");
    agents.setIndexName("idxPrimaryKey");
    agents.open();
    auto *agent = add<ui::DBLookupComboBox>("Agent");
    agent->setLookup(&agents, "Name", {"Name", "AgentNo"}, "<unassigned>");
    // The empty choice comes first, then the two agents in key order: Adams at 1, Jones at 2.
    ASSERT_EQ(agent->count(), 3);
    EXPECT_EQ(agent->itemText(0), "<unassigned>");
    // The list's model carries the second column too, here the number of Adams.
    EXPECT_EQ(agent->model()->index(1, 1).data().toString(), "A7");
    EXPECT_EQ(agent->currentText(), "Jones");

    people.next();
    EXPECT_EQ(agent->currentText(), "<unassigned>");

    showAndFocus(agent);
    agent->setCurrentIndex(1);
    emit agent->activated(1);
    EXPECT_EQ(people.field("Agent").asString(), "Adams");
    agent->setCurrentIndex(0);
    emit agent->activated(0);
    // The caption of the empty choice is only shown; the field gets an empty string.
    EXPECT_EQ(people.field("Agent").asString(), "");

    // An agent added meanwhile is offered at once.
    agents.insert();
    agents.field("Name").setString("Baker");
    agents.post();
    EXPECT_EQ(agent->count(), 4);
}

TEST_F(DataControls, ReadOnlyLinkNeverChangesTheRow)
{
    auto *name = add<ui::DBEdit>("Name");
    // A read-only link also protects the text in the control, which would otherwise differ from
    // the row.
    name->link()->setReadOnly(true);
    showAndFocus(name);
    QTest::keyClicks(name, "x");
    EXPECT_EQ(people.state(), db::DataSet::State::Browse);
    EXPECT_EQ(name->text(), "Smith");
}

TEST_F(DataControls, TypingIntoAnEmptyTableStartsANewRow)
{
    people.close();
    // Emptied while the dataset is closed, so it opens with no current row that typing could edit;
    // the first key has to insert one.
    database.execute("DELETE FROM PERSON");
    people.open();
    auto *name = add<ui::DBEdit>("Name");
    showAndFocus(name);
    QTest::keyClicks(name, "New");
    EXPECT_EQ(people.state(), db::DataSet::State::Insert);
    EXPECT_EQ(people.field("Name").asString(), "New");
}

// Three outcomes are kept apart: a date, an empty text (a result holding an invalid date, which
// means no date), and text that is no date (no result at all). Callers need the difference to
// clear a field in one case and refuse the text in the other.
TEST(DateText, UsualFormsAreRead)
{
    // The day is passed in, so the two-digit years do not depend on when the test runs. From 2026,
    // year 30 is 4 years ahead and becomes 2030, while 37 would be 11 ahead and becomes 1937.
    const QDate today(2026, 3, 15);
    struct Case
    {
        const char *text;
        QDate expected; // invalid: the empty date
        bool isDate;
    };
    const Case cases[] = {
        {"1/5/1960", {1960, 1, 5}, true},
        {"01/05/1960", {1960, 1, 5}, true},
        {"1960-01-05", {1960, 1, 5}, true},
        {"Jan 5, 1960", {1960, 1, 5}, true},
        {"January 5, 1960", {1960, 1, 5}, true},
        {"1/5/60", {1960, 1, 5}, true},
        {"1/5/30", {2030, 1, 5}, true},   // within ten years ahead
        {"1/5/37", {1937, 1, 5}, true},
        {"", {}, true},
        {"   ", {}, true},
        {"2/30/1960", {}, false},
        {"1/5/196", {}, false},
        {"soon", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QDate> d = ui::DBDateEdit::parseDate(c.text, today);
        ASSERT_EQ(d.has_value(), c.isDate);
        if (d) {
            EXPECT_EQ(*d, c.expected);
        }
    }
}

TEST_F(DataControls, DateTypedInFullIsWrittenAndShownInItsFormat)
{
    auto *born = add<ui::DBDateEdit>("Born");
    auto *other = add<ui::DBEdit>("Name");
    showAndFocus(born);
    QTest::keyClicks(born, "1/5/1960");
    // The field has the date while the focus is still in the control; leaving it changes only how
    // the date is shown.
    EXPECT_EQ(people.field("Born").asDate(), QDate(1960, 1, 5));
    other->setFocus();
    QApplication::processEvents();
    // The month name comes from the locale of the machine running the test, so the expected text
    // is built with it as well.
    EXPECT_EQ(born->text(), QLocale().toString(QDate(1960, 1, 5), "MMM d, yyyy"));

    born->setFocus();
    born->selectAll();
    QTest::keyClick(born, Qt::Key_Delete);
    // Deleting the text stores null.
    EXPECT_TRUE(people.field("Born").isNull());
}

TEST_F(DataControls, HalfTypedDateIsKeptAndStopsThePost)
{
    people.edit();
    people.field("Born").setDate(QDate(1950, 2, 2));
    people.post();
    auto *born = add<ui::DBDateEdit>("Born");
    showAndFocus(born);
    born->selectAll();
    // No February has 31 days, so the text never becomes a date. The edit still starts, but the
    // field keeps February 2.
    QTest::keyClicks(born, "2/31/1950");
    EXPECT_TRUE(people.isEditing()) << "Save and Cancel must be offered";
    EXPECT_EQ(people.field("Born").asDate(), QDate(1950, 2, 2));
    EXPECT_FALSE(ui::commitDataControls(&form, &people));
    EXPECT_EQ(messages.lastText(), "'2/31/1950' is not a valid date");
    EXPECT_EQ(born->text(), "2/31/1950") << "what was typed stays to be mended";

    born->selectAll();
    QTest::keyClicks(born, "3/1/1950");
    EXPECT_TRUE(ui::commitDataControls(&form, &people));
    EXPECT_EQ(people.field("Born").asDate(), QDate(1950, 3, 1));
}

} // namespace

TEST_F(DataControls, BindingToAFieldTheDatasetDoesNotHaveFailsLoudly)
{
    // Bound while the dataset is open: the bind throws and the control stays unbound.
    auto *edit = new ui::DBEdit(&form);
    edit->setObjectName("LastNameEdit");
    try {
        edit->link()->bind(&people, "LastNme");
        ADD_FAILURE() << "binding to a missing field was accepted";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), R"(Table PERSON has no field "LastNme" (bound by LastNameEdit))");
    }
    // A failed bind leaves no dataset behind, so the form's check below has nothing to list.
    EXPECT_EQ(edit->link()->dataSet(), nullptr);
    EXPECT_TRUE(ui::unresolvedBindings(&form).isEmpty());

    // Bound while closed, then opened: one error message, and the form's check names it.
    people.close();
    auto *phone = add<ui::DBEdit>("Phone");
    // A closed dataset cannot tell yet that "Fone" is missing, so this bind is accepted and the
    // check waits for the open.
    auto *wrong = add<ui::DBEdit>("Fone");
    wrong->setObjectName("PhoneEdit");
    EXPECT_TRUE(ui::unresolvedBindings(&form).isEmpty());
    messages.clear();
    people.open();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.lastText(), R"(Table PERSON has no field "Fone" (bound by PhoneEdit))");
    EXPECT_EQ(ui::unresolvedBindings(&form), QStringList{messages.lastText()});
    // One wrong binding does not keep the others from showing the row.
    EXPECT_EQ(phone->text(), "555-111-2222");
    // A refresh must not report the same binding a second time.
    people.refresh();
    EXPECT_EQ(messages.count(), 1);
}

TEST_F(DataControls, GridColumnOfAFieldTheDatasetDoesNotHaveFailsLoudly)
{
    auto *grid = new QTableView(&form);
    auto *model = new db::DataSetModel(&people, grid);
    model->attachView(grid);
    // The model only signals its errors; this connection turns them into messages that the test
    // can count.
    QObject::connect(model, &db::DataSetModel::errorOccurred, &form, [this](const QString &m) { ui::showError(m, &form); });

    // Given while the dataset is open: refused as a whole, the grid keeps its columns.
    model->setColumns({{"ID", "Number"}, {"Name", "Name"}});
    try {
        // "ID" is valid and "Nmae" is not. The old columns stay, including their titles, so no
        // half-changed grid appears.
        model->setColumns({{"ID", "Number"}, {"Nmae", "Name"}});
        ADD_FAILURE() << "a grid column of a missing field was accepted";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), R"(Table PERSON has no field "Nmae" (grid column "Name"))");
    }
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->columns().at(1).field, "Name");
    EXPECT_TRUE(ui::unresolvedBindings(&form).isEmpty());

    // Given while closed, then opened: one error message, and the form's check names the column.
    people.close();
    // With the dataset closed the same kind of mistake is accepted here and comes out at the open.
    model->setColumns({{"ID"}, {"Fone", "Phone"}});
    EXPECT_TRUE(ui::unresolvedBindings(&form).isEmpty());
    messages.clear();
    people.open();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.lastText(), R"(Table PERSON has no field "Fone" (grid column "Phone"))");
    EXPECT_EQ(ui::unresolvedBindings(&form), QStringList{messages.lastText()});
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), "1") << "the columns that resolve still show";
    people.refresh();
    EXPECT_EQ(messages.count(), 1);
}
