#pragma once

// The outside web pages that the client screen and the mass-mailing list open in the desktop's
// browser, and the new mail they open in the desktop's mail program. Every value typed by a user
// is percent-encoded, so that an "&" or "#" in an address stays part of its value and never
// starts another query item; the pages are asked for over HTTPS.
//
// The hosts of the two services are settings of the user configuration file, section
// [WebServices]: MapServer and PhoneLookupServer, each a host name (an "https://" before it is
// accepted).

#include <optional>

#include <QString>
#include <QUrl>

namespace config {
class IniFile;
}

struct StreetAddress
{
    QString Street, City, State, ZipCode;
};

struct WebServiceHosts
{
    QString mapServer;
    QString phoneLookupServer;
};
// The hosts set in `userIni` (the defaults where it sets none, or with no file at all).
WebServiceHosts webServiceHosts(const config::IniFile *userIni);

// The page of one place on the map service.
QUrl AreaMapUrl(const QString &mapServer, const StreetAddress &place);
// The route from `start` to `destination` on the map service; without a destination only the
// start is sent.
QUrl RouteMapUrl(const QString &mapServer, const StreetAddress &start, const std::optional<StreetAddress> &destination);
// The reverse lookup of a telephone number written AAA-EEE-NNNN (area code, then the rest).
QUrl ReversePhoneUrl(const QString &phoneLookupServer, const QString &number);
// Each of the three is an invalid URL when the host setting is not a plain host name; the user
// is then told so with this text.
inline constexpr const char *InvalidWebServiceText = "The web service is not set up: its [WebServices] setting is not a host name.";

// "mailto:" with one e-mail address; an invalid URL when `address` is not one plain address (a
// list of addresses, blanks, or query parts that would fill in the mail's subject, copies or
// attachments).
QUrl MailtoUrl(const QString &address);

namespace db {
class Database;
}
// The address of the agency record (AGENT in the System database), where routes start; empty
// when there is no record. A database error goes to the caller.
StreetAddress agencyAddress(db::Database &dbSYS);
