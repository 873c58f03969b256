#pragma once

#include "domain/models/conversation_list_order_record.h"
#include "domain/models/conversation_sidebar_scope_card.h"
#include "domain/models/search_results.h"
#include "infrastructure/database/sql/worker_watched_query.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "presentation/screens/workspace_sidebar/done_day_separator_menu_snapshot.h"
#include "presentation/screens/workspace_sidebar/selected_conversation_reveal_trackers.h"
#include "presentation/screens/workspace_sidebar/sidebar_body.h"
#include "presentation/screens/workspace_sidebar/sidebar_body_switch.h"
#include "presentation/screens/workspace_sidebar/sidebar_commands.h"
#include "presentation/screens/workspace_sidebar/sidebar_controller.h"
#include "presentation/screens/workspace_sidebar/sidebar_conversation_reveal.h"
#include "presentation/screens/workspace_sidebar/sidebar_quick_search_scope.h"
#include "presentation/theme/app_theme_data.h"

#include <QFuture>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPushButton;

namespace vellora {

class Clock;
class ExactExtentListView;
class ConversationEditorService;
class ConversationStatusFilter;
class ConversationStatusFilterPicker;
class ConversationStatusFilterPickerController;
class ConversationTileTicker;
struct ConversationViewModel;
class NewTaskCreationBehaviorResolver;
class Panel;
class PlainTextClipboard;
class PreferenceStore;
class ProjectRepository;
class QuickActionButton;
class QuickActionToggleButton;
class SidebarConversationListView;
class SidebarDoneDayBulkMenu;
class SidebarEmptyMessage;
class SidebarFindScope;
class SidebarProjectPicker;
class SidebarProjectPickerController;
class SidebarRevealScheduler;
class SidebarTileExtentCache;
class StatusColorSettingsController;
class SearchRunner;
class SidebarSearchResultsView;
class SyncActivityController;
class TagRepository;
class WorkspaceFullTextSearchField;
class WorkspaceSearchHighlightService;
class SyncNowIconButton;
class WorkspaceQuickSearchService;
struct WorkspaceQuickSearchMatch;
class WorkspaceSearchService;
class WorkspaceSidebarHeader;
class WorkspaceSidebarQuickActionController;

struct WorkspaceSidebarServices
{
    ConversationEditorService& editor;
    ConversationRepository& conversations;
    ProjectRepository& projects;
    WorkspaceSearchService& search;
    WorkspaceQuickSearchService& quickSearch;
    WorkspaceSearchHighlightService& searchHighlights;
    // Kept by the screen, so that settings, view state and reveals outlive a sidebar.
    SidebarController& controller;
    SidebarProjectPickerController& projectPickerController;
    ConversationStatusFilterPickerController& statusFilterPickerController;
    PreferenceStore& preferences;
    PlainTextClipboard& clipboard;
    const NewTaskCreationBehaviorResolver& newTaskCreationBehaviorResolver;
    Clock& clock;
    // The tag search: the tags in use, and where its searches run. Without them the tag button
    // opens nothing.
    TagRepository* tags = nullptr;
    std::function<std::unique_ptr<SearchRunner>()> makeSearchRunner{};
    // Turns the sync button while a sync runs; without it the header has no sync button.
    SyncActivityController* syncActivity = nullptr;
    const StatusColorSettingsController* statusColors = nullptr;
    std::function<void(const QString& message, PromptCopyToastTone tone)> showToast{};
    SidebarScreenCallbacks callbacks{};
};

// The display settings the screen keeps.
struct WorkspaceSidebarInputs
{
    bool showConversationDescriptions = false;
    bool showStatusSeparators = true;
    bool showPrioritySeparators = true;
    // The header stays above a body that scrolls by itself; otherwise header and body scroll
    // together.
    bool pinSidebarHeader = true;
    // Pulling the task list down past its top runs it (the narrow layout's sync); none: no pull.
    std::function<QFuture<void>()> onPullToSync{};
};

// The left column of the workspace: the header, the task list grouped as the quick actions say
// (or its empty-state message) and the "New task" button, on a panel. It keeps no data of its
// own: every build computes the body from the task-list stream, the projects, the editor's
// selection and project filter and the search service's status filter and query. Reveals and
// offset restores (SidebarRevealScheduler) and the find-in-view hand-over (SidebarFindScope) run
// after the frame in which the list was built.
class WorkspaceSidebar final : public QWidget, private SidebarCommandTarget
{
    Q_OBJECT

public:
    static constexpr int preferredWidth = 286;
    static inline const QString newTaskKey = QStringLiteral("workspaceSidebarNewTaskButton");
    static inline const QString backgroundKey = QStringLiteral("workspaceSidebarBackground");
    static inline const QString headerIconKey = QStringLiteral("workspaceSidebarHeaderIcon");
    static inline const QString openNavigationKey =
        QStringLiteral("workspaceSidebarOpenNavigationButton");
    static inline const QString emptyStateKey = QStringLiteral("workspaceSidebarEmptyState");
    static inline const QString statusFilterKey =
        QStringLiteral("workspaceQuickActionStatusFilter");
    static inline const QString statusGroupingKey =
        QStringLiteral("workspaceQuickActionStatusGrouping");
    static inline const QString priorityGroupingKey =
        QStringLiteral("workspaceQuickActionPriorityGrouping");
    static inline const QString priorityNumbersKey =
        QStringLiteral("workspaceQuickActionPriorityNumbers");
    static inline const QString kanbanKey = QStringLiteral("workspaceQuickActionKanban");
    static inline const QString copyInitialSnippetsKey =
        QStringLiteral("workspaceQuickActionCopyInitialSnippets");
    static inline const QString unpinnedScrollViewKey =
        QStringLiteral("workspaceSidebarUnpinnedScrollView");

    WorkspaceSidebar(const WorkspaceSidebarServices& services, const WorkspaceSidebarInputs& inputs,
                     const AppThemeData& theme, QWidget* parent = nullptr);
    ~WorkspaceSidebar() override;

    void setTheme(const AppThemeData& theme);
    // The screen's display settings changed: the list is built again with them.
    void setInputs(const WorkspaceSidebarInputs& inputs);
    // While another view stands in for the sidebar (notepad mode), find-in-view leaves the
    // sidebar's texts alone; given back, they are reported again.
    void setFindScopeWithdrawn(bool withdrawn);
    const WorkspaceSidebarInputs& inputs() const { return m_inputs; }

    // Brings a task (or the DONE group) into view after the next build; an equal pending
    // request changes nothing.
    void requestConversationReveal(const SidebarConversationRevealRequest& request) override;
    // Brings the task of a find-in-view match into view at 8 % of the free space (every tile
    // can be measured, built or not). Result rows of a full-text search bring their own.
    void revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match) override;
    // Puts the list back at a saved offset once it has entries (clamped to its end); cancels a
    // pending reveal.
    void restoreListOffset(qreal offset);
    // Where the list is, or the offset still to restore.
    qreal listOffset() const;
    bool showsPriorityNumbers() const { return m_showPriorityNumbers; }

    // "New task": the dialog, then the task it asks for.
    void openNewTaskDialog() override;
    void openNewProjectDialog();

    const SidebarBody& body() const { return m_body; }
    const std::optional<SidebarConversationRevealRequest>& pendingReveal() const;
    const std::optional<qreal>& pendingListOffset() const;
    SidebarConversationListView& listView() const { return *m_listView; }
    SidebarEmptyMessage& emptyMessage() const { return *m_emptyMessage; }
    // The shown body: the list, the empty-state message, or nothing.
    QWidget* shownBody() const;
    // The header's controls, as one block: above the body, or scrolling with the list.
    QWidget& headerBlock() const { return *m_headerBlock; }
    QPushButton& newTaskButton() const { return *m_newTask; }
    SidebarProjectPicker& projectPicker() const;
    ConversationStatusFilterPicker& statusFilterPicker() const;
    QuickActionToggleButton& statusGroupingToggle() const;
    QuickActionToggleButton& priorityGroupingToggle() const;
    QuickActionToggleButton& priorityNumbersToggle() const;
    // Shown exactly while a snippet is marked for new tasks.
    QuickActionButton& copyInitialSnippetsButton() const;
    // None while no sync activity is given.
    SyncNowIconButton* syncNowButton() const;
    WorkspaceFullTextSearchField& searchField() const;
    SidebarSearchResultsView& searchResults() const { return *m_searchResults; }

protected:
    // A press that no control took: the background tap.
    void mousePressEvent(QMouseEvent* event) override;

private:
    using ShownBody = SidebarBodySwitch::Shown;

    void showBody(ShownBody shown);

    // The commands of the screen's sidebar controller.
    WorkspaceSidebarViewState captureViewState() override;
    bool hasListLaidOutSinceAttach() const override { return m_listLaidOutSinceAttach; }
    void restoreViewState(const WorkspaceSidebarViewState& state) override;
    void adoptPendingReveal(const SidebarConversationRevealRequest& request) override;
    void selectProject(const std::optional<QString>& projectId) override;
    void copyInitialSnippets() override;
    void togglePriorityNumbers() override;
    void togglePriorityGrouping() override;
    void toggleStatusGrouping() override;
    void toggleStatusFilterMenu() override;
    void toggleProjectMenu() override;
    void selectAdjacentConversation(int step) override;
    void openTagSearch() override;
    void focusSearchField() override;

    void buildHeader(QWidget& column);
    void applyStoredPreferences();
    void setStatusFilter(const ConversationStatusFilter& filter);
    void setPriorityNumbersVisible(bool visible);
    void copyStatusFilterToSearch();
    void refreshHeader();
    void scheduleMissingProjectCheck();
    void onListChanged();
    void onEditorChanged();
    void onSearchChanged();
    void onQuickSearchChanged();
    void onSummariesChanged();
    void showSearchResults();
    void connectSearchResults();
    void openSearchResult(const DialogSearchResult& result);
    void rebuild();
    void buildList();
    void applyTheme();

    // Hands the listed tasks' cards to find-in-view.
    void refreshQuickSearchScope();

    void openConversation(const QString& conversationId);
    void showConversationMenu(const QString& conversationId, const QPoint& globalPosition);
    void showConversationMenu(const ConversationViewModel& conversation,
                              const QPoint& globalPosition);
    void runReportingFailure(const std::function<void()>& action);
    void showError(const QString& message);

    WorkspaceSidebarServices m_services;
    WorkspaceSidebarQuickActionController& m_quickActions;
    SidebarCommands m_commands;
    WorkspaceSidebarInputs m_inputs;
    AppThemeData m_theme;
    std::unique_ptr<ConversationTileTicker> m_ticker;

    std::unique_ptr<sql::WatchedQuery<std::vector<Project>>> m_projectsStream;
    std::unique_ptr<TaskListStream<ConversationListOrderRecord>> m_listStream;
    std::unique_ptr<sql::WatchedQuery<bool>> m_hasInitialSnippetsStream;
    std::unique_ptr<TaskListStream<ConversationSummary>> m_summariesStream;
    // The list as kept (see sidebarListRecords); none until the stream's first answer.
    std::optional<SidebarKeptList> m_records;
    std::optional<QString> m_selectedId;
    std::optional<QString> m_projectFilter;
    bool m_showPriorityNumbers = true;

    std::shared_ptr<SidebarTileExtentCache> m_tileExtents;
    SidebarBody m_body;
    ConversationListEntries m_entries;
    SelectedConversationStatusRevealTracker m_statusTracker;
    SelectedConversationAutosaveRevealTracker m_autosaveTracker;

    std::unique_ptr<SidebarDoneDayBulkMenu> m_doneDayMenu;
    bool m_listLaidOutSinceAttach = false;
    bool m_missingProjectCheckScheduled = false;

    std::unique_ptr<SidebarFindScope> m_findScope;
    // Made with the list view it scrolls.
    std::unique_ptr<SidebarRevealScheduler> m_reveals;

    Panel* m_panel = nullptr;
    QWidget* m_headerBlock = nullptr;
    WorkspaceSidebarHeader* m_header = nullptr;
    SidebarSearchResultsView* m_searchResults = nullptr;
    QWidget* m_divider = nullptr;
    SidebarConversationListView* m_listView = nullptr;
    SidebarEmptyMessage* m_emptyMessage = nullptr;
    QPushButton* m_newTask = nullptr;
    std::unique_ptr<SidebarBodySwitch> m_bodySwitch;
};

} // namespace vellora
