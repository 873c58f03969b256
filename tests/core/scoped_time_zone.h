#pragma once

#include <QByteArray>

namespace vellora::test {

// Switches the process's local time zone (TZ) for one test and restores the previous one.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool m_hadZone = false;
    QByteArray m_previous;
};

} // namespace vellora::test
