/*
 * Keeps the one view-state bundle in memory and writes it through the store from a single debounce
 * timer. Changes restart that timer; flush writes at once; dispose only stops it; restore reads
 * the store and takes its bundle only until the first change.
 */
#include "application/services/workspace_view_state_controller.h"

#include "core/logging/app_logger.h"
#include "core/utils/clock.h"
#include "infrastructure/preferences/workspace_view_preferences_store.h"

using namespace Qt::StringLiterals;

namespace vellora {

WorkspaceViewStateController::WorkspaceViewStateController(WorkspaceViewPreferencesStore& store,
                                                           Clock& clock, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_saveTimer(clock.createTimer(this, [this] { saveAfterDebounce(); }))
{}

WorkspaceViewStateController::~WorkspaceViewStateController() = default;

bool WorkspaceViewStateController::update(const WorkspaceViewStateBundle& bundle)
{
    if (bundle == m_bundle)
        return false;
    // Never cleared again, so after one real change every later restore returns false for the life
    // of this object.
    m_hasLocalChanges = true;
    m_bundle = bundle;
    // Every change restarts the wait, so only the last change of a burst is written.
    m_saveTimer->start(saveDebounce.count());
    return true;
}

void WorkspaceViewStateController::flush()
{
    m_saveTimer->stop();
    m_store.write(m_bundle);
}

bool WorkspaceViewStateController::restore()
{
    WorkspaceViewStateBundle stored = m_store.read();
    if (m_hasLocalChanges || stored == m_bundle)
        return false;
    // The restored bundle schedules no save, since it already matches what the store holds.
    m_bundle = std::move(stored);
    return true;
}

void WorkspaceViewStateController::dispose()
{
    m_saveTimer->stop();
}

void WorkspaceViewStateController::saveAfterDebounce()
{
    try {
        // A failed write does not restart the timer: the bundle goes out with the next update or
        // flush.
        m_store.write(m_bundle);
    } catch (const std::exception& error) {
        AppLogger::instance().warning(u"workspace view state not saved"_s, LogCategory::storage, {},
                                      LogValue(error));
    }
}

} // namespace vellora

#include "moc_workspace_view_state_controller.cpp"
