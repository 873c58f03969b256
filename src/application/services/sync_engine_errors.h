#pragma once

#include <QString>

#include <stdexcept>

namespace vellora {

// A sync engine operation called with a value it does not handle; names the argument. Its
// message is the fixed English text alone.
class SyncEngineArgumentError : public std::invalid_argument
{
public:
    SyncEngineArgumentError(QString argumentName, const QString& message)
        : std::invalid_argument(message.toStdString())
        , m_argumentName(std::move(argumentName))
    {}

    const QString& argumentName() const { return m_argumentName; }

private:
    QString m_argumentName;
};

} // namespace vellora
