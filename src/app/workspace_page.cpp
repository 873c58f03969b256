#include "workspace_page.h"

#include "app_error_routing.h"
#include "app_scope.h"
#include "app_toast_controller.h"
#include "workspace_scope.h"

#include "application/services/conversation_editor_service.h"
#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_highlight_service.h"
#include "core/logging/app_logger.h"
#include "infrastructure/preferences/preference_store.h"
#include "presentation/screens/workspace_pane/workspace_pane.h"

#include <QVBoxLayout>

namespace vellora {

namespace {

WorkspacePaneInputs paneInputsFrom(const PreferenceStore& preferences)
{
    WorkspacePaneInputs inputs;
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

} // namespace

WorkspacePage::WorkspacePage(AppScope& app, WorkspaceScope& workspace, const AppThemeData& theme,
                             QWidget* parent)
    : QWidget(parent)
    , m_quickSearch(std::make_unique<WorkspaceQuickSearchService>())
    , m_searchHighlights(std::make_unique<WorkspaceSearchHighlightService>(
          workspace.searchService(), *m_quickSearch))
{
    setObjectName(QStringLiteral("workspacePage"));
    ConversationEditorService& editor = workspace.editor();
    AppToastController& toasts = app.toastController();
    m_pane = new WorkspacePane(
        WorkspacePaneServices{
            .editor = editor,
            .conversations = workspace.conversations(),
            .dialogs = workspace.dialogs(),
            .quickSearch = *m_quickSearch,
            .searchHighlights = *m_searchHighlights,
            .urlOpener = workspace.externalUrlOpenService(),
            .statusColors = &app.statusColorSettingsController(),
            .clock = app.clock(),
            .showErrorToast =
                [&toasts](const QString& message) {
                    toasts.show(message, AppToastController::defaultDurationMs,
                                AppToastTone::error);
                },
        },
        paneInputsFrom(app.preferences()), theme, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(m_pane);

    // The latest task opens; a failure leaves the pane on its "Select a task" state.
    try {
        if (!editor.isInitialized() && !editor.isInitializing())
            editor.initialize();
    } catch (...) {
        AppLogger::instance().error(QStringLiteral("workspace could not open the latest task"),
                                    LogCategory::storage, {},
                                    errorLogValue(std::current_exception()));
    }
}

WorkspacePage::~WorkspacePage()
{
    // The pane hands its scopes back to the services it is given; they go after it.
    delete m_pane;
}

void WorkspacePage::setTheme(const AppThemeData& theme)
{
    m_pane->setTheme(theme);
}

} // namespace vellora
