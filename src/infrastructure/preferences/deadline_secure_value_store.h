#pragma once

#include "infrastructure/preferences/secure_value_store.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace vellora {

class Clock;

// Gives every call of the secure storage under it a deadline. A keyring that never answers (a
// daemon that hangs, a session bus that waits to start one) must not hold up the program: once
// the deadline passes, the call fails with PlatformSecureStorageError "TimedOut", which counts as
// secure storage being unavailable. What the storage answers later is dropped.
class DeadlineSecureValueStore final : public SecureValueStore
{
public:
    static constexpr std::chrono::milliseconds defaultDeadline{5'000};
    static inline const QString timedOutCode = QStringLiteral("TimedOut");

    // `clock` runs the deadlines and must outlive the store.
    DeadlineSecureValueStore(std::unique_ptr<SecureValueStore> inner, Clock& clock,
                             std::chrono::milliseconds deadline = defaultDeadline);
    ~DeadlineSecureValueStore() override;

    QFuture<std::optional<QString>> read(const QString& key) override;
    QFuture<void> write(const QString& key, const QString& value) override;
    QFuture<void> remove(const QString& key) override;

private:
    template<typename T>
    struct Race;

    template<typename T>
    QFuture<T> withDeadline(QFuture<T> call, const QString& operation, const QString& key);

    std::unique_ptr<SecureValueStore> m_inner;
    Clock& m_clock;
    std::chrono::milliseconds m_deadline;
    // Context of the deadlines and of the answers waited for: none outlives the store.
    QObject m_context;
};

// The user's keyring (PlatformSecureValueStore) with the default deadline on every call: the
// secure storage the program uses.
std::unique_ptr<SecureValueStore> createPlatformSecureValueStore(Clock& clock);

} // namespace vellora
