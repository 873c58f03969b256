/*
 * Builds the kanban board over the workspace and keeps it fed. The constructor wires the board's
 * callbacks to the screen controller, the editor and the view-state service, then subscribes to
 * two watched queries, one for the projects and one for the task summaries. Each change of either,
 * and each project switch, ends in refresh, which rebuilds the board's whole input from the latest
 * project list, the last task list and the editor's project filter. When the filtered project is
 * missing from a loaded list, a zero-delay timer asks the screen to reconcile the selection, with
 * at most one such request waiting at a time. Screen calls that throw are logged and shown rather
 * than thrown out of the board's callbacks.
 */
#include "kanban_board_frame.h"

#include "application/services/conversation_editor_service.h"
#include "core/logging/app_logger.h"
#include "presentation/kanban/conversation_kanban_board.h"
#include "presentation/kanban/conversation_kanban_project_options.h"
#include "presentation/kanban/conversation_kanban_view_state_controller.h"
#include "presentation/screens/workspace_pane/conversation_context_menu_controller.h"
#include "presentation/screens/workspace_pane/conversation_view_model.h"
#include "presentation/screens/workspace_screen/workspace_screen_controller.h"
#include "presentation/status_colors/status_color_settings_controller.h"

#include <QTimer>

namespace vellora {

namespace {

// Without a status colour controller, the board and the task menu use the default palette.
StatusColorPalette paletteOf(const StatusColorSettingsController* controller)
{
    return controller ? controller->palette() : StatusColorPalette::defaults();
}

} // namespace

KanbanBoardFrame::KanbanBoardFrame(KanbanBoardFrameServices services, const AppThemeData& theme,
                                   QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_theme(theme)
{
    setObjectName(QStringLiteral("workspaceKanbanFrame"));
    // Takes the keyboard from the workspace it covers, so the screen's keys reach the board.
    setFocusPolicy(Qt::StrongFocus);
    m_board = new ConversationKanbanBoard(
        m_services.clock, m_services.boardController,
        ConversationKanbanBoard::Callbacks{
            .onClose = [this] { m_services.screen.closeKanbanBoard(); },
            .onProjectSelected =
                [this](const std::optional<QString>& projectId) {
                    // A failed switch is logged and shown, and refresh still runs, so the board
                    // shows whatever filter the editor now holds.
                    runReportingFailure("kanban project switch failed", [this, &projectId] {
                        m_services.screen.setKanbanProjectFilterSelection(projectId);
                    });
                    refresh();
                },
            .onConversationSelected =
                [this](const ConversationSummary& conversation) {
                    // The id, the screen reference and the error callback are copied into locals
                    // before the call, so nothing read after it goes through this, which the open
                    // may already have destroyed.
                    const QString id = conversation.id;
                    // The frame goes with the board as the task opens; the screen stays.
                    WorkspaceScreenController& screen = m_services.screen;
                    const auto showError = m_services.showError;
                    try {
                        screen.openConversationFromKanban(id);
                    } catch (const std::exception& error) {
                        AppLogger::instance().error(QStringLiteral("kanban task not opened"),
                                                    LogCategory::app, {}, LogValue(error));
                        showError(QString::fromUtf8(error.what()));
                    }
                },
            .onViewStateChanged =
                [this](const ConversationKanbanViewState& state) {
                    m_services.viewState.update(state);
                },
            .onConversationContextMenu =
                [this](QWidget& context, const ConversationSummary& conversation,
                       const QPoint& position) {
                    // The menu's projects come from the last delivered list; before the first
                    // delivery it gets none.
                    std::vector<Project> projects;
                    if (const auto& listed = m_projectsStream->value())
                        projects = *listed;
                    ConversationContextMenuLook look{.theme = m_theme, .clock = &m_services.clock};
                    look.statusColors = paletteOf(m_services.statusColors);
                    ConversationContextMenuController::forConversation(
                        context, ConversationViewModel::fromSummary(conversation),
                        m_services.editor, std::move(projects), look, m_services.showError)
                        .showAt(position);
                },
        },
        theme, paletteOf(m_services.statusColors), this);
    // A palette change re-themes the board with the same theme, so paletteOf hands it the new
    // colours.
    if (m_services.statusColors) {
        connect(m_services.statusColors, &StatusColorSettingsController::changed, this,
                [this] { setTheme(m_theme); });
    }
    // The streams are made after the board exists, because refresh and onSummariesChanged use
    // m_board; the final refresh draws the board once before any delivery, as loading.
    m_projectsStream = m_services.projects.watchProjects();
    connect(m_projectsStream.get(), &sql::WatchedQueryBase::resultChanged, this,
            &KanbanBoardFrame::refresh);
    m_summariesStream = m_services.conversations.watchConversationSummaries();
    connect(m_summariesStream.get(), &sql::WorkerWatchedQueryBase::resultChanged, this,
            &KanbanBoardFrame::onSummariesChanged);
    refresh();
}

KanbanBoardFrame::~KanbanBoardFrame() = default;

void KanbanBoardFrame::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    m_board->setTheme(theme, paletteOf(m_services.statusColors));
}

void KanbanBoardFrame::onSummariesChanged()
{
    const auto& value = m_summariesStream->value();
    // A stream with no value yet leaves the previous list and search texts in place.
    if (!value)
        return;
    // The list is copied once into a shared, immutable vector and its search texts are built from
    // it, so later refreshes hand the board the same pointers instead of rebuilding them.
    m_tasks = std::make_shared<const std::vector<ConversationSummary>>(*value);
    m_searchTexts = std::make_shared<const ConversationKanbanSearchTexts>(*m_tasks);
    refresh();
}

void KanbanBoardFrame::refresh()
{
    const std::optional<std::vector<Project>>& projects = m_projectsStream->value();
    const std::optional<QString>& filter = m_services.editor.projectFilterId();
    const std::optional<QString> selected = conversation_kanban_projects::resolveSelectedProjectId(
        projects.value_or(std::vector<Project>()), filter);
    // A check is asked for only when the list has loaded, a filter is set and nothing resolves
    // from them; while the projects are still loading, a missing project cannot yet be told from
    // an unloaded one.
    if (projects && filter && !selected)
        scheduleMissingProjectCheck(*filter);
    // An empty list shared by every call, used to build the options while no task list has
    // arrived.
    static const std::vector<ConversationSummary> noTasks;
    // The board counts as loading until both a project list and a task list have arrived.
    m_board->setInputs(ConversationKanbanBoard::Inputs{
        .isLoading = !projects || !m_tasks,
        .conversations = m_tasks,
        .searchTexts = m_searchTexts,
        .projectOptions = conversation_kanban_projects::buildOptions(
            projects.value_or(std::vector<Project>()), m_tasks ? *m_tasks : noTasks),
        .selectedProjectId = selected,
        .viewState = m_services.viewState.viewState(),
    });
}

void KanbanBoardFrame::scheduleMissingProjectCheck(const QString& projectId)
{
    // Several refreshes before the timer fires ask for a single check.
    if (m_missingProjectCheckScheduled)
        return;
    m_missingProjectCheckScheduled = true;
    // The project id is captured by value because the caller's reference need not outlive this
    // call; the refresh afterwards shows the reconciled selection.
    QTimer::singleShot(0, this, [this, projectId] {
        m_missingProjectCheckScheduled = false;
        runReportingFailure("kanban project not cleared", [this, &projectId] {
            m_services.screen.reconcileMissingKanbanProjectSelection(projectId);
        });
        refresh();
    });
}

// Turns a std::exception from the step into a log entry under `what` and a message through
// showError; other exceptions pass through.
void KanbanBoardFrame::runReportingFailure(const char* what, const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& error) {
        AppLogger::instance().error(QString::fromUtf8(what), LogCategory::app, {}, LogValue(error));
        m_services.showError(QString::fromUtf8(error.what()));
    }
}

void KanbanBoardFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The board fills the frame less the margin on each side: an 800×600 frame gives a 780×580
    // board at (10,10).
    m_board->setGeometry(rect().adjusted(margin, margin, -margin, -margin));
}

} // namespace vellora

#include "moc_kanban_board_frame.cpp"
