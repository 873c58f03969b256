#pragma once

#include "core/device_platform_naming.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace vellora {

class AuthSessionManager;
class LibrarySyncBindingController;
class SyncDeviceIdProvider;

// Who pushes: the account, this device and the device's name. No field is ever blank.
struct SyncPushContext
{
    QString accountId;
    QString deviceId;
    QString deviceDisplayName;

    bool operator==(const SyncPushContext&) const = default;
};

// Answers who the sync engine works for, or none when it must not work for anybody.
class SyncPushContextProvider
{
public:
    virtual ~SyncPushContextProvider() = default;
    virtual QFuture<std::optional<SyncPushContext>> getCurrentContext() = 0;
};

// A context only while the library is bound to the signed-in account (an unbound library is
// bound first). Failures of the session, the binding or the device id store reach the caller.
// The device's name says this device's own system, whatever word the account service was sent.
class SessionBackedSyncPushContextProvider final : public SyncPushContextProvider
{
public:
    // All three must outlive the provider; work still running when the binding controller goes
    // ends cancelled.
    SessionBackedSyncPushContextProvider(
        AuthSessionManager& session, LibrarySyncBindingController& binding,
        SyncDeviceIdProvider& deviceIds,
        DevicePlatformNaming platform = devicePlatformNaming(currentTargetPlatform()));

    QFuture<std::optional<SyncPushContext>> getCurrentContext() override;

private:
    AuthSessionManager& m_session;
    LibrarySyncBindingController& m_binding;
    SyncDeviceIdProvider& m_deviceIds;
    DevicePlatformNaming m_platform;
};

} // namespace vellora
