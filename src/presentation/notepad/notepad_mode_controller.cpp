/*
 * Keeps the notepad mode state (open tabs, active tab, task bar placement, collapsed project
 * groups and status filter) and writes the tabs and placement to a preferences store. Changes
 * build a copy of the state and pass it to setState, which emits changed only when the state
 * differs and never after dispose. Tab changes are written at once, except a switch to an already
 * open tab, which waits on a timer that dispose flushes. restore reads the store once and leaves
 * alone whatever was changed locally before it. The controller also owns one editor session, with
 * its text controller, per conversation, dropped when its tab closes.
 */
#include "presentation/notepad/notepad_mode_controller.h"

#include "application/services/composer_text_controller.h"
#include "core/logging/app_logger.h"
#include "core/utils/clock.h"
#include "presentation/notepad/notepad_mode_preferences_store.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// Trimmed, blanks dropped, later duplicates dropped, first occurrences in order.
QStringList normalizedIds(const QStringList& ids)
{
    // For example, " a ", "a", "" and "b" become "a" and "b".
    QStringList result;
    for (const QString& id : ids) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty() && !result.contains(trimmed))
            result.append(trimmed);
    }
    return result;
}

std::optional<QString> lastIdOf(const QStringList& ids)
{
    return ids.isEmpty() ? std::nullopt : std::optional<QString>(ids.last());
}

} // namespace

NotepadModeController::NotepadModeController(NotepadModePreferencesStore& store, Clock& clock,
                                             QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_statusFilter(
          ConversationStatusFilter::selected(QStringList{u"DRAFT"_s, u"OPEN"_s, u"EXECUTING"_s}))
    , m_activeTabSaveTimer(clock.createTimer(this, [this] { flushOpenTabs(); }))
{}

NotepadModeController::~NotepadModeController()
{
    // dispose returns early once it has run, so calling it before destruction is harmless.
    dispose();
}

void NotepadModeController::setState(NotepadModeState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    // After dispose the state still changes, but no signal is sent.
    if (!m_disposed)
        emit changed();
}

// --- restore ---------------------------------------------------------------------------------

void NotepadModeController::restore()
{
    // Only the first call reads the store.
    if (m_restored)
        return;
    m_restored = true;
    const std::optional<NotepadTaskBarPlacement> placement = m_store.readTaskBarPlacement();
    const std::optional<NotepadOpenTabsPreferences> tabs = m_store.readOpenTabs();
    NotepadModeState next = m_state;
    // A placement chosen before restore wins over the stored one.
    if (!m_taskBarPlacementChangedLocally && placement)
        next.taskBarPlacement = *placement;
    // Stored tabs mark the tab state as known even when local changes keep them from being
    // applied, so prepareForEntry then opens nothing.
    if (tabs)
        m_hasOpenTabsState = true;
    if (!m_openTabsChangedLocally && tabs) {
        next.openConversationIds = normalizedIds(tabs->conversationIds);
        std::optional<QString> active;
        // The stored active id is trimmed; if it is missing or not among the open ids, the last
        // open id is used, and none when no tab is open.
        if (tabs->activeConversationId)
            active = tabs->activeConversationId->trimmed();
        if (!active || !next.openConversationIds.contains(*active))
            active = lastIdOf(next.openConversationIds);
        next.activeConversationId = active;
    }
    setState(std::move(next));
}

std::optional<QString> NotepadModeController::preferredConversationIdForEntry() const
{
    const std::optional<QString>& active = m_state.activeConversationId;
    if (active && m_state.openConversationIds.contains(*active))
        return active;
    return lastIdOf(m_state.openConversationIds);
}

void NotepadModeController::prepareForEntry(const std::optional<QString>& conversationId)
{
    // Only while no tab state is known, stored or local, does entry open the given conversation.
    if (!m_hasOpenTabsState && conversationId)
        openConversation(*conversationId);
}

// --- tabs ------------------------------------------------------------------------------------

void NotepadModeController::openConversation(const QString& conversationId)
{
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        return;
    if (m_state.openConversationIds.contains(id)) {
        if (m_state.activeConversationId == id)
            return;
        // Only the active tab moves: nobody is told, and switching quickly writes once.
        m_state.activeConversationId = id;
        markOpenTabsLocallyChanged();
        // Each switch restarts the delay, so rapid switching writes only the last active tab,
        // after activeTabSaveDelayMs.
        scheduleActiveConversationPersist();
        return;
    }
    NotepadModeState next = m_state;
    // A new tab goes at the end and becomes active; the full write that follows also cancels any
    // delayed active-tab write.
    next.openConversationIds.append(id);
    next.activeConversationId = id;
    markOpenTabsLocallyChanged();
    setState(std::move(next));
    persistOpenTabsImmediately();
}

void NotepadModeController::markConversationCreated(const QString& conversationId)
{
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        return;
    NotepadModeState next = m_state;
    // Removing before appending moves an already open id to the end. Prepending puts the newest
    // created id first, with no duplicates.
    next.openConversationIds.removeAll(id);
    next.openConversationIds.append(id);
    next.recentlyCreatedConversationIds.removeAll(id);
    next.recentlyCreatedConversationIds.prepend(id);
    next.activeConversationId = id;
    markOpenTabsLocallyChanged();
    setState(std::move(next));
    persistOpenTabsImmediately();
}

void NotepadModeController::closeConversation(const QString& conversationId)
{
    closeConversations({conversationId});
}

void NotepadModeController::closeConversations(const QStringList& conversationIds)
{
    // Ids are trimmed, and only open ones are kept, once each; if none remain, nothing changes.
    QStringList closing;
    for (const QString& id : conversationIds) {
        const QString trimmed = id.trimmed();
        if (m_state.openConversationIds.contains(trimmed) && !closing.contains(trimmed))
            closing.append(trimmed);
    }
    if (closing.isEmpty())
        return;
    NotepadModeState next = m_state;
    const auto isClosing = [&closing](const QString& id) {
        return closing.contains(id);
    };
    next.openConversationIds.removeIf(isClosing);
    next.recentlyCreatedConversationIds.removeIf(isClosing);
    // Closing the active tab leaves no tab active.
    if (next.activeConversationId && closing.contains(*next.activeConversationId))
        next.activeConversationId.reset();
    dropSessions(closing);
    markOpenTabsLocallyChanged();
    setState(std::move(next));
    persistOpenTabsImmediately();
}

void NotepadModeController::retainOpenConversations(const QSet<QString>& liveIds)
{
    QStringList dropped;
    // Every open id missing from liveIds is dropped, so an empty set closes all tabs.
    for (const QString& id : m_state.openConversationIds) {
        if (!liveIds.contains(id))
            dropped.append(id);
    }
    if (dropped.isEmpty())
        return;
    NotepadModeState next = m_state;
    const auto isGone = [&liveIds](const QString& id) {
        return !liveIds.contains(id);
    };
    next.openConversationIds.removeIf(isGone);
    next.recentlyCreatedConversationIds.removeIf(isGone);
    // The active tab falls back to the last remaining open one, or none.
    if (!next.activeConversationId || isGone(*next.activeConversationId))
        next.activeConversationId = lastIdOf(next.openConversationIds);
    dropSessions(dropped);
    markOpenTabsLocallyChanged();
    setState(std::move(next));
    persistOpenTabsImmediately();
}

// --- task bar --------------------------------------------------------------------------------

void NotepadModeController::setTaskBarPlacement(NotepadTaskBarPlacement placement)
{
    if (placement == m_state.taskBarPlacement)
        return;
    // Marks the placement so that a later restore keeps it.
    m_taskBarPlacementChangedLocally = true;
    NotepadModeState next = m_state;
    next.taskBarPlacement = placement;
    setState(std::move(next));
    m_store.writeTaskBarPlacement(placement);
}

void NotepadModeController::toggleTaskBarPlacement()
{
    // top becomes left; any other placement becomes top.
    setTaskBarPlacement(m_state.taskBarPlacement == NotepadTaskBarPlacement::top
                            ? NotepadTaskBarPlacement::left
                            : NotepadTaskBarPlacement::top);
}

void NotepadModeController::setStatusFilter(const ConversationStatusFilter& filter)
{
    // Only this controller's state changes; the filter is not written to the store here.
    if (filter == m_statusFilter)
        return;
    m_statusFilter = filter;
    if (!m_disposed)
        emit changed();
}

void NotepadModeController::toggleProjectGroup(const QString& projectId)
{
    const QString id = projectId.trimmed();
    if (id.isEmpty())
        return;
    NotepadModeState next = m_state;
    // A collapse toggle only changes the state; it is not written to the store.
    if (next.collapsedProjectIds.contains(id))
        next.collapsedProjectIds.removeAll(id);
    else
        next.collapsedProjectIds.append(id);
    setState(std::move(next));
}

void NotepadModeController::expandProjectGroup(const QString& projectId)
{
    const QString id = projectId.trimmed();
    // An id that is not collapsed makes no copy and sends no signal.
    if (id.isEmpty() || !m_state.collapsedProjectIds.contains(id))
        return;
    NotepadModeState next = m_state;
    next.collapsedProjectIds.removeAll(id);
    setState(std::move(next));
}

bool NotepadModeController::isProjectGroupCollapsed(const QString& projectId) const
{
    // Matches the id exactly, without the trimming that toggle and expand apply.
    return m_state.collapsedProjectIds.contains(projectId);
}

// --- editor sessions -------------------------------------------------------------------------

NotepadEditorSession* NotepadModeController::editorSessionFor(const QString& conversationId) const
{
    // A linear search by trimmed id; null when no session matches.
    const QString id = conversationId.trimmed();
    const auto found =
        std::ranges::find(m_editorSessions, id, &NotepadEditorSession::conversationId);
    return found == m_editorSessions.end() ? nullptr : found->get();
}

NotepadEditorSession&
NotepadModeController::ensureEditorSession(const QString& conversationId,
                                           const std::optional<QString>& dialogId,
                                           const TextEditingValue& value)
{
    // An existing session is updated in place and no new controller is made.
    if (NotepadEditorSession* session = editorSessionFor(conversationId)) {
        session->updateEditorState(dialogId, value);
        return *session;
    }
    // A child, so that one released by deleteLater but never reached goes with this controller.
    auto* composer = new ComposerTextController(this);
    // The value is set before the session exists, so the session starts with it.
    composer->setValue(value);
    // The session lives on the heap, so the returned reference stays valid while later sessions
    // are added, until this one is erased.
    m_editorSessions.push_back(
        std::make_unique<NotepadEditorSession>(conversationId.trimmed(), *composer, dialogId));
    return *m_editorSessions.back();
}

void NotepadModeController::dropSessions(const QStringList& conversationIds)
{
    // The controllers are deleted later rather than now, so a view holding a QPointer to one sees
    // it go at a later turn.
    std::erase_if(m_editorSessions, [&conversationIds](const auto& session) {
        if (!conversationIds.contains(session->conversationId()))
            return false;
        if (ComposerTextController* composer = session->composerController())
            composer->deleteLater();
        return true;
    });
}

// --- writes ----------------------------------------------------------------------------------

void NotepadModeController::markOpenTabsLocallyChanged()
{
    // Blocks restore from overriding the tabs and marks the tab state as known for
    // prepareForEntry.
    m_openTabsChangedLocally = true;
    m_hasOpenTabsState = true;
}

void NotepadModeController::scheduleActiveConversationPersist()
{
    m_activeTabSavePending = true;
    // After dispose the timer is gone, so only the flag is set.
    if (m_activeTabSaveTimer)
        m_activeTabSaveTimer->start(activeTabSaveDelayMs);
}

void NotepadModeController::cancelActiveTabSave()
{
    if (m_activeTabSaveTimer)
        m_activeTabSaveTimer->stop();
}

void NotepadModeController::persistOpenTabsImmediately()
{
    // The immediate write holds the whole tab state, so the pending delayed write is no longer
    // needed.
    cancelActiveTabSave();
    m_activeTabSavePending = false;
    writeOpenTabs();
}

void NotepadModeController::writeOpenTabs()
{
    // A failing store write is logged and not raised; the in-memory state keeps the change.
    try {
        m_store.writeOpenTabs(NotepadOpenTabsPreferences{
            .conversationIds = m_state.openConversationIds,
            .activeConversationId = m_state.activeConversationId,
        });
    } catch (...) {
        AppLogger::instance().warning(u"notepad tabs could not be saved"_s, LogCategory::storage,
                                      {}, errorLogValue(std::current_exception()));
    }
}

void NotepadModeController::flushOpenTabs()
{
    cancelActiveTabSave();
    // Writes only when an active-tab switch is still waiting.
    if (!m_activeTabSavePending)
        return;
    m_activeTabSavePending = false;
    writeOpenTabs();
}

void NotepadModeController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // The pending switch is written before the timer is destroyed.
    flushOpenTabs();
    m_activeTabSaveTimer.reset();
    for (const auto& session : m_editorSessions) {
        if (ComposerTextController* composer = session->composerController())
            composer->deleteLater();
    }
    m_editorSessions.clear();
}

} // namespace vellora
