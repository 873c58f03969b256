#pragma once

#include <QtGlobal>

namespace vellora {

// The pull of a list down past its top, on pointer positions alone: a press while the list is
// at its top starts a pull, a move sets how far it went, and a release at least `threshold`
// below the press starts the action, which runs until `finished()`. No pull starts while the
// action runs.
class PullToSyncDetector
{
public:
    static constexpr qreal threshold = 80;

    enum class State
    {
        idle,
        pulling,
        running,
    };

    // `atTop`: the list shows its first pixel, so a drag down can only pull.
    void press(qreal y, bool atTop);
    // How far below the press the pointer is now (0 above it, and when no pull runs).
    qreal move(qreal y);
    // Ends the pull at `y`: true when it went far enough, and the action is to start.
    bool release(qreal y);
    // The pointer went away without a release (a lost grab, a hidden list).
    void cancel();
    // The action ended: a new pull may start.
    void finished();

    State state() const { return m_state; }
    qreal distance() const { return m_distance; }

private:
    State m_state = State::idle;
    qreal m_startY = 0;
    qreal m_distance = 0;
};

} // namespace vellora
