#pragma once

#include "infrastructure/network/qt_http_client.h"
#include "support/fake_sync_service.h"
#include "support/fake_sync_token_provider.h"
#include "support/future_wait.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <QFuture>

#include <exception>
#include <string>
#include <typeinfo>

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

} // namespace vellora::test
