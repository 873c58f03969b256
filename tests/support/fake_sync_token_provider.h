#pragma once

#include "infrastructure/network/sync_access_token_provider.h"

#include <QFuture>

#include <deque>
#include <optional>

namespace vellora::test {

// An in-memory token provider: hands out `token`, and on each refresh the next scripted token
// (none once the script is used up, as a refused refresh). Counts the calls.
class FakeSyncTokenProvider final : public SyncAccessTokenProvider
{
public:
    explicit FakeSyncTokenProvider(std::optional<QString> given = QStringLiteral("t1"),
                                   std::deque<std::optional<QString>> renewed = {})
        : token(std::move(given))
        , refreshed(std::move(renewed))
    {}

    QFuture<std::optional<QString>> getAccessToken() override
    {
        ++getCalls;
        return QtFuture::makeReadyFuture(token);
    }

    QFuture<std::optional<QString>> refreshAccessToken() override
    {
        ++refreshCalls;
        std::optional<QString> next;
        if (!refreshed.empty()) {
            next = refreshed.front();
            refreshed.pop_front();
        }
        if (next)
            token = next;
        return QtFuture::makeReadyFuture(next);
    }

    std::optional<QString> token;
    std::deque<std::optional<QString>> refreshed;
    int getCalls = 0;
    int refreshCalls = 0;
};

} // namespace vellora::test
