/*
 * Builds the push context asynchronously. It first loads the library-bound session and gives none
 * when the binding forbids sync for it. Otherwise it takes the account id from the binding if one
 * exists, else from the session. It then resolves the device id from the session, from a refreshed
 * token, or from the stored installation id, and pairs it with a display name. A missing account
 * or device id gives none.
 */
#include "application/services/sync_push_context_provider.h"

#include "application/services/auth_session_manager.h"
#include "application/services/library_bound_session.h"
#include "application/services/library_sync_binding_controller.h"
#include "core/utils/future_watch.h"
#include "infrastructure/preferences/sync_device_id_provider.h"

namespace vellora {
namespace {

using Text = std::optional<QString>;

// The keys of the session's device object that may name the device, most specific first.
constexpr const char* displayNameKeys[] = {"displayName", "name", "deviceName", "clientDeviceId",
                                           "deviceId"};

// Uses the first key in displayNameKeys whose normalized text is present: with "name" empty and
// "deviceName" set to "Laptop", "Laptop" goes to ownDeviceDisplayName. With no session or no such
// key, the device id is the name.
QString displayNameOf(const AuthSessionManager& session, const QString& deviceId,
                      const DevicePlatformNaming& platform)
{
    if (const std::optional<AuthRuntimeSession>& held = session.session()) {
        for (const char* key : displayNameKeys) {
            if (Text name = reply_field::normalizedText(held->device, key))
                return ownDeviceDisplayName(*name, platform);
        }
    }
    return deviceId;
}

// The session's device id; a held session without one may bring it with a refreshed token;
// failing that, the id this installation keeps.
QFuture<Text> resolveDeviceId(QObject* context, AuthSessionManager& session,
                              SyncDeviceIdProvider& deviceIds)
{
    if (Text id = session.clientDeviceId())
        return QtFuture::makeReadyFuture(std::move(id));
    AuthSessionManager* const manager = &session;
    SyncDeviceIdProvider* const stored = &deviceIds;
    // The stored id is normalized the same way as account text before it is used.
    const auto fromStore = [context, stored] {
        return continueOn(context, stored->getDeviceId(), [](QFuture<QString> resolved) {
            return normalizedAccountText(resultOf(resolved));
        });
    };
    // With no held session there is no token to refresh, so the stored id is used directly.
    if (!session.session())
        return fromStore();
    return continueOn(context, session.getAccessToken(),
                      [manager, fromStore](QFuture<Text> token) -> QFuture<Text> {
                          token.waitForFinished(); // finished: only rethrows
                          // The token value itself is unused; only the session's device id is
                          // checked again after the refresh.
                          if (Text id = manager->clientDeviceId())
                              return QtFuture::makeReadyFuture(std::move(id));
                          return fromStore();
                      });
}

} // namespace

SessionBackedSyncPushContextProvider::SessionBackedSyncPushContextProvider(
    AuthSessionManager& session, LibrarySyncBindingController& binding,
    SyncDeviceIdProvider& deviceIds, DevicePlatformNaming platform)
    : m_session(session)
    , m_binding(binding)
    , m_deviceIds(deviceIds)
    , m_platform(std::move(platform))
{}

QFuture<std::optional<SyncPushContext>> SessionBackedSyncPushContextProvider::getCurrentContext()
{
    using Context = std::optional<SyncPushContext>;
    // The continuations outlive this call, so they capture pointers to the referenced
    // collaborators and a copy of the platform naming, not this object.
    AuthSessionManager* const session = &m_session;
    LibrarySyncBindingController* const binding = &m_binding;
    SyncDeviceIdProvider* const deviceIds = &m_deviceIds;
    return continueOn(
        binding, loadLibraryBoundSession(m_session, m_binding),
        [session, binding, deviceIds,
         platform = m_platform](QFuture<void> prepared) -> QFuture<Context> {
            prepared.waitForFinished(); // finished: only rethrows
            if (!binding->isSyncAllowedForCurrentSession())
                return QtFuture::makeReadyFuture(Context());
            // The account id bound to the library takes precedence over the session's account.
            const Text accountId = binding->binding()
                                       ? normalizedAccountText(binding->binding()->accountId)
                                       : normalizedAccountText(session->accountId());
            return continueOn(binding, resolveDeviceId(binding, *session, *deviceIds),
                              [session, accountId, platform](QFuture<Text> resolved) -> Context {
                                  // A failed or empty device id result becomes an empty optional
                                  // here, not an exception.
                                  const Text deviceId = resultOf(resolved).value_or(Text());
                                  if (!accountId || !deviceId)
                                      return std::nullopt;
                                  return SyncPushContext{
                                      *accountId, *deviceId,
                                      displayNameOf(*session, *deviceId, platform)};
                              });
        });
}

} // namespace vellora
