#pragma once

#include <QString>

#include <stdexcept>

namespace vellora {

// A sync repair that cannot start: not configured, nobody signed in, or no generation to load.
class SyncRepairStateException : public std::runtime_error
{
public:
    explicit SyncRepairStateException(const QString& message)
        : std::runtime_error(message.toStdString())
    {}
};

} // namespace vellora
