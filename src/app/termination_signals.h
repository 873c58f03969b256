#pragma once

#include <QObject>

#include <memory>

namespace vellora {

// Ends the event loop when the session asks the program to stop (SIGTERM at a logout or
// shutdown, SIGHUP when its terminal goes), so that quitting runs the same path as closing the
// window: the lifecycle's last flush keeps the view state and the last keystrokes. The signal
// handler only writes a byte to a pipe; the loop reads it and quits. Where the platform has no
// such signals this does nothing.
class TerminationSignals final : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Whether the handlers are in place.
    bool isWatching() const;

private:
    class Watch;
    std::unique_ptr<Watch> m_watch;
};

} // namespace vellora
