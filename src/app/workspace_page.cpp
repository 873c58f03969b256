/*
 * Assembles the workspace screen: the saved view state, the pane, the sidebar, the shortcuts
 * overlay and the navigation drawer. It then keeps them in step with display settings, the theme
 * and the copy target. Saved project and task selection is restored before any view exists, so the
 * views start on it. View state is saved again from sidebar callbacks and whenever the app leaves
 * the resumed state. Several lambdas capture `this` and use m_drawer or m_paneController only when
 * called, so routing starts only once the drawer exists. The destructor tears things down in a
 * fixed order: shortcuts first, then the views, then the view state.
 */
#include "workspace_page.h"

#include "app_error_routing.h"
#include "app_scope.h"
#include "app_toast_controller.h"
#include "storage_scope.h"
#include "workspace_scope.h"
#include "workspace_shortcuts.h"

#include "application/services/conversation_editor_service.h"
#include "application/services/search_runner.h"
#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_highlight_service.h"
#include "application/services/workspace_search_service.h"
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
#include "presentation/screens/workspace_drawer/workspace_drawer_host.h"
#include "presentation/screens/workspace_pane/workspace_pane.h"
#include "presentation/screens/workspace_sidebar/sidebar_commands.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar.h"
#include "presentation/shortcuts/workspace_shortcuts_overlay.h"

#include <QHBoxLayout>

namespace vellora {

namespace {

// The preference key under which the last copy target is stored by name.
const QString lastPromptTargetKey = QStringLiteral("workspace.lastPromptTarget");

// A name that parsePromptTarget does not recognise, including a missing key, falls back to
// defaultPromptTarget. Either way, the result passes through normalizedTarget.
WorkspacePaneInputs paneInputsFrom(const PreferenceStore& preferences,
                                   const WorkspaceDisplaySettings& display)
{
    WorkspacePaneInputs inputs;
    inputs.promptTarget = normalizedTarget(
        parsePromptTarget(preferences.string(lastPromptTargetKey).value_or(QString()))
            .value_or(defaultPromptTarget));
    inputs.showFullPromptByDefault = display.value(DisplaySwitch::showFullPromptByDefault);
    inputs.rememberComposerSize = display.value(DisplaySwitch::rememberComposerSize);
    inputs.setExecutingOnCopyWhenOpen = display.value(DisplaySwitch::setExecutingOnCopyWhenOpen);
    // Any placement other than first maps to last.
    inputs.taskNotesPlacement = display.notesPlacement() == DisplayNotesPlacement::first
                                    ? TaskNotesPlacement::first
                                    : TaskNotesPlacement::last;
    return inputs;
}

// Only the sidebar's four switches are read here. Its width and collapse state are applied
// separately.
WorkspaceSidebarInputs sidebarInputsFrom(const WorkspaceDisplaySettings& display)
{
    WorkspaceSidebarInputs inputs;
    inputs.showConversationDescriptions =
        display.value(DisplaySwitch::showConversationDescriptions);
    inputs.showStatusSeparators = display.value(DisplaySwitch::statusSeparatorVisibility);
    inputs.showPrioritySeparators = display.value(DisplaySwitch::prioritySeparatorVisibility);
    inputs.pinSidebarHeader = display.value(DisplaySwitch::pinSidebarHeader);
    return inputs;
}

} // namespace

// m_paneInputs reads *m_display, so it depends on m_display being declared first. The shortcuts'
// drawer lambdas dereference m_drawer, which stays empty until late in the body, so routing must
// not start before then.
WorkspacePage::WorkspacePage(AppScope& app, WorkspaceScope& workspace, const AppThemeData& theme,
                             QWidget* parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_toasts(app.toastController())
    , m_preferences(app.preferences())
    , m_display(std::make_unique<WorkspaceDisplaySettings>(
          app.preferences(),
          [&editor = workspace.editor()](bool on) { editor.setBumpAutosaveActivity(on); }))
    , m_paneInputs(paneInputsFrom(app.preferences(), *m_display))
    , m_editor(workspace.editor())
    , m_search(workspace.searchService())
    , m_conversations(workspace.conversations())
    , m_newTaskResolver([this] { return m_paneController.hasComposerFocus(); },
                        [this] { m_paneController.revealAndFocusComposer(); })
    , m_viewStore(
          std::make_unique<SharedPreferencesWorkspaceViewPreferencesStore>(app.preferences()))
    , m_viewState(std::make_unique<WorkspaceViewStateController>(*m_viewStore, app.clock()))
    , m_quickSearch(std::make_unique<WorkspaceQuickSearchService>())
    , m_searchHighlights(std::make_unique<WorkspaceSearchHighlightService>(
          workspace.searchService(), *m_quickSearch))
    , m_shortcuts(std::make_unique<WorkspaceShortcuts>(
          *this, m_paneController, m_sidebarController, m_editor, app.clock(),
          WorkspaceShortcuts::DrawerCommands{
              .openNavigationDrawer = [this] { m_drawer->open(); },
              .openThemeMenu = [this] { m_drawer->openThemeMenu(); },
              .openBackgroundImageMenu = [this] { m_drawer->openBackgroundImageMenu(); },
          }))
{
    setObjectName(QStringLiteral("workspacePage"));
    // Selected before the pane and the sidebar exist, so that they start on the saved project and
    // task with their saved look.
    openSavedOrLatestTask();
    // The pane's and sidebar's toast lambdas capture this reference, so the app's toast controller
    // must outlive both.
    AppToastController& toasts = app.toastController();
    // The attachment lambdas copy the storage layout by value through their init-captures. The
    // bindings and the screen-shortcut test come from m_shortcuts, so the shortcuts are built
    // before the pane.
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
                    toasts.show(message, AppToastController::defaultDurationMs,
                                appToastToneOf(tone));
                },
            .onPromptTargetChanged = [this](PromptTarget target) { rememberPromptTarget(target); },
            .controller = &m_paneController,
            .attachmentImportActivity = &workspace.attachmentImportActivity(),
            .versions = &workspace.dialogVersions(),
            .versionClipboard = &m_plainClipboard,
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
                    toasts.show(message, durationMs, appToastToneOf(tone));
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
    // Only an outcome that carries a message produces a toast, and it always uses the info tone.
    connect(m_pane, &WorkspacePane::openAttachmentRequested, this,
            [this, &service = workspace.attachmentOpenService(), &toasts](const Attachment& row) {
                const AttachmentOpenOutcome outcome = service.openAttachment(
                    this,
                    AttachmentDescriptor{row.originalFilename, row.storagePath, row.mimeType});
                if (outcome.message)
                    toasts.show(*outcome.message, AppToastController::defaultDurationMs,
                                AppToastTone::info);
            });
    // The services are kept in a unique_ptr here because applyDisplaySettings builds a replacement
    // sidebar from the same object.
    m_sidebarServices = std::make_unique<WorkspaceSidebarServices>(WorkspaceSidebarServices{
        .editor = m_editor,
        .conversations = workspace.conversations(),
        .projects = workspace.projects(),
        .search = m_search,
        .quickSearch = *m_quickSearch,
        .searchHighlights = *m_searchHighlights,
        .controller = m_sidebarController,
        .projectPickerController = m_projectPickerController,
        .statusFilterPickerController = m_statusFilterPickerController,
        .preferences = app.preferences(),
        .clipboard = m_plainClipboard,
        .newTaskCreationBehaviorResolver = m_newTaskResolver,
        .clock = app.clock(),
        .tags = &workspace.tags(),
        .makeSearchRunner =
            [&database = workspace.storage().database()]() -> std::unique_ptr<SearchRunner> {
            return std::make_unique<WorkerSearchRunner>(database);
        },
        .syncActivity = &workspace.storage().syncActivity(),
        .statusColors = &app.statusColorSettingsController(),
        .showToast =
            [&toasts](const QString& message, PromptCopyToastTone tone) {
                toasts.show(message, AppToastController::defaultDurationMs, appToastToneOf(tone));
            },
        .callbacks =
            {
                .rememberPreviousProjectSelection =
                    [this](const std::optional<QString>& projectId) {
                        rememberPreviousProjectSelection(projectId);
                    },
                .persistViewState = [this] { saveViewState(); },
                .restoreProjectViewState =
                    [this](const std::optional<QString>& projectId) {
                        restoreProjectViewState(projectId);
                    },
                .restoreMainShortcutFocus = [this] { setFocus(Qt::OtherFocusReason); },
                .revealComposer = [this] { m_paneController.revealAndFocusComposer(); },
                .syncNow = [this] { syncNow(); },
                .openNavigationDrawer = [this] { m_drawer->open(); },
            },
    });
    m_sidebar =
        new WorkspaceSidebar(*m_sidebarServices, sidebarInputsFrom(*m_display), theme, this);
    // The pane's stretch of 1 gives it all remaining width. The sidebar's fixed width is set after
    // the drawer is built.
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
    // The theme lambda returns m_theme, so the drawer sees whatever setTheme stored last.
    // forgetPreviousProject clears the remembered previous project only when the two ids match.
    m_drawer = std::make_unique<WorkspaceDrawerHost>(WorkspaceDrawerHostServices{
        .screen = *this,
        .toasts = toasts,
        .themes = app.themeController(),
        .backgrounds = app.backgroundImageController(),
        .statusColors = app.statusColorSettingsController(),
        .updates = workspace.storage().updateNotificationController(),
        .projects = workspace.projects(),
        .editor = m_editor,
        .display = *m_display,
        .clock = app.clock(),
        .theme = [this]() -> const AppThemeData& { return m_theme; },
        .listDirectories =
            [&directories = workspace.storage().directoryService()] {
                return directories.listDirectories();
            },
        .syncNow = [this] { syncNow(); },
        .projectScreen =
            {
                .isShown = {},
                .forgetPreviousProject =
                    [this](const QString& projectId) {
                        if (m_previousProjectSelection == projectId)
                            m_previousProjectSelection.reset();
                    },
                .showProject = [this, &projects = workspace.projects()](
                                   const QString& projectId) { showProject(projects, projectId); },
            },
    });
    // This starts only now, once m_drawer exists, because the drawer commands handed to the
    // shortcuts dereference it.
    m_shortcuts->startRouting();
    m_sidebar->setFixedWidth(sidebarWidthFor(m_display->leftPaneWidth()));
    // Every change of the display settings runs applyDisplaySettings, which rebuilds inputs from
    // scratch and compares them with the current ones.
    connect(m_display.get(), &WorkspaceDisplaySettings::changed, this,
            &WorkspacePage::applyDisplaySettings);
}

// Both the sidebar's and the drawer's sync commands come here.
void WorkspacePage::syncNow()
{
    // Until this build can sync, the command says why nothing happens.
    m_toasts.show(QStringLiteral("Sync is not configured or authenticated."),
                  AppToastController::defaultDurationMs, AppToastTone::info);
}

// A temporary SidebarCommands is built for each call and discarded once the filter is set. It
// shares the sidebar controller, so the sidebar follows the change.
void WorkspacePage::showProject(ProjectRepository& projects, const QString& projectId)
{
    // The sidebar's project switch without its reset of the task view.
    SidebarCommands(
        SidebarCommandServices{
            .editor = m_editor,
            .search = m_search,
            .projects = projects,
            .preferences = m_preferences,
            .clipboard = m_plainClipboard,
            .controller = m_sidebarController,
        },
        SidebarScreenCallbacks{
            .rememberPreviousProjectSelection =
                [this](const std::optional<QString>& id) { rememberPreviousProjectSelection(id); },
            .persistViewState = [this] { saveViewState(); },
            .restoreProjectViewState =
                [this](const std::optional<QString>& id) { restoreProjectViewState(id); },
        })
        .setProjectFilterSelection(projectId);
}

void WorkspacePage::applyDisplaySettings()
{
    WorkspacePaneInputs inputs = paneInputsFrom(m_preferences, *m_display);
    // The copy target is carried over from the current inputs rather than reread.
    // rememberPromptTarget updates the pane even when saving the preference failed.
    inputs.promptTarget = m_paneInputs.promptTarget;
    // The pane is updated only when one of its four display fields actually changed.
    if (inputs.showFullPromptByDefault != m_paneInputs.showFullPromptByDefault ||
        inputs.rememberComposerSize != m_paneInputs.rememberComposerSize ||
        inputs.setExecutingOnCopyWhenOpen != m_paneInputs.setExecutingOnCopyWhenOpen ||
        inputs.taskNotesPlacement != m_paneInputs.taskNotesPlacement) {
        m_paneInputs = inputs;
        m_pane->setInputs(inputs);
    }
    const WorkspaceSidebarInputs sidebarInputs = sidebarInputsFrom(*m_display);
    if (sidebarInputs.pinSidebarHeader != m_sidebar->inputs().pinSidebarHeader) {
        // The header's place is the sidebar's structure: a new sidebar takes over, and the
        // controller carries groups, offset and reveals across.
        auto* replacement = new WorkspaceSidebar(*m_sidebarServices, sidebarInputs, m_theme, this);
        // replaceWidget hands back the old widget's layout item, which the caller owns and deletes
        // here. The old sidebar widget is deleted on the next line.
        delete layout()->replaceWidget(m_sidebar, replacement);
        delete m_sidebar;
        m_sidebar = replacement;
    } else {
        m_sidebar->setInputs(sidebarInputs);
    }
    m_sidebar->setFixedWidth(sidebarWidthFor(m_display->leftPaneWidth()));
    // A collapsed left pane hides the sidebar, but its width is still kept up to date.
    m_sidebar->setVisible(!m_display->isLeftPaneCollapsed());
}

void WorkspacePage::openSavedOrLatestTask()
{
    // A failure leaves the pane on its "Select a task" state.
    try {
        m_viewState->restore();
        const WorkspaceViewStateBundle& bundle = m_viewState->bundle();
        // An editor that is already initialised, or is initialising, keeps its own project filter.
        if (!m_editor.isInitialized() && !m_editor.isInitializing()) {
            // A bundle saved with all projects wins over an older single-project choice.
            std::optional<QString> startupProject = bundle.selectedProjectId;
            // The older single-project preference is used only when the bundle has no selected
            // project and no per-project states at all.
            if (!startupProject && bundle.projectStatesByScopeKey.isEmpty())
                startupProject =
                    m_preferences.string(sidebar_preferences::selectedProjectFilterKey);
            m_editor.setProjectFilter(startupProject);
            m_editor.initialize();
        }
        const std::optional<QString> project = m_editor.projectFilterId();
        m_search.setProjectFilter(project);
        m_previousProjectSelection = bundle.previousSelectedProjectId;
        // With no project filter in use, a stale single-project preference is removed, so it
        // cannot override the bundle on a later start.
        if (!project)
            m_preferences.remove(sidebar_preferences::selectedProjectFilterKey);
        restoreProjectViewState(project);
    } catch (...) {
        AppLogger::instance().error(QStringLiteral("workspace could not open the saved task"),
                                    LogCategory::storage, {},
                                    errorLogValue(std::current_exception()));
    }
}

// Without saved state for this project, the sidebar, search filter and pane keep what they have.
void WorkspacePage::restoreProjectViewState(const std::optional<QString>& projectId)
{
    const std::optional<WorkspaceProjectViewState> saved =
        m_viewState->bundle().stateForProject(projectId);
    if (!saved)
        return;
    m_sidebarController.restoreViewState(saved->sidebar);
    // A query that is only whitespace counts as not searching. For example, "  " selects the
    // normal quick actions' status filter.
    const bool searching = !saved->search.query.trimmed().isEmpty();
    m_search.setConversationStatusFilter(searching
                                             ? saved->sidebar.searchQuickActions.statusFilter()
                                             : saved->sidebar.normalQuickActions.statusFilter());
    // The task is selected before the pane controller restores the rest of its state from the same
    // saved pane.
    restorePaneSelection(projectId, saved->pane);
    m_paneController.restoreViewState(saved->pane);
}

// reset clears the view only when some task is selected, so an empty selection stays untouched.
void WorkspacePage::restorePaneSelection(const std::optional<QString>& projectId,
                                         const WorkspacePaneViewState& pane)
{
    const auto reset = [this] {
        if (m_editor.selectedConversationId())
            m_editor.resetSelectedConversationView();
    };
    if (!pane.selectedConversationId)
        return reset();
    const std::optional<Conversation> task = m_conversations.getById(*pane.selectedConversationId);
    // A task that no longer exists, or belongs to another project, is not reopened. With no
    // project filter, any existing task is accepted.
    if (!task || (projectId && task->projectId != *projectId))
        return reset();
    m_editor.selectConversation(*pane.selectedConversationId, pane.selectedDialogId);
}

// Switching to the same project leaves the remembered one alone. Otherwise, the outgoing filter is
// the one remembered.
void WorkspacePage::rememberPreviousProjectSelection(const std::optional<QString>& projectId)
{
    if (m_editor.projectFilterId() != projectId)
        m_previousProjectSelection = m_editor.projectFilterId();
}

// The target is normalized before it is stored, so the stored name and the pane's inputs hold the
// same value.
void WorkspacePage::rememberPromptTarget(PromptTarget target)
{
    const PromptTarget normalized = normalizedTarget(target);
    // A failed write is logged as a warning, and the pane is still updated below.
    if (!m_preferences.setString(lastPromptTargetKey, toStorageName(normalized))) {
        AppLogger::instance().warning(QStringLiteral("copy target could not be remembered"),
                                      LogCategory::storage);
    }
    WorkspacePaneInputs inputs = m_paneInputs;
    inputs.promptTarget = normalized;
    // The pane is told only when the normalized target differs from the one it already has.
    if (inputs.promptTarget != m_paneInputs.promptTarget) {
        m_paneInputs = inputs;
        m_pane->setInputs(inputs);
    }
}

void WorkspacePage::didChangeAppLifecycleState(AppLifecycleState state)
{
    // Every state other than resumed triggers a save.
    if (state != AppLifecycleState::resumed)
        saveViewState();
}

void WorkspacePage::saveViewState()
{
    // Before the editor is initialised, nothing is saved, so an unopened workspace does not
    // overwrite the saved bundle.
    if (!m_editor.isInitialized())
        return;
    std::optional<QString> dialogId;
    if (const auto& context = m_editor.editorContext())
        dialogId = context->dialogId;
    const std::optional<QString> project = m_editor.projectFilterId();
    const WorkspaceViewStateBundle& bundle = m_viewState->bundle();
    // The project's existing saved state is kept as the base. Its pane part is replaced with the
    // current capture, and its sidebar part is replaced just below.
    WorkspaceProjectViewState scope = bundle.stateForProject(project)
                                          .value_or(WorkspaceProjectViewState{})
                                          .withPane(m_paneController.captureViewState(
                                              m_editor.selectedConversationId(), dialogId));
    scope.sidebar = m_sidebarController.captureViewState();
    try {
        // The bundle records the current and previous project, then is updated and flushed.
        // Failures from either step are logged instead of being thrown to the caller.
        m_viewState->update(bundle
                                .copyWith({.selectedProjectId = project,
                                           .previousSelectedProjectId = m_previousProjectSelection})
                                .withProjectState(project, scope));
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
    // Disposal comes last, after the views it records for are gone.
    m_viewState->dispose();
}

// m_theme is stored first, because the drawer's theme lambda reads it rather than receiving the
// new theme directly.
void WorkspacePage::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    m_pane->setTheme(theme);
    m_sidebar->setTheme(theme);
    m_shortcutsOverlay->setTheme(theme);
}

} // namespace vellora
