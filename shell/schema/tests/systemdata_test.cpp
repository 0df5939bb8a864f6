/*
 * Checks the reader that turns a folder of JSON files into typed rows for the System database.
 * Each file is named after its table and holds an array of row objects; the reader returns the
 * tables in creation order, with the columns of a row in catalogue order. The first test reads the
 * shipped data and looks for rows that other code relies on. The others write small files to a
 * temporary folder, to check the value types and the error messages. No database is involved:
 * names, types and lengths are checked against the catalogue alone.
 */
#include <gtest/gtest.h>

#include "shell/schema/systemdata.h"
#include "testsupport/support/tempdir.h"

using namespace schema;

namespace {

// The result points into the list passed in, so that list must outlive it. A table that was not
// read gives a null pointer, which callers check before use.
const SeedTable *seedOf(const QList<SeedTable> &tables, const QString &name)
{
    for (const SeedTable &t : tables)
        if (t.table->name == name)
            return &t;
    return nullptr;
}

QVariant valueOf(const SeedRow &row, const QString &column)
{
    // Columns and values are parallel lists. A column the row does not mention gives an invalid
    // QVariant, which also answers true to isNull().
    const qsizetype at = row.columns.indexOf(column);
    return at < 0 ? QVariant() : row.values.at(at);
}

} // namespace

TEST(SystemData, ShippedRowsReadAndHoldTheDefaultStyles)
{
    const QList<SeedTable> shipped = readSystemData(QStringLiteral(PELK_SYSTEMDATA_DIR));
    // The label and envelope settings fall back on these names, so the shipped file must hold them.
    const SeedTable *labels = seedOf(shipped, "LABELS");
    // Stops the test before the pointer is followed in the loop below.
    ASSERT_NE(labels, nullptr);
    QStringList partNumbers;
    for (const SeedRow &row : labels->rows)
        partNumbers << valueOf(row, "PartNumber").toString();
    EXPECT_TRUE(partNumbers.contains("4013"));
    EXPECT_TRUE(partNumbers.contains("5160"));

    const SeedTable *envelopes = seedOf(shipped, "ENVELOPE");
    ASSERT_NE(envelopes, nullptr);
    ASSERT_FALSE(envelopes->rows.isEmpty());
    EXPECT_EQ(valueOf(envelopes->rows.first(), "Name").toString(), "Monarch");
    // Envelope printing falls back on "Size 10" when no style was chosen yet.
    QStringList envelopeNames;
    for (const SeedRow &row : envelopes->rows)
        envelopeNames << valueOf(row, "Name").toString();
    EXPECT_TRUE(envelopeNames.contains("Size 10"));

    // The agency record is one row, so the start-up and the agent setup find a row to stand on.
    const SeedTable *agent = seedOf(shipped, "AGENT");
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->rows.size(), 1);

    // Tables are given in the order they are created.
    QStringList order;
    for (const SeedTable &t : shipped)
        order << t.table->name;
    // Only the relative order of two tables is checked, so tables may be added between them.
    EXPECT_LT(order.indexOf("AGENT"), order.indexOf("LABELS"));
}

TEST(SystemData, ValuesAreTypedForTheirColumns)
{
    testsupport::TempDir dir;
    dir.write("REPORT1.json", R"([{"ReportID": "CRPC", "ColumnNo": 3, "ColumnTitle1": "Premium",
                                  "Justification1": "R", "FormatData": null}])");
    dir.write("ENVELOPE.json", R"([{"Name": "#10", "Width": 9.5, "Height": 4.125}])");
    const QList<SeedTable> tables = readSystemData(dir.path());
    // Two tables must be there before the elements 0 and 1 are read.
    ASSERT_EQ(tables.size(), 2);
    EXPECT_EQ(tables[0].table->name, "ENVELOPE");  // creation order, not file order
    const SeedRow &row = tables[1].rows.first();
    // Columns come in the table's order, whatever order the file wrote them in.
    EXPECT_EQ(row.columns, (QStringList{"ReportID", "ColumnNo", "ColumnTitle1", "Justification1", "FormatData"}));
    // A whole number in JSON arrives as a 64-bit integer and not as a floating-point value.
    EXPECT_EQ(valueOf(row, "ColumnNo").typeId(), QMetaType::LongLong);
    EXPECT_EQ(valueOf(row, "ColumnNo").toLongLong(), 3);
    // The column check above has shown that FormatData is in the row, so this null is the one from
    // the file and not a missing column.
    EXPECT_TRUE(valueOf(row, "FormatData").isNull());
    EXPECT_DOUBLE_EQ(valueOf(tables[0].rows.first(), "Height").toDouble(), 4.125);
}

TEST(SystemData, BadFileStopsWithFileRowAndColumn)
{
    struct Case { const char *name; const char *file; const char *content; const char *message; };
    // Messages are matched by fragment. An unsuitable table is refused even with no rows in it,
    // names must match in case, and rows are counted from 1, so the second object is "row 2".
    // Limits come from the column type: nine characters are too many for VARCHAR(8), and 40000 is
    // above the 32767 a SMALLINT can hold.
    const Case cases[] = {
        {"table not shipped", "CLIENT.json", "[]", "CLIENT is not a table the System database ships"},
        {"BROKERS made by its window", "BROKERS.json", "[]", "BROKERS is not a table"},
        {"misspelt table", "Labels.json", "[]", "Labels is not a table"},
        {"unknown column", "LABELS.json", R"([{"PartNumber": "1"}, {"PartNo": "2"}])", "row 2: LABELS has no column PartNo"},
        {"column in wrong case", "LABELS.json", R"([{"partnumber": "1"}])", "has no column partnumber"},
        {"text too long", "LABELS.json", R"([{"PartNumber": "123456789"}])", "column PartNumber: text of 9 characters is longer than VARCHAR(8)"},
        {"number as text", "LABELS.json", R"([{"LabelType": "1"}])", "column LabelType: expected a whole number"},
        {"smallint overflow", "LABELS.json", R"([{"NumberDown": 40000}])", "expected a whole number from -32768 to 32767"},
        {"fraction in integer", "LABELS.json", R"([{"NumberDown": 1.5}])", "column NumberDown: expected a whole number"},
        {"measure as text", "ENVELOPE.json", R"([{"Name": "x", "Width": "9.5"}])", "column Width: expected a number"},
        {"text as number", "LABELS.json", R"([{"PartNumber": 5160}])", "column PartNumber: expected text"},
        {"flag as text", "SYSTEMA.json", R"([{"UserLogin": "a", "Password": true}])", "column Password: expected text"},
        {"bytes", "AGENT.json", R"([{"Signature": "abc"}])", "a BLOB column cannot be filled"},
        {"not an array", "AGENT.json", R"({"AgentID": 1})", "expected an array of rows"},
        {"row not an object", "AGENT.json", R"([1])", "row 1: expected an object"},
        {"broken JSON", "AGENT.json", R"([{"AgentID": 1,}])", "at offset"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case leaves the bad file as the only one to read, so the error
        // must come from it.
        testsupport::TempDir dir;
        dir.write(QString::fromLatin1(c.file), QByteArray(c.content));
        try {
            readSystemData(dir.path());
            // Reached only when the bad file was read without an error. An exception of another
            // type is not caught below and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const SystemDataError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLatin1(c.message))) << e.what();
            // The message must also name the file, since a data folder holds several.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLatin1(c.file))) << e.what();
        }
    }
}

TEST(SystemData, MissingFolderIsAnError)
{
    testsupport::TempDir dir;
    // A folder that does not exist must not pass for an empty one, or a wrong path would yield a
    // System database without its data.
    EXPECT_THROW(readSystemData(dir.file("nothing-here")), SystemDataError);
}
