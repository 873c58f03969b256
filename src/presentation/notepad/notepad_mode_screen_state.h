#pragma once

#include "application/services/workspace_quick_search_scopes.h"
#include "domain/models/conversation_list_order_record.h"
#include "presentation/shortcuts/workspace_app_shortcuts.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

namespace vellora {

class ComposerTextController;
class ConversationEditorService;
class NotepadEditorSession;
class NotepadModeController;
class NotepadModeScreenController;

// What only the notepad screen's widgets can do for its state.
class NotepadModeScreenHost
{
public:
    virtual ~NotepadModeScreenHost() = default;

    // Runs `step` once the views have been laid out and painted anew.
    virtual void afterNextFrame(std::function<void()> step) = 0;
    virtual void focusComposer() = 0;
    virtual bool hasComposerFocus() const = 0;
    // The composer's rectangle on the screen, the anchor of the prompt menus; none unshown.
    virtual std::optional<QRect> activePromptAnchorRect() const = 0;
    // Brings a task's tab into view (the task bars do it once they exist); none forgets it.
    virtual void revealTab(const std::optional<QString>& conversationId, bool animate) = 0;
    // Hands a find match in a prompt or the text field to the editor shown.
    virtual void revealEditorQuickSearchMatch(const WorkspaceQuickSearchMatch& match) = 0;
    // Brings the task bar's label holding a find match (a project name or a task title) into view.
    virtual void revealTaskBarQuickSearchMatch(const WorkspaceQuickSearchMatch& match) = 0;
    // Opens the task bar's search field when it is closed and gives it the focus.
    virtual void focusTaskSearch() = 0;
};

// What the workspace hands the notepad screen.
struct NotepadModeScreenServices
{
    ConversationEditorService& editor;
    NotepadModeController& mode;
    // Leaves notepad mode.
    std::function<void()> onExit{};
    std::function<void(NotepadConversationShortcutAction, const ConversationListOrderRecord&,
                       const std::optional<QRect>& anchor)>
        onConversationShortcut{};
    // Finishes once what the command opened (a sheet, a menu, a dialog) is closed again: only
    // then does the editor take the keyboard back.
    std::function<QFuture<void>(NotepadPromptShortcutAction, const QString& dialogId,
                                const std::optional<QRect>& anchor)>
        onPromptShortcut{};
};

// What the editor area shows.
struct NotepadEditorArea
{
    enum class Kind
    {
        // No task is displayed: "Open a task and start writing".
        empty,
        // The task is being loaded and has no remembered text.
        loading,
        editor,
    };
    Kind kind = Kind::empty;
    // The text the editor edits: the task's session, else the editing service's composer.
    QPointer<ComposerTextController> composer;
    // Not live: the remembered text shows until the editing service has the task.
    bool readOnly = false;
};

// Notepad mode's screen without its widgets: which task the editor area shows, the mirror
// between the editing service's composer and each open tab's own text, the guard every task
// switch passes, the stale tabs of deleted tasks, and the commands of the screen.
//
// The editing service edits one composer; each open tab keeps its own text so that a switch back
// shows it at once. The shown tab's text and the service's composer are kept equal both ways,
// each change crossing once.
class NotepadModeScreenState final : public QObject
{
    Q_OBJECT

public:
    static inline const QString defaultProjectId = QStringLiteral("project_no_project");

    NotepadModeScreenState(NotepadModeScreenServices services, NotepadModeScreenHost& host,
                           QObject* parent = nullptr);
    ~NotepadModeScreenState() override;

    // Attaches this state to the handle the workspace's shortcuts reach it by.
    void attach(NotepadModeScreenController& controller);

    std::optional<QString> displayedConversationId() const;
    NotepadEditorArea editorArea() const;
    bool isModeTransitioning() const { return m_isModeTransitioning; }
    // When it turns false the composer gets the focus.
    void setModeTransitioning(bool transitioning);
    bool isInteractionBlocked() const { return m_isNavigating || m_isModeTransitioning; }
    bool isNavigating() const { return m_isNavigating; }

    // The task list as the repository last gave it; the first one drops the tabs of tasks that
    // are gone.
    void setConversationRecords(const std::vector<ConversationListOrderRecord>& records);
    // The tasks of the task bar in display order, for previous and next.
    void setVisibleConversationIds(QStringList ids) { m_visibleConversationIds = std::move(ids); }
    // While the task bar's search lists hits, previous and next do nothing.
    void setTaskSearchActive(bool active) { m_isTaskSearchActive = active; }

    // Runs `action` as the one task switch under way: dropped while another runs or the mode
    // is changing. With `displayImmediately` the editor area shows that task at once; when the
    // action throws, it shows the live task again and the failure goes on.
    void runNavigation(const std::function<void()>& action,
                       const std::optional<QString>& displayImmediately = std::nullopt);

    // --- commands (each throws the editing service's failure) -----------------------------
    void selectConversation(const QString& conversationId,
                            const std::optional<QString>& projectId = std::nullopt);
    void selectAdjacentConversation(int delta);
    // A task in the filtered project (else the default one), as the last and active tab.
    void createTask();
    void startNewPrompt();
    // Closes one tab or all tabs of a project group; when the shown task closes, the tab that
    // takes over in `openTabsInOrder` (all open tabs as the bar shows them) is selected, or,
    // without one, the editor shows nothing. Nothing while blocked or for no open tab.
    void closeConversationTab(const QString& conversationId, const QStringList& openTabsInOrder);
    void closeProjectGroup(const QStringList& groupConversationIds,
                           const QStringList& openTabsInOrder);
    // A task moved to another project stays the shown one: its tab is brought into view where
    // it now stands and the editor takes the keys back from the drag.
    void revealMovedConversation(const QString& conversationId);
    void exit();
    void invokeConversationShortcut(NotepadConversationShortcutAction action);
    void invokePromptShortcut(NotepadPromptShortcutAction action);
    bool hasComposerFocus() const { return m_host.hasComposerFocus(); }
    bool canOpenStatusFilter() const;
    // The find bar stepped to `match`: a match in the editor's texts goes to the editor, one in
    // the task bar's labels to the task bar; the workspace's own views reveal theirs.
    void revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match);
    // The task-search shortcut: opens the task bar's search and focuses it, never closes it.
    void focusTaskSearch();

signals:
    // What the screen shows changed: it builds its views anew.
    void changed();

private:
    NotepadEditorSession* synchronizeSessionFromEditor();
    void bindEditorSession(NotepadEditorSession& session);
    void unbindEditorSession(const QString& conversationId);
    void unbindEditorSessions();
    void handleEditorSessionChanged(const QString& conversationId);
    void handleServiceComposerChanged();
    void handleEditorChanged();
    void reconcilePersistedTabs(const QSet<QString>& liveIds);
    void scheduleComposerFocus();
    void closeTabs(const QStringList& closing, const std::optional<QString>& successor);

    NotepadModeScreenServices m_services;
    NotepadModeScreenHost& m_host;
    QPointer<NotepadModeScreenController> m_controller;
    QHash<QString, QMetaObject::Connection> m_sessionListeners;
    QHash<QString, ConversationListOrderRecord> m_recordsById;
    QStringList m_visibleConversationIds;
    std::optional<QString> m_lastSelectedConversationId;
    std::optional<QString> m_displayedConversationId;
    bool m_isModeTransitioning = false;
    bool m_isNavigating = false;
    bool m_isTaskSearchActive = false;
    bool m_isSynchronizingSession = false;
    bool m_didReconcilePersistedTabs = false;
};

// The handle through which the workspace's shortcuts reach the notepad screen shown. While no
// screen is attached its commands do nothing and its questions answer false.
class NotepadModeScreenController final : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void createTask();
    void startNewPrompt();
    void selectAdjacentConversation(int delta);
    void invokeConversationShortcut(NotepadConversationShortcutAction action);
    void invokePromptShortcut(NotepadPromptShortcutAction action);
    void revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match);
    void focusTaskSearch();
    bool hasComposerFocus() const;
    // The status filter stands in the left task bar only.
    bool canOpenStatusFilter() const;

private:
    friend class NotepadModeScreenState;
    void attach(NotepadModeScreenState& state) { m_state = &state; }
    // Only when it still refers to `state`.
    void detach(const NotepadModeScreenState& state);

    QPointer<NotepadModeScreenState> m_state;
};

} // namespace vellora
