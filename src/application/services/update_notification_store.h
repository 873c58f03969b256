#pragma once

#include <QString>

#include <optional>

namespace vellora {

class PreferenceStore;

// The release the user asked to be reminded of later, and until when it stays hidden.
struct UpdateNotificationState
{
    std::optional<QString> postponedVersion;
    // Milliseconds since the epoch.
    std::optional<qint64> postponedUntilMs;

    bool operator==(const UpdateNotificationState&) const = default;
};

// Where the reminder state is kept. Preference reads and writes are quick and local, so both
// calls are synchronous; a failure throws std::runtime_error.
class UpdateNotificationStore
{
public:
    virtual ~UpdateNotificationStore() = default;

    virtual UpdateNotificationState read() = 0;
    virtual void write(const UpdateNotificationState& state) = 0;
};

// One preference entry per library root, feed and running version, so that any of them
// changing starts afresh. The value is JSON: {"postponedVersion": ..., "postponedUntil": ...}.
class SharedPreferencesUpdateNotificationStore final : public UpdateNotificationStore
{
public:
    SharedPreferencesUpdateNotificationStore(QString keySuffix, PreferenceStore& preferences);

    // "updateNotifications." and the three parts joined by "|". Each part is encoded: a path's
    // "/" or "\" must not turn into settings groups.
    static QString keySuffixFor(const QString& libraryRoot, const QString& feed,
                                const QString& runningVersion);

    QString key() const;
    // Unreadable or mistyped entries read as the empty state; an unreadable time as none.
    UpdateNotificationState read() override;
    // Throws "Could not save update reminder preferences." when the store refuses the value.
    void write(const UpdateNotificationState& state) override;

private:
    QString m_keySuffix;
    PreferenceStore& m_preferences;
};

} // namespace vellora
