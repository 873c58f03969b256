/*
 * On Unix, turns SIGTERM and SIGHUP into a quit of the Qt event loop. The handler writes a byte
 * into one end of a socket pair, and a QSocketNotifier on the other end drains it, logs and quits
 * on the loop's thread. Watch owns the sockets, the notifier and the previous signal dispositions,
 * and restores those when destroyed. Only one Watch per process installs handlers.
 */
#include "termination_signals.h"

#include "core/logging/app_logger.h"

#include <QCoreApplication>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace vellora {

#ifdef Q_OS_UNIX

namespace {

// The write end the handler uses; one program has one watch.
int g_signalWriteEnd = -1;

// Runs in signal context, so it only calls write(), which POSIX allows in a handler; errors are
// ignored.
extern "C" void writeSignalByte(int)
{
    const char byte = 1;
    // Nothing can be done about a full pipe: a byte already waits there.
    [[maybe_unused]] const auto written = ::write(g_signalWriteEnd, &byte, 1);
}

} // namespace

class TerminationSignals::Watch
{
public:
    explicit Watch(QObject& owner)
    {
        // A second Watch while one is active, or a failed socketpair, leaves both ends at -1 and
        // no notifier, so isWatching() is false and the destructor does nothing.
        if (g_signalWriteEnd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, m_ends) != 0) {
            m_ends[0] = m_ends[1] = -1;
            return;
        }
        // Both ends are made non-blocking: the handler's write cannot hang on a full buffer, and
        // the drain loop ends on -1 instead of waiting.
        for (const int end : m_ends)
            ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
        // The handler writes to end 0; the notifier reads end 1.
        g_signalWriteEnd = m_ends[0];
        m_notifier = std::make_unique<QSocketNotifier>(m_ends[1], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, &owner, [this] {
            char bytes[16];
            // Draining everything means several queued signals still cause one quit per
            // activation.
            while (::read(m_ends[1], bytes, sizeof bytes) > 0) {
            }
            AppLogger::instance().info(QStringLiteral("quitting on a termination signal"),
                                       LogCategory::app);
            QCoreApplication::quit();
        });
        struct sigaction action = {};
        action.sa_handler = writeSignalByte;
        sigemptyset(&action.sa_mask);
        // SA_RESTART resumes system calls that the signal interrupted elsewhere in the program.
        action.sa_flags = SA_RESTART;
        for (const int signal : {SIGTERM, SIGHUP})
            ::sigaction(signal, &action, &m_previous[signal == SIGTERM ? 0 : 1]);
    }

    ~Watch()
    {
        if (!isWatching())
            return;
        ::sigaction(SIGTERM, &m_previous[0], nullptr);
        ::sigaction(SIGHUP, &m_previous[1], nullptr);
        // The handlers are restored before the notifier and sockets go, and clearing the global
        // lets a later Watch install again.
        m_notifier.reset();
        g_signalWriteEnd = -1;
        ::close(m_ends[0]);
        ::close(m_ends[1]);
    }

    bool isWatching() const { return m_notifier != nullptr; }

private:
    int m_ends[2] = {-1, -1};
    struct sigaction m_previous[2] = {};
    std::unique_ptr<QSocketNotifier> m_notifier;
};

#else

class TerminationSignals::Watch
{
public:
    explicit Watch(QObject&) {}
    bool isWatching() const { return false; }
};

#endif

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
    , m_watch(std::make_unique<Watch>(*this))
{}

TerminationSignals::~TerminationSignals() = default;

bool TerminationSignals::isWatching() const
{
    return m_watch->isWatching();
}

} // namespace vellora

#include "moc_termination_signals.cpp"
