#include "application/services/library_operation_coordinator.h"

#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <vector>

namespace vellora {
namespace {

// The keys of the operation contexts in force on this thread, innermost last.
thread_local std::vector<quint64> activeOperationKeys;

std::atomic<quint64> lastOperationKey{0};

} // namespace

LibraryOperationContext::Scope::Scope(const LibraryOperationContext& context)
    : m_key(context.m_key)
{
    activeOperationKeys.push_back(m_key);
}

LibraryOperationContext::Scope::~Scope()
{
    // Scopes nest, so the innermost entry is ours.
    activeOperationKeys.pop_back();
}

LibraryOperationCoordinator::LibraryOperationCoordinator(QObject* parent)
    : QObject(parent)
    , m_runningGuard(new QObject(this))
{}

quint64 LibraryOperationCoordinator::newOperationKey()
{
    return ++lastOperationKey;
}

LibraryOperationCoordinator::~LibraryOperationCoordinator()
{
    m_closed = true;
    // Cancels the waiting ones; the running one's watcher goes with the children.
    m_waiting.clear();
}

bool LibraryOperationCoordinator::isInsideOperation() const
{
    return m_runningKey != 0 && std::find(activeOperationKeys.cbegin(), activeOperationKeys.cend(),
                                          m_runningKey) != activeOperationKeys.cend();
}

std::optional<LibraryOperationContext> LibraryOperationCoordinator::currentOperation() const
{
    if (!isInsideOperation())
        return std::nullopt;
    return LibraryOperationContext(m_runningKey);
}

void LibraryOperationCoordinator::close()
{
    m_closed = true;
    // Dropping the queued closures drops their promises unfinished, which cancels them.
    std::deque<Start> waiting;
    waiting.swap(m_waiting);
    waiting.clear();
    // Later, not now: close() may be called from inside the running operation's answer.
    m_runningGuard->deleteLater();
    m_runningGuard = new QObject(this);
    m_running = false;
    m_runningKey = 0;
}

void LibraryOperationCoordinator::append(Start start)
{
    m_waiting.push_back(std::move(start));
    if (!m_running)
        startNextSoon();
}

void LibraryOperationCoordinator::startNextSoon()
{
    if (m_startScheduled)
        return;
    m_startScheduled = true;
    // Like awaiting a completed predecessor: the operation starts after its caller went on.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_startScheduled = false;
            startNext();
        },
        Qt::QueuedConnection);
}

void LibraryOperationCoordinator::startNext()
{
    if (m_running || m_waiting.empty())
        return;
    m_running = true;
    Start start = std::move(m_waiting.front());
    m_waiting.pop_front();
    start();
}

void LibraryOperationCoordinator::operationFinished()
{
    m_running = false;
    m_runningKey = 0;
    startNext();
}

} // namespace vellora
