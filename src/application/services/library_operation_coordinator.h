#pragma once

#include "core/utils/future_watch.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace vellora {

class LibraryOperationCoordinator;

namespace library_operation_detail {
template<typename T>
struct FutureValue
{
    static constexpr bool isFuture = false;
};
template<typename T>
struct FutureValue<QFuture<T>>
{
    static constexpr bool isFuture = true;
    using type = T;
};
} // namespace library_operation_detail

// Marks code that runs on behalf of one queued library operation. An operation receives it and
// hands it to the continuations, timers and callbacks it starts, which re-enter it with
// `Scope`; inside, a queue call runs at once instead of waiting behind the operation itself.
// Only while that operation runs: late work of an operation that has finished waits in line.
class LibraryOperationContext
{
public:
    // Puts this context in force on the current thread for the lifetime of the scope.
    class Scope
    {
    public:
        explicit Scope(const LibraryOperationContext& context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        quint64 m_key;
    };

    // Runs `body` inside this context.
    template<typename Body>
    decltype(auto) run(Body&& body) const
    {
        Scope scope(*this);
        return std::forward<Body>(body)();
    }

private:
    friend class LibraryOperationCoordinator;
    explicit LibraryOperationContext(quint64 key)
        : m_key(key)
    {}

    quint64 m_key;
};

// `callback` wrapped so that it runs inside `operation` when there is one: for the continuations
// of a service that may be called from inside a queued operation
// (LibraryOperationCoordinator::currentOperation()).
template<typename Callback>
auto withinOperation(const std::optional<LibraryOperationContext>& operation, Callback callback)
{
    return [operation, callback = std::move(callback)](auto&&... arguments) mutable {
        if (operation)
            return operation->run(
                [&] { return callback(std::forward<decltype(arguments)>(arguments)...); });
        return callback(std::forward<decltype(arguments)>(arguments)...);
    };
}

// The one first-in-first-out queue through which every sync run and every destructive operation
// on the local library passes, so that none of them overlaps another. Operations run strictly one
// after another in the order they were queued; a failed one fails only its own caller and never
// holds up the next. An operation queued from inside a running one (within its context) runs at
// once, so that a sync run that needs a wipe does not wait behind itself.
//
// Runs on the thread it lives on; it orders asynchronous operations and locks no threads.
class LibraryOperationCoordinator final : public QObject
{
    Q_OBJECT

public:
    explicit LibraryOperationCoordinator(QObject* parent = nullptr);
    // Cancels the operations that have not started, as close() does.
    ~LibraryOperationCoordinator() override;

    // Queues `operation`, callable with a `const LibraryOperationContext&` or with nothing, that
    // gives a QFuture<T>, a T or nothing; the answer is its result or its failure. The operation
    // starts on a later turn of the event loop, never inside this call (unless it is nested).
    template<typename Operation>
    auto enqueue(Operation operation);

    // True while code of this queue's running operation runs on this thread.
    bool isInsideOperation() const;
    // The running operation while its code runs on this thread, so that a service called from
    // inside it can hand the context to its own continuations; none elsewhere.
    std::optional<LibraryOperationContext> currentOperation() const;

    // The library is going away: the operations that have not started are cancelled (their
    // futures end cancelled, the operations never run) and later calls are cancelled at once.
    // The running operation is not interrupted, but its answer is no longer delivered.
    void close();
    bool isClosed() const { return m_closed; }

    // Number of queued operations that have not started yet.
    int waitingCount() const { return static_cast<int>(m_waiting.size()); }
    bool isRunning() const { return m_running; }

private:
    template<typename Operation>
    static auto invoke(Operation& operation, const LibraryOperationContext& context);
    template<typename T>
    static void forward(const QFuture<T>& finished, QPromise<T>& promise);
    // A key no other operation of any queue has had.
    static quint64 newOperationKey();

    // Starts one queued operation; operationFinished() follows once it has completed.
    using Start = std::function<void()>;
    void append(Start start);
    void startNextSoon();
    void startNext();
    void operationFinished();

    std::deque<Start> m_waiting;
    bool m_running = false;
    // The context key of the operation that runs; 0 while none does.
    quint64 m_runningKey = 0;
    bool m_startScheduled = false;
    bool m_closed = false;
    // Parent of the watcher of the running operation; replaced by close().
    QObject* m_runningGuard = nullptr;
};

template<typename Operation>
auto LibraryOperationCoordinator::invoke(Operation& operation,
                                         const LibraryOperationContext& context)
{
    auto call = [&] {
        if constexpr (std::is_invocable_v<Operation&, const LibraryOperationContext&>)
            return operation(context);
        else
            return operation();
    };
    using Outcome = decltype(call());
    if constexpr (library_operation_detail::FutureValue<Outcome>::isFuture) {
        using T = typename library_operation_detail::FutureValue<Outcome>::type;
        try {
            return context.run(call);
        } catch (...) {
            return QtFuture::makeExceptionalFuture<T>(std::current_exception());
        }
    } else if constexpr (std::is_void_v<Outcome>) {
        try {
            context.run(call);
            return QtFuture::makeReadyFuture();
        } catch (...) {
            return QtFuture::makeExceptionalFuture<void>(std::current_exception());
        }
    } else {
        try {
            return QtFuture::makeReadyFuture(context.run(call));
        } catch (...) {
            return QtFuture::makeExceptionalFuture<Outcome>(std::current_exception());
        }
    }
}

template<typename T>
void LibraryOperationCoordinator::forward(const QFuture<T>& finished, QPromise<T>& promise)
{
    try {
        QFuture<T>(finished).waitForFinished(); // finished: rethrows a failure, never blocks
        if constexpr (!std::is_void_v<T>) {
            if (finished.resultCount() > 0)
                promise.addResult(QFuture<T>(finished).result());
            else
                promise.future().cancel();
        } else if (finished.isCanceled()) {
            promise.future().cancel();
        }
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
}

template<typename Operation>
auto LibraryOperationCoordinator::enqueue(Operation operation)
{
    using Answer = decltype(invoke(operation, std::declval<const LibraryOperationContext&>()));
    using T = typename library_operation_detail::FutureValue<Answer>::type;

    // Nested in the running operation: part of it, at once.
    if (isInsideOperation())
        return invoke(operation, LibraryOperationContext(m_runningKey));
    const LibraryOperationContext context(newOperationKey());

    auto promise = std::make_shared<QPromise<T>>();
    Answer answer = promise->future();
    if (m_closed)
        return answer; // the promise, dropped unfinished, cancels it
    promise->start();
    append([this, context, promise, operation = std::move(operation)]() mutable {
        m_runningKey = context.m_key;
        const Answer outcome = invoke(operation, context);
        // Watched from the running guard: close() drops the watch, and with it the answer.
        whenFinished(m_runningGuard, outcome, [this, promise](const QFuture<T>& finished) mutable {
            if (m_closed) {
                promise.reset(); // unfinished: the answer ends cancelled
                return;
            }
            forward(finished, *promise);
            operationFinished();
        });
    });
    return answer;
}

} // namespace vellora
