// Zip-code fill-in: city and state from ZIPCODE when a changed zip code is left.

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/db/table.h"
#include "shell/fmtablecreate.h"
#include "shell/core/zipcodefill.h"
#include "testsupport/support/tempdir.h"

namespace {

// Attaches the zip-code fill to plain edits, or to an open table, and plays a user passing through
// the zip code with type(). City and state come from ZIPCODE, which SetUp gives the single row
// 30301, so any other code is unknown.
class ZipFillTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dbPELK.create(dir.file("data.abs"), 8192);
        CreateClientDataTables(dbPELK);
        dbPELK.execute(R"(INSERT INTO ZIPCODE (ZipCode, City, State) VALUES ('30301', 'Atlanta', 'GA'))");
    }

    // The user enters the edit, sets its text and leaves it.
    static void type(QLineEdit *edit, const QString &text)
    {
        // Focus events are sent straight to the edit, so no window has to be shown or active. The
        // order matters: entering comes before the text changes, so that leaving can tell a
        // changed code from an unchanged one.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &in);
        edit->setText(text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }

    // Declared before the database so that it is destroyed after it: the connection is gone before
    // its folder is.
    testsupport::TempDir dir;
    db::Database dbPELK{"dbPELK"};
};

} // namespace

TEST_F(ZipFillTest, ChangedZipCodeFillsCityAndState)
{
    QLineEdit zip, city, state;
    AttachZipCodeFill(&zip, dbPELK, &city, &state);
    type(&zip, "30301");
    EXPECT_EQ(city.text(), "Atlanta");
    EXPECT_EQ(state.text(), "GA");
}

TEST_F(ZipFillTest, UnknownOrUnchangedZipCodeLeavesTheCityAlone)
{
    QLineEdit zip, city, state;
    AttachZipCodeFill(&zip, dbPELK, &city, &state);
    city.setText("Smyrna");
    state.setText("TN");
    // 99999 is not in ZIPCODE. The city and state typed by hand must not be blanked.
    type(&zip, "99999");
    EXPECT_EQ(city.text(), "Smyrna");
    EXPECT_EQ(state.text(), "TN");

    type(&zip, "30301");
    EXPECT_EQ(city.text(), "Atlanta");
    // The user corrects the city by hand and passes through the zip code again unchanged.
    city.setText("Decatur");
    // The code is 30301 on entering and on leaving, so there is no lookup and the correction
    // stands.
    type(&zip, "30301");
    EXPECT_EQ(city.text(), "Decatur");
}

TEST_F(ZipFillTest, FillsTheFieldsOfTheRowBeingEdited)
{
    dbPELK.execute(R"(INSERT INTO CLIENT (ClientID, City, State, ZipCode) VALUES (7, 'Old Town', 'AL', '35000'))");
    db::Table DBclient(dbPELK, "CLIENT");
    DBclient.open();
    QLineEdit zip;
    // Set before attaching, so the edit starts with the code of the client's row.
    zip.setText("35000");
    AttachZipCodeFill(&zip, dbPELK, DBclient, "City", "State");
    // The blanks around the code are ignored in the lookup.
    type(&zip, " 30301 ");
    // The table was only browsing; the fill itself puts the row into edit. It does not post, which
    // is left to the caller.
    ASSERT_TRUE(DBclient.isEditing());
    DBclient.post();
    EXPECT_EQ(dbPELK.scalar("SELECT City || '/' || State FROM CLIENT WHERE ClientID = 7").toString(), "Atlanta/GA");
}
