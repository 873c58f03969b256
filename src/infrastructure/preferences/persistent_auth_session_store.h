#pragma once

#include "infrastructure/network/auth_session_records.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <optional>
#include <stdexcept>

namespace vellora {

class PreferenceStore;
class SecureValueStore;

// The secure storage cannot be used; a session then lives in memory only.
class AuthSessionStoreUnavailableException : public std::runtime_error
{
public:
    AuthSessionStoreUnavailableException();
};

// Where the signed-in session is kept between runs.
class AuthSessionStore
{
public:
    virtual ~AuthSessionStore() = default;
    // None when no session is saved.
    virtual QFuture<std::optional<AuthStoredSession>> read() = 0;
    virtual QFuture<void> write(const AuthStoredSession& stored) = 0;
    virtual QFuture<void> clear() = 0;
};

// The refresh token in secure storage, the rest as JSON metadata in the preferences. A clear
// marker is set before either half changes and removed only once both have: a session half
// saved or half cleared (a crash, a failed write) reads as no session rather than as a token
// paired with another session's account.
class PersistentAuthSessionStore final : public AuthSessionStore
{
public:
    // `keyNamespace`, when not blank, suffixes every key with "." and its trimmed text, which
    // must be letters, digits, "_", "-" or "."; std::invalid_argument naming "keyNamespace"
    // otherwise.
    PersistentAuthSessionStore(SecureValueStore& secure, PreferenceStore& preferences,
                               const std::optional<QString>& keyNamespace = std::nullopt);

    QFuture<std::optional<AuthStoredSession>> read() override;
    QFuture<void> write(const AuthStoredSession& stored) override;
    QFuture<void> clear() override;

    const QString& refreshTokenKey() const { return m_refreshTokenKey; }
    const QString& metadataKey() const { return m_metadataKey; }
    const QString& clearedKey() const { return m_clearedKey; }

private:
    void setMarker();
    void removeKey(const QString& key);

    SecureValueStore& m_secure;
    PreferenceStore& m_preferences;
    QString m_refreshTokenKey;
    QString m_metadataKey;
    QString m_clearedKey;
    // Continuations run on it, so that none outlives the store.
    QObject m_context;
};

} // namespace vellora
