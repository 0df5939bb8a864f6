/*
 * Points SANE at a temporary folder that the first caller creates and all later objects share.
 * Only test.conf belongs to a single object, which removes it at its end.
 */
#include "testsupport/support/sanetest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace testsupport {

namespace {

QTemporaryDir &configFolder()
{
    // Lives as long as the process: SANE keeps the folder's name from its first use on.
    static QTemporaryDir *dir = [] {
        auto *d = new QTemporaryDir;
        QFile conf(d->filePath(QStringLiteral("dll.conf")));
        if (conf.open(QIODevice::WriteOnly))
            conf.write("test\n");
        qputenv("SANE_CONFIG_DIR", d->path().toLocal8Bit());
        return d;
    }();
    return *dir;
}

} // namespace

SaneTestBackend::SaneTestBackend()
{
    // Called for its effect: SANE_CONFIG_DIR must be set before SANE is first used.
    configFolder();
}

SaneTestBackend::~SaneTestBackend()
{
    // Does no harm when setTestConf was not called.
    QFile::remove(QDir(folder()).filePath(QStringLiteral("test.conf")));
}

void SaneTestBackend::setTestConf(const QByteArray &text)
{
    QFile conf(QDir(folder()).filePath(QStringLiteral("test.conf")));
    // A second call replaces the earlier text.
    if (conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
        conf.write(text);
}

QString SaneTestBackend::folder()
{
    return configFolder().path();
}

} // namespace testsupport
