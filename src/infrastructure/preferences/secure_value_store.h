#pragma once

#include <QFuture>
#include <QString>
#include <QVariant>

#include <optional>
#include <stdexcept>

namespace vellora {

// A failure of the operating system's secure storage: the platform's error name, its text and
// its number.
class PlatformSecureStorageError : public std::runtime_error
{
public:
    PlatformSecureStorageError(QString code, std::optional<QString> message, QVariant details);

    const QString& code() const { return m_code; }
    const std::optional<QString>& message() const { return m_message; }
    const QVariant& details() const { return m_details; }

private:
    QString m_code;
    std::optional<QString> m_message;
    QVariant m_details;
};

// Whether the error means that secure storage cannot be used at all (no keyring, locked or
// refused), rather than that one operation failed.
bool isSecureStorageUnavailablePlatformException(const PlatformSecureStorageError& error);

// Secrets in the user's secure storage. Every operation completes later; failures of the
// platform arrive as PlatformSecureStorageError.
class SecureValueStore
{
public:
    virtual ~SecureValueStore() = default;
    // None when nothing is stored under the key.
    virtual QFuture<std::optional<QString>> read(const QString& key) = 0;
    virtual QFuture<void> write(const QString& key, const QString& value) = 0;
    // Succeeds when nothing is stored under the key.
    virtual QFuture<void> remove(const QString& key) = 0;
};

} // namespace vellora
