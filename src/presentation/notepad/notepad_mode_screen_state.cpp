/*
 * Keeps notepad mode's screen in step with the conversation editing service and the mode
 * controller. The constructor picks the task to show, reveals its tab and hooks the service's,
 * composer's and mode's change signals. Edits cross both ways between the service's single
 * composer and the shown tab's session composer, and m_isSynchronizingSession stops each copy from
 * echoing back. Every task switch passes runNavigation, which blocks other commands, emits changed
 * before and after, and restores the shown id when the action throws. NotepadModeScreenController
 * forwards the workspace's shortcut commands to the state that last attached it, doing nothing
 * once none is attached.
 */
#include "presentation/notepad/notepad_mode_screen_state.h"

#include "application/services/composer_text_controller.h"
#include "application/services/conversation_editor_service.h"
#include "core/utils/future_watch.h"
#include "presentation/notepad/notepad_mode_controller.h"
#include "presentation/notepad/notepad_task_bar_logic.h"

namespace vellora {

namespace {

// Sets a flag for a scope, and clears it also when the scope is left by a throw.
class FlagScope
{
public:
    explicit FlagScope(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

// None while the service has no editor context. Otherwise the id of the task the service is
// editing, which callers compare separately from the selected id.
std::optional<QString> contextConversationId(const ConversationEditorService& editor)
{
    if (const auto& context = editor.editorContext())
        return context->conversationId;
    return std::nullopt;
}

} // namespace

NotepadModeScreenState::NotepadModeScreenState(NotepadModeScreenServices services,
                                               NotepadModeScreenHost& host, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_host(host)
{
    ConversationEditorService& editor = m_services.editor;
    m_lastSelectedConversationId = editor.selectedConversationId();
    // Order matters: prepareForEntry opens the selected task only when no tab state exists, and
    // only then is the preferred id asked for. A first entry therefore shows the selected task,
    // while a restored tab set shows its active tab.
    m_services.mode.prepareForEntry(m_lastSelectedConversationId);
    m_displayedConversationId = m_services.mode.preferredConversationIdForEntry();
    if (!m_displayedConversationId)
        m_displayedConversationId = m_lastSelectedConversationId;
    if (m_displayedConversationId)
        m_host.revealTab(m_displayedConversationId, false);
    connect(&editor, &ConversationEditorService::changed, this,
            &NotepadModeScreenState::handleEditorChanged);
    connect(&editor.composer(), &ComposerTextController::changed, this,
            &NotepadModeScreenState::handleServiceComposerChanged);
    connect(&m_services.mode, &NotepadModeController::changed, this,
            &NotepadModeScreenState::changed);
    // The service may already hold a context on entry; this creates or binds its session before
    // the first edit, so the mirror works from the start.
    synchronizeSessionFromEditor();
    scheduleComposerFocus();
}

NotepadModeScreenState::~NotepadModeScreenState()
{
    // The handle lets go only while it still refers to this state, so a handle already attached to
    // another state keeps that one.
    if (m_controller)
        m_controller->detach(*this);
    // The sessions belong to the mode controller and outlive this screen.
    unbindEditorSessions();
}

void NotepadModeScreenState::attach(NotepadModeScreenController& controller)
{
    // Moving to another handle detaches from the old one first, so it stops forwarding commands
    // here.
    if (m_controller && m_controller != &controller)
        m_controller->detach(*this);
    m_controller = &controller;
    controller.attach(*this);
}

// --- what the editor area shows --------------------------------------------------------------

std::optional<QString> NotepadModeScreenState::displayedConversationId() const
{
    return m_displayedConversationId ? m_displayedConversationId
                                     : m_services.editor.selectedConversationId();
}

NotepadEditorArea NotepadModeScreenState::editorArea() const
{
    const std::optional<QString> displayed = displayedConversationId();
    if (!displayed)
        return {};
    ConversationEditorService& editor = m_services.editor;
    NotepadEditorSession* session = m_services.mode.editorSessionFor(*displayed);
    // Live means no switch or mode change is under way and the service has both selected and
    // loaded the displayed task. For example, after selectConversation shows a task with a session
    // early but before the service's context catches up, live is false and the remembered text
    // shows read-only.
    const bool live = !isInteractionBlocked() && editor.selectedConversationId() == displayed &&
                      contextConversationId(editor) == displayed;
    // No live composer and no remembered text: only the loading placeholder can be shown.
    if (!live && !session)
        return {.kind = NotepadEditorArea::Kind::loading, .composer = {}, .readOnly = true};
    return {
        .kind = NotepadEditorArea::Kind::editor,
        .composer = session ? session->composerController() : &editor.composer(),
        .readOnly = !live,
    };
}

void NotepadModeScreenState::setModeTransitioning(bool transitioning)
{
    // Repeated calls with the same value neither refocus nor emit.
    if (transitioning == m_isModeTransitioning)
        return;
    m_isModeTransitioning = transitioning;
    if (!transitioning)
        scheduleComposerFocus();
    emit changed();
}

// --- the mirror between the service's composer and the tabs' texts ---------------------------

NotepadEditorSession* NotepadModeScreenState::synchronizeSessionFromEditor()
{
    const ConversationEditorService& editor = m_services.editor;
    const std::optional<EditorContext>& context = editor.editorContext();
    if (!context)
        return nullptr;
    // While the flag is set, handleEditorSessionChanged ignores any change signal the session
    // raises in this call, so the service's text is not written back to the service.
    const FlagScope synchronizing(m_isSynchronizingSession);
    // An empty dialog id in the context is passed on as none.
    const std::optional<QString> dialogId =
        context->dialogId.isEmpty() ? std::nullopt : std::optional<QString>(context->dialogId);
    NotepadEditorSession& session = m_services.mode.ensureEditorSession(
        context->conversationId, dialogId, editor.composer().value());
    bindEditorSession(session);
    return &session;
}

void NotepadModeScreenState::bindEditorSession(NotepadEditorSession& session)
{
    const QString id = session.conversationId();
    // At most one listener per conversation id: a second bind does nothing, and a session without
    // a composer controller stays unbound.
    if (m_sessionListeners.contains(id) || !session.composerController())
        return;
    // The lambda holds a copy of the id so the handler knows which tab changed; the stored
    // connection is what unbindEditorSession removes later.
    m_sessionListeners.insert(id, connect(session.composerController(),
                                          &ComposerTextController::changed, this,
                                          [this, id] { handleEditorSessionChanged(id); }));
}

void NotepadModeScreenState::unbindEditorSession(const QString& conversationId)
{
    // take removes the entry; for an unknown id it yields an invalid connection, and disconnecting
    // that simply returns false.
    disconnect(m_sessionListeners.take(conversationId));
}

void NotepadModeScreenState::unbindEditorSessions()
{
    for (const QMetaObject::Connection& listener : std::as_const(m_sessionListeners))
        disconnect(listener);
    m_sessionListeners.clear();
}

void NotepadModeScreenState::handleEditorSessionChanged(const QString& conversationId)
{
    // Tab edits reach the service only when they are not an echo of the mirror and no switch or
    // mode change is running.
    if (m_isSynchronizingSession || isInteractionBlocked())
        return;
    ConversationEditorService& editor = m_services.editor;
    // Only the shown tab may push text, and only while the service edits that same task; edits of
    // other tabs stay in their sessions.
    if (m_displayedConversationId != conversationId ||
        contextConversationId(editor) != conversationId)
        return;
    const NotepadEditorSession* session = m_services.mode.editorSessionFor(conversationId);
    if (!session || !session->composerController())
        return;
    const TextEditingValue& value = session->composerController()->value();
    // An equal value stops here, so text already in the service is not set again and raises no
    // further signal.
    if (editor.composer().value() == value)
        return;
    // The flag makes handleServiceComposerChanged skip the service's resulting signal, so the text
    // crosses once.
    const FlagScope synchronizing(m_isSynchronizingSession);
    editor.composer().setValue(value);
}

void NotepadModeScreenState::handleServiceComposerChanged()
{
    // Each service edit not caused by the mirror is copied into the matching session, which is
    // created on first use.
    if (!m_isSynchronizingSession)
        synchronizeSessionFromEditor();
}

void NotepadModeScreenState::handleEditorChanged()
{
    // The session is brought in line before the selection is compared, so a change of the
    // service's context is mirrored even when the selection stays the same.
    synchronizeSessionFromEditor();
    const std::optional<QString> selected = m_services.editor.selectedConversationId();
    if (selected != m_lastSelectedConversationId) {
        m_lastSelectedConversationId = selected;
        // A selection made outside the screen replaces the shown id, including one set early by
        // runNavigation.
        m_displayedConversationId = selected;
        // A selection made anywhere (the workspace too) always has an open tab.
        if (selected)
            m_services.mode.openConversation(*selected);
        // Animated except during a mode transition; a selection cleared to none tells the host to
        // forget its tab.
        m_host.revealTab(selected, !m_isModeTransitioning);
    }
    emit changed();
}

// --- stale tabs ------------------------------------------------------------------------------

void NotepadModeScreenState::setConversationRecords(
    const std::vector<ConversationListOrderRecord>& records)
{
    // The record map is rebuilt on every call for adjacent selection, successors and shortcuts,
    // but stale tabs are pruned after the first list only.
    m_recordsById.clear();
    QSet<QString> liveIds;
    for (const ConversationListOrderRecord& record : records) {
        m_recordsById.insert(record.id, record);
        liveIds.insert(record.id);
    }
    if (m_didReconcilePersistedTabs)
        return;
    m_didReconcilePersistedTabs = true;
    // Pruning waits for the next frame; the QPointer makes a screen destroyed before then skip it,
    // and liveIds is copied into the lambda.
    m_host.afterNextFrame([self = QPointer(this), liveIds] {
        if (self)
            self->reconcilePersistedTabs(liveIds);
    });
}

void NotepadModeScreenState::reconcilePersistedTabs(const QSet<QString>& liveIds)
{
    bool anyStale = false;
    // Each stale tab loses its listener here; the controller then drops them all in one
    // retainOpenConversations call, which is skipped when every tab is live.
    for (const QString& id : m_services.mode.state().openConversationIds) {
        if (!liveIds.contains(id)) {
            unbindEditorSession(id);
            anyStale = true;
        }
    }
    if (anyStale)
        m_services.mode.retainOpenConversations(liveIds);
}

// --- the navigation guard --------------------------------------------------------------------

void NotepadModeScreenState::runNavigation(const std::function<void()>& action,
                                           const std::optional<QString>& displayImmediately)
{
    // A command arriving during another switch or a mode change is dropped, not queued.
    if (isInteractionBlocked())
        return;
    const std::optional<QString> remembered = m_displayedConversationId;
    // This first changed lets the views show the blocked state and any early target before the
    // action runs.
    m_isNavigating = true;
    if (displayImmediately)
        m_displayedConversationId = displayImmediately;
    emit changed();
    const QPointer<NotepadModeScreenState> self(this);
    // The action may destroy this state; the QPointer makes the code below touch members only
    // while it lives, and the failure is rethrown either way.
    try {
        action();
    } catch (...) {
        if (self) {
            // With an early target the screen falls back to the task the service is really
            // editing, else to the id shown before the switch.
            m_displayedConversationId =
                displayImmediately ? contextConversationId(m_services.editor) : remembered;
            m_isNavigating = false;
            emit changed();
        }
        throw;
    }
    if (self) {
        m_isNavigating = false;
        emit changed();
    }
}

void NotepadModeScreenState::scheduleComposerFocus()
{
    // The focus waits for the views to be painted again; a state destroyed in between skips it.
    m_host.afterNextFrame([self = QPointer(this)] {
        if (self)
            self->m_host.focusComposer();
    });
}

// --- commands --------------------------------------------------------------------------------

void NotepadModeScreenState::selectConversation(const QString& conversationId,
                                                const std::optional<QString>& projectId)
{
    if (projectId)
        m_services.mode.expandProjectGroup(*projectId);
    // A task with remembered text shows it at once, read-only until the service has it.
    const std::optional<QString> immediately = m_services.mode.editorSessionFor(conversationId)
                                                   ? std::optional<QString>(conversationId)
                                                   : std::nullopt;
    runNavigation(
        [this, conversationId] {
            ConversationEditorService& editor = m_services.editor;
            // The service is asked only on a real change, while selecting the current task still
            // reopens and reveals its tab.
            if (editor.selectedConversationId() != conversationId)
                editor.selectConversation(conversationId);
            // Set here also for tasks without a session, for which runNavigation got no early id.
            m_displayedConversationId = conversationId;
            m_services.mode.openConversation(conversationId);
            m_host.revealTab(conversationId, true);
            scheduleComposerFocus();
        },
        immediately);
}

void NotepadModeScreenState::selectAdjacentConversation(int delta)
{
    // Previous and next do nothing for a zero step, during any switch, or while task search lists
    // hits.
    if (isInteractionBlocked() || delta == 0 || m_isTaskSearchActive)
        return;
    const std::optional<QString> selected = m_services.editor.selectedConversationId();
    if (!selected)
        return;
    // Steps follow the bar's visible order: with visible [a, b, c], c selected and delta +1,
    // target is 3, out of range, so nothing happens; a selection hidden from the bar does nothing
    // either.
    const qsizetype position = m_visibleConversationIds.indexOf(*selected);
    if (position < 0)
        return;
    const qsizetype target = position + delta;
    if (target < 0 || target >= m_visibleConversationIds.size())
        return;
    const QString id = m_visibleConversationIds.at(target);
    const auto record = m_recordsById.constFind(id);
    // Without a record from the last list, no project group is expanded.
    selectConversation(id, record == m_recordsById.cend() ? std::nullopt
                                                          : std::optional(record->projectId));
}

void NotepadModeScreenState::createTask()
{
    ConversationEditorService& editor = m_services.editor;
    // project only decides which group is expanded after creation: the filtered one, or
    // defaultProjectId without a filter.
    const QString project = editor.projectFilterId().value_or(defaultProjectId);
    runNavigation([this, &editor, project] {
        editor.createConversation(3);
        const std::optional<QString> created = editor.selectedConversationId();
        // When the service selects nothing after creating, no tab is marked, revealed or focused.
        if (!created)
            return;
        m_services.mode.expandProjectGroup(project);
        m_services.mode.markConversationCreated(*created);
        m_host.revealTab(created, true);
        scheduleComposerFocus();
    });
}

void NotepadModeScreenState::revealMovedConversation(const QString& conversationId)
{
    m_host.revealTab(conversationId, true);
    scheduleComposerFocus();
}

void NotepadModeScreenState::closeConversationTab(const QString& conversationId,
                                                  const QStringList& openTabsInOrder)
{
    // The successor is found in openTabsInOrder, so a tab missing from it is ignored.
    if (isInteractionBlocked() || !openTabsInOrder.contains(conversationId))
        return;
    closeTabs({conversationId},
              notepad_task_bar::successorOfClosedTab(openTabsInOrder, conversationId));
}

void NotepadModeScreenState::closeProjectGroup(const QStringList& groupConversationIds,
                                               const QStringList& openTabsInOrder)
{
    if (isInteractionBlocked() || groupConversationIds.isEmpty())
        return;
    closeTabs(groupConversationIds,
              notepad_task_bar::successorOfClosedGroup(openTabsInOrder, groupConversationIds));
}

void NotepadModeScreenState::closeTabs(const QStringList& closing,
                                       const std::optional<QString>& successor)
{
    const QPointer<NotepadModeScreenState> self(this);
    // Only closing the shown task moves the selection: to the successor, else to an empty editor
    // after the service's view is reset.
    if (m_displayedConversationId && closing.contains(*m_displayedConversationId)) {
        if (successor) {
            const auto record = m_recordsById.constFind(*successor);
            selectConversation(*successor, record == m_recordsById.cend()
                                               ? std::nullopt
                                               : std::optional(record->projectId));
        } else {
            runNavigation([this] {
                m_services.editor.resetSelectedConversationView();
                m_displayedConversationId.reset();
            });
        }
    }
    // Selecting the successor may destroy this state; then nothing below runs.
    if (!self)
        return;
    // Listeners are removed before the controller closes the tabs.
    for (const QString& id : closing)
        unbindEditorSession(id);
    if (closing.size() == 1)
        m_services.mode.closeConversation(closing.front());
    else
        m_services.mode.closeConversations(closing);
}

void NotepadModeScreenState::startNewPrompt()
{
    ConversationEditorService& editor = m_services.editor;
    // Nothing happens without a selected task.
    if (!editor.selectedConversationId())
        return;
    runNavigation([this, &editor] {
        editor.startNewDialogInSelectedConversation();
        scheduleComposerFocus();
    });
}

void NotepadModeScreenState::exit()
{
    runNavigation([this] {
        if (m_services.onExit)
            m_services.onExit();
    });
}

void NotepadModeScreenState::invokeConversationShortcut(NotepadConversationShortcutAction action)
{
    if (isInteractionBlocked() || !m_services.onConversationShortcut)
        return;
    const std::optional<QString> selected = m_services.editor.selectedConversationId();
    // The shortcut needs the selected task's record from the last list; without one it does
    // nothing.
    const auto record = selected ? m_recordsById.constFind(*selected) : m_recordsById.cend();
    if (record == m_recordsById.cend())
        return;
    m_services.onConversationShortcut(action, *record, m_host.activePromptAnchorRect());
    scheduleComposerFocus();
}

void NotepadModeScreenState::invokePromptShortcut(NotepadPromptShortcutAction action)
{
    if (isInteractionBlocked() || !m_services.onPromptShortcut)
        return;
    // The editor's active prompt is the one the editing service has open.
    const std::optional<EditorContext>& context = m_services.editor.editorContext();
    // Runs only for a real dialog of the shown task, so it never acts on a prompt of a task the
    // editor is not showing.
    if (!context || context->dialogId.isEmpty() ||
        context->conversationId != displayedConversationId())
        return;
    // The focus returns to the composer only once the future returned by the command has finished.
    whenFinished(
        this,
        m_services.onPromptShortcut(action, context->dialogId, m_host.activePromptAnchorRect()),
        [this](const QFuture<void>&) { scheduleComposerFocus(); });
}

bool NotepadModeScreenState::canOpenStatusFilter() const
{
    return m_services.mode.state().taskBarPlacement == NotepadTaskBarPlacement::left;
}

void NotepadModeScreenState::revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match)
{
    switch (match.target) {
    case WorkspaceQuickSearchTarget::dialogText:
    case WorkspaceQuickSearchTarget::composerText:
        m_host.revealEditorQuickSearchMatch(match);
        return;
    case WorkspaceQuickSearchTarget::notepadTaskTitle:
    case WorkspaceQuickSearchTarget::notepadProjectName:
        m_host.revealTaskBarQuickSearchMatch(match);
        return;
    default:
        // The workspace's own views reveal their matches themselves.
        return;
    }
}

void NotepadModeScreenState::focusTaskSearch()
{
    if (!isInteractionBlocked())
        m_host.focusTaskSearch();
}

// --- the handle ------------------------------------------------------------------------------

void NotepadModeScreenController::detach(const NotepadModeScreenState& state)
{
    // A handle already attached to another state keeps that one.
    if (m_state == &state)
        m_state = nullptr;
}

void NotepadModeScreenController::createTask()
{
    // Each forward checks m_state, which the QPointer also clears when the state is destroyed.
    if (m_state)
        m_state->createTask();
}

void NotepadModeScreenController::startNewPrompt()
{
    if (m_state)
        m_state->startNewPrompt();
}

void NotepadModeScreenController::selectAdjacentConversation(int delta)
{
    if (m_state)
        m_state->selectAdjacentConversation(delta);
}

void NotepadModeScreenController::invokeConversationShortcut(
    NotepadConversationShortcutAction action)
{
    if (m_state)
        m_state->invokeConversationShortcut(action);
}

void NotepadModeScreenController::invokePromptShortcut(NotepadPromptShortcutAction action)
{
    if (m_state)
        m_state->invokePromptShortcut(action);
}

void NotepadModeScreenController::revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match)
{
    if (m_state)
        m_state->revealQuickSearchMatch(match);
}

void NotepadModeScreenController::focusTaskSearch()
{
    if (m_state)
        m_state->focusTaskSearch();
}

bool NotepadModeScreenController::hasComposerFocus() const
{
    // With no state attached, the questions answer false.
    return m_state && m_state->hasComposerFocus();
}

bool NotepadModeScreenController::canOpenStatusFilter() const
{
    return m_state && m_state->canOpenStatusFilter();
}

} // namespace vellora
