/*
 * Opens, writes and commits in one short-circuit chain; if a step fails, QSaveFile discards its
 * temporary file and the target stays untouched.
 */
#include "reports/csvoutput.h"

#include <QSaveFile>

namespace reports {

bool WriteCsvFile(const QString &fileName, const QString &text, QString *error)
{
    QSaveFile out(fileName);
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit())
        return true;
    if (error)
        *error = out.errorString();
    return false;
}

} // namespace reports
