#pragma once

// The fund-data service settings: section [VYK] of the user configuration file, read at the
// point of use (a change takes effect the next time a window reads them).

#include <QString>

namespace config {
class IniFile;
}

namespace funddata {

inline const QString kVykSection = QStringLiteral("VYK");
inline const QString kKeyZip = QStringLiteral("Zip");
inline const QString kKeyWork = QStringLiteral("Work");
inline const QString kKeyLog = QStringLiteral("Log");
inline const QString kKeyHostName = QStringLiteral("HostName");
inline const QString kKeyUserName = QStringLiteral("UserName");
inline const QString kKeyFtpPassword = QStringLiteral("FTPPassword");
inline const QString kKeyHostDir = QStringLiteral("HostDir");
inline const QString kKeyTidepost = QStringLiteral("Tidepost");
inline const QString kKeyZipPassword = QStringLiteral("ZipPassword");
inline const QString kKeyPort = QStringLiteral("Port");
inline const QString kKeyBinary = QStringLiteral("Binary");
inline const QString kKeyPassiveMode = QStringLiteral("PassiveMode");
inline const QString kKeyPassword = QStringLiteral("Password");
inline const QString kDatabasesSection = QStringLiteral("Databases");
inline const QString kKeyVykDB = QStringLiteral("VykDB");

// The service's host, and the one it had before: a configuration that still names the former
// host is shown and saved with the current one. The agency's installation puts the service's
// real host in [VYK] HostName; until then the default lies under a name reserved for examples,
// which never resolves, so that the user's ID and password can never reach a stranger's server.
inline const QString kCurrentServiceHost = QStringLiteral("tidepost.vykdata.example");
inline const QString kFormerServiceHost = QStringLiteral("ftp.vykdata.example");
inline const QString kDefaultHostDir = QStringLiteral("/tf/Tidepost");
// The client identifier shown until the agent enters the one the service gave them.
inline const QString kDefaultClientId = QStringLiteral("000000001");
inline const QString kDefaultPort = QStringLiteral("21");

struct VykSettings
{
    QString zip;          // archive folder: downloads land here
    QString work;         // folder the archives are unpacked into
    QString log;          // folder for log files
    QString hostName;
    QString userName;
    QString ftpPassword;  // clear text in memory, protected in the file
    bool ftpPasswordUnreadable = false; // stored, but protected elsewhere: cannot be read here
    QString hostDir;
    QString tidepost;     // the agent's client identifier at the service
    QString zipPassword;  // clear text in memory, protected in the file
    bool zipPasswordUnreadable = false;
    QString port;
    bool binary = true;
    bool passiveMode = false;
    QString vykDB;        // [Databases] VykDB: the fund-data database file
};

// The settings with the defaults the setup shows: a missing HostName, or the former host, gives
// the current host (any other stored value, even empty, stays); an empty or missing HostDir or
// Tidepost gives its default; a missing Port "21"; missing flags Binary on, PassiveMode off.
VykSettings readVykSettings(const config::IniFile &ini);

// Writes every setting back, the two passwords in protected form. False when something could
// not be written (the file or folder is not writable, or a password cannot be protected).
bool writeVykSettings(config::IniFile &ini, const VykSettings &settings);

} // namespace funddata
