#pragma once

#include "domain/models/conversation_list_order_record.h"
#include "domain/models/conversation_sidebar_scope_card.h"
#include "infrastructure/database/sql/worker_watched_query.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "presentation/screens/workspace_sidebar/done_day_separator_menu_snapshot.h"
#include "presentation/screens/workspace_sidebar/selected_conversation_reveal_trackers.h"
#include "presentation/screens/workspace_sidebar/sidebar_body.h"
#include "presentation/screens/workspace_sidebar/sidebar_conversation_reveal.h"
#include "presentation/screens/workspace_sidebar/sidebar_quick_search_scope.h"
#include "presentation/theme/app_theme_data.h"

#include <QFuture>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace vellora {

class Clock;
class ConversationEditorService;
class ConversationTileTicker;
class Panel;
class ProjectRepository;
class SidebarConversationListView;
class SidebarEmptyMessage;
class SidebarTileExtentCache;
class StatusColorSettingsController;
class VelloraHeaderIcon;
class WorkspaceQuickSearchService;
struct WorkspaceQuickSearchMatch;
class WorkspaceSearchService;
class WorkspaceSidebarQuickActionController;

struct WorkspaceSidebarServices
{
    ConversationEditorService& editor;
    ConversationRepository& conversations;
    ProjectRepository& projects;
    WorkspaceSearchService& search;
    WorkspaceQuickSearchService& quickSearch;
    // Kept by the screen, so that the settings outlive a sidebar.
    WorkspaceSidebarQuickActionController& quickActions;
    Clock& clock;
    const StatusColorSettingsController* statusColors = nullptr;
    // Shows a failure of an action the user started.
    std::function<void(const QString& message)> showError{};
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
// selection and project filter and the search service's status filter and query. Reveals,
// offset restores and the find-in-view hand-over run after the frame in which the list was
// built, each guarded by a generation that any newer reveal or restore advances.
class WorkspaceSidebar final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int preferredWidth = 286;
    static inline const QString newTaskKey = QStringLiteral("workspaceSidebarNewTaskButton");
    static inline const QString backgroundKey = QStringLiteral("workspaceSidebarBackground");
    static inline const QString headerIconKey = QStringLiteral("workspaceSidebarHeaderIcon");
    static inline const QString emptyStateKey = QStringLiteral("workspaceSidebarEmptyState");
    static inline const QString unpinnedScrollViewKey =
        QStringLiteral("workspaceSidebarUnpinnedScrollView");

    WorkspaceSidebar(const WorkspaceSidebarServices& services, const WorkspaceSidebarInputs& inputs,
                     const AppThemeData& theme, QWidget* parent = nullptr);
    ~WorkspaceSidebar() override;

    void setTheme(const AppThemeData& theme);

    // Brings a task (or the DONE group) into view after the next build; an equal pending
    // request changes nothing.
    void requestConversationReveal(const SidebarConversationRevealRequest& request);
    // Brings the task of a find-in-view match into view at 8 % of the free space (every tile
    // can be measured, built or not). Result rows of a full-text search bring their own.
    void revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match);
    // Puts the list back at a saved offset once it has entries (clamped to its end); cancels a
    // pending reveal.
    void restoreListOffset(qreal offset);
    // Where the list is, or the offset still to restore.
    qreal listOffset() const;

    // "New task": creates a task of priority 3, selects it and brings it into view.
    void createTask();

    const SidebarBody& body() const { return m_body; }
    const std::optional<SidebarConversationRevealRequest>& pendingReveal() const
    {
        return m_pendingReveal;
    }
    const std::optional<qreal>& pendingListOffset() const { return m_pendingOffset; }
    SidebarConversationListView& listView() const { return *m_listView; }
    SidebarEmptyMessage& emptyMessage() const { return *m_emptyMessage; }
    // The shown body: the list, the empty-state message, or nothing.
    QWidget* shownBody() const;
    // The header's controls, as one block: above the body, or scrolling with the list.
    QWidget& headerBlock() const { return *m_headerBlock; }
    QPushButton& newTaskButton() const { return *m_newTask; }

protected:
    // Watches every secondary press (without taking it) for the completion days' bulk menu.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class ShownBody
    {
        blank,
        list,
        empty,
    };

    void buildHeader(QWidget& column);
    void layOutPinned(QWidget& column, QLayout& footer);
    void layOutUnpinned(QWidget& column, QLayout& footer);
    void showBody(ShownBody shown);
    void onListChanged();
    void onEditorChanged();
    void onSearchChanged();
    void onQuickSearchChanged();
    void rebuild();
    void buildList();
    void applyTheme();

    // Reveal, offset restore and find-in-view (after the frame).
    void setPendingReveal(const SidebarConversationRevealRequest& request);
    void dropPendingReveal(const SidebarConversationRevealRequest& request);
    void afterFrame(bool& scheduled, std::function<void()> step);
    void resolvePendingRevealVisibility();
    void schedulePendingReveal();
    void revealPendingTarget();
    void scheduleOffsetRestore();
    void restorePendingOffset();
    void startScopeCards();
    void stopScopeCards(bool clear);
    void refreshQuickSearchScope();

    // The completion days' bulk menu at a secondary press inside the list, where the row under
    // it is the DONE head, a day head or a gap between two done tasks.
    void showDoneDayBulkMenu(const QPoint& globalPosition);
    void openConversation(const QString& conversationId);
    void showConversationMenu(const QString& conversationId, const QPoint& globalPosition);
    void runReportingFailure(const std::function<void()>& action);

    WorkspaceSidebarServices m_services;
    WorkspaceSidebarInputs m_inputs;
    AppThemeData m_theme;
    std::unique_ptr<ConversationTileTicker> m_ticker;

    std::unique_ptr<sql::WatchedQuery<std::vector<Project>>> m_projectsStream;
    std::unique_ptr<TaskListStream<ConversationListOrderRecord>> m_listStream;
    std::unique_ptr<sql::WorkerWatchedQuery<std::vector<ConversationSidebarScopeCard>>>
        m_cardStream;
    // The list as kept (see sidebarListRecords); none until the stream's first answer.
    std::optional<std::vector<ConversationListOrderRecord>> m_records;
    std::optional<QString> m_selectedId;
    std::optional<QString> m_projectFilter;
    bool m_showPriorityNumbers = true;

    std::shared_ptr<SidebarTileExtentCache> m_tileExtents;
    SidebarBody m_body;
    ConversationListEntries m_entries;
    SelectedConversationStatusRevealTracker m_statusTracker;
    SelectedConversationAutosaveRevealTracker m_autosaveTracker;

    std::optional<SidebarConversationRevealRequest> m_pendingReveal;
    // The last list build's rows for the bulk menu's hit test; none in search mode.
    std::optional<ConversationDoneDayContextMenuSnapshot> m_doneDayMenu;
    std::optional<qreal> m_pendingOffset;
    bool m_revealScheduled = false;
    bool m_visibilityScheduled = false;
    bool m_offsetRestoreScheduled = false;
    quint64 m_generation = 0;
    qreal m_lastKnownOffset = 0;

    bool m_quickSearchVisible = false;
    QHash<QString, ConversationSidebarScopeCard> m_cards;
    SidebarQuickSearchScopeReporter m_scopeReporter;

    Panel* m_panel = nullptr;
    QWidget* m_headerBlock = nullptr;
    VelloraHeaderIcon* m_headerIcon = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_divider = nullptr;
    // Holds the body under a pinned header; none when the header scrolls with the list, whose
    // empty fill then shows the message or the blank body.
    QStackedWidget* m_bodyStack = nullptr;
    ShownBody m_shownBody = ShownBody::blank;
    QWidget* m_blankBody = nullptr;
    SidebarConversationListView* m_listView = nullptr;
    SidebarEmptyMessage* m_emptyMessage = nullptr;
    QPushButton* m_newTask = nullptr;
};

} // namespace vellora
