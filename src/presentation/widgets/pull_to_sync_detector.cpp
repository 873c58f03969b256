/*
 * A three-state machine on vertical positions: press records the start and pulls only at the top,
 * move clamps the downward distance at zero, and release enters running at or past threshold, else
 * idle.
 */
#include "pull_to_sync_detector.h"

#include <algorithm>

namespace vellora {

void PullToSyncDetector::press(qreal y, bool atTop)
{
    // A running action keeps its state, so no second run can start.
    if (m_state == State::running)
        return;
    m_state = atTop ? State::pulling : State::idle;
    m_startY = y;
    m_distance = 0;
}

qreal PullToSyncDetector::move(qreal y)
{
    if (m_state != State::pulling)
        return 0;
    m_distance = std::max<qreal>(0, y - m_startY);
    return m_distance;
}

bool PullToSyncDetector::release(qreal y)
{
    if (m_state != State::pulling)
        return false;
    // Where the pointer is let go counts: a pull taken back under the threshold does nothing.
    const bool pulledFarEnough = move(y) >= threshold;
    m_state = pulledFarEnough ? State::running : State::idle;
    m_distance = 0;
    return pulledFarEnough;
}

void PullToSyncDetector::cancel()
{
    if (m_state != State::pulling)
        return;
    m_state = State::idle;
    m_distance = 0;
}

void PullToSyncDetector::finished()
{
    if (m_state == State::running)
        m_state = State::idle;
}

} // namespace vellora
