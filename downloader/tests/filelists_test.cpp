/*
 * Fixes how a text of requested files turns into a list of names, and the exact XML written for
 * results and errors. A table feeds semicolon lists and XML documents through parseRequestedList.
 * Lists written by buildFileListXml then go back through that same parser, so a change to one side
 * has to keep the other in step.
 */
#include <gtest/gtest.h>

#include "downloader/filelists.h"

namespace vykhttpdl::filelists {
namespace {

TEST(RequestedList, SemicolonNamesAndXmlDocuments)
{
    struct Case
    {
        const char *name;
        QString text;
        QStringList expected;
    };
    // XML is told from a plain list by how the text begins, letter case included. A text that
    // misses the marker, such as one with a leading blank, comes back whole as a single name,
    // while a recognised document that fails to parse gives no names at all.
    const Case cases[] = {
        {"doubled and trailing separators", "a.zip;;b.zip;", {"a.zip", "b.zip"}},
        {"leading separator", ";a.zip", {"a.zip"}},
        {"one name", "A.ZIP", {"A.ZIP"}},
        {"empty", "", {}},
        {"only separators", ";;;", {}},
        {"an empty list document is not taken for XML", "<FileList/>", {"<FileList/>"}},
        {"document starting with FileList", "<FileList><File name=\"A\" short-name=\"A\"/><File name=\"B\"/></FileList>", {"A", "B"}},
        {"declaration, root of any name",
         "<?xml version=\"1.0\"?><Anything><File name=\"X\"/><Other name=\"Y\"/><File name=\"\"/><File/></Anything>",
         {"X"}},
        {"only children of the root count", "<FileList><Group><File name=\"deep\"/></Group><File name=\"top\"/></FileList>", {"top"}},
        {"document that does not parse", "<FileList><File name=\"A\">", {}},
        {"leading blank is not XML", " <FileList><File name=\"A\"/></FileList>", {" <FileList><File name=\"A\"/></FileList>"}},
        {"case of the marker matters", "<filelist><File name=\"A\"/></filelist>", {"<filelist><File name=\"A\"/></filelist>"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseRequestedList(c.text), c.expected);
    }
}

TEST(ResultList, EmptyIsTheBareElementAndNamesRoundTrip)
{
    EXPECT_EQ(buildFileListXml({}), "<FileList/>");
    EXPECT_EQ(buildFileListXml({"2024/A.ZIP"}), "<FileList><File name=\"2024/A.ZIP\" short-name=\"A.ZIP\"/></FileList>");
    // A raw tab in an attribute is read back as a space under XML's normalisation, so the tab
    // survives only if the writer escapes it.
    const QStringList awkward{"a&b<c>\"d\".zip", "dir\\x y.zip", QString::fromUtf8("Café.zip"), "tab\there"};
    EXPECT_EQ(parseRequestedList(buildFileListXml(awkward)), awkward);
}

TEST(ResultList, ErrorMessageIsCharacterData)
{
    EXPECT_EQ(errorXml("Unable to open connection to the internet"),
              "<Error>Unable to open connection to the internet</Error>");
    // The quotes stay bare because the message is element text, not an attribute value.
    EXPECT_EQ(errorXml("a < b & c > d \"q\""), "<Error>a &lt; b &amp; c &gt; d \"q\"</Error>");
}

} // namespace
} // namespace vykhttpdl::filelists
