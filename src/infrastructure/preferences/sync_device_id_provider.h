#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace vellora {

class IdGenerator;
class PreferenceStore;

// The id by which the account and sync services know this installation.
class SyncDeviceIdProvider
{
public:
    virtual ~SyncDeviceIdProvider() = default;
    virtual QFuture<QString> getDeviceId() = 0;
};

class ResettableSyncDeviceIdProvider : public SyncDeviceIdProvider
{
public:
    // The next getDeviceId() makes a new id.
    virtual void clearStoredDeviceId() = 0;
};

// A fixed id when one is configured, else the one kept under "sync_push.device_id", else a new
// "device-" + UUID stored there. Resolved once: every caller, also one asking while it runs,
// gets the same id (or the same failure) until clearStoredDeviceId().
class SharedPreferencesSyncDeviceIdProvider final : public ResettableSyncDeviceIdProvider
{
public:
    static inline const QString preferenceKey = QStringLiteral("sync_push.device_id");

    SharedPreferencesSyncDeviceIdProvider(const IdGenerator& ids, PreferenceStore& preferences,
                                          const QString& fixedDeviceId = {});

    QFuture<QString> getDeviceId() override;
    void clearStoredDeviceId() override;

private:
    QString resolve();

    const IdGenerator& m_ids;
    PreferenceStore& m_preferences;
    QString m_fixedDeviceId;
    std::optional<QFuture<QString>> m_resolution;
};

} // namespace vellora
