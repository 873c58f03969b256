/*
 * Carries out the sidebar's commands against the editor, search, project and preference services,
 * and calls the screen's optional callbacks around them. A project switch is wrapped in a closure
 * that the screen's runProjectSwitch may defer. The closure runs switchProjectFilter, which saves
 * the old view state, moves editor and search to the new filter, stores the choice and shows the
 * new project's view state. The new-task flow, the snippet copy and the background tap act on the
 * editor's current selection. The grouping toggles write preferences only outside search mode.
 */
#include "sidebar_commands.h"

#include "application/services/conversation_editor_service.h"
#include "application/services/workspace_search_service.h"
#include "core/logging/app_logger.h"
#include "core/utils/new_prompt_seed_builder.h"
#include "core/utils/text_normalizer.h"
#include "infrastructure/clipboard/clipboard_bundle_writer.h"
#include "infrastructure/preferences/preference_store.h"
#include "infrastructure/repositories/project_repository.h"
#include "presentation/screens/workspace_sidebar/sidebar_controller.h"

#include <QScopeGuard>

namespace vellora {

namespace {

// Calls the callback only when it is set, since any member of SidebarScreenCallbacks may be empty.
// Callers name Args explicitly where a by-value argument would otherwise deduce a different type
// from the callback's reference parameter.
template<typename... Args>
void call(const std::function<void(Args...)>& callback, Args... args)
{
    if (callback)
        callback(args...);
}

void switchProjectFilter(const SidebarCommandServices& services,
                         const SidebarScreenCallbacks& callbacks,
                         const std::optional<QString>& projectId, bool resetConversationView)
{
    using namespace sidebar_preferences;
    // The old project's view state is saved only when the filter really changes; reselecting the
    // same project skips this first save.
    if (projectId != services.editor.projectFilterId())
        call(callbacks.persistViewState);
    call<const std::optional<QString>&>(callbacks.rememberPreviousProjectSelection, projectId);
    if (resetConversationView)
        services.editor.resetSelectedConversationView();
    services.editor.setProjectFilter(projectId);
    services.search.setProjectFilter(projectId);
    // Choosing all projects (no id) removes the key instead of storing a value. A failed write is
    // logged, and the switch still finishes.
    const bool stored = projectId
                            ? services.preferences.setString(selectedProjectFilterKey, *projectId)
                            : services.preferences.remove(selectedProjectFilterKey);
    if (!stored) {
        AppLogger::instance().warning(QStringLiteral("selected project could not be remembered"),
                                      LogCategory::storage);
    }
    // The restore runs after editor and search already show the new project, and the final persist
    // then stores the new project's state.
    call<const std::optional<QString>&>(callbacks.restoreProjectViewState, projectId);
    call(callbacks.persistViewState);
}

} // namespace

SidebarCommands::SidebarCommands(SidebarCommandServices services, SidebarScreenCallbacks callbacks)
    : m_services(std::move(services))
    , m_callbacks(std::move(callbacks))
{}

void SidebarCommands::selectProject(const std::optional<QString>& projectId)
{
    setProjectFilterSelection(projectId, projectId != m_services.editor.projectFilterId());
}

void SidebarCommands::setProjectFilterSelection(const std::optional<QString>& projectId,
                                                bool resetConversationView)
{
    // Captures copies of the services struct and the callbacks, so a deferred change does not
    // depend on this object. The services the struct refers to must still exist when the change
    // runs.
    auto change = [services = m_services, callbacks = m_callbacks, projectId,
                   resetConversationView] {
        switchProjectFilter(services, callbacks, projectId, resetConversationView);
    };
    if (m_callbacks.runProjectSwitch)
        m_callbacks.runProjectSwitch(std::move(change));
    else
        change();
}

void SidebarCommands::createProject(const QString& name)
{
    const QString id = m_services.projects.createProject(name);
    setProjectFilterSelection(id, true);
}

void SidebarCommands::reconcileMissingProjectSelection(const QString& projectId,
                                                       const std::function<bool()>& isStillSelected)
{
    // A listed project is kept. isStillSelected is asked only for an unlisted one, so a user who
    // has since picked another project keeps that choice.
    if (m_services.projects.isListedProject(projectId) || !isStillSelected())
        return;
    setProjectFilterSelection(std::nullopt);
}

void SidebarCommands::finishNewTask(const NewTaskCreationBehavior& behavior,
                                    const NewTaskCreationBehaviorResolver& resolver,
                                    const std::optional<NewTaskDialogResult>& result)
{
    // Also when creating or renaming throws: the user gets the focus back where it belongs.
    const auto restoreFocus =
        qScopeGuard([&] { resolver.restoreFocus(behavior, m_callbacks.restoreMainShortcutFocus); });
    if (!result)
        return;
    ConversationEditorService& editor = m_services.editor;
    std::optional<QString> createdId;
    // A selecting creation reads the new id back from the selection. The other path gets the id as
    // a return value, which may be none.
    if (behavior.selectsCreatedTask) {
        editor.createConversation(result->priority);
        createdId = editor.selectedConversationId();
    } else {
        createdId = editor.createConversationWithoutSelection(result->priority);
    }
    const QString title = TextNormalizer::trim(result->title);
    // A title that trims to empty leaves the task with the name it was created with.
    if (createdId && !title.isEmpty()) {
        if (behavior.selectsCreatedTask)
            editor.renameSelectedConversation(title);
        else
            editor.renameConversation(*createdId, title);
    }
    if (behavior.revealsCreatedTask && createdId)
        m_services.controller.revealCreatedConversation(*createdId);
    if (behavior.selectsCreatedTask)
        call(m_callbacks.conversationOpened);
}

void SidebarCommands::copyInitialSnippets(const std::function<bool()>& isMounted)
{
    const InitialSnippetComposition composition = m_services.editor.loadInitialSnippetComposition();
    // Nothing is copied or toasted when no snippet is marked, or when the sidebar went away during
    // the load. Each toast below asks isMounted again.
    if (composition.snippetTexts().isEmpty() || !isMounted())
        return;
    try {
        m_services.clipboard.setText(composition.copyText());
    } catch (const std::exception& error) {
        // The platform's clipboard failed or is missing; anything else is not ours to hide.
        AppLogger::instance().warning(QStringLiteral("initial snippets could not be copied"),
                                      LogCategory::app, {}, QString::fromUtf8(error.what()));
        if (isMounted() && m_services.showToast)
            m_services.showToast(copyFailedMessage, PromptCopyToastTone::error);
        return;
    }
    if (isMounted() && m_services.showToast)
        m_services.showToast(snippetsCopiedMessage, PromptCopyToastTone::success);
}

void SidebarCommands::handleBackgroundTap()
{
    ConversationEditorService& editor = m_services.editor;
    if (!editor.selectedConversationId())
        return;
    const std::optional<EditorContext>& context = editor.editorContext();
    // An unsaved prompt, or no editor context, is dropped: history is kept first so that "back"
    // can still reach the task, then the view resets.
    if (!context || !context->isPersisted) {
        call(m_callbacks.preserveNavigationHistory);
        editor.resetSelectedConversationView();
        return;
    }
    editor.startNewDialogInSelectedConversation();
}

bool SidebarCommands::setStatusGroupingEnabled(bool enabled)
{
    WorkspaceSidebarQuickActionController& quickActions = m_services.controller.quickActions();
    // An unchanged setting returns false and writes nothing. In search mode the stored preference
    // keeps the task list's value.
    if (!quickActions.setCurrentStatusGroupingEnabled(enabled))
        return false;
    if (!quickActions.isSearchMode())
        storeBoolean(sidebar_preferences::statusGroupingKey, enabled);
    return true;
}

bool SidebarCommands::setPriorityGroupingEnabled(bool enabled)
{
    WorkspaceSidebarQuickActionController& quickActions = m_services.controller.quickActions();
    if (!quickActions.setCurrentPriorityGroupingEnabled(enabled))
        return false;
    if (!quickActions.isSearchMode())
        storeBoolean(sidebar_preferences::priorityGroupingKey, enabled);
    return true;
}

void SidebarCommands::storePriorityBadgeVisibility(bool visible)
{
    storeBoolean(sidebar_preferences::priorityBadgeVisibilityKey, visible);
}

SidebarStoredPreferences SidebarCommands::readStoredPreferences() const
{
    using namespace sidebar_preferences;
    const PreferenceStore& preferences = m_services.preferences;
    return {
        .statusGrouping = preferences.boolean(statusGroupingKey),
        .priorityGrouping = preferences.boolean(priorityGroupingKey),
        .priorityBadgeVisibility = preferences.boolean(priorityBadgeVisibilityKey),
    };
}

void SidebarCommands::storeBoolean(const QString& key, bool value)
{
    // A failed write is logged with its key and does not undo the change the caller already made.
    if (!m_services.preferences.setBoolean(key, value)) {
        AppLogger::instance().warning(QStringLiteral("sidebar setting could not be stored"),
                                      LogCategory::storage, {}, key);
    }
}

std::optional<QString> adjacentConversationId(const ConversationListEntries& entries,
                                              const std::optional<QString>& selectedId, int step)
{
    // Example: task ids [a, b, c] with separators between them and b selected. Step -1 gives a,
    // and step +1 gives c. From c, step +1 targets 3, which is past the end, so the result is
    // none.
    if (step == 0 || !selectedId)
        return std::nullopt;
    QStringList ids;
    for (const ConversationListEntry& entry : entries) {
        if (const auto* task = std::get_if<ConversationIdListEntry>(&entry))
            ids.append(task->conversationId);
    }
    const qsizetype position = ids.indexOf(*selectedId);
    if (position < 0)
        return std::nullopt;
    const qsizetype target = position + step;
    if (target < 0 || target >= ids.size())
        return std::nullopt;
    return ids.at(target);
}

} // namespace vellora
