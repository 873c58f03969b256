#include "workspace_page.h"

#include "app_error_routing.h"
#include "app_scope.h"
#include "app_toast_controller.h"
#include "storage_scope.h"
#include "workspace_scope.h"
#include "workspace_shortcuts.h"

#include "application/services/conversation_editor_service.h"
#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_highlight_service.h"
#include "application/services/workspace_view_state_controller.h"
#include "core/logging/app_logger.h"
#include "infrastructure/clipboard/prompt_clipboard_service.h"
#include "infrastructure/media/attachment_download.h"
#include "infrastructure/media/attachment_open_service.h"
#include "infrastructure/media/attachment_path_gateway.h"
#include "infrastructure/preferences/preference_store.h"
#include "infrastructure/preferences/workspace_view_preferences_store.h"
#include "infrastructure/repositories/attachment_repository.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "presentation/screens/workspace_pane/workspace_pane.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar.h"
#include "presentation/shortcuts/workspace_shortcuts_overlay.h"

#include <QHBoxLayout>

namespace vellora {

namespace {

const QString lastPromptTargetKey = QStringLiteral("workspace.lastPromptTarget");

AppToastTone toastToneOf(PromptCopyToastTone tone)
{
    switch (tone) {
    case PromptCopyToastTone::success:
        return AppToastTone::success;
    case PromptCopyToastTone::error:
        return AppToastTone::error;
    case PromptCopyToastTone::info:
        break;
    }
    return AppToastTone::info;
}

WorkspacePaneInputs paneInputsFrom(const PreferenceStore& preferences)
{
    WorkspacePaneInputs inputs;
    inputs.promptTarget = normalizedTarget(
        parsePromptTarget(preferences.string(lastPromptTargetKey).value_or(QString()))
            .value_or(defaultPromptTarget));
    inputs.showFullPromptByDefault =
        preferences.boolean(QStringLiteral("workspace.showFullPrompt")).value_or(false);
    inputs.rememberComposerSize =
        preferences.boolean(QStringLiteral("workspace.rememberComposerSize")).value_or(false);
    inputs.setExecutingOnCopyWhenOpen =
        preferences.boolean(QStringLiteral("workspace.setExecutingOnCopyWhenOpen")).value_or(true);
    inputs.taskNotesPlacement = parseTaskNotesPlacement(
        preferences.string(QStringLiteral("workspace.taskNotesPlacement")).value_or(QString()));
    return inputs;
}

WorkspaceSidebarInputs sidebarInputsFrom(const PreferenceStore& preferences)
{
    return {
        .showConversationDescriptions =
            preferences.boolean(QStringLiteral("workspace.showConversationDescriptions"))
                .value_or(false),
        .showStatusSeparators =
            preferences.boolean(QStringLiteral("workspace.statusSeparatorVisibility"))
                .value_or(true),
        .showPrioritySeparators =
            preferences.boolean(QStringLiteral("workspace.prioritySeparatorVisibility"))
                .value_or(true),
        .pinSidebarHeader =
            preferences.boolean(QStringLiteral("workspace.pinSidebarHeader")).value_or(true),
    };
}

} // namespace

WorkspacePage::WorkspacePage(AppScope& app, WorkspaceScope& workspace, const AppThemeData& theme,
                             QWidget* parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_preferences(app.preferences())
    , m_paneInputs(paneInputsFrom(app.preferences()))
    , m_editor(workspace.editor())
    , m_viewStore(
          std::make_unique<SharedPreferencesWorkspaceViewPreferencesStore>(app.preferences()))
    , m_viewState(std::make_unique<WorkspaceViewStateController>(*m_viewStore, app.clock()))
    , m_quickSearch(std::make_unique<WorkspaceQuickSearchService>())
    , m_searchHighlights(std::make_unique<WorkspaceSearchHighlightService>(
          workspace.searchService(), *m_quickSearch))
    , m_shortcuts(std::make_unique<WorkspaceShortcuts>(
          *this, m_paneController, m_editor, app.clock(),
          WorkspaceShortcuts::BackgroundMenuServices{
              .controller = app.backgroundImageController(),
              .theme = [this]() -> const AppThemeData& { return m_theme; },
              .clock = app.clock(),
          }))
{
    setObjectName(QStringLiteral("workspacePage"));
    // Selected before the pane exists, so that it starts on the saved task with its saved look.
    openSavedOrLatestTask(workspace.conversations());
    AppToastController& toasts = app.toastController();
    m_pane = new WorkspacePane(
        WorkspacePaneServices{
            .editor = m_editor,
            .conversations = workspace.conversations(),
            .dialogs = workspace.dialogs(),
            .quickSearch = *m_quickSearch,
            .searchHighlights = *m_searchHighlights,
            .urlOpener = workspace.externalUrlOpenService(),
            .statusColors = &app.statusColorSettingsController(),
            .clock = app.clock(),
            .clipboard = workspace.promptClipboardService(),
            .attachments = workspace.attachments(),
            .showToast =
                [&toasts](const QString& message, PromptCopyToastTone tone) {
                    toasts.show(message, AppToastController::defaultDurationMs, toastToneOf(tone));
                },
            .onPromptTargetChanged = [this](PromptTarget target) { rememberPromptTarget(target); },
            .controller = &m_paneController,
            .attachmentImportActivity = &workspace.attachmentImportActivity(),
            .versions = &workspace.dialogVersions(),
            .versionClipboard = &m_versionClipboard,
            .snippets = &workspace.snippets(),
            .resolveAttachmentFile =
                [layout = workspace.storage().layout()](const QString& storedPath) {
                    return resolveReadableAttachmentPath(layout, storedPath);
                },
            .downloadAttachment =
                [layout = workspace.storage().layout()](
                    const QString& fileName, const QString& storedPath, AttachmentCopyGate& gate) {
                    return downloadStoredAttachment(fileName, layout, storedPath,
                                                    currentPlatformDirectories(), &gate);
                },
            .showTimedToast =
                [&toasts](const QString& message, PromptCopyToastTone tone, int durationMs) {
                    toasts.show(message, durationMs, toastToneOf(tone));
                },
            .globalShortcutBindings = m_shortcuts->globalBindings(),
            .composerOverrideShortcutBindings = m_shortcuts->composerOverrideBindings(),
            .isScreenShortcut =
                [shortcuts = m_shortcuts.get()](const ShortcutKeyEvent& key) {
                    return shortcuts->isMainViewShortcut(key);
                },
            .projects = &workspace.projects(),
        },
        m_paneInputs, theme, this);
    connect(m_pane, &WorkspacePane::openAttachmentRequested, this,
            [this, &service = workspace.attachmentOpenService(), &toasts](const Attachment& row) {
                const AttachmentOpenOutcome outcome = service.openAttachment(
                    this,
                    AttachmentDescriptor{row.originalFilename, row.storagePath, row.mimeType});
                if (outcome.message)
                    toasts.show(*outcome.message, AppToastController::defaultDurationMs,
                                AppToastTone::info);
            });
    m_sidebar = new WorkspaceSidebar(
        WorkspaceSidebarServices{
            .editor = m_editor,
            .conversations = workspace.conversations(),
            .projects = workspace.projects(),
            .search = workspace.searchService(),
            .quickSearch = *m_quickSearch,
            .quickActions = m_quickActions,
            .clock = app.clock(),
            .statusColors = &app.statusColorSettingsController(),
            .showError =
                [&toasts](const QString& message) {
                    toasts.show(message, AppToastController::defaultDurationMs,
                                AppToastTone::error);
                },
        },
        sidebarInputsFrom(app.preferences()), theme, this);
    restoreSidebar();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(m_sidebar);
    layout->addWidget(m_pane, 1);
    // Over everything the page shows, out of the layout.
    m_shortcutsOverlay = new WorkspaceShortcutsOverlay(
        m_shortcuts->overlayController(),
        [shortcuts = m_shortcuts.get()] { return shortcuts->mainViewBindings(); },
        QStringLiteral("Main view shortcuts"), app.clock(), this);
    m_shortcutsOverlay->setTheme(theme);
    m_shortcuts->startRouting();
}

void WorkspacePage::openSavedOrLatestTask(ConversationRepository& conversations)
{
    // A failure leaves the pane on its "Select a task" state.
    try {
        m_viewState->restore();
        if (!m_editor.isInitialized() && !m_editor.isInitializing())
            m_editor.initialize();
        const std::optional<WorkspaceProjectViewState> saved =
            m_viewState->bundle().stateForProject(std::nullopt);
        if (!saved)
            return;
        const WorkspacePaneViewState& pane = saved->pane;
        if (pane.selectedConversationId && conversations.getById(*pane.selectedConversationId))
            m_editor.selectConversation(*pane.selectedConversationId, pane.selectedDialogId);
        m_paneController.restoreViewState(pane);
    } catch (...) {
        AppLogger::instance().error(QStringLiteral("workspace could not open the saved task"),
                                    LogCategory::storage, {},
                                    errorLogValue(std::current_exception()));
    }
}

void WorkspacePage::restoreSidebar()
{
    const std::optional<WorkspaceProjectViewState> saved =
        m_viewState->bundle().stateForProject(std::nullopt);
    if (!saved)
        return;
    m_quickActions.restoreSnapshot(saved->sidebar);
    m_sidebar->restoreListOffset(saved->sidebar.conversationListOffset);
}

void WorkspacePage::rememberPromptTarget(PromptTarget target)
{
    const PromptTarget normalized = normalizedTarget(target);
    if (!m_preferences.setString(lastPromptTargetKey, toStorageName(normalized))) {
        AppLogger::instance().warning(QStringLiteral("copy target could not be remembered"),
                                      LogCategory::storage);
    }
    WorkspacePaneInputs inputs = m_paneInputs;
    inputs.promptTarget = normalized;
    if (inputs.promptTarget != m_paneInputs.promptTarget) {
        m_paneInputs = inputs;
        m_pane->setInputs(inputs);
    }
}

void WorkspacePage::didChangeAppLifecycleState(AppLifecycleState state)
{
    if (state != AppLifecycleState::resumed)
        saveViewState();
}

void WorkspacePage::saveViewState()
{
    std::optional<QString> dialogId;
    if (const auto& context = m_editor.editorContext())
        dialogId = context->dialogId;
    const WorkspaceViewStateBundle& bundle = m_viewState->bundle();
    const WorkspaceProjectViewState scope = bundle.stateForProject(std::nullopt)
                                                .value_or(WorkspaceProjectViewState{})
                                                .withPane(m_paneController.captureViewState(
                                                    m_editor.selectedConversationId(), dialogId));
    WorkspaceProjectViewState withSidebar = scope;
    withSidebar.sidebar = m_quickActions.snapshot();
    withSidebar.sidebar.conversationListOffset = m_sidebar->listOffset();
    try {
        m_viewState->update(bundle.withProjectState(std::nullopt, withSidebar));
        m_viewState->flush();
    } catch (...) {
        AppLogger::instance().error(QStringLiteral("workspace view state could not be saved"),
                                    LogCategory::storage, {},
                                    errorLogValue(std::current_exception()));
    }
}

WorkspacePage::~WorkspacePage()
{
    // The pane hands its scopes back to the services it is given; they go after it.
    // Keys stop reaching the shortcuts before the views they drive go.
    delete m_shortcutsOverlay;
    m_shortcuts.reset();
    delete m_pane;
    delete m_sidebar;
    m_viewState->dispose();
}

void WorkspacePage::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    m_pane->setTheme(theme);
    m_sidebar->setTheme(theme);
    m_shortcutsOverlay->setTheme(theme);
}

} // namespace vellora
