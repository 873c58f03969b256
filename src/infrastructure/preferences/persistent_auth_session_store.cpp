/*
 * Keeps the signed-in session split across two stores: the refresh token goes to secure storage,
 * and the metadata JSON and a "cleared" boolean marker go to the preferences. Key names are fixed
 * at construction from an optional namespace. write and clear set the marker synchronously before
 * the secure call, and a continuation on m_context removes it only once both halves agree; read
 * returns none while the marker is set. Secure storage failures classed as unavailable become
 * AuthSessionStoreUnavailableException, and preference failures become std::runtime_error.
 */
#include "persistent_auth_session_store.h"

#include "core/utils/future_watch.h"
#include "core/utils/json_payload.h"
#include "infrastructure/preferences/preference_store.h"
#include "infrastructure/preferences/secure_value_store.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

std::optional<QString> normalizedKeyNamespace(const std::optional<QString>& keyNamespace)
{
    // An absent or blank namespace means no suffix, so the base key names are used as they are.
    if (!keyNamespace || keyNamespace->trimmed().isEmpty())
        return std::nullopt;
    const QString trimmed = keyNamespace->trimmed();
    // For example, "work-1" is accepted, while "a b" throws; the error message quotes the input
    // before trimming.
    static const QRegularExpression allowed(u"^[A-Za-z0-9_.-]+$"_s);
    if (!allowed.match(trimmed).hasMatch()) {
        throw std::invalid_argument(
            (u"keyNamespace: must contain only letters, numbers, underscore, dash, or dot (\"%1\")"_s
                 .arg(*keyNamespace))
                .toStdString());
    }
    return trimmed;
}

QString keyWith(const QString& base, const std::optional<QString>& keyNamespace)
{
    // With namespace "work-1", "auth.refresh_token" becomes "auth.refresh_token.work-1".
    return keyNamespace ? base + u'.' + *keyNamespace : base;
}

// What a secure storage failure means for the session: an unavailable storage becomes
// AuthSessionStoreUnavailableException, anything else stays as it was.
template<typename T>
T mapUnavailable(QFuture<T> finished)
{
    try {
        // A void future has no result; waitForFinished is what rethrows the exception the future
        // holds.
        if constexpr (std::is_void_v<T>)
            finished.waitForFinished();
        else
            return finished.result();
    } catch (const PlatformSecureStorageError& error) {
        if (isSecureStorageUnavailablePlatformException(error))
            throw AuthSessionStoreUnavailableException();
        // Any other storage error passes through unchanged, leaving each caller to decide what it
        // means.
        throw;
    }
}

} // namespace

AuthSessionStoreUnavailableException::AuthSessionStoreUnavailableException()
    : std::runtime_error("Secure storage is unavailable.")
{}

PersistentAuthSessionStore::PersistentAuthSessionStore(SecureValueStore& secure,
                                                       PreferenceStore& preferences,
                                                       const std::optional<QString>& keyNamespace)
    : m_secure(secure)
    , m_preferences(preferences)
{
    const std::optional<QString> suffix = normalizedKeyNamespace(keyNamespace);
    m_refreshTokenKey = keyWith(u"auth.refresh_token"_s, suffix);
    m_metadataKey = keyWith(u"auth.session_metadata"_s, suffix);
    m_clearedKey = keyWith(u"auth.session_cleared"_s, suffix);
}

QFuture<std::optional<AuthStoredSession>> PersistentAuthSessionStore::read()
{
    // A set marker means a write or clear did not complete, so the result is none without asking
    // the keyring.
    if (m_preferences.boolean(m_clearedKey).value_or(false))
        return QtFuture::makeReadyFuture(std::optional<AuthStoredSession>());
    return continueOn(
        &m_context, m_secure.read(m_refreshTokenKey),
        [this](QFuture<std::optional<QString>> finished) -> std::optional<AuthStoredSession> {
            std::optional<QString> token;
            try {
                token = mapUnavailable(std::move(finished));
            } catch (const PlatformSecureStorageError&) {
                // A read the keyring failed says nothing of what is stored: the token must stay
                // (a clear would sign the user out for a failure that may pass), so the storage
                // counts as unavailable for now.
                throw AuthSessionStoreUnavailableException();
            }
            // A missing or blank token means no session, even when metadata is stored.
            if (!token || token->trimmed().isEmpty())
                return std::nullopt;
            const std::optional<QString> metadata = m_preferences.string(m_metadataKey);
            // Metadata present is decoded together with the token; with no metadata, a session
            // holding only the token is returned.
            if (metadata && !metadata->trimmed().isEmpty())
                return AuthStoredSession::fromMetadataJson(decodeReplyObject(*metadata), *token);
            AuthStoredSession tokenOnly;
            tokenOnly.refreshToken = *token;
            return tokenOnly;
        });
}

QFuture<void> PersistentAuthSessionStore::write(const AuthStoredSession& stored)
{
    // Marked first: until the metadata matches the new token, neither half reads as a session.
    try {
        // A marker failure happens before any async work, so it is returned as an exceptional
        // future to give callers a single failure path.
        setMarker();
    } catch (...) {
        return QtFuture::makeExceptionalFuture<void>(std::current_exception());
    }
    return continueOn(
        &m_context, m_secure.write(m_refreshTokenKey, stored.refreshToken),
        [this, metadata = encodeJson(stored.toMetadataJson())](QFuture<void> finished) {
            try {
                mapUnavailable(std::move(finished));
            } catch (const AuthSessionStoreUnavailableException&) {
                // The old metadata would not match whatever token is now stored, so it is dropped;
                // the marker stays set, so reads give none.
                removeKey(m_metadataKey);
                throw;
            }
            // On failure the marker stays set, so the new token is not read without its metadata.
            if (!m_preferences.setString(m_metadataKey, metadata))
                throw std::runtime_error("The session metadata could not be saved.");
            // The marker is removed last, once the token and metadata belong to the same session.
            removeKey(m_clearedKey);
        });
}

QFuture<void> PersistentAuthSessionStore::clear()
{
    try {
        setMarker();
        // The metadata is removed before the token, so at no point does the metadata outlive the
        // removal while the marker is unset.
        removeKey(m_metadataKey);
    } catch (...) {
        return QtFuture::makeExceptionalFuture<void>(std::current_exception());
    }
    return continueOn(&m_context, m_secure.remove(m_refreshTokenKey),
                      [this](QFuture<void> finished) {
                          // A failure leaves the marker: the token left behind is never read.
                          mapUnavailable(std::move(finished));
                          removeKey(m_clearedKey);
                      });
}

void PersistentAuthSessionStore::setMarker()
{
    // The store's false return becomes an exception so that write and clear stop before touching
    // the secure storage.
    if (!m_preferences.setBoolean(m_clearedKey, true))
        throw std::runtime_error("The session marker could not be saved.");
}

void PersistentAuthSessionStore::removeKey(const QString& key)
{
    if (!m_preferences.remove(key))
        throw std::runtime_error("A session key could not be removed.");
}

} // namespace vellora
