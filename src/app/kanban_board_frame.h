#pragma once

#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/project_repository.h"
#include "presentation/theme/app_theme_data.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vellora {

class Clock;
class ConversationEditorService;
class ConversationKanbanBoard;
class ConversationKanbanBoardController;
class ConversationKanbanViewStateController;
class StatusColorSettingsController;
class WorkspaceScreenController;
class ConversationKanbanSearchTexts;

// What the board over the workspace is fed from and reports to.
struct KanbanBoardFrameServices
{
    WorkspaceScreenController& screen;
    ConversationEditorService& editor;
    ConversationRepository& conversations;
    ProjectRepository& projects;
    ConversationKanbanViewStateController& viewState;
    ConversationKanbanBoardController& boardController;
    Clock& clock;
    const StatusColorSettingsController* statusColors = nullptr;
    // Shows a failure the user must read.
    std::function<void(const QString& message)> showError;
};

// The kanban board as the workspace screen shows it: it follows the projects and the task
// summaries while it exists (the screen makes one each time the board opens), feeds the board
// the tasks, the editor's project when it still exists and the stored layout, and runs what
// the board asks for through the screen's controller: leaving, opening a task, storing the
// layout, the task menu and falling back to all projects when the board's project is gone.
class KanbanBoardFrame final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int margin = 10;

    KanbanBoardFrame(KanbanBoardFrameServices services, const AppThemeData& theme,
                     QWidget* parent = nullptr);
    ~KanbanBoardFrame() override;

    void setTheme(const AppThemeData& theme);
    // The stored layout changed under the board (a restore): the board takes it.
    void refresh();
    ConversationKanbanBoard& board() const { return *m_board; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onSummariesChanged();
    void scheduleMissingProjectCheck(const QString& projectId);
    void runReportingFailure(const char* what, const std::function<void()>& step);

    KanbanBoardFrameServices m_services;
    AppThemeData m_theme;
    std::unique_ptr<sql::WatchedQuery<std::vector<Project>>> m_projectsStream;
    std::unique_ptr<TaskListStream<ConversationSummary>> m_summariesStream;
    // The last delivered list and its search texts, made once per list.
    std::shared_ptr<const std::vector<ConversationSummary>> m_tasks;
    std::shared_ptr<const ConversationKanbanSearchTexts> m_searchTexts;
    ConversationKanbanBoard* m_board = nullptr;
    bool m_missingProjectCheckScheduled = false;
};

} // namespace vellora
