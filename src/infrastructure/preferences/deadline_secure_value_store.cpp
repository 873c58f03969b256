/*
 * Wraps each call of an inner secure store so that the future handed back ends with the inner
 * call's outcome or, if the clock's deadline fires first, with a PlatformSecureStorageError coded
 * "TimedOut". Each pending call gets a shared Race that holds the promise, its timer and a settled
 * flag. The deadline callback and the completion handler both check and set that flag, so only the
 * first of them settles the promise and the later outcome is dropped. Both run in m_context, so
 * neither fires after the store is destroyed.
 */
#include "deadline_secure_value_store.h"

#include "core/logging/app_logger.h"
#include "core/utils/clock.h"
#include "core/utils/future_watch.h"
#include "infrastructure/preferences/platform_secure_value_store.h"

#include <QPromise>

using namespace Qt::StringLiterals;

namespace vellora {

// One call racing its deadline: whichever ends first settles the promise.
template<typename T>
struct DeadlineSecureValueStore::Race
{
    QPromise<T> promise;
    std::unique_ptr<ClockTimer> timer;
    // Set by whichever side finishes first; the other side sees it and returns without touching
    // the promise.
    bool settled = false;
};

DeadlineSecureValueStore::DeadlineSecureValueStore(std::unique_ptr<SecureValueStore> inner,
                                                   Clock& clock, std::chrono::milliseconds deadline)
    : m_inner(std::move(inner))
    , m_clock(clock)
    , m_deadline(deadline)
{}

DeadlineSecureValueStore::~DeadlineSecureValueStore() = default;

template<typename T>
QFuture<T> DeadlineSecureValueStore::withDeadline(QFuture<T> call, const QString& operation,
                                                  const QString& key)
{
    // A call that has already ended cannot be late, so it is returned as it is and no timer is
    // made.
    if (call.isFinished())
        return call;
    auto race = std::make_shared<Race<T>>();
    race->promise.start();
    QFuture<T> raced = race->promise.future();
    // The timer callback holds only a weak reference, because the race owns the timer and a strong
    // capture would make a cycle that never frees either.
    const std::weak_ptr<Race<T>> weak = race;
    race->timer = m_clock.createTimer(&m_context, [weak, operation, key, deadline = m_deadline] {
        const auto current = weak.lock();
        if (!current || current->settled)
            return;
        // Set before the promise is failed, so a call that finishes after this point is ignored by
        // the completion handler.
        current->settled = true;
        AppLogger::instance().info(u"secure session store did not answer in time"_s,
                                   LogCategory::sync,
                                   {{u"operation"_s, operation},
                                    {u"key"_s, key},
                                    {u"deadlineMs"_s, qint64(deadline.count())}});
        current->promise.setException(std::make_exception_ptr(PlatformSecureStorageError(
            timedOutCode, u"The secure storage did not answer in time."_s, QVariant())));
        current->promise.finish();
    });
    // With the default deadline this is 5000 ms, so a keyring that hangs fails 5 s after the call
    // starts.
    race->timer->start(m_deadline.count());
    // The race holds the timer and the timer only a weak reference: the race lives as long as
    // the call is waited for, and dies with the store's context if the call never ends.
    whenFinished(&m_context, call, [race](QFuture<T> finished) {
        // Resetting the timer stops the deadline and frees its callback as soon as the call ends.
        race->timer.reset();
        if (race->settled)
            return;
        race->settled = true;
        detail::settleFrom(race->promise, std::move(finished));
    });
    return raced;
}

QFuture<std::optional<QString>> DeadlineSecureValueStore::read(const QString& key)
{
    return withDeadline(startedFuture<std::optional<QString>>([&] { return m_inner->read(key); }),
                        u"read"_s, key);
}

QFuture<void> DeadlineSecureValueStore::write(const QString& key, const QString& value)
{
    return withDeadline(startedFuture<void>([&] { return m_inner->write(key, value); }), u"write"_s,
                        key);
}

QFuture<void> DeadlineSecureValueStore::remove(const QString& key)
{
    // The remove operation is logged under the name "delete".
    return withDeadline(startedFuture<void>([&] { return m_inner->remove(key); }), u"delete"_s,
                        key);
}

std::unique_ptr<SecureValueStore> createPlatformSecureValueStore(Clock& clock)
{
    // Every keyring call made through this store gets defaultDeadline.
    return std::make_unique<DeadlineSecureValueStore>(std::make_unique<PlatformSecureValueStore>(),
                                                      clock);
}

} // namespace vellora
