#pragma once

#include "core/conversation_status_filter.h"
#include "domain/models/workspace_view_state.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "presentation/notepad/notepad_mode_screen_state.h"
#include "presentation/notepad/notepad_mode_state.h"
#include "presentation/shortcuts/workspace_app_shortcuts.h"
#include "presentation/theme/app_theme_data.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
class QPushButton;
class QToolButton;

namespace vellora {

class Clock;
class DialogRepository;
class NotepadConversationEditor;
class NotepadConversationEditorController;
class NotepadEmptyEditor;
class NotepadTaskBars;
class NotepadSearchFieldBox;
class ProjectRepository;
class SearchRunner;
class WorkspaceSearchService;
class StatusColorResolver;
class WorkspaceQuickSearchService;

// What the notepad screen's views need beside its state's services.
struct NotepadModeScreenViews
{
    Clock& clock;
    ConversationRepository& conversations;
    // The shown task's prompts for the editor's timeline.
    const DialogRepository& dialogs;
    // Find-in-view: the editor reports its texts and paints the matches.
    WorkspaceQuickSearchService& quickSearch;
    // The workspace's global bindings: the empty editor lists two of them.
    WorkspaceShortcutBindings shortcutBindings;
    // Keys the workspace's shortcuts take pass the editor by.
    std::function<bool(const QKeyEvent&)> isScreenShortcut{};
    // The workspace's status filter button for the left task bar.
    std::function<QWidget*(QWidget* parent, const ConversationStatusFilter& filter,
                           std::function<void(const ConversationStatusFilter&)> onChanged)>
        statusFilterButton{};
    // A command failed: the workspace logs and shows this message.
    std::function<void(const QString& what)> reportFailure{};
    // The task bars: the projects they group by, the sidebar's settings they order by.
    ProjectRepository* projects = nullptr;
    std::function<WorkspaceSidebarViewState()> sidebarViewState{};
    std::function<bool()> showStatusSeparators{};
    std::function<StatusColorResolver()> statusColors{};
    // The worker the screen's own full-text search runs on; none: the screen offers no search.
    std::function<std::unique_ptr<SearchRunner>()> searchRunner{};
};

// Notepad mode's full-window view: the task bar (on top or on the left), the editor of one task
// and the bottom bar. Every change goes through its state.
class NotepadModeScreen final : public QWidget, private NotepadModeScreenHost
{
    Q_OBJECT

public:
    static inline const QString key = QStringLiteral("notepadModeScreen");

    NotepadModeScreen(NotepadModeScreenServices services, NotepadModeScreenViews views,
                      NotepadModeScreenController& controller, const AppThemeData& theme,
                      QWidget* parent = nullptr);
    ~NotepadModeScreen() override;

    NotepadModeScreenState& state() const { return *m_state; }
    NotepadTaskBars& taskBars() const { return *m_taskBars; }
    void setTheme(const AppThemeData& theme);
    // "Default mode", or "Kanban mode" when leaving returns to the kanban board.
    void setReturnLabel(const QString& label);
    void setModeTransitioning(bool transitioning);

    // The task bar's search: the bottom bar's button opens and closes it (closing clears it and
    // gives the composer the focus back); the task-search shortcut only opens and focuses it.
    void toggleTaskSearch();
    void focusTaskSearch() override;
    bool isTaskSearchOpen() const { return m_isSearchOpen; }
    // Open with a query that is not blank.
    bool isTaskSearchActive() const;
    WorkspaceSearchService* taskSearch() const { return m_search.get(); }

private:
    // NotepadModeScreenHost
    void afterNextFrame(std::function<void()> step) override;
    void focusComposer() override;
    bool hasComposerFocus() const override;
    std::optional<QRect> activePromptAnchorRect() const override;
    void revealTab(const std::optional<QString>& conversationId, bool animate) override;
    void revealEditorQuickSearchMatch(const WorkspaceQuickSearchMatch& match) override;
    void revealTaskBarQuickSearchMatch(const WorkspaceQuickSearchMatch& match) override;

    void rebuild();
    void buildTaskSearch();
    void configureTaskSearchScope();
    void scheduleTaskSearchFocus();
    void insertSearchSnippet(const QString& snippetId);
    void rebuildEditorArea();
    void rebuildBottomBar();
    void placeEditorAreaChild(QWidget* child);
    NotepadConversationEditor& conversationEditor();
    // Runs a command; a failure is reported, never thrown into Qt.
    void runCommand(const QString& what, const std::function<void()>& command);

    NotepadModeScreenViews m_views;
    AppThemeData m_theme;
    QString m_returnLabel = QStringLiteral("Default mode");
    std::unique_ptr<TaskListStream<ConversationListOrderRecord>> m_records;
    std::unique_ptr<sql::WatchedQuery<std::vector<Project>>> m_projects;
    NotepadTaskBars* m_taskBars = nullptr;
    // The state asks for its first reveal before the bars exist.
    std::optional<std::pair<QString, bool>> m_revealBeforeBars;
    NotepadModeController& m_mode;
    ConversationEditorService& m_editorService;
    NotepadModeScreenState* m_state = nullptr;

    QWidget* m_editorArea = nullptr;
    QWidget* m_shownAreaChild = nullptr;
    QPointer<NotepadConversationEditor> m_editor;
    std::unique_ptr<NotepadConversationEditorController> m_editorController;
    // The text whose end takes the editor down.
    QPointer<ComposerTextController> m_watchedComposer;
    QMetaObject::Connection m_composerGone;
    NotepadEmptyEditor* m_empty = nullptr;
    QWidget* m_loading = nullptr;

    std::unique_ptr<WorkspaceSearchService> m_search;
    bool m_isSearchOpen = false;
    NotepadSearchFieldBox* m_verticalSearch = nullptr;
    QWidget* m_verticalSearchSlot = nullptr;
    NotepadSearchFieldBox* m_horizontalSearch = nullptr;
    QWidget* m_horizontalSearchRow = nullptr;

    QWidget* m_bottomBar = nullptr;
    QToolButton* m_toggleTaskBar = nullptr;
    QToolButton* m_searchButton = nullptr;
    QWidget* m_statusFilter = nullptr;
    QLabel* m_caretLocation = nullptr;
    QPushButton* m_newPrompt = nullptr;
    QPushButton* m_exit = nullptr;
};

} // namespace vellora
