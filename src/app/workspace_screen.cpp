/*
 * Hosts the workspace as one widget: the sidebar and task pane, a kanban board, notepad mode, the
 * quick search bar, the shortcut guide, a loading indicator, the navigation drawer, sync notices
 * and a progress overlay. The constructor builds the view-state controllers over preference stores
 * and restores the saved project and task while the editor holds prompt opening. It then builds
 * the command helpers, views and drawer in an order fixed by what each one reaches. placeViews is
 * the single layout routine; resizes, controller layout changes, presentation-mode changes and
 * display-setting changes all run it, and it picks the board, notepad mode or the workspace. Views
 * removed while one of their own events may still be running are retired through deleteLater and
 * tracked so that the destructor can still delete them.
 */
#include "workspace_screen.h"

#include "app_command_toasts.h"
#include "app_error_routing.h"
#include "app_scope.h"
#include "app_toast_controller.h"
#include "kanban_board_frame.h"
#include "library_account_release.h"
#include "storage_scope.h"
#include "sync_account_pages.h"
#include "workspace_cloud_commands.h"
#include "workspace_data_operations.h"
#include "workspace_notepad_shortcuts.h"
#include "workspace_scope.h"
#include "workspace_shortcuts.h"
#include "workspace_sync_notices.h"

#include "app/background/app_background_image_controller.h"
#include "app/theme/app_theme_controller.h"
#include "application/services/app_data_backup_service.h"
#include "application/services/app_data_import_service.h"
#include "application/services/auth_session_manager.h"
#include "application/services/conversation_editor_service.h"
#include "application/services/legal_cloud_access_controller.h"
#include "application/services/library_access_controller.h"
#include "application/services/search_runner.h"
#include "application/services/sync_conflict_service.h"
#include "application/services/update_notification_controller.h"
#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_highlight_service.h"
#include "application/services/workspace_search_service.h"
#include "application/services/workspace_view_state_controller.h"
#include "application/sync_orchestration/manual_sync_service.h"
#include "application/sync_orchestration/sync_orchestrator.h"
#include "application/sync_orchestration/sync_resolution_state_controller.h"
#include "build_config.h"
#include "core/logging/app_logger.h"
#include "core/utils/future_watch.h"
#include "infrastructure/clipboard/prompt_clipboard_service.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/media/attachment_download.h"
#include "infrastructure/media/attachment_open_service.h"
#include "infrastructure/media/attachment_path_gateway.h"
#include "infrastructure/preferences/preference_store.h"
#include "infrastructure/preferences/workspace_view_preferences_store.h"
#include "infrastructure/repositories/attachment_repository.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/dialog_repository.h"
#include "infrastructure/repositories/pending_mutation_repository.h"
#include "infrastructure/repositories/project_repository.h"
#include "infrastructure/windowing/app_presentation_mode_controller.h"
#include "presentation/kanban/conversation_kanban_view_preferences_store.h"
#include "presentation/kanban/conversation_kanban_view_state_controller.h"
#include "presentation/notepad/notepad_mode_controller.h"
#include "presentation/notepad/notepad_mode_preferences_store.h"
#include "presentation/screens/legal_documents/legal_documents_flows.h"
#include "presentation/screens/notepad_mode/notepad_mode_entry_button.h"
#include "presentation/screens/notepad_mode/notepad_mode_screen.h"
#include "presentation/screens/workspace_drawer/pending_sync_count_badge.h"
#include "presentation/screens/workspace_drawer/workspace_drawer_host.h"
#include "presentation/screens/workspace_pane/delete_confirmation_dialog.h"
#include "presentation/screens/workspace_pane/workspace_pane.h"
#include "presentation/screens/workspace_quick_search/quick_search_overlay.h"
#include "presentation/screens/workspace_screen/account_deletion_command.h"
#include "presentation/screens/workspace_screen/account_deletion_dialogs.h"
#include "presentation/screens/workspace_screen/data_operation_progress_overlay.h"
#include "presentation/screens/workspace_screen/desktop_left_pane_toggle_handle.h"
#include "presentation/screens/workspace_screen/snapshot_fade.h"
#include "presentation/screens/workspace_screen/sync_repair_dialog.h"
#include "presentation/screens/workspace_screen/workspace_backup_commands.h"
#include "presentation/screens/workspace_screen/workspace_library_resolution.h"
#include "presentation/screens/workspace_screen/workspace_screen_layout.h"
#include "presentation/screens/workspace_screen/workspace_sync_command.h"
#include "presentation/screens/workspace_screen/workspace_sync_status.h"
#include "presentation/screens/workspace_sidebar/sidebar_commands.h"
#include "presentation/screens/workspace_sidebar/status_filter_picker.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar.h"
#include "presentation/shortcuts/qt_shortcut_key_event.h"
#include "presentation/shortcuts/workspace_shortcuts_overlay.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/widgets/after_first_frame_step.h"
#include "presentation/widgets/anchored_dropdown_menu.h"
#include "presentation/widgets/app_page_navigator.h"
#include "presentation/widgets/circular_progress_indicator.h"

#include <QApplication>
#include <QFuture>
#include <QTimer>

namespace vellora {

namespace {

// Sets both the indicator's size and the centring offset in placeViews, which moves it up and left
// by half of it (16 px), so it sits in the middle of the screen.
constexpr int loadingDiameter = 32;
// Stroke width handed to the indicator, in the same units as the diameter.
constexpr double loadingStrokeWidth = 2.4;

// The guide asks for the active view's bindings each time it shows.
WorkspaceShortcutsOverlay::BindingsSource guideBindingsOf(const WorkspaceShortcuts& shortcuts)
{
    // Captures the shortcuts by reference, so they must outlive the guide; the destructor deletes
    // the guide before it resets m_shortcuts.
    return [&shortcuts] {
        return shortcuts.activeBindings();
    };
}

// Any placement other than DisplayNotesPlacement::first maps to TaskNotesPlacement::last.
TaskNotesPlacement taskNotesPlacementOf(const WorkspaceDisplaySettings& display)
{
    return display.notesPlacement() == DisplayNotesPlacement::first ? TaskNotesPlacement::first
                                                                    : TaskNotesPlacement::last;
}

} // namespace

// The initialiser lambdas that reach m_paneController or m_drawer only run later. The drawer
// commands need m_drawer, which exists only after buildDrawer, and key routing starts after that.
WorkspaceScreen::WorkspaceScreen(AppScope& app, WorkspaceScope& workspace,
                                 const AppThemeData& theme, std::function<void()> reloadLocalData,
                                 QWidget* parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_app(app)
    , m_reloadLocalData(std::move(reloadLocalData))
    , m_theme(theme)
    , m_toasts(app.toastController())
    , m_preferences(app.preferences())
    , m_display(std::make_unique<WorkspaceDisplaySettings>(
          app.preferences(),
          [&editor = workspace.editor()](bool on) { editor.setBumpAutosaveActivity(on); }))
    , m_editor(workspace.editor())
    , m_search(workspace.searchService())
    , m_newTaskResolver([this] { return m_paneController.hasComposerFocus(); },
                        [this] { m_paneController.revealAndFocusComposer(); })
    , m_viewStore(
          std::make_unique<SharedPreferencesWorkspaceViewPreferencesStore>(app.preferences()))
    , m_viewState(std::make_unique<WorkspaceViewStateController>(*m_viewStore, app.clock()))
    , m_kanbanStore(std::make_unique<SharedPreferencesConversationKanbanViewPreferencesStore>(
          app.preferences()))
    , m_kanbanViewState(
          std::make_unique<ConversationKanbanViewStateController>(*m_kanbanStore, app.clock()))
    , m_quickSearch(std::make_unique<WorkspaceQuickSearchService>())
    , m_searchHighlights(std::make_unique<WorkspaceSearchHighlightService>(
          workspace.searchService(), *m_quickSearch))
    , m_notepadStore(std::make_unique<SharedPreferencesNotepadModePreferencesStore>(
          app.preferences(),
          SharedPreferencesNotepadModePreferencesStore::openTabsStorageKeyForNamespace(
              QString::fromUtf8(build::keyNamespace))))
    , m_notepad(std::make_unique<NotepadModeController>(*m_notepadStore, app.clock()))
    , m_notepadScreenController(std::make_unique<NotepadModeScreenController>())
    , m_controller(std::make_unique<WorkspaceScreenController>(
          WorkspaceScreenServices{
              .editor = m_editor,
              .search = m_search,
              .quickSearch = *m_quickSearch,
              .conversations = workspace.conversations(),
              .dialogs = workspace.dialogs(),
              .projects = workspace.projects(),
              .preferences = app.preferences(),
              .viewState = *m_viewState,
              .display = *m_display,
              .sidebar = m_sidebarController,
              .pane = m_paneController,
              .viewStateStorageKey =
                  static_cast<SharedPreferencesWorkspaceViewPreferencesStore&>(*m_viewStore)
                      .storageKey(),
              .kanbanViewState = m_kanbanViewState.get(),
              .presentationMode = &app.presentationModeController(),
              .notepad = m_notepad.get(),
              .notepadScreen = m_notepadScreenController.get(),
          },
          static_cast<WorkspaceScreenHost&>(*this)))
    , m_shortcuts(std::make_unique<WorkspaceShortcuts>(
          *this, *m_controller, m_paneController, m_sidebarController, app.clock(),
          WorkspaceShortcuts::DrawerCommands{
              .openNavigationDrawer = [this] { m_drawer->open(); },
              .openThemeMenu = [this] { m_drawer->openThemeMenu(); },
              .openBackgroundImageMenu = [this] { m_drawer->openBackgroundImageMenu(); },
          }))
    , m_notepadShortcuts(
          std::make_unique<WorkspaceNotepadShortcuts>(WorkspaceNotepadShortcutServices{
              .app = app,
              .workspace = workspace,
              .editor = m_editor,
              .controller = *m_controller,
              .display = *m_display,
              .toasts = m_toasts,
              .clipboard = m_plainClipboard,
              .theme = m_theme,
              .reportFailure = [this](const QString& what) { reportCommandFailure(what); },
          }))
{
    // The callbacks keep references to the board controller and the screen controller, both
    // members that outlive m_shortcuts.
    m_shortcuts->setKanbanCallbacks(kanbanShortcutCallbacks());
    setObjectName(QStringLiteral("workspaceScreen"));
    // Loads notepad mode's saved state before the controller, which is given m_notepad, restores
    // the workspace and before the first placeViews asks whether notepad mode is on.
    m_notepad->restore();
    // Both targets are members of the screen, and the destructor resets m_shortcuts before
    // anything else is torn down, so these pointers stay valid while the shortcuts exist.
    m_shortcuts->setNotepadTargets(m_notepadScreenController.get(),
                                   &m_notepadStatusFilterPickerController);
    // Before the pane and the sidebar exist, so that they start on the saved project and task
    // with their saved look. A failure leaves the pane on its "Select a task" state. The task's
    // prompt, whose text may be megabytes, opens after the first frame (or before any input).
    m_editor.setHoldsPromptOpening(true);
    try {
        m_controller->restoreProjectFilterAndInitialize();
    } catch (...) {
        AppLogger::instance().error(QStringLiteral("workspace could not open the saved task"),
                                    LogCategory::storage, {},
                                    errorLogValue(std::current_exception()));
    }
    // Runs whether the restore finished or threw, because the handler above swallows every
    // exception; a prompt the editor held meanwhile is opened by m_openHeldPrompt further down.
    m_editor.setHoldsPromptOpening(false);
    // Comes first: sidebarInputs, called for the sidebar below, reaches the sync command in
    // m_cloudCommands on a narrow screen. Its backup and progress-label callbacks reach
    // m_dataOperations, which buildDataOperations creates later, so they may only run after the
    // constructor has reached that call.
    buildCloudCommands(app, workspace);
    // Needs m_shortcuts for the key bindings it hands to the pane, and m_controller for the prompt
    // target in paneInputs; both are built in the initialiser list.
    buildPane(app, workspace);
    // Kept in a member because the sidebar only borrows these services. applyDisplaySettings
    // builds a new sidebar over the same object, and showProject reuses its callbacks.
    buildSidebarServices(app, workspace);
    m_sidebar = new WorkspaceSidebar(*m_sidebarServices, sidebarInputs(), theme, this);
    // Fades out the view that a narrow layout stops showing when it switches between the sidebar
    // and the pane.
    m_narrowFade = new SnapshotFade(app.clock(), this);
    m_leftPaneHandle = new DesktopLeftPaneToggleHandle(app.clock(), this);
    m_leftPaneHandle->setTheme(theme);
    // The handle only asks the controller to toggle; the collapsed state shown comes from
    // m_display on the next placeViews.
    connect(m_leftPaneHandle, &QAbstractButton::clicked, m_controller.get(),
            &WorkspaceScreenController::toggleDesktopLeftPaneCollapsed);
    m_notepadEntry = new NotepadModeEntryButton(app.clock(), this);
    m_notepadEntry->setTheme(theme);
    // reportCommandFailure logs std::current_exception(), so it is called from inside the handler,
    // where that still names the thrown exception.
    connect(m_notepadEntry, &QAbstractButton::clicked, this, [this] {
        try {
            m_controller->enterNotepadMode();
        } catch (...) {
            reportCommandFailure(QStringLiteral("Notepad mode could not be opened."));
        }
    });
    // Switching presentation mode can swap the board, notepad mode and the workspace, so the whole
    // layout is placed again.
    connect(&app.presentationModeController(), &AppPresentationModeController::changed, this,
            &WorkspaceScreen::placeViews);
    m_loading =
        new CircularProgressIndicator(app.clock(), loadingDiameter, loadingStrokeWidth, this);
    // Takes the theme's primary colour; setTheme applies it again on a theme change.
    m_loading->setColor(QColor::fromRgba(theme.colorScheme.primary));
    // Over the views, below the guide.
    m_quickSearchBar = new QuickSearchOverlay(
        *m_quickSearch, app.clock(), [this] { m_quickSearch->close(); }, theme, this);
    // Over everything the screen shows.
    m_shortcutsOverlay = new WorkspaceShortcutsOverlay(
        m_shortcuts->overlayController(), guideBindingsOf(*m_shortcuts), m_shortcuts->guideTitle(),
        app.clock(), this);
    // The guide also gets its theme from setTheme whenever the theme changes.
    m_shortcutsOverlay->setTheme(theme);
    // Needs m_commandToasts from buildCloudCommands. It also sets m_progressOverlay, which
    // resizeEvent, setTheme and the sync notices read.
    buildDataOperations(app, workspace);
    // Built after the cloud commands, data operations and sync notices, since its callbacks reach
    // all of them.
    buildDrawer(app, workspace);
    // The banner is placed only once the views it sits among exist; resizeEvent refits it
    // afterwards.
    m_syncNotices->placeBanner();
    // Connected after the drawer exists, because the handler dereferences m_drawer.
    connect(m_syncAlerts, &SyncAlertFlag::changed, this, [this] { m_drawer->updateSyncAlerts(); });
    // Whether the drawer offers "Sync alerts"; not waited for.
    m_syncAlerts->refresh();
    // Last of the wiring: once keys are routed, a shortcut may open the drawer or its menus, and
    // everything those commands reach is built by now.
    m_shortcuts->startRouting();
    connect(m_display.get(), &WorkspaceDisplaySettings::changed, this,
            &WorkspaceScreen::applyDisplaySettings);
    connect(m_controller.get(), &WorkspaceScreenController::layoutChanged, this,
            &WorkspaceScreen::placeViews);
    // Keeps the last widget inside the screen that took focus, for focusMainScope; the destructor
    // disconnects this before the views go.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { rememberFocus(now); });
    // The first placement; earlier resize events found no sidebar and placed nothing.
    placeViews();
    // A step object is created only when the editor held a prompt back during the restore. It is
    // kept as a member so the destructor can drop it before any view goes.
    if (m_editor.hasHeldPrompt())
        m_openHeldPrompt = std::make_unique<AfterFirstFrameStep>(*this, [this] {
            try {
                m_editor.openHeldPrompt();
            } catch (...) {
                AppLogger::instance().error(
                    QStringLiteral("workspace could not open the task's prompt"),
                    LogCategory::storage, {}, errorLogValue(std::current_exception()));
            }
        });
    // Started without waiting: the board takes the stored layout unless it changed it first.
    afterNextFrame([this] {
        try {
            // The board is refreshed only when the restore reports that it applied a stored layout
            // and a board is actually built. Through afterNextFrame, the call is dropped if the
            // screen is destroyed first.
            if (m_controller->restoreKanbanViewState() && m_kanbanFrame)
                m_kanbanFrame->refresh();
        } catch (...) {
            // Failure keeps the board on whatever layout it already has; it is only logged.
            AppLogger::instance().error(QStringLiteral("kanban board layout could not be read"),
                                        LogCategory::storage, {},
                                        errorLogValue(std::current_exception()));
        }
    });
}

// Every lambda holds references to members of the screen, so the shortcuts must not call them
// after the screen is gone; the destructor resets m_shortcuts first.
KanbanViewShortcutCallbacks WorkspaceScreen::kanbanShortcutCallbacks()
{
    ConversationKanbanBoardController& board = m_kanbanBoardController;
    WorkspaceScreenController& screen = *m_controller;
    return {
        .isSearchFieldFocused = [&board] { return board.isSearchFieldFocused(); },
        .closeBoard = [&screen] { screen.closeKanbanBoard(); },
        .focusSearchField = [&board] { board.focusSearchField(); },
        .toggleGroupingMode = [&board] { board.toggleGroupingMode(); },
        .toggleOrderMode = [&board] { board.toggleOrderMode(); },
        .toggleStatusFilterMenu = [&board] { board.toggleStatusFilterMenu(); },
        .toggleProjectMenu = [&board] { board.toggleProjectMenu(); },
        .selectPreviousProject =
            [this, &screen] {
                // Only std::exception is caught here: its text goes to the log and to an error
                // toast, and any other throw leaves the callback.
                try {
                    screen.selectPreviousProject();
                } catch (const std::exception& error) {
                    AppLogger::instance().error(QStringLiteral("kanban project switch failed"),
                                                LogCategory::app, {}, LogValue(error));
                    // The toast shows the exception's own message, read as UTF-8.
                    m_toasts.show(QString::fromUtf8(error.what()),
                                  AppToastController::defaultDurationMs, AppToastTone::error);
                }
            },
        .expandAllGroups = [&board] { board.expandAllGroups(); },
        .collapseAllGroups = [&board] { board.collapseAllGroups(); },
    };
}

// Hides the view at once but deletes it on a later event-loop turn, so a handler still running
// inside it, such as a click on one of its cards, can return first.
void WorkspaceScreen::retire(QWidget* view)
{
    view->hide();
    view->deleteLater();
    // QPointer turns null once Qt has deleted a view, so the list is pruned of finished deletions
    // before each append and holds only views whose deletion is still pending.
    std::erase_if(m_retiredViews, [](const QPointer<QWidget>& gone) { return gone.isNull(); });
    // The destructor deletes whatever is still listed, in case the screen goes before the deferred
    // deletions run.
    m_retiredViews.emplace_back(view);
}

// The board is shown only while the controller is ready and its presentation is kanban; otherwise
// any built board is retired.
void WorkspaceScreen::placeKanbanBoard()
{
    // Notepad mode entered from the board covers it; leaving brings the board back.
    const bool shows =
        m_controller->isReady() && m_controller->presentation() == WorkspacePresentation::kanban;
    if (!shows) {
        // Built afresh at every opening: the board keeps nothing beyond one visit. It goes
        // after the event that closed it, which may be a click on one of its own cards.
        if (m_kanbanFrame)
            retire(std::exchange(m_kanbanFrame, nullptr));
        return;
    }
    // Built once per visit and reused by every placeViews call until the board is left.
    if (!m_kanbanFrame) {
        m_kanbanFrame = new KanbanBoardFrame(
            KanbanBoardFrameServices{
                .screen = *m_controller,
                .editor = m_editor,
                .conversations = m_workspace.conversations(),
                .projects = m_workspace.projects(),
                .viewState = *m_kanbanViewState,
                .boardController = m_kanbanBoardController,
                .clock = m_app.clock(),
                .statusColors = &m_app.statusColorSettingsController(),
                .showError =
                    [&toasts = m_toasts](const QString& message) {
                        // Board errors become error toasts with the default duration.
                        toasts.show(message, AppToastController::defaultDurationMs,
                                    AppToastTone::error);
                    },
            },
            m_theme, this);
        // Over the workspace, under the quick search bar and the shortcut guide.
        m_kanbanFrame->stackUnder(m_quickSearchBar);
        // Shown once, when it is built; every later call only updates its geometry.
        m_kanbanFrame->show();
    }
    // Runs on every placement, so the board follows each resize of the screen.
    m_kanbanFrame->setGeometry(rect());
}

// Gives the pane its services as callbacks and references; the pane never reaches the screen
// directly, only the controller and the toast controller.
void WorkspaceScreen::buildPane(AppScope& app, WorkspaceScope& workspace)
{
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
                    // Maps the pane's copy tone onto a toast tone and uses the default duration.
                    toasts.show(message, AppToastController::defaultDurationMs,
                                appToastToneOf(tone));
                },
            .onPromptTargetChanged =
                [this](PromptTarget target) { m_controller->setPromptTarget(target); },
            .controller = &m_paneController,
            .attachmentImportActivity = &workspace.attachmentImportActivity(),
            .versions = &workspace.dialogVersions(),
            .versionClipboard = &m_plainClipboard,
            .snippets = &workspace.snippets(),
            .resolveAttachmentFile =
                [layout = workspace.storage().layout()](const QString& storedPath) {
                    // Turns the attachment's stored path into a readable file through the storage
                    // layout captured when the pane was built.
                    return resolveReadableAttachmentPath(layout, storedPath);
                },
            .downloadAttachment =
                [layout = workspace.storage().layout()](
                    const QString& fileName, const QString& storedPath, AttachmentCopyGate& gate) {
                    // The gate is passed on as a pointer, which the download receives together
                    // with the platform's directories.
                    return downloadStoredAttachment(fileName, layout, storedPath,
                                                    currentPlatformDirectories(), &gate);
                },
            .showTimedToast =
                [&toasts](const QString& message, PromptCopyToastTone tone, int durationMs) {
                    // Same as showToast, but the pane picks the duration.
                    toasts.show(message, durationMs, appToastToneOf(tone));
                },
            .globalShortcutBindings = m_shortcuts->globalBindings(),
            .composerOverrideShortcutBindings = m_shortcuts->composerOverrideBindings(),
            .isScreenShortcut =
                [shortcuts = m_shortcuts.get()](const ShortcutKeyEvent& key) {
                    // Lets the pane leave keys that the screen's shortcuts handle to the screen.
                    return shortcuts->isScreenShortcut(key);
                },
            .projects = &workspace.projects(),
        },
        paneInputs(), m_theme, this);
    // Only the narrow layout shows the back button (see paneInputs), which returns to the task
    // list.
    connect(m_pane, &WorkspacePane::backRequested, m_controller.get(),
            &WorkspaceScreenController::returnToMobileConversationList);
    connect(m_pane, &WorkspacePane::openAttachmentRequested, this,
            [this, &service = workspace.attachmentOpenService(), &toasts](const Attachment& row) {
                // The service opens the attachment itself, with the screen as parent; the screen
                // only shows the message the outcome may carry.
                const AttachmentOpenOutcome outcome = service.openAttachment(
                    this,
                    AttachmentDescriptor{row.originalFilename, row.storagePath, row.mimeType});
                // An outcome without a message shows nothing.
                if (outcome.message)
                    toasts.show(*outcome.message, AppToastController::defaultDurationMs,
                                AppToastTone::info);
            });
}

// Stored on the heap so that the sidebar rebuilt in applyDisplaySettings and the SidebarCommands
// built in showProject share one set of services and callbacks.
void WorkspaceScreen::buildSidebarServices(AppScope& app, WorkspaceScope& workspace)
{
    // The lambdas below capture this reference and the screen controller by reference, so they
    // must not run after the screen is gone.
    AppToastController& toasts = app.toastController();
    WorkspaceScreenController& screen = *m_controller;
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
            // Each runner gets its own worker over the storage scope's database.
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
                    [&screen](const std::optional<QString>& projectId) {
                        // Forwarded so the controller can offer the previous project again.
                        screen.rememberPreviousProjectSelection(projectId);
                    },
                // A failed write must not leave a switch half done; it is logged.
                .persistViewState = [&screen] { screen.persistWorkspaceViewStateBestEffort(); },
                .restoreProjectViewState =
                    [&screen](const std::optional<QString>& projectId) {
                        // Forwarded to the controller, which restores the view state saved for
                        // that project.
                        screen.restoreProjectViewState(projectId);
                    },
                // A task the flow selected has sent the focus to the composer already; the
                // scope would take it back to where it was before the dialog.
                .restoreMainShortcutFocus =
                    [this] {
                        // The focus is checked on the next event-loop turn, after the dialog has
                        // finished handing it back.
                        afterNextFrame([this] {
                            if (!m_paneController.hasComposerFocus())
                                focusMainScope();
                        });
                    },
                .preserveNavigationHistory =
                    [&screen] { screen.preserveConversationNavigationHistory(); },
                // Only the narrow layout brings the pane in.
                .conversationOpened =
                    [this, &screen] {
                        // The wide layout already shows the pane next to the sidebar.
                        if (!isWideLayout())
                            screen.showWorkspaceInNarrowLayout();
                    },
                .revealComposer =
                    [this, &screen] {
                        // The composer is focused in both layouts, and only the narrow one also
                        // switches from the list to the pane.
                        m_paneController.revealAndFocusComposer();
                        if (!isWideLayout())
                            screen.showWorkspaceInNarrowLayout();
                    },
                .syncNow = [this] { syncNow(); },
                .openNavigationDrawer = [this] { m_drawer->open(); },
                .openKanbanBoard = [&screen] { screen.openKanbanBoard(); },
                .runProjectSwitch =
                    [&screen](std::function<void()> change) {
                        // The controller runs the change as part of a project switch.
                        screen.runProjectSwitch(std::move(change));
                    },
            },
    });
}

// The drawer borrows everything through these services; isShown is left empty.
void WorkspaceScreen::buildDrawer(AppScope& app, WorkspaceScope& workspace)
{
    m_drawer = std::make_unique<WorkspaceDrawerHost>(WorkspaceDrawerHostServices{
        .screen = *this,
        .toasts = app.commandToasts(),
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
                // Lists the storage scope's directories each time the drawer asks.
                return directories.listDirectories();
            },
        .backupData = [this] { m_dataOperations->backupCommands().backupData(); },
        .importBackup = [this] { m_dataOperations->backupCommands().importBackup(); },
        .syncNow = [this] { syncNow(); },
        .openSyncAccount =
            [this, &storage = workspace.storage()] {
                // Opens the sync account screen in its login mode over this screen.
                openSyncAccountScreen(*this, storage, SyncAccountInitialMode::login);
            },
        .requestAccountDeletion = [this] { m_cloudCommands->accountDeletion().run(); },
        .makeSyncNowBadge = [this, &pending = workspace.pendingMutations()]() -> QWidget* {
            // Builds a new badge on each call, fed by a watch of the pending outbox mutation
            // count.
            return new PendingSyncCountBadge(pending.watchPendingOutboxMutationCount(), m_theme);
        },
        .opened = [this] { m_syncAlerts->refresh(); },
        .hasSyncAlerts = [this] { return m_syncAlerts->hasVisibleAlerts(); },
        .openSyncAlerts = [this] { m_syncNotices->openAlerts(); },
        .projectScreen =
            {
                .isShown = {},
                .forgetPreviousProject =
                    [this](const QString& projectId) {
                        // Forwarded to the controller, which drops that project as the previous
                        // one.
                        m_controller->forgetPreviousProject(projectId);
                    },
                .showProject = [this, &projects = workspace.projects()](
                                   const QString& projectId) { showProject(projects, projectId); },
            },
    });
}

// Pull-to-sync is offered only in the narrow layout; in the wide one onPullToSync stays empty, and
// placeViews uses that to see when the inputs are stale.
WorkspaceSidebarInputs WorkspaceScreen::sidebarInputs() const
{
    WorkspaceSidebarInputs inputs;
    inputs.showConversationDescriptions =
        m_display->value(DisplaySwitch::showConversationDescriptions);
    inputs.showStatusSeparators = m_display->value(DisplaySwitch::statusSeparatorVisibility);
    inputs.showPrioritySeparators = m_display->value(DisplaySwitch::prioritySeparatorVisibility);
    inputs.pinSidebarHeader = m_display->value(DisplaySwitch::pinSidebarHeader);
    if (!isWideLayout()) {
        // Keeps a pointer to the sync command, which lives as long as m_cloudCommands.
        inputs.onPullToSync = [command = &m_cloudCommands->syncCommand()] {
            command->run();
            // The run is not awaited: the returned future is already finished, so the pull gesture
            // ends at once.
            return QtFuture::makeReadyFuture();
        };
    }
    return inputs;
}

// Collects the pane's inputs from the layout, the controller and the display switches; placeViews
// compares them with the pane's current ones.
WorkspacePaneInputs WorkspaceScreen::paneInputs() const
{
    WorkspacePaneInputs inputs;
    inputs.showsBackButton = !isWideLayout();
    inputs.promptTarget = m_controller->promptTarget();
    inputs.showFullPromptByDefault = m_display->value(DisplaySwitch::showFullPromptByDefault);
    inputs.rememberComposerSize = m_display->value(DisplaySwitch::rememberComposerSize);
    inputs.setExecutingOnCopyWhenOpen = m_display->value(DisplaySwitch::setExecutingOnCopyWhenOpen);
    inputs.taskNotesPlacement = taskNotesPlacementOf(*m_display);
    return inputs;
}

// --- WorkspaceScreenHost ---------------------------------------------------------------------

bool WorkspaceScreen::isScreenShown() const
{
    // Shown means visible in Qt's sense, so every ancestor widget counts too.
    return isVisible();
}

bool WorkspaceScreen::isWideLayout() const
{
    // The layout depends only on the screen's current width.
    return isWideWorkspaceWidth(width());
}

void WorkspaceScreen::afterNextFrame(std::function<void()> step)
{
    // A zero-delay single shot runs the step on a later event-loop turn; because the screen is its
    // context object, Qt drops the step if the screen is destroyed first.
    QTimer::singleShot(0, this, std::move(step));
}

void WorkspaceScreen::focusMainScope()
{
    // The remembered widget gets focus back only while it still exists and is visible and enabled;
    // otherwise the screen itself takes focus.
    if (m_lastFocus && m_lastFocus->isVisible() && m_lastFocus->isEnabled())
        m_lastFocus->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void WorkspaceScreen::focusQuickSearchField()
{
    // The field belongs to the quick search bar, which the screen owns.
    m_quickSearchBar->focusField();
}

void WorkspaceScreen::rememberFocus(QWidget* now)
{
    // Null focus, or focus moving outside the screen, keeps the previous widget.
    if (now && (now == this || isAncestorOf(now)))
        m_lastFocus = now;
}

// --- layout ----------------------------------------------------------------------------------

void WorkspaceScreen::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first, then the layout is placed again for the new size.
    QWidget::resizeEvent(event);
    placeViews();
    // The progress overlay covers the whole screen and is absent only until buildDataOperations
    // has run.
    if (m_progressOverlay)
        m_progressOverlay->setGeometry(rect());
    if (m_syncNotices)
        m_syncNotices->fitBanner();
}

void WorkspaceScreen::placeViews()
{
    // A resize or a signal can arrive before the constructor has built the sidebar; nothing is
    // placed until then.
    if (!m_sidebar)
        return;
    // The guide is named after the view whose shortcuts it lists.
    if (const QString title = m_shortcuts->guideTitle(); title != m_shortcutsOverlay->title())
        m_shortcutsOverlay->setContent(guideBindingsOf(*m_shortcuts), title);
    // Runs first, so that m_kanbanFrame already reflects the current presentation when the drawer
    // and the workspace views are decided below.
    placeKanbanBoard();
    // Neither the board nor notepad mode has a drawer: one left open would stay over the board
    // or show through notepad mode's bars, and come back with the workspace.
    if (m_drawer && (m_kanbanFrame || m_controller->isNotepadMode()))
        m_drawer->close();
    // Left for the board as well as for the workspace: nothing of it may live on under either.
    if (!m_controller->isNotepadMode() && m_notepadScreen) {
        // It may be running the command that left: it goes on the next turn.
        retire(std::exchange(m_notepadScreen, nullptr));
    }
    // The spinner shows only while the controller is not ready; placing it while the board is
    // shown and the controller is ready keeps it hidden.
    const bool ready = m_controller->isReady();
    m_loading->setVisible(!ready);
    // Under the board the workspace stays built but hidden, out of the keyboard's reach.
    if (!ready || m_kanbanFrame) {
        // Centres the indicator: for an 800×600 screen, rect().center() is (399, 299), so the
        // indicator's top-left corner goes to (383, 283).
        m_loading->setGeometry(
            QRect(QPoint(0, 0), m_loading->sizeHint())
                .translated(rect().center() - QPoint(loadingDiameter / 2, loadingDiameter / 2)));
        m_sidebar->hide();
        m_pane->hide();
        m_leftPaneHandle->hide();
        // Focus goes to the board only if it is not inside it already; with no focused widget,
        // isAncestorOf(nullptr) is false, so the board takes the focus.
        if (m_kanbanFrame && !m_kanbanFrame->isAncestorOf(QApplication::focusWidget()))
            m_kanbanFrame->setFocus(Qt::OtherFocusReason);
        m_notepadEntry->hide();
        return;
    }
    // Notepad mode returns true when it has taken the screen, so the workspace layout below is
    // skipped.
    if (placeNotepadMode())
        return;
    // The geometry comes from the screen's size, the saved left-pane width and the collapsed
    // switch.
    const bool collapsed = m_display->isLeftPaneCollapsed();
    const WorkspaceScreenGeometry geometry =
        workspaceScreenGeometry(size(), m_display->leftPaneWidth(), collapsed);
    if (geometry.wide) {
        // Forgotten in the wide layout, so that the first narrow placement afterwards does not
        // fade.
        m_narrowShowsPane.reset();
        m_sidebar->setVisible(!collapsed);
        placeSidebar(geometry.sidebar.toRect());
        m_pane->setGeometry(geometry.pane.toRect());
        m_pane->show();
        m_leftPaneHandle->setCollapsed(collapsed);
        m_leftPaneHandle->setPillGeometry(geometry.handle);
        m_leftPaneHandle->show();
    } else {
        const bool showsPane = m_controller->showsPaneInNarrowLayout();
        // Fades only when the previous narrow state is known and differs: moving from the list to
        // the pane fades the sidebar out, and moving back fades the pane out.
        if (m_narrowShowsPane && *m_narrowShowsPane != showsPane) {
            m_narrowFade->fadeOut(showsPane ? static_cast<QWidget&>(*m_sidebar)
                                            : static_cast<QWidget&>(*m_pane));
        }
        m_narrowShowsPane = showsPane;
        placeSidebar(geometry.sidebar.toRect());
        m_pane->setGeometry(geometry.pane.toRect());
        m_sidebar->setVisible(!showsPane);
        m_pane->setVisible(showsPane);
        m_leftPaneHandle->hide();
    }
    const WorkspacePaneInputs pane = paneInputs();
    // Updated only on a change, so an unchanged placement leaves the pane alone.
    if (pane != m_pane->inputs())
        m_pane->setInputs(pane);
    // The sidebar should have a pull callback exactly when the layout is narrow. If having one
    // matches being wide, the inputs are stale: wide with a callback after narrowing back out, or
    // narrow without one, so they are rebuilt.
    const bool pullsToSync = static_cast<bool>(m_sidebar->inputs().onPullToSync);
    if (pullsToSync == geometry.wide)
        m_sidebar->setInputs(sidebarInputs());
}

// Returns true while notepad mode is on or is being left; in both cases the workspace views are
// hidden and placeViews places nothing more.
bool WorkspaceScreen::placeNotepadMode()
{
    const bool notepad = m_controller->isNotepadMode();
    const bool blank = m_controller->isLeavingNotepadMode();
    // Built on entering notepad mode; placeViews retires it once the mode is left.
    if (notepad && !m_notepadScreen)
        buildNotepadScreen(m_workspace);
    if (m_notepadScreen) {
        m_notepadScreen->setReturnLabel(m_controller->notepadReturnLabel());
        m_notepadScreen->setModeTransitioning(m_controller->isSwitchingPresentationMode());
        m_notepadScreen->setGeometry(rect());
        m_notepadScreen->show();
        // Kept under the quick search bar, so the bar stays reachable over notepad mode.
        m_notepadScreen->stackUnder(m_quickSearchBar);
    }
    // Find-in-view searches what notepad mode shows, not the views it stands in for.
    m_sidebar->setFindScopeWithdrawn(m_notepadScreen != nullptr);
    m_pane->setFindScopeWithdrawn(m_notepadScreen != nullptr);
    // While notepad mode is being left, neither branch shows the workspace, which stays hidden
    // until the transition ends.
    if (!notepad && !blank) {
        // The tab hangs at the top centre of the workspace, over it, while no board is shown.
        m_notepadEntry->setVisible(!m_controller->showsKanbanBoard());
        // Disabled during a presentation switch, so a second click cannot start another switch.
        m_notepadEntry->setEnabled(!m_controller->isSwitchingPresentationMode());
        // Centred horizontally at the top edge, at half the screen's width.
        m_notepadEntry->placeTopCentreAt(QPoint(width() / 2, 0));
        m_notepadEntry->raise();
        // Raised after the tab so that the quick search bar stays above it.
        m_quickSearchBar->raise();
        return false;
    }
    m_notepadEntry->hide();
    m_sidebar->hide();
    m_pane->hide();
    m_leftPaneHandle->hide();
    return true;
}

// The callbacks check m_notepadScreen because placeViews may already have retired the screen while
// its deferred deletion, and a running command, are still pending.
void WorkspaceScreen::buildNotepadScreen(WorkspaceScope& workspace)
{
    WorkspaceShortcuts& shortcuts = *m_shortcuts;
    m_notepadScreen = new NotepadModeScreen(
        NotepadModeScreenServices{
            .editor = m_editor,
            .mode = *m_notepad,
            .onExit = [this] { m_controller->leaveNotepadMode(); },
            .onConversationShortcut =
                [this](NotepadConversationShortcutAction action,
                       const ConversationListOrderRecord& record,
                       const std::optional<QRect>& anchor) {
                    // Does nothing once the notepad screen is retired.
                    if (m_notepadScreen)
                        m_notepadShortcuts->runConversationShortcut(*m_notepadScreen, action,
                                                                    record, anchor);
                },
            .onPromptShortcut =
                [this](NotepadPromptShortcutAction action, const QString& dialogId,
                       const std::optional<QRect>& anchor) {
                    if (!m_notepadScreen)
                        return QtFuture::makeReadyFuture();
                    return m_notepadShortcuts->runPromptShortcut(*m_notepadScreen, action, dialogId,
                                                                 anchor);
                },
        },
        NotepadModeScreenViews{
            .clock = m_app.clock(),
            .conversations = workspace.conversations(),
            .dialogs = workspace.dialogs(),
            .quickSearch = *m_quickSearch,
            .shortcutBindings = shortcuts.globalBindings(),
            .isScreenShortcut =
                [&shortcuts](const QKeyEvent& event) {
                    // Converts the Qt key event so it can be tested against the screen's
                    // shortcuts.
                    return shortcuts.isScreenShortcut(shortcutKeyEventFrom(event));
                },
            .statusFilterButton =
                [this](QWidget* parent, const ConversationStatusFilter& filter,
                       std::function<void(const ConversationStatusFilter&)> onChanged) {
                    // A new picker is built for each request and shares one controller,
                    // m_notepadStatusFilterPickerController, with the notepad shortcuts.
                    auto* picker = new ConversationStatusFilterPicker(
                        ConversationStatusFilterPicker::Style::icon, filter,
                        StatusFilterMenuLook{.theme = m_theme}, parent);
                    picker->setObjectName(QStringLiteral("notepadStatusFilterButton"));
                    picker->setController(&m_notepadStatusFilterPickerController);
                    // The picker is the connection's context, so the connection ends when the
                    // picker is deleted.
                    connect(picker, &ConversationStatusFilterPicker::filterChanged, picker,
                            [picker, onChanged = std::move(onChanged)](
                                const ConversationStatusFilter& changed) {
                                // Notepad mode is told first, then the picker shows the chosen
                                // filter.
                                onChanged(changed);
                                picker->setFilter(changed);
                            });
                    // The picker is created with the given parent, which owns it.
                    return picker;
                },
            .reportFailure = [this](const QString& what) { reportCommandFailure(what); },
            .projects = &workspace.projects(),
            .sidebarViewState = [this] { return m_sidebarController.quickActions().snapshot(); },
            .showStatusSeparators =
                [this] { return m_display->value(DisplaySwitch::statusSeparatorVisibility); },
            .statusColors =
                [this] { return StatusColorResolver::of(&m_app.statusColorSettingsController()); },
            // Its own worker and connection, ended with the screen, before the library closes.
            .searchRunner = [scope = &workspace]() -> std::unique_ptr<SearchRunner> {
                // A new runner per call, over the storage scope's database.
                return std::make_unique<WorkerSearchRunner>(scope->storage().database());
            },
        },
        *m_notepadScreenController, m_theme, this);
}

// Logs std::current_exception(), which names the failure only when this is called while a handler
// is active, then shows the same text as an error toast.
void WorkspaceScreen::reportCommandFailure(const QString& what)
{
    AppLogger::instance().error(what, LogCategory::app, {},
                                errorLogValue(std::current_exception()));
    // The user sees the given text, not the exception's message.
    m_toasts.show(what, AppToastController::defaultDurationMs, AppToastTone::error);
}

// The fixed width and the geometry are set together so the sidebar cannot size itself apart from
// the layout.
void WorkspaceScreen::placeSidebar(const QRect& area)
{
    // The sidebar keeps one width of its own; the screen gives it the layout's.
    m_sidebar->setFixedWidth(area.width());
    // Position and height come from the layout's rectangle.
    m_sidebar->setGeometry(area);
}

// Only a change of pinSidebarHeader rebuilds the sidebar; every other switch is applied to the
// current one through setInputs.
void WorkspaceScreen::applyDisplaySettings()
{
    const WorkspaceSidebarInputs inputs = sidebarInputs();
    if (inputs.pinSidebarHeader != m_sidebar->inputs().pinSidebarHeader) {
        // The header's place is the sidebar's structure: a new sidebar takes over, and the
        // controller carries groups, offset and reveals across. The old one hands them over
        // as it goes, so it goes before the new one attaches.
        delete std::exchange(m_sidebar, nullptr);
        // The new sidebar, over the same services, is created after the old one is deleted, so its
        // handover is already done.
        m_sidebar = new WorkspaceSidebar(*m_sidebarServices, inputs, m_theme, this);
        // A newly created sibling would be stacked over the handle, so it is put back under it.
        m_sidebar->stackUnder(m_leftPaneHandle);
        // The old view is gone, so no fade is computed from the previous narrow state.
        m_narrowShowsPane.reset();
    } else {
        m_sidebar->setInputs(inputs);
    }
    // Placed again, so that the new inputs and any new sidebar get their geometry.
    placeViews();
}

// Creates m_commandToasts here, and buildDataOperations needs it later.
void WorkspaceScreen::buildCloudCommands(AppScope& app, WorkspaceScope& workspace)
{
    m_commandToasts = std::make_unique<AppCommandToasts>(m_toasts);
    m_cloudCommands = std::make_unique<WorkspaceCloudCommands>(WorkspaceCloudCommandServices{
        .app = app,
        .workspace = workspace,
        .screen = *this,
        .toasts = *m_commandToasts,
        .theme = m_theme,
        .reloadLocalData = m_reloadLocalData,
        .backupData = [this] { m_dataOperations->backupCommands().backupData(); },
        .setProgressLabel =
            [this](const std::optional<QString>& label) {
                // Reaches m_dataOperations when it is called, so it may only run once that exists.
                m_dataOperations->progressOverlay().setLabel(label);
            },
    });
    // Borrowed from the cloud commands and valid as long as they are.
    m_syncAlerts = &m_cloudCommands->syncAlerts();
    // The notices need the library resolution and the alerts built just above.
    m_syncNotices = std::make_unique<WorkspaceSyncNotices>(WorkspaceSyncNoticeServices{
        .screen = *this,
        .workspace = workspace,
        .toasts = *m_commandToasts,
        .theme = m_theme,
        .libraryResolution = m_cloudCommands->libraryResolution(),
        .alerts = *m_syncAlerts,
        .progressOverlay = [this] { return m_progressOverlay; },
    });
}

// Runs after buildCloudCommands, whose m_commandToasts it dereferences.
void WorkspaceScreen::buildDataOperations(AppScope& app, WorkspaceScope& workspace)
{
    m_dataOperations = std::make_unique<WorkspaceDataOperations>(WorkspaceDataOperationServices{
        .clock = app.clock(),
        .storage = workspace.storage(),
        .screen = *this,
        .toasts = *m_commandToasts,
        .theme = m_theme,
        .reloadLocalData = m_reloadLocalData,
    });
    // Points into m_dataOperations and lives as long as it does.
    m_progressOverlay = &m_dataOperations->progressOverlay();
}

// The drawer, the sidebar callbacks and pull-to-sync all run this same sync command.
void WorkspaceScreen::syncNow()
{
    m_cloudCommands->syncCommand().run();
}

// A temporary SidebarCommands is built for each call, over the shared sidebar callbacks, and
// dropped right after the switch.
void WorkspaceScreen::showProject(ProjectRepository& projects, const QString& projectId)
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
        m_sidebarServices->callbacks)
        .setProjectFilterSelection(projectId);
}

// Passed on to the screen controller.
void WorkspaceScreen::didChangeAppLifecycleState(AppLifecycleState state)
{
    m_controller->didChangeAppLifecycleState(state);
}

WorkspaceScreen::~WorkspaceScreen()
{
    // Dropped first, so a held prompt cannot start opening while the screen is being torn down.
    m_openHeldPrompt.reset();
    // The focus leaves the screen's views as they go, the last time when only a QWidget is
    // left of the screen: nothing is remembered from here on.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // Nothing is written here: what the lifecycle and the switches did not write is left.
    // Keys stop reaching the shortcuts before the views they drive go; the pane hands its
    // scopes back to the services it is given, which go after it.
    delete m_shortcutsOverlay;
    // After the guide, which reads the shortcuts' bindings, and before the views that the
    // shortcuts drive.
    m_shortcuts.reset();
    // Deleted directly here even if it is not hidden.
    delete m_kanbanFrame;
    delete m_notepadScreen;
    // Deletes views whose deferred deletion has not run yet; entries Qt has already deleted are
    // null, and deleting null does nothing.
    for (const QPointer<QWidget>& view : m_retiredViews)
        delete view;
    // The pane goes before the sidebar, and both go before the controllers are disposed below.
    delete m_pane;
    delete m_sidebar;
    // The controllers are disposed only after every view that uses them has been deleted.
    m_notepad->dispose();
    m_viewState->dispose();
    m_kanbanViewState->dispose();
}

// Requires buildDataOperations to have run.
WorkspaceBackupCommands& WorkspaceScreen::backupCommands() const
{
    return m_dataOperations->backupCommands();
}

void WorkspaceScreen::setTheme(const AppThemeData& theme)
{
    // Stored first: the drawer's theme callback, the sync badges and the notepad pickers read
    // m_theme when they run.
    m_theme = theme;
    m_pane->setTheme(theme);
    m_sidebar->setTheme(theme);
    m_shortcutsOverlay->setTheme(theme);
    m_leftPaneHandle->setTheme(theme);
    m_quickSearchBar->setTheme(theme);
    // The board and the notepad screen exist only while they are shown, and get the theme when
    // they are next built.
    if (m_kanbanFrame)
        m_kanbanFrame->setTheme(theme);
    m_notepadEntry->setTheme(theme);
    if (m_notepadScreen)
        m_notepadScreen->setTheme(theme);
    m_loading->setColor(QColor::fromRgba(theme.colorScheme.primary));
    m_progressOverlay->setTheme(theme);
    // The drawer takes the new theme through its theme callback, which reads m_theme.
    m_drawer->updateTheme();
    m_syncNotices->setTheme(theme);
}

} // namespace vellora
