/*
 * Declares the constant tables from which Blowfish key setup starts.
 */
#pragma once

#include <QtGlobal>

namespace backup::blowfish_tables {

extern const quint32 initialP[18];
extern const quint32 initialS[4][256];

} // namespace backup::blowfish_tables
