#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A fresh folder for one test, removed when the test ends.
class TempDir
{
public:
    TempDir();

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    // Absolute path of `relative` inside the folder.
    QString file(const QString &relative) const { return m_dir.filePath(relative); }
    // Writes `bytes` to `relative` (making its folders); returns the absolute path.
    QString write(const QString &relative, const QByteArray &bytes) const;
    QByteArray read(const QString &relative) const;

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
