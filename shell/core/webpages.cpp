/*
 * Builds the addresses of map, route and phone lookup pages and of a new mail, and reads the
 * settings and the agency record that feed them. The three web addresses take one path: item()
 * encodes each value, origin() checks the configured host, and page() joins the two or returns an
 * invalid URL. MailtoUrl checks its address against a pattern of its own. Callers must test the
 * returned URL with isValid() before they open it.
 */
#include "shell/core/webpages.h"

#include <QByteArray>
#include <QRegularExpression>

#include "fieldnames/system.h"
#include "platform/config/inifile.h"
#include "platform/db/table.h"

namespace {

const char *const DefaultMapServer = "www.mapquest.com";
const char *const DefaultPhoneLookupServer = "www.anywho.com";

// The key comes with its "?" or "&" and its "=" and is copied as it stands; only the value is
// encoded, so keys must be fixed texts.
QByteArray item(const char *key, const QString &value)
{
    return QByteArray(key) + QUrl::toPercentEncoding(value);
}

// "https://" and the host, or nothing when the setting names something other than a host (a
// path, a query, credentials or another scheme).
QByteArray origin(QString server)
{
    server = server.trimmed();
    // The scheme is cut off (8 characters) and put back at the end, so both ways of writing the
    // setting give the same origin.
    if (server.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        server = server.mid(8);
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    // The host must begin and end with a letter or digit, and a port of one to five digits may
    // follow. The pattern covers the whole text, so "/", "?", "@" or a second scheme makes it
    // fail.
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]{1,5})?$"));
    if (!host.match(server).hasMatch())
        return {};
    return "https://" + server.toLatin1();
}

QUrl page(const QString &server, const QByteArray &pathAndQuery)
{
    const QByteArray start = origin(server);
    if (start.isEmpty())
        return {};
    return QUrl::fromEncoded(start + pathAndQuery, QUrl::StrictMode);
}

QByteArray placeItems(const StreetAddress &a, char n)
{
    const QByteArray s(1, n);
    // The joined keys are temporaries that live until the end of the statement, and item() copies
    // them, so the pointers stay valid long enough.
    return item(("&strt" + s + "=").constData(), a.Street) + item(("&city" + s + "=").constData(), a.City)
           + item(("&stnm" + s + "=").constData(), a.State) + item(("&zipc" + s + "=").constData(), a.ZipCode);
}

const char *const MapPath = "/pub/agent.dll?qscr=mcst";

} // namespace

WebServiceHosts webServiceHosts(const config::IniFile *userIni)
{
    WebServiceHosts hosts{QString::fromLatin1(DefaultMapServer), QString::fromLatin1(DefaultPhoneLookupServer)};
    if (!userIni)
        return hosts;
    const QString section = QStringLiteral("WebServices");
    // The default already in the field is passed as the fallback and stays when the setting is
    // absent.
    hosts.mapServer = userIni->readString(section, QStringLiteral("MapServer"), hosts.mapServer);
    hosts.phoneLookupServer = userIni->readString(section, QStringLiteral("PhoneLookupServer"), hosts.phoneLookupServer);
    return hosts;
}

QUrl AreaMapUrl(const QString &mapServer, const StreetAddress &place)
{
    return page(mapServer, MapPath + placeItems(place, '1'));
}

QUrl RouteMapUrl(const QString &mapServer, const StreetAddress &start, const std::optional<StreetAddress> &destination)
{
    return page(mapServer, MapPath + placeItems(start, '1') + (destination ? placeItems(*destination, '2') : QByteArray()));
}

QUrl ReversePhoneUrl(const QString &phoneLookupServer, const QString &number)
{
    // The character at index 3 is skipped as the dash. A number that is too short gives shorter or
    // empty items, not an error.
    return page(phoneLookupServer, "/qry/wp_rl" + item("?npa=", number.mid(0, 3)) + item("&telephone=", number.mid(4, 8))
                                       + "&btnsubmit.x=28&btnsubmit.y=0");
}

QUrl MailtoUrl(const QString &address)
{
    // One address: a local part and a domain, nothing that a mail program reads as more.
    static const QRegularExpression plain(QStringLiteral("^[^\\s@,;:<>()\\[\\]\"?&#%\\\\]+@[^\\s@,;:<>()\\[\\]\"?&#%\\\\/]+$"));
    const QString a = address.trimmed();
    if (!plain.match(a).hasMatch())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // DecodedMode takes the text literally and leaves the encoding to QUrl: "ü" comes out as
    // %C3%BC.
    url.setPath(a, QUrl::DecodedMode);
    return url.isValid() ? url : QUrl();
}

StreetAddress agencyAddress(db::Database &dbSYS)
{
    db::Table agency(dbSYS, QStringLiteral("AGENT"));
    agency.setReadOnly(true);
    agency.open();
    agency.first();
    // An empty table is a normal case and gives four empty texts.
    if (agency.isEmpty())
        return {};
    return {agency.field(AGENT::Address).asString(), agency.field(AGENT::City).asString(),
            agency.field(AGENT::State).asString(), agency.field(AGENT::ZipCode).asString()};
}
