#pragma once

#include "infrastructure/network/qt_http_client.h"
#include "support/fake_sync_service.h"
#include "support/fake_sync_token_provider.h"
#include "support/future_wait.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <QFuture>

#include <deque>
#include <exception>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace vellora::test {

// How a sync call ended: its result, or the dynamic type and text of its failure.
struct CallOutcome
{
    bool succeeded = false;
    bool cancelled = false;
    const std::type_info* failureType = nullptr;
    std::string failureText;
    std::exception_ptr failure;
};

template<typename T>
CallOutcome outcomeOf(const QFuture<T>& future)
{
    waitForFinished(future);
    CallOutcome outcome;
    try {
        QFuture<T> finished = future;
        finished.waitForFinished();
        outcome.cancelled = finished.resultCount() == 0;
        outcome.succeeded = !outcome.cancelled;
    } catch (const std::exception& error) {
        outcome.failureType = &typeid(error);
        outcome.failureText = error.what();
        outcome.failure = std::current_exception();
    }
    return outcome;
}

// A sync client's world: the fake service, the shared HTTP client on a manual clock, and an
// in-memory token provider.
struct SyncClientFixture
{
    FakeSyncService service;
    ManualClock clock;
    QtHttpClient http{clock};
    FakeSyncTokenProvider tokens;

    // Runs the event loop until the service has seen `count` requests.
    void waitForRequests(size_t count)
    {
        ASSERT_TRUE(waitUntil([&] { return service.requests().size() >= count; }));
    }
};

// One row of a status table: what the provider gives, the replies in turn, and what follows.
struct StatusCase
{
    const char* name;
    std::optional<QString> token;
    std::deque<std::optional<QString>> refreshed;
    std::vector<FakeSyncService::Reply> replies;
    // The failure's text with "<uri>" for the request URI; nothing for success.
    std::optional<std::string> failure;
    const std::type_info* failureType;
    std::vector<std::string> authorizations; // per request; "" for none
    int refreshCalls;
};

inline std::string withUri(std::string text, const std::string& uri)
{
    if (const size_t at = text.find("<uri>"); at != std::string::npos)
        text.replace(at, 5, uri);
    return text;
}

template<typename Call>
void runStatusCase(const StatusCase& row, const std::string& route, const std::string& uri,
                   Call call)
{
    SCOPED_TRACE(row.name);
    SyncClientFixture world;
    world.tokens.token = row.token;
    world.tokens.refreshed = row.refreshed;
    for (const FakeSyncService::Reply& reply : row.replies)
        world.service.script(route, reply);
    const CallOutcome outcome = call(world);
    const std::string uriText = withUri(uri, world.service.url("").toString().toStdString());
    if (row.failure) {
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.failureText, withUri(*row.failure, uriText));
        ASSERT_NE(outcome.failureType, nullptr);
        EXPECT_EQ(outcome.failureType->name(), row.failureType->name());
    } else {
        EXPECT_TRUE(outcome.succeeded) << outcome.failureText;
    }
    std::vector<std::string> authorizations;
    for (const auto& request : world.service.requestsTo(route))
        authorizations.push_back(request.header("authorization"));
    EXPECT_EQ(authorizations, row.authorizations);
    EXPECT_EQ(world.tokens.refreshCalls, row.refreshCalls);
}

} // namespace vellora::test
