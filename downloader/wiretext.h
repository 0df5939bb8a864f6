#pragma once

// Texts on the fund-data service's wire are single-byte Windows-1252 text; the control's
// properties are Unicode. These convert between the two.

#include <QByteArray>
#include <QString>

namespace vykhttpdl {

// Characters Windows-1252 cannot hold become '?', as the system's own conversion does.
QByteArray toWire(const QString &text);
QString fromWire(const QByteArray &bytes);

} // namespace vykhttpdl
