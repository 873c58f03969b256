#pragma once

#include <QFuture>

namespace vellora {

// Wakes the automatic sync when local work is ready: the editor asks it to run after a lifecycle
// flush and on resume. The variant for builds without a push URL does nothing.
class ForegroundAutoSyncDispatcher
{
public:
    virtual ~ForegroundAutoSyncDispatcher() = default;

    // Starts a sync run when outbox work is ready (or marks one more run wanted while one is in
    // flight); the future completes with that run.
    virtual QFuture<void> flushNowIfNeeded() = 0;
    virtual void dispose() = 0;
};

// Used when the build has no push URL: nothing is ever pushed, so the editor schedules no sync
// checkpoints for prompts.
class DisabledForegroundAutoSyncDispatcher final : public ForegroundAutoSyncDispatcher
{
public:
    QFuture<void> flushNowIfNeeded() override;
    void dispose() override {}
};

} // namespace vellora
