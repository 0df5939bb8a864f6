/*
 * Pushes an hourglass onto Qt's override cursor stack and pops the top entry afterwards.
 */
#include "platform/ui/waitcursor.h"

#include <QApplication>
#include <QCursor>

namespace ui {

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace ui
