/*
 * Builds the base error, keeping its text as UTF-8 for what() and unchanged for message().
 */
#include "platform/db/errors.h"

namespace db {

Error::Error(const QString &message, int code, int extendedCode)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_code(code)
    , m_extendedCode(extendedCode)
{
}

} // namespace db
