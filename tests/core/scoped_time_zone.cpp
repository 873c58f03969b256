/*
 * Sets TZ for the object's lifetime, then restores the earlier value or unsets it, calling tzset
 * both times so the C time functions see each change.
 */
#include "scoped_time_zone.h"

#include <QtGlobal>

#include <ctime>

namespace vellora::test {

ScopedTimeZone::ScopedTimeZone(const char* zone)
    : m_hadZone(qEnvironmentVariableIsSet("TZ"))
    , m_previous(qgetenv("TZ"))
{
    qputenv("TZ", zone);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (m_hadZone)
        qputenv("TZ", m_previous);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace vellora::test
