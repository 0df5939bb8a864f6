/*
 * Checks the web and mail addresses built from user input and settings, mainly by comparing their
 * encoded bytes. The tables pair each input with its expected result, and in the host and mail
 * tables an empty expectation means that an invalid URL must come back. Map and phone addresses
 * are tested for two things: typed values cannot break out of their query item, and only a bare
 * host name is taken as a server. The host settings are read through a configuration file in a
 * temporary folder.
 */
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "platform/config/inifile.h"
#include "shell/core/webpages.h"
#include "testsupport/support/tempdir.h"

namespace {

TEST(WebPages, ValuesTypedByUsersStayValuesOfTheirOwnItem)
{
    struct Case
    {
        const char *name;
        QString street;
        const char *encoded; // what follows "&strt1=" up to the next item
    };
    // Characters with a meaning in a query must arrive encoded: "&" as %26, "#" as %23, "=" as %3D
    // and "+" as %2B. Blanks become %20 and not "+", and "ß" becomes its two UTF-8 bytes, %C3%9F.
    // An empty street still sends its item, with nothing after the "=".
    const Case cases[] = {
        {"blanks", "12 Main St", "12%20Main%20St"},
        {"ampersand", "Oak & Elm", "Oak%20%26%20Elm"},
        {"hash", "Suite #4", "Suite%20%234"},
        {"equals and plus", "a=b+c", "a%3Db%2Bc"},
        {"non-ASCII", QStringLiteral("Bahnhofstraße 5"), "Bahnhofstra%C3%9Fe%205"},
        {"empty", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QUrl url = AreaMapUrl("maps.example.test", {c.street, "Troy", "NY", "12180"});
        ASSERT_TRUE(url.isValid());
        EXPECT_EQ(url.scheme(), "https");
        const QByteArray text = url.toEncoded();
        // Comparing the full bytes also fixes the order of the items and their names.
        EXPECT_EQ(text, "https://maps.example.test/pub/agent.dll?qscr=mcst&strt1=" + QByteArray(c.encoded)
                            + "&city1=Troy&stnm1=NY&zipc1=12180");
        EXPECT_EQ(QUrlQuery(url).queryItemValue("strt1", QUrl::FullyDecoded), c.street);
        // The five items are qscr and the four parts of the address; an "&" left raw in the street
        // would add a sixth.
        EXPECT_EQ(QUrlQuery(url).queryItems().size(), 5);
    }
}

TEST(WebPages, RouteSendsTheStartAloneWhenThereIsNoDestination)
{
    const StreetAddress agency{"9 Main St", "Troy", "NY", "12180"};
    // The start's items carry the suffix 1 and the destination's the suffix 2, with the start
    // first.
    const QByteArray both = RouteMapUrl("maps.example.test", agency, StreetAddress{"1 Elm", "Salt Lake City", "UT", "84101"})
                                .toEncoded();
    EXPECT_TRUE(both.endsWith("&strt1=9%20Main%20St&city1=Troy&stnm1=NY&zipc1=12180"
                              "&strt2=1%20Elm&city2=Salt%20Lake%20City&stnm2=UT&zipc2=84101"))
        << both.constData();
    const QByteArray start = RouteMapUrl("maps.example.test", agency, std::nullopt).toEncoded();
    EXPECT_TRUE(start.endsWith("&zipc1=12180")) << start.constData();
    // Without a destination its items are left out altogether, not sent with empty values.
    EXPECT_FALSE(start.contains("strt2"));
}

TEST(WebPages, ReverseLookupSplitsTheNumberAfterTheAreaCode)
{
    // The first three characters are the area code, the dash after them is skipped, and the next
    // eight are the number: "801" and "555-0199".
    EXPECT_EQ(ReversePhoneUrl("lookup.example.test", "801-555-0199").toEncoded(),
              "https://lookup.example.test/qry/wp_rl?npa=801&telephone=555-0199&btnsubmit.x=28&btnsubmit.y=0");
    // Whatever is typed in a number stays in its item.
    EXPECT_EQ(QUrlQuery(ReversePhoneUrl("lookup.example.test", "8&1-5#5-0199")).queryItemValue("telephone", QUrl::FullyDecoded),
              "5#5-0199");
}

TEST(WebPages, OnlyAPlainHostIsAcceptedAsAServiceAndHttpsIsUsed)
{
    struct Case
    {
        const char *server;
        const char *origin; // empty: refused
    };
    const Case cases[] = {
        {"maps.example.test", "https://maps.example.test"},
        {"https://maps.example.test/", "https://maps.example.test"},
        {" maps.example.test:8443 ", "https://maps.example.test:8443"},
        {"http://maps.example.test", ""},
        {"file:///etc/passwd", ""},
        {"maps.example.test/evil?x=", ""},
        {"user@maps.example.test", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.server);
        // The address is left empty because only the part before the path is under test.
        const QUrl url = AreaMapUrl(c.server, {});
        if (*c.origin == 0) {
            EXPECT_FALSE(url.isValid()) << url.toEncoded().constData();
        } else {
            ASSERT_TRUE(url.isValid());
            EXPECT_TRUE(url.toEncoded().startsWith(QByteArray(c.origin) + "/pub/agent.dll?")) << url.toEncoded().constData();
        }
    }
}

TEST(WebPages, HostsComeFromTheUserConfigurationOrTheirDefaults)
{
    testsupport::TempDir dir;
    config::IniFile ini(dir.file("PELKW.INI"));
    const WebServiceHosts defaults = webServiceHosts(nullptr);
    EXPECT_FALSE(defaults.mapServer.isEmpty());
    EXPECT_FALSE(defaults.phoneLookupServer.isEmpty());
    // This must run before the settings are written: it shows that a file without them gives the
    // same hosts as no file at all.
    EXPECT_EQ(webServiceHosts(&ini).mapServer, defaults.mapServer);
    ini.writeString("WebServices", "MapServer", "maps.example.test");
    ini.writeString("WebServices", "PhoneLookupServer", "lookup.example.test");
    EXPECT_EQ(webServiceHosts(&ini).mapServer, "maps.example.test");
    EXPECT_EQ(webServiceHosts(&ini).phoneLookupServer, "lookup.example.test");
}

TEST(WebPages, MailtoTakesOnePlainAddressAndNothingMore)
{
    struct Case
    {
        QString address;
        const char *url; // empty: refused
    };
    // Outer blanks are trimmed and a "+" in the local part is kept. Refused are the signs that
    // separate several addresses ("," and ";"), those that begin or join query parts ("?", "&",
    // "#"), inner blanks, and "%", which could spell another sign in encoded form. An address also
    // needs text on both sides of its "@".
    const Case cases[] = {
        {"ann@client.test", "mailto:ann@client.test"},
        {"  ann.lee+work@client.test ", "mailto:ann.lee+work@client.test"},
        {QStringLiteral("jürgen@client.test"), "mailto:j%C3%BCrgen@client.test"},
        {"ann@client.test?subject=x", ""},
        {"ann@client.test?attach=/home/u/.ssh/id_rsa", ""},
        {"ann@client.test&cc=b@x.test", ""},
        {"ann@client.test#frag", ""},
        {"ann@client.test, bob@client.test", ""},
        {"ann@client.test;bob@client.test", ""},
        {"ann smith@client.test", ""},
        {"ann%40client.test@x.test", ""},
        {"no-at-sign", ""},
        {"@client.test", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        const QUrl url = MailtoUrl(c.address);
        // An empty expectation asks for an invalid URL, not for an empty mailto address.
        if (*c.url == 0)
            EXPECT_FALSE(url.isValid()) << url.toEncoded().constData();
        else
            EXPECT_EQ(url.toEncoded(), QByteArray(c.url));
    }
}

} // namespace
