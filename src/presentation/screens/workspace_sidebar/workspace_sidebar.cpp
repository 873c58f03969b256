/*
 * Builds the workspace sidebar: a header, a one-pixel divider and a body that is blank, the
 * conversation list, an empty message or full-text search results, with a "New task" button below.
 * The constructor places the parts, watches the project, summary, list-order and initial-snippet
 * streams and the editor and search services, and sends almost every change into rebuild().
 * rebuild() computes the body from the kept records, the project and status filters and the
 * grouping state, refreshes the header, then either clears the list for blank or search results or
 * binds it in buildList(). The reveal scheduler, the done-day menu and the find scope reach back
 * into the sidebar only through lambdas capturing this. Attaching to the controller comes before
 * the stored preferences are applied, and detaching comes before the panel and its widgets are
 * deleted.
 */
#include "workspace_sidebar.h"

#include "application/services/conversation_editor_service.h"
#include "application/services/search_runner.h"
#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_service.h"
#include "core/logging/app_logger.h"
#include "core/utils/text_editing_controller.h"
#include "core/utils/text_normalizer.h"
#include "infrastructure/repositories/project_repository.h"
#include "infrastructure/repositories/tag_repository.h"
#include "presentation/screens/workspace_pane/conversation_context_menu_controller.h"
#include "presentation/screens/workspace_pane/conversation_view_model.h"
#include "presentation/screens/workspace_search/sidebar_search_mode.h"
#include "presentation/screens/workspace_search/sidebar_search_results_view.h"
#include "presentation/screens/workspace_search/tag_search_sheet.h"
#include "presentation/screens/workspace_search/workspace_full_text_search_field.h"
#include "presentation/screens/workspace_sidebar/conversation_tile_ticker.h"
#include "presentation/screens/workspace_sidebar/new_project_dialog.h"
#include "presentation/screens/workspace_sidebar/quick_action_button.h"
#include "presentation/screens/workspace_sidebar/sidebar_body_switch.h"
#include "presentation/screens/workspace_sidebar/sidebar_conversation_list_view.h"
#include "presentation/screens/workspace_sidebar/sidebar_done_day_bulk_menu.h"
#include "presentation/screens/workspace_sidebar/sidebar_empty_message.h"
#include "presentation/screens/workspace_sidebar/sidebar_find_scope.h"
#include "presentation/screens/workspace_sidebar/sidebar_project_picker.h"
#include "presentation/screens/workspace_sidebar/sidebar_reveal_scheduler.h"
#include "presentation/screens/workspace_sidebar/status_filter_picker.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar_header.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar_quick_action_controller.h"
#include "presentation/status_colors/status_color_settings_controller.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/entry_highlights.h"
#include "presentation/widgets/panel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellora {

namespace {

// A query that normalizes to nothing counts as empty. This one test decides search mode in the
// constructor, onSearchChanged, rebuild and onSearchChanged's caller alike, so the sidebar never
// disagrees with itself about whether a search is on.
bool isQueryEmpty(const WorkspaceSearchService& search)
{
    return TextNormalizer::normalizeComparableText(search.queryController().text()).isEmpty();
}

} // namespace

// Every widget is made before any stream or service is connected, so handlers that run during
// construction find each part in place. The find scope's callback may call
// refreshQuickSearchScope, which returns early until the body is in list mode.
WorkspaceSidebar::WorkspaceSidebar(const WorkspaceSidebarServices& services,
                                   const WorkspaceSidebarInputs& inputs, const AppThemeData& theme,
                                   QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_quickActions(services.controller.quickActions())
    , m_commands(
          SidebarCommandServices{
              .editor = services.editor,
              .search = services.search,
              .projects = services.projects,
              .preferences = services.preferences,
              .clipboard = services.clipboard,
              .controller = services.controller,
              .showToast = services.showToast,
          },
          services.callbacks)
    , m_inputs(inputs)
    , m_theme(theme)
    , m_ticker(std::make_unique<ConversationTileTicker>(services.clock))
    , m_tileExtents(std::make_shared<SidebarTileExtentCache>())
    , m_findScope(std::make_unique<SidebarFindScope>(services.conversations, services.quickSearch,
                                                     [this] { refreshQuickSearchScope(); }))
{
    setObjectName(QStringLiteral("workspaceSidebar"));
    auto* column = new QWidget;
    // The column carries the background object name, and the Panel below wraps it.
    column->setObjectName(backgroundKey);
    // One block wherever the header sits: above the body, or scrolling away with the list.
    m_headerBlock = new QWidget(column);
    // This layout must exist before buildHeader, which casts column.layout() to a QVBoxLayout and
    // appends the header to it.
    auto* headerLayout = new QVBoxLayout(m_headerBlock);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);
    buildHeader(*m_headerBlock);

    m_divider = new QWidget(column);
    m_divider->setFixedHeight(1);
    // Autofill lets the Window colour that applyTheme sets on the palette paint the one-pixel
    // line.
    m_divider->setAutoFillBackground(true);

    // Shown when no list is built and the query is empty, including from construction until the
    // first list-order value arrives.
    auto* blankBody = new QWidget(column);
    blankBody->hide();
    m_listView = new SidebarConversationListView(services.clock, *m_ticker, column);
    // The scheduler never sees the sidebar itself, only these callbacks over its state.
    SidebarRevealScheduler::Sidebar revealSidebar;
    revealSidebar.entries = [this]() -> const ConversationListEntries& {
        return m_entries;
    };
    revealSidebar.isListShown = [this] {
        return m_bodySwitch->shown() == ShownBody::list;
    };
    // True only when records are loaded but the target id is not among them yet, e.g. a
    // conversation just made whose row has not arrived. It is false while no records exist at all.
    revealSidebar.isAwaited = [this](const QString& conversationId) {
        return m_records &&
               std::ranges::find(m_records->records(), conversationId,
                                 &ConversationListOrderRecord::id) == m_records->records().end();
    };
    // Asks the request for the groups to expand so a collapsed target becomes visible. An empty
    // plan reports false and changes nothing; otherwise the plan is applied to the quick actions
    // and true is reported.
    revealSidebar.expandHiddenTarget = [this](const SidebarConversationRevealRequest& request) {
        const SidebarConversationRevealExpansionPlan plan = request.hiddenTargetExpansionPlan(
            [this](const QString& id) { return m_body.recordOf(id); }, m_quickActions);
        if (plan.isEmpty())
            return false;
        plan.apply(m_quickActions);
        return true;
    };
    revealSidebar.rebuild = [this] {
        rebuild();
    };
    // The scheduler needs the list view, so it is made after it; the done-day menu after it needs
    // the scheduler for revealDoneGroup.
    m_reveals = std::make_unique<SidebarRevealScheduler>(*m_listView, std::move(revealSidebar));
    m_doneDayMenu = std::make_unique<SidebarDoneDayBulkMenu>(SidebarDoneDayBulkMenu::Sidebar{
        .widget = *this,
        .listView = *m_listView,
        .quickActions = m_quickActions,
        .isListShown = [this] { return m_bodySwitch->shown() == ShownBody::list; },
        .revealDoneGroup =
            [this] { m_reveals->setPendingReveal(SidebarConversationRevealRequest::doneGroup()); },
        .rebuild = [this] { rebuild(); },
    });
    m_emptyMessage = new SidebarEmptyMessage(column);
    m_emptyMessage->setObjectName(emptyStateKey);
    m_emptyMessage->hide();
    m_searchResults = new SidebarSearchResultsView(services.search, services.searchHighlights,
                                                   services.quickSearch, services.clock, column);
    m_searchResults->hide();
    // Connected once here. Results signals go through the same collapse toggles and reporting
    // helpers as the list.
    connectSearchResults();

    m_newTask = new QPushButton(QStringLiteral("New task"), column);
    m_newTask->setObjectName(newTaskKey);
    m_newTask->setAccessibleName(QStringLiteral("New task"));
    m_newTask->setProperty(AppStyleClass::buttonProperty, AppStyleClass::filledButton);
    // Taken from Tab only: a click must leave the focus where the user was typing.
    m_newTask->setFocusPolicy(Qt::TabFocus);
    // Margins are left 12, top 8, right 12, bottom 12 around the button.
    auto* newTaskRow = new QHBoxLayout;
    newTaskRow->setContentsMargins(12, 8, 12, 12);
    newTaskRow->addWidget(m_newTask);
    // The body switch owns where each part sits and which is visible; pinSidebarHeader decides the
    // header's placement.
    m_bodySwitch = std::make_unique<SidebarBodySwitch>(
        SidebarBodySwitch::Parts{
            .headerBlock = m_headerBlock,
            .divider = m_divider,
            .blank = blankBody,
            .list = m_listView,
            .emptyMessage = m_emptyMessage,
            .results = m_searchResults,
        },
        m_inputs.pinSidebarHeader, *column, *newTaskRow);
    m_listView->setPullToSync(m_inputs.onPullToSync);
    // Needs m_bodySwitch, so it comes right after it. The body stays blank until the first build.
    showBody(ShownBody::blank);
    connect(m_newTask, &QPushButton::clicked, this, [this] { openNewTaskDialog(); });

    // The panel owns the column and so every child widget; the destructor deletes it explicitly.
    m_panel = new Panel(column, QMargins(0, 0, 0, 0), this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_panel);
    setFixedWidth(preferredWidth);

    connect(m_listView, &SidebarConversationListView::openRequested, this,
            &WorkspaceSidebar::openConversation);
    connect(m_listView, &SidebarConversationListView::menuRequested, this,
            qOverload<const QString&, const QPoint&>(&WorkspaceSidebar::showConversationMenu));
    // Unpinning goes through runReportingFailure, so a failure is logged and toasted instead of
    // escaping the slot.
    connect(m_listView, &SidebarConversationListView::unpinRequested, this,
            [this](const QString& id) {
                runReportingFailure([&] { m_services.editor.togglePinnedForConversation(id); });
            });
    // A rebuild happens only when the controller reports that the collapsed set changed.
    connect(m_listView, &SidebarConversationListView::statusGroupToggled, this,
            [this](const QString& status) {
                if (m_quickActions.toggleCurrentCollapsedStatus(status))
                    rebuild();
            });
    connect(m_listView, &SidebarConversationListView::doneDayGroupToggled, this,
            [this](const QString& dayKey) {
                if (m_quickActions.toggleCurrentCollapsedDoneDay(dayKey))
                    rebuild();
            });

    // Start: the quick actions follow the search field's query and filter.
    WorkspaceSidebarQuickActionController& quickActions = m_quickActions;
    // The quick actions are put into or out of search mode to match whatever query the search
    // service already holds.
    if (isQueryEmpty(m_services.search))
        quickActions.exitSearchMode();
    else
        quickActions.enterSearchMode();
    quickActions.setCurrentStatusFilter(m_services.search.statusFilter());
    connect(&m_services.quickSearch, &WorkspaceQuickSearchService::changed, this,
            &WorkspaceSidebar::onQuickSearchChanged);
    connect(&m_services.search, &WorkspaceSearchService::changed, this,
            &WorkspaceSidebar::onSearchChanged);

    // Cached so that onEditorChanged can skip the rebuild when neither value moved.
    m_selectedId = m_services.editor.selectedConversationId();
    m_projectFilter = m_services.editor.projectFilterId();
    connect(&m_services.editor, &ConversationEditorService::changed, this,
            &WorkspaceSidebar::onEditorChanged);
    connect(&m_services.editor, &ConversationEditorService::conversationRevealRequested, this,
            [this] { rebuild(); });

    // Any project change rebuilds, as names, badges and the picker come from this stream.
    m_projectsStream = m_services.projects.watchProjects();
    connect(m_projectsStream.get(), &sql::WatchedQueryBase::resultChanged, this,
            [this] { rebuild(); });
    // Summaries feed only the search results; onSummariesChanged ignores them while results are
    // hidden.
    m_summariesStream = m_services.conversations.watchConversationSummaries();
    connect(m_summariesStream.get(), &sql::WorkerWatchedQueryBase::resultChanged, this,
            &WorkspaceSidebar::onSummariesChanged);
    // The list order is what the body is built from; onListChanged trims it and rebuilds only on a
    // real difference.
    m_listStream = m_services.conversations.watchConversationListOrder();
    connect(m_listStream.get(), &sql::WorkerWatchedQueryBase::resultChanged, this,
            &WorkspaceSidebar::onListChanged);
    // Status colours are optional; without them no connection is made and no palette is passed on.
    if (m_services.statusColors)
        connect(m_services.statusColors, &StatusColorSettingsController::changed, this,
                [this] { rebuild(); });
    m_findScope->followVisibility(m_services.quickSearch.isVisible());
    // Only the copy button's visibility follows this stream, hence refreshHeader and not rebuild.
    m_hasInitialSnippetsStream = m_services.editor.watchHasInitialSnippets();
    connect(m_hasInitialSnippetsStream.get(), &sql::WatchedQueryBase::resultChanged, this,
            [this] { refreshHeader(); });

    m_services.controller.attach(*this);
    // The stored groupings and priority numbers win over a view state applied at attach.
    applyStoredPreferences();

    // The theme is applied before the first build, since buildList takes its tile metrics from
    // m_theme. onListChanged builds only if the stream already has a value, and refreshHeader
    // fills the header in the case where it does not.
    applyTheme();
    onListChanged();
    refreshHeader();
}

WorkspaceSidebar::~WorkspaceSidebar()
{
    // Captured while the list still knows where it is, for the next sidebar.
    m_services.controller.detach(*this);
    // The done-day menu holds a reference to the list view, which dies with the panel, so it goes
    // first.
    m_doneDayMenu.reset();
    // The list's rows go before the ticker they subscribe to.
    delete m_panel;
}

// hasNavigation and hasKanban are set from whether those callbacks exist. syncNow is checked each
// time it fires, so an unset callback makes the request do nothing.
void WorkspaceSidebar::buildHeader(QWidget& column)
{
    m_header = new WorkspaceSidebarHeader(
        WorkspaceSidebarHeaderServices{
            .search = m_services.search,
            .clock = m_services.clock,
            .projectPickerController = m_services.projectPickerController,
            .statusFilterPickerController = m_services.statusFilterPickerController,
            .syncActivity = m_services.syncActivity,
            .hasNavigation = static_cast<bool>(m_commands.callbacks().openNavigationDrawer),
            .hasKanban = static_cast<bool>(m_commands.callbacks().openKanbanBoard),
        },
        m_quickActions.currentStatusFilter(), m_theme, &column);
    WorkspaceSidebarHeader* header = m_header;
    connect(header, &WorkspaceSidebarHeader::syncNowRequested, this, [this] {
        if (m_commands.callbacks().syncNow)
            m_commands.callbacks().syncNow();
    });
    connect(header, &WorkspaceSidebarHeader::navigationRequested, this,
            [this] { m_commands.callbacks().openNavigationDrawer(); });
    connect(header, &WorkspaceSidebarHeader::tagSearchRequested, this,
            &WorkspaceSidebar::openTagSearch);
    connect(header, &WorkspaceSidebarHeader::selectProjectRequested, this,
            [this](const std::optional<QString>& projectId) { selectProject(projectId); });
    connect(header, &WorkspaceSidebarHeader::createProjectRequested, this,
            &WorkspaceSidebar::openNewProjectDialog);
    connect(header, &WorkspaceSidebarHeader::statusFilterChanged, this,
            &WorkspaceSidebar::setStatusFilter);
    // Both grouping toggles rebuild only when the command reports that the setting changed.
    connect(header, &WorkspaceSidebarHeader::statusGroupingRequested, this, [this](bool enabled) {
        if (m_commands.setStatusGroupingEnabled(enabled))
            rebuild();
    });
    connect(header, &WorkspaceSidebarHeader::priorityGroupingRequested, this, [this](bool enabled) {
        if (m_commands.setPriorityGroupingEnabled(enabled))
            rebuild();
    });
    connect(header, &WorkspaceSidebarHeader::priorityNumbersRequested, this,
            [this](bool visible) { setPriorityNumbersVisible(visible); });
    connect(header, &WorkspaceSidebarHeader::kanbanRequested, this,
            [this] { m_commands.callbacks().openKanbanBoard(); });
    connect(header, &WorkspaceSidebarHeader::copyInitialSnippetsRequested, this,
            &WorkspaceSidebar::copyInitialSnippets);
    // The cast holds because the constructor gave the header block a QVBoxLayout.
    static_cast<QVBoxLayout*>(column.layout())->addWidget(header);
}

// These accessors forward to the header's parts. m_header is set in buildHeader during
// construction, so they are valid for the sidebar's whole life.
SidebarProjectPicker& WorkspaceSidebar::projectPicker() const
{
    return m_header->projectPicker();
}

ConversationStatusFilterPicker& WorkspaceSidebar::statusFilterPicker() const
{
    return m_header->statusFilterPicker();
}

QuickActionToggleButton& WorkspaceSidebar::statusGroupingToggle() const
{
    return m_header->statusGroupingToggle();
}

QuickActionToggleButton& WorkspaceSidebar::priorityGroupingToggle() const
{
    return m_header->priorityGroupingToggle();
}

QuickActionToggleButton& WorkspaceSidebar::priorityNumbersToggle() const
{
    return m_header->priorityNumbersToggle();
}

QuickActionButton& WorkspaceSidebar::copyInitialSnippetsButton() const
{
    return m_header->copyInitialSnippetsButton();
}

SyncNowIconButton* WorkspaceSidebar::syncNowButton() const
{
    return m_header->syncNowButton();
}

WorkspaceFullTextSearchField& WorkspaceSidebar::searchField() const
{
    return m_header->searchField();
}

// m_listLaidOutSinceAttach is set only when the list is shown while the sidebar is visible; a
// hidden sidebar showing its list does not count.
void WorkspaceSidebar::showBody(ShownBody shown)
{
    // An offset captured from here on is the user's.
    if (shown == ShownBody::list && isVisible())
        m_listLaidOutSinceAttach = true;
    m_bodySwitch->show(shown);
}

// An equal theme does nothing. Otherwise the widgets are restyled and the list rebuilt, because
// tile metrics and the binding carry the theme.
void WorkspaceSidebar::setTheme(const AppThemeData& theme)
{
    if (theme == m_theme)
        return;
    m_theme = theme;
    applyTheme();
    rebuild();
}

// No comparison is made: every call rebuilds, as separators and descriptions come from these
// inputs.
void WorkspaceSidebar::setInputs(const WorkspaceSidebarInputs& inputs)
{
    m_inputs = inputs;
    rebuild();
}

void WorkspaceSidebar::applyTheme()
{
    m_panel->setTheme(m_theme);
    // The header gets a null palette pointer when there are no status colour settings.
    m_header->setTheme(m_theme,
                       m_services.statusColors ? &m_services.statusColors->palette() : nullptr);
    QPalette dividerPalette = m_divider->palette();
    dividerPalette.setColor(QPalette::Window, QColor::fromRgba(m_theme.dividerColor));
    m_divider->setPalette(dividerPalette);
    m_emptyMessage->setTheme(m_theme);
    // The add icon is drawn in the onPrimary colour at 18 pixels to sit on the filled button.
    m_newTask->setIcon(app_icon::icon(u"add", QColor::fromRgba(m_theme.colorScheme.onPrimary), 18));
    m_searchResults->setTheme(m_theme);
    if (m_services.statusColors)
        m_searchResults->setStatusColors(m_services.statusColors->palette());
}

QWidget* WorkspaceSidebar::shownBody() const
{
    return m_bodySwitch->shownBody();
}

// --- inputs ---------------------------------------------------------------------------------

void WorkspaceSidebar::onListChanged()
{
    // No value yet means the query has not produced a result; nothing is kept or built.
    const std::optional<std::vector<ConversationListOrderRecord>>& value = m_listStream->value();
    if (!value)
        return;
    // The full records are reduced to what the sidebar lists; the context menu reads the full ones
    // from the stream instead.
    std::vector<ConversationListOrderRecord> records = sidebarListRecords(*value);
    // Edits of notes, preview wording or prompt counts alone leave the list as it was.
    if (m_records && m_records->records() == records)
        return;
    // Kept records persist across rebuilds and also back isAwaited and inputs.records.
    m_records.emplace(std::move(records));
    rebuild();
}

void WorkspaceSidebar::onEditorChanged()
{
    const std::optional<QString>& selected = m_services.editor.selectedConversationId();
    const std::optional<QString>& filter = m_services.editor.projectFilterId();
    // Both values must match the cached ones for the rebuild to be skipped; a change to either
    // rebuilds.
    if (selected == m_selectedId && filter == m_projectFilter)
        return;
    m_selectedId = selected;
    m_projectFilter = filter;
    rebuild();
}

void WorkspaceSidebar::onSearchChanged()
{
    // The mode follows the query on every notice, then the body is rebuilt, also for filter-only
    // changes.
    switchSidebarSearchMode(!isQueryEmpty(m_services.search), m_quickActions, m_services.search);
    rebuild();
}

void WorkspaceSidebar::onSummariesChanged()
{
    // Summaries arriving while results are hidden are dropped here; showSearchResults hands over
    // the latest value on entering.
    if (m_bodySwitch->shown() == ShownBody::results)
        m_searchResults->setSummaries(m_summariesStream->value());
}

void WorkspaceSidebar::onQuickSearchChanged()
{
    // Opening or closing the find bar changes whether the binding gets highlights, which is why
    // the whole list is rebuilt.
    m_findScope->followVisibility(m_services.quickSearch.isVisible());
    // Matches in titles change the tiles' heights.
    rebuild();
}

// --- the body -------------------------------------------------------------------------------

void WorkspaceSidebar::rebuild()
{
    // Every change ends here; the computed body drives the header counts, the list, the empty
    // message and the search results.
    const WorkspaceSidebarQuickActionController& quickActions = m_quickActions;
    SidebarBodyInputs inputs;
    // A null records pointer means the list order has not loaded yet.
    inputs.records = m_records ? &*m_records : nullptr;
    inputs.projectFilterId = m_projectFilter;
    inputs.searchQuery = m_services.search.queryController().text();
    inputs.statusFilter = m_services.search.statusFilter();
    inputs.grouping = {
        .isStatusGroupingEnabled = quickActions.isStatusGroupingEnabled(),
        .isPriorityGroupingEnabled = quickActions.isPriorityGroupingEnabled(),
        .showStatusSeparators = m_inputs.showStatusSeparators,
        .showPrioritySeparators = m_inputs.showPrioritySeparators,
        .collapsedStatuses = quickActions.collapsedStatuses().asSet(),
        .collapsedDoneDayKeys = quickActions.collapsedDoneDayKeys().asSet(),
    };
    // m_body stays until the next rebuild and is read by buildList, refreshHeader,
    // expandHiddenTarget, selectAdjacentConversation and refreshQuickSearchScope.
    m_body = computeSidebarBody(inputs);
    refreshHeader();
    // Runs on each rebuild but schedules at most one check at a time.
    scheduleMissingProjectCheck();

    // Cleared on both paths; buildList sets the rows again for the list it binds.
    m_doneDayMenu->clearRows();
    // A non-empty query leaves the list even when the body is in list mode, so search results
    // always win over the task list.
    if (m_body.mode != SidebarBodyMode::list || !isQueryEmpty(m_services.search)) {
        // Emptying the list scrolls it to the top: a search keeps the offset the task list was
        // left at, to be written with the view state and shown again when the search ends.
        if (m_bodySwitch->shown() == ShownBody::list && !isQueryEmpty(m_services.search))
            m_reveals->holdListOffset(m_listView->list().scrollOffset());
        // The trackers restart from nothing, so the next list build does not compare against a
        // list that was torn down.
        m_statusTracker.forget();
        m_autosaveTracker.forget();
        m_entries.clear();
        // The list drops its resolver and binding, releasing the rows and their summary watches.
        m_listView->setContent(nullptr, nullptr);
        if (isQueryEmpty(m_services.search))
            showBody(ShownBody::blank);
        else
            showSearchResults();
        return;
    }
    buildList();
}

void WorkspaceSidebar::buildList()
{
    // listIndex is empty when nothing is selected or the selection is filtered out, and selected
    // is then null.
    const std::optional<int> listIndex =
        m_selectedId ? m_body.listIndexOf(*m_selectedId) : std::nullopt;
    const ConversationListOrderRecord* selected =
        listIndex ? (*m_body.orderedRecords)[size_t(*listIndex)] : nullptr;
    // Both trackers are updated on every build so their remembered state stays current even when
    // they ask for nothing.
    const std::optional<SidebarConversationRevealRequest> statusRequest =
        m_statusTracker.update(selected, m_selectedId);
    const std::optional<SidebarConversationRevealRequest> autosaveRequest =
        m_autosaveTracker.update(m_services.editor.conversationRevealSignal(), selected,
                                 m_selectedId, listIndex);
    // The autosave's request wins: it is set last.
    for (const auto& request : {statusRequest, autosaveRequest}) {
        if (request)
            m_reveals->setPendingReveal(*request);
    }

    // A fresh binding per build; rows keep a shared copy, so the previous one lives while any row
    // still uses it.
    auto binding = std::make_shared<SidebarConversationListBinding>();
    if (const auto& projects = m_projectsStream->value()) {
        for (const Project& project : *projects)
            binding->projectNamesById.insert(project.id, project.name);
    }
    binding->selectedConversationId = m_selectedId;
    binding->showDescriptions = m_inputs.showConversationDescriptions;
    // Badges show only across all projects; with a project filter every tile would show the same
    // name.
    binding->showProjectBadge = !m_projectFilter;
    binding->metrics =
        ConversationTileLayoutMetrics::fromTheme(m_theme, m_showPriorityNumbers, &m_services.clock);
    binding->theme = m_theme;
    if (m_services.statusColors)
        binding->statusColors = m_services.statusColors->palette();
    // Asked per row (an entry id made for each): only while the find bar is open, as opening
    // or closing it builds the list again.
    if (m_services.quickSearch.isVisible()) {
        // The lambda holds a reference to the quick search service, which outlives each binding it
        // is put in.
        binding->highlights = [&quickSearch = m_services.quickSearch](const QString& entryId) {
            return entryHighlights(quickSearch, entryId);
        };
    }
    // Each row watches its own summary by id through the conversation repository.
    binding->watchSummary = [&conversations = m_services.conversations](const QString& id) {
        return conversations.watchConversationSummaryById(id);
    };
    // The resolver measures rows with the shared extent cache, which lasts across builds so
    // unchanged tiles need not be measured again.
    auto resolver = std::make_shared<ConversationListExtentResolver>(
        m_body.entries, m_body.entryRecordsShared(),
        SidebarConversationListView::tileExtent(binding, m_tileExtents, m_body.listRecords));
    // The entries are kept for reveal checks, adjacent navigation and the find scope.
    m_entries = m_body.entries;
    m_doneDayMenu->setRows(m_body.collapsibleDoneDayKeys, resolver);
    m_listView->setContent(std::move(resolver), std::move(binding));

    // An empty state still binds the list first, then shows the message in its place.
    if (m_body.emptyState) {
        m_emptyMessage->setState(*m_body.emptyState);
        showBody(ShownBody::empty);
    } else {
        showBody(ShownBody::list);
    }

    // The find scope is reported before the scheduler is told the body is built, so a reveal runs
    // against a complete list.
    refreshQuickSearchScope();
    m_reveals->bodyBuilt();
}

// --- actions --------------------------------------------------------------------------------

void WorkspaceSidebar::runReportingFailure(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        AppLogger::instance().error(QStringLiteral("sidebar action failed"), LogCategory::app, {},
                                    QString::fromUtf8(error.what()));
        showError(QString::fromUtf8(error.what()));
    }
}

void WorkspaceSidebar::showError(const QString& message)
{
    // Without a toast callback the message is not shown anywhere from here.
    if (m_services.showToast)
        m_services.showToast(message, PromptCopyToastTone::error);
}

void WorkspaceSidebar::openConversation(const QString& conversationId)
{
    // The open callback runs only after the selection succeeds; a throw from selectConversation
    // skips it.
    runReportingFailure([&] {
        m_services.editor.selectConversation(conversationId);
        if (m_commands.callbacks().conversationOpened)
            m_commands.callbacks().conversationOpened();
    });
}

// --- full-text search ------------------------------------------------------------------------

void WorkspaceSidebar::showSearchResults()
{
    // Settings are pushed on every rebuild during a search, but the body switch and the summaries
    // only on entering.
    const bool entering = m_bodySwitch->shown() != ShownBody::results;
    m_searchResults->setSettings({
        .projectFilterId = m_projectFilter,
        .isStatusGroupingEnabled = m_quickActions.isStatusGroupingEnabled(),
        .isPriorityGroupingEnabled = m_quickActions.isPriorityGroupingEnabled(),
        .showStatusSeparators = m_inputs.showStatusSeparators,
        .showPrioritySeparators = m_inputs.showPrioritySeparators,
        .collapsedStatuses = m_quickActions.collapsedStatuses().asSet(),
        .collapsedDoneDayKeys = m_quickActions.collapsedDoneDayKeys().asSet(),
        .showPriorityBadges = m_showPriorityNumbers,
    });
    if (entering) {
        // The list's scope goes; the results report their own.
        m_findScope->report({});
        showBody(ShownBody::results);
        m_searchResults->setSummaries(m_summariesStream->value());
    }
}

void WorkspaceSidebar::connectSearchResults()
{
    SidebarSearchResultsView& results = *m_searchResults;
    connect(&results, &SidebarSearchResultsView::dialogResultSelected, this,
            &WorkspaceSidebar::openSearchResult);
    connect(&results, &SidebarSearchResultsView::snippetResultSelected, this,
            [this](const SnippetSearchResult& snippet) {
                runReportingFailure([&] {
                    m_services.editor.insertSnippet(snippet.snippetId);
                    if (m_commands.callbacks().conversationOpened)
                        m_commands.callbacks().conversationOpened();
                });
            });
    connect(&results, &SidebarSearchResultsView::statusGroupToggled, this,
            [this](const QString& status) {
                if (m_quickActions.toggleCurrentCollapsedStatus(status))
                    rebuild();
            });
    connect(&results, &SidebarSearchResultsView::doneDayGroupToggled, this,
            [this](const QString& dayKey) {
                if (m_quickActions.toggleCurrentCollapsedDoneDay(dayKey))
                    rebuild();
            });
    connect(&results, &SidebarSearchResultsView::conversationMenuRequested, this,
            [this](const ConversationSummary& summary, const QPoint& globalPosition) {
                showConversationMenu(ConversationViewModel::fromSummary(summary), globalPosition);
            });
    // A scope resolved after the results were hidden is ignored, so it cannot replace the list's
    // scope.
    connect(&results, &SidebarSearchResultsView::quickSearchScopeResolved, this,
            [this](const WorkspaceQuickSearchSidebarScope& scope) {
                if (m_bodySwitch->shown() == ShownBody::results)
                    m_findScope->report(scope);
            });
}

void WorkspaceSidebar::openSearchResult(const DialogSearchResult& result)
{
    // The dialog id is passed so the chosen dialog, not just the conversation, is selected; then
    // the composer is revealed before the open callback.
    runReportingFailure([&] {
        m_services.editor.selectConversation(result.conversationId, result.dialogId);
        const SidebarScreenCallbacks& callbacks = m_commands.callbacks();
        if (callbacks.revealComposer)
            callbacks.revealComposer();
        if (callbacks.conversationOpened)
            callbacks.conversationOpened();
    });
}

// --- the header -----------------------------------------------------------------------------

void WorkspaceSidebar::refreshHeader()
{
    // A static empty vector stands in while projects have not loaded, so the picker always gets a
    // valid list.
    static const std::vector<Project> none;
    const std::vector<Project>& projects =
        m_projectsStream->value() ? *m_projectsStream->value() : none;
    m_header->projectPicker().setProjects(projects);
    // The menu falls back to all projects when there is no filter or the filtered project is not
    // in the list.
    m_header->projectPicker().setSelectedMenuValue(
        m_projectFilter && project_picker::selectedProject(projects, *m_projectFilter)
            ? *m_projectFilter
            : project_picker::allProjectsValue);
    m_header->projectPicker().setConversationCounts(m_body.countsByProjectId);
    m_header->statusFilterPicker().setFilter(m_quickActions.currentStatusFilter());
    m_header->statusGroupingToggle().setValue(m_quickActions.isStatusGroupingEnabled());
    m_header->priorityGroupingToggle().setValue(m_quickActions.isPriorityGroupingEnabled());
    m_header->priorityNumbersToggle().setValue(m_showPriorityNumbers);
    // The copy button stays hidden until the stream has reported true.
    m_header->copyInitialSnippetsButton().setVisible(
        m_hasInitialSnippetsStream->value().value_or(false));
}

void WorkspaceSidebar::scheduleMissingProjectCheck()
{
    const std::optional<std::vector<Project>>& projects = m_projectsStream->value();
    // Nothing is scheduled while projects are unloaded, with no filter, with a check already
    // pending, or when the project is listed.
    if (!projects || !m_projectFilter || m_missingProjectCheckScheduled ||
        project_picker::selectedProject(*projects, *m_projectFilter))
        return;
    // Once per frame however many builds find it missing; a project made a moment ago may
    // not be listed yet, so the check asks the library rather than the list.
    m_missingProjectCheckScheduled = true;
    // Queued, so the check runs after the current build and any further builds in the same pass.
    QMetaObject::invokeMethod(
        this,
        [this, projectId = *m_projectFilter] {
            // Cleared first, so a later build can schedule another check even if this one throws.
            m_missingProjectCheckScheduled = false;
            runReportingFailure([&] {
                // The predicate lets the reconcile act only while the editor's filter is still the
                // id that was found missing.
                m_commands.reconcileMissingProjectSelection(projectId, [this, &projectId] {
                    return m_services.editor.projectFilterId() == projectId;
                });
            });
        },
        Qt::QueuedConnection);
}

// --- commands -------------------------------------------------------------------------------

WorkspaceSidebarViewState WorkspaceSidebar::captureViewState()
{
    // The quick actions' snapshot is extended with the list offset the scheduler holds and the
    // priority-number setting.
    WorkspaceSidebarViewState state = m_quickActions.snapshot();
    state.conversationListOffset = m_reveals->captureListOffset();
    state.showConversationPriorityBadges = m_showPriorityNumbers;
    return state;
}

void WorkspaceSidebar::restoreViewState(const WorkspaceSidebarViewState& state)
{
    // The order matters: snapshot and numbers first, then the offset, then the status filter
    // copied into search, and one rebuild at the end.
    m_quickActions.restoreSnapshot(state);
    m_showPriorityNumbers = state.showConversationPriorityBadges;
    restoreListOffset(state.conversationListOffset);
    copyStatusFilterToSearch();
    rebuild();
}

void WorkspaceSidebar::adoptPendingReveal(const SidebarConversationRevealRequest& request)
{
    // The first build of the attaching sidebar carries it out.
    m_reveals->setPendingReveal(request);
}

void WorkspaceSidebar::applyStoredPreferences()
{
    // Each stored value is optional and applied only when present; a single rebuild follows if any
    // of them changed something.
    const SidebarStoredPreferences stored = m_commands.readStoredPreferences();
    bool changed = false;
    if (stored.statusGrouping)
        changed |= m_quickActions.restoreNormalStatusGroupingEnabled(*stored.statusGrouping);
    if (stored.priorityGrouping)
        changed |= m_quickActions.restoreNormalPriorityGroupingEnabled(*stored.priorityGrouping);
    if (stored.priorityBadgeVisibility &&
        *stored.priorityBadgeVisibility != m_showPriorityNumbers) {
        m_showPriorityNumbers = *stored.priorityBadgeVisibility;
        changed = true;
    }
    if (changed)
        rebuild();
}

void WorkspaceSidebar::copyStatusFilterToSearch()
{
    // Copied only on a difference, so the search service is not told of a change that did not
    // happen.
    if (m_services.search.statusFilter() != m_quickActions.currentStatusFilter())
        m_services.search.setConversationStatusFilter(m_quickActions.currentStatusFilter());
}

void WorkspaceSidebar::setStatusFilter(const ConversationStatusFilter& filter)
{
    // The search service's notice rebuilds the list.
    if (m_quickActions.setCurrentStatusFilter(filter))
        copyStatusFilterToSearch();
    // The picker is reset to the controller's filter even when nothing changed, so it never shows
    // a filter that was not taken.
    m_header->statusFilterPicker().setFilter(m_quickActions.currentStatusFilter());
}

void WorkspaceSidebar::setPriorityNumbersVisible(bool visible)
{
    if (visible == m_showPriorityNumbers)
        return;
    m_showPriorityNumbers = visible;
    // Rebuilt before storing, so the view changes even if storing fails.
    rebuild();
    m_commands.storePriorityBadgeVisibility(visible);
}

void WorkspaceSidebar::togglePriorityNumbers()
{
    setPriorityNumbersVisible(!m_showPriorityNumbers);
}

void WorkspaceSidebar::togglePriorityGrouping()
{
    // Flips the current grouping and rebuilds only when the command reports a change.
    if (m_commands.setPriorityGroupingEnabled(!m_quickActions.isPriorityGroupingEnabled()))
        rebuild();
}

void WorkspaceSidebar::toggleStatusGrouping()
{
    if (m_commands.setStatusGroupingEnabled(!m_quickActions.isStatusGroupingEnabled()))
        rebuild();
}

void WorkspaceSidebar::toggleStatusFilterMenu()
{
    m_services.statusFilterPickerController.toggleMenu();
}

void WorkspaceSidebar::toggleProjectMenu()
{
    m_services.projectPickerController.toggleMenu();
}

void WorkspaceSidebar::selectProject(const std::optional<QString>& projectId)
{
    // Failures of the project switch are logged and toasted.
    runReportingFailure([&] { m_commands.selectProject(projectId); });
}

void WorkspaceSidebar::openNewProjectDialog()
{
    // The create callback hands back an already finished future once createProject returns; errors
    // reach the dialog through showError.
    showNewProjectDialog(
        *this,
        [this](const QString& name) {
            m_commands.createProject(name);
            return QtFuture::makeReadyFuture();
        },
        [this](const QString& message) { showError(message); });
}

void WorkspaceSidebar::openNewTaskDialog()
{
    const NewTaskCreationBehaviorResolver& resolver = m_services.newTaskCreationBehaviorResolver;
    // The behaviour is captured when the dialog opens, so what happens on finish reflects the
    // settings at that moment.
    const NewTaskCreationBehavior behavior = resolver.capture();
    showNewTaskDialog(*this).then(
        this, [this, &resolver, behavior](const std::optional<NewTaskDialogResult>& result) {
            runReportingFailure([&] { m_commands.finishNewTask(behavior, resolver, result); });
        });
}

void WorkspaceSidebar::copyInitialSnippets()
{
    // The predicate lets the command check, after any delay, that the sidebar still exists.
    const QPointer<WorkspaceSidebar> self(this);
    runReportingFailure([&] { m_commands.copyInitialSnippets([self] { return !self.isNull(); }); });
}

void WorkspaceSidebar::selectAdjacentConversation(int step)
{
    // Only the list has neighbours; in search results or blank mode nothing happens.
    if (m_body.mode != SidebarBodyMode::list)
        return;
    // Nothing happens when no neighbour exists in the given direction.
    const std::optional<QString> target = adjacentConversationId(m_entries, m_selectedId, step);
    if (!target)
        return;
    // The reveal is requested before selecting, so the rebuild from the selection carries it out.
    requestConversationReveal(SidebarConversationRevealRequest::navigation(*target));
    runReportingFailure([&] {
        m_services.editor.selectConversation(*target);
        if (m_commands.callbacks().conversationOpened)
            m_commands.callbacks().conversationOpened();
    });
}

void WorkspaceSidebar::openTagSearch()
{
    // Without a tag repository or a runner factory the sheet is never offered.
    if (!m_services.tags || !m_services.makeSearchRunner)
        return;
    // The sheet takes the search service's project filter, which each tag query captures by value.
    const std::optional<QString> projectId = m_services.search.projectFilter();
    TagSearchSheet::Services services{
        .watchTags =
            [&tags = *m_services.tags, projectId](const QString& filterText) {
                return tags.watchActiveTags(projectId, filterText);
            },
        .runner = m_services.makeSearchRunner(),
        .clock = m_services.clock,
    };
    const QPointer<WorkspaceSidebar> self(this);
    showTagSearchSheet(*this, std::move(services), projectId, m_services.search.statusFilter(),
                       m_theme, [self](const std::optional<DialogSearchResult>& chosen) {
                           // The sidebar may be gone by the time a tag result is chosen, and a
                           // dismissed sheet passes no result.
                           if (!self || !chosen)
                               return;
                           self->m_services.controller.revealTagSearchConversation(
                               chosen->conversationId);
                           self->openSearchResult(*chosen);
                       });
}

void WorkspaceSidebar::focusSearchField()
{
    // Focus is asked once now and once after queued events have run.
    m_header->searchField().focusInput();
    // Again once laid out, with the whole query selected for typing over.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_header->searchField().focusInput();
            m_header->searchField().input()->selectAll();
        },
        Qt::QueuedConnection);
}

void WorkspaceSidebar::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first; only a left press counts as a tap on the background.
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        runReportingFailure([&] { m_commands.handleBackgroundTap(); });
}

void WorkspaceSidebar::showConversationMenu(const QString& conversationId,
                                            const QPoint& globalPosition)
{
    // The menu reads the task's counts, which the kept list leaves out.
    const std::optional<std::vector<ConversationListOrderRecord>>& full = m_listStream->value();
    // No menu while the list order has not loaded or the id is not in the full list.
    if (!full)
        return;
    const auto record = std::ranges::find(*full, conversationId, &ConversationListOrderRecord::id);
    if (record == full->end())
        return;
    showConversationMenu(ConversationViewModel::fromListOrderRecord(*record), globalPosition);
}

void WorkspaceSidebar::showConversationMenu(const ConversationViewModel& conversation,
                                            const QPoint& globalPosition)
{
    // Projects are copied, as the menu controller takes its own vector.
    std::vector<Project> projects;
    if (const auto& loaded = m_projectsStream->value())
        projects = *loaded;
    ConversationContextMenuLook look{.theme = m_theme, .clock = &m_services.clock};
    if (m_services.statusColors)
        look.statusColors = m_services.statusColors->palette();
    ConversationContextMenuController::forConversation(
        *this, conversation, m_services.editor, std::move(projects), look,
        [this](const QString& message) { showError(message); })
        .showAt(globalPosition);
}

// --- reveal and offset restore --------------------------------------------------------------

void WorkspaceSidebar::requestConversationReveal(const SidebarConversationRevealRequest& request)
{
    // The same pending request again would only rebuild for nothing, so it is skipped.
    if (m_reveals->pendingReveal() == request)
        return;
    m_reveals->setPendingReveal(request);
    rebuild();
}

void WorkspaceSidebar::revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match)
{
    // A match inside search results is revealed by the results view; only a conversation match
    // goes through the list's reveal.
    if (match.sidebarResultRevealId) {
        m_searchResults->revealQuickSearchMatch(match);
        return;
    }
    if (!match.conversationId)
        return;
    requestConversationReveal(SidebarConversationRevealRequest::quickSearch(*match.conversationId));
}

// The scheduler keeps the offset; the sidebar only forwards.
void WorkspaceSidebar::restoreListOffset(qreal offset)
{
    m_reveals->restoreListOffset(offset);
}

qreal WorkspaceSidebar::listOffset() const
{
    return m_reveals->listOffset();
}

const std::optional<SidebarConversationRevealRequest>& WorkspaceSidebar::pendingReveal() const
{
    return m_reveals->pendingReveal();
}

const std::optional<qreal>& WorkspaceSidebar::pendingListOffset() const
{
    return m_reveals->pendingOffset();
}

// --- find-in-view ---------------------------------------------------------------------------

void WorkspaceSidebar::setFindScopeWithdrawn(bool withdrawn)
{
    // Forwarded to the find scope, which decides what withdrawing means for its report.
    m_findScope->setWithdrawn(withdrawn);
}

void WorkspaceSidebar::refreshQuickSearchScope()
{
    // Outside list mode the results view reports its own scope, and the list's entries may be
    // stale.
    if (m_body.mode != SidebarBodyMode::list)
        return;
    m_findScope->reportList(m_entries, m_inputs.showConversationDescriptions);
}

} // namespace vellora
