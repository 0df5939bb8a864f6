/*
 * Moves the fund-data settings between the configuration file and a VykSettings value, one
 * function for each direction. Reading puts defaults in place of some missing or empty entries and
 * replaces the former host name, so writing back what was read stores those substitutes too. The
 * two passwords go through the stored-password helpers, and reading notes beside each one whether
 * it could be read.
 */
#include "funddata/vyksettings.h"

#include "platform/config/inifile.h"
#include "shell/core/storedpassword.h"

namespace funddata {

VykSettings readVykSettings(const config::IniFile &ini)
{
    VykSettings s;
    s.zip = ini.readString(kVykSection, kKeyZip);
    s.work = ini.readString(kVykSection, kKeyWork);
    s.log = ini.readString(kVykSection, kKeyLog);
    // Tests presence, not emptiness: a HostName stored as empty text stays empty, while HostDir
    // and Tidepost below treat empty like missing.
    if (!ini.valueExists(kVykSection, kKeyHostName)) {
        s.hostName = kCurrentServiceHost;
    } else {
        s.hostName = ini.readString(kVykSection, kKeyHostName);
        if (s.hostName.compare(kFormerServiceHost, Qt::CaseInsensitive) == 0)
            s.hostName = kCurrentServiceHost;
    }
    s.userName = ini.readString(kVykSection, kKeyUserName);
    s.ftpPassword = ReadStoredPassword(ini, kVykSection, kKeyFtpPassword, &s.ftpPasswordUnreadable);
    s.hostDir = ini.readString(kVykSection, kKeyHostDir);
    if (s.hostDir.isEmpty())
        s.hostDir = kDefaultHostDir;
    s.tidepost = ini.readString(kVykSection, kKeyTidepost);
    if (s.tidepost.isEmpty())
        s.tidepost = kDefaultClientId;
    s.zipPassword = ReadStoredPassword(ini, kVykSection, kKeyZipPassword, &s.zipPasswordUnreadable);
    s.port = ini.readString(kVykSection, kKeyPort, kDefaultPort);
    s.binary = ini.readBool(kVykSection, kKeyBinary, true);
    s.passiveMode = ini.readBool(kVykSection, kKeyPassiveMode, false);
    s.vykDB = ini.readString(kDatabasesSection, kKeyVykDB);
    return s;
}

bool writeVykSettings(config::IniFile &ini, const VykSettings &s)
{
    // `&=` does not short-circuit, so one failed write is remembered in the result while the
    // settings after it are still attempted.
    bool ok = true;
    ok &= ini.writeString(kVykSection, kKeyZip, s.zip);
    ok &= ini.writeString(kVykSection, kKeyWork, s.work);
    ok &= ini.writeString(kVykSection, kKeyLog, s.log);
    ok &= ini.writeString(kVykSection, kKeyHostName, s.hostName);
    ok &= ini.writeString(kVykSection, kKeyUserName, s.userName);
    ok &= WriteStoredPassword(ini, kVykSection, kKeyFtpPassword, s.ftpPassword);
    ok &= ini.writeString(kVykSection, kKeyHostDir, s.hostDir);
    ok &= ini.writeString(kVykSection, kKeyTidepost, s.tidepost);
    ok &= WriteStoredPassword(ini, kVykSection, kKeyZipPassword, s.zipPassword);
    ok &= ini.writeString(kVykSection, kKeyPort, s.port);
    ok &= ini.writeBool(kVykSection, kKeyBinary, s.binary);
    ok &= ini.writeBool(kVykSection, kKeyPassiveMode, s.passiveMode);
    ok &= ini.writeString(kDatabasesSection, kKeyVykDB, s.vykDB);
    return ok;
}

} // namespace funddata
