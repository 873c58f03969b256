/*
 * A secure value store for tests that keeps secrets in a hash and counts reads, writes and
 * removes. While failure is set, every call is still counted but leaves the map untouched and
 * returns a future that fails with that platform error. While holdWrites is set, a write still
 * lands in the map, but its future stays open and its promise is kept in held. A test then sees
 * the value stored while the caller still waits.
 */
#pragma once

#include "infrastructure/preferences/secure_value_store.h"

#include <QHash>
#include <QPromise>

#include <memory>
#include <optional>
#include <vector>

namespace vellora::test {

// Secrets in a map, with call counts, a platform failure to raise on demand, and writes that can
// be held unfinished (as if the program stopped during them).
class InMemorySecureValueStore final : public SecureValueStore
{
public:
    QFuture<std::optional<QString>> read(const QString& key) override
    {
        ++reads;
        if (failure)
            return QtFuture::makeExceptionalFuture<std::optional<QString>>(
                std::make_exception_ptr(*failure));
        // A missing key reads as an empty optional, which is distinct from a key stored with an
        // empty string.
        return QtFuture::makeReadyFuture(values.contains(key) ? std::optional(values.value(key))
                                                              : std::nullopt);
    }

    QFuture<void> write(const QString& key, const QString& value) override
    {
        ++writes;
        if (failure)
            return QtFuture::makeExceptionalFuture<void>(std::make_exception_ptr(*failure));
        // The value is stored before the hold is checked, so a held write is already visible to
        // reads.
        values.insert(key, value);
        if (holdWrites) {
            // The promise is owned by held, and nothing in this class finishes it.
            auto& promise = held.emplace_back(std::make_unique<QPromise<void>>());
            promise->start();
            return promise->future();
        }
        return QtFuture::makeReadyFuture();
    }

    QFuture<void> remove(const QString& key) override
    {
        ++removes;
        if (failure)
            return QtFuture::makeExceptionalFuture<void>(std::make_exception_ptr(*failure));
        values.remove(key);
        return QtFuture::makeReadyFuture();
    }

    // A platform error that means "no secure storage".
    static PlatformSecureStorageError unavailable()
    {
        return PlatformSecureStorageError(QStringLiteral("Libsecret error"),
                                          QStringLiteral("Failed to unlock the keyring"), {});
    }

    QHash<QString, QString> values;
    std::optional<PlatformSecureStorageError> failure;
    bool holdWrites = false;
    std::vector<std::unique_ptr<QPromise<void>>> held;
    int reads = 0;
    int writes = 0;
    int removes = 0;
};

} // namespace vellora::test
