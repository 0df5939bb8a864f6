#pragma once

// Pictures of windows for a person to look at: `shoot` shows the window and saves what it draws
// as <name>.png in the folder that PELK_SHOTS names, and does nothing when it names none.
//
//   testsupport::shoot(dialog, "graph-options");

#include <QCoreApplication>
#include <QString>
#include <QWidget>

namespace testsupport {

inline bool shotsWanted()
{
    return !qEnvironmentVariable("PELK_SHOTS").isEmpty();
}

inline void shoot(QWidget &w, const QString &name)
{
    if (!shotsWanted())
        return;
    w.show();
    QCoreApplication::processEvents();
    w.grab().save(qEnvironmentVariable("PELK_SHOTS") + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace testsupport
