#pragma once

#include "infrastructure/preferences/secure_value_store.h"

#include <QPromise>

#include <memory>
#include <optional>
#include <vector>

namespace vellora::test {

// A keyring that takes every call and answers none until the test says so, as a keyring daemon
// that hangs or a session bus waiting to start one.
class SilentSecureValueStore final : public SecureValueStore
{
public:
    QFuture<std::optional<QString>> read(const QString&) override
    {
        return start(m_reads).future();
    }
    QFuture<void> write(const QString&, const QString&) override
    {
        return start(m_writes).future();
    }
    QFuture<void> remove(const QString&) override { return start(m_removes).future(); }

    int reads() const { return int(m_reads.size()); }
    int writes() const { return int(m_writes.size()); }
    int removes() const { return int(m_removes.size()); }

    // Answers every call made so far: the reads with `value`, the rest as done.
    void answerAll(const std::optional<QString>& value)
    {
        for (auto& promise : m_reads) {
            if (!promise->future().isFinished()) {
                promise->addResult(value);
                promise->finish();
            }
        }
        for (auto* calls : {&m_writes, &m_removes}) {
            for (auto& promise : *calls) {
                if (!promise->future().isFinished())
                    promise->finish();
            }
        }
    }

private:
    template<typename T>
    static QPromise<T>& start(std::vector<std::unique_ptr<QPromise<T>>>& calls)
    {
        auto& promise = calls.emplace_back(std::make_unique<QPromise<T>>());
        promise->start();
        return *promise;
    }

    std::vector<std::unique_ptr<QPromise<std::optional<QString>>>> m_reads;
    std::vector<std::unique_ptr<QPromise<void>>> m_writes;
    std::vector<std::unique_ptr<QPromise<void>>> m_removes;
};

} // namespace vellora::test
