/*
 * Owns the two task bars: a horizontal strip of project groups and tabs, and a vertical left list.
 * Only the bar chosen by the placement setting is shown. Theme, record and project changes trigger
 * a rebuild. The rebuild derives the groups, reuses group widgets by project id, reports the
 * visible task ids to the screen state, and hands the groups to the reveal helper. The drag and
 * reveal helpers reach back through lambdas for placement, blocking, spans, centring and rebuilds.
 * Commands go through run, so the services' runner can attach a failure message. The strip scrolls
 * by animating its horizontal scroll bar, driven by buttons, reveals and wheel events caught by an
 * event filter.
 */
#include "presentation/screens/notepad_mode/notepad_task_bars.h"

#include "application/services/conversation_editor_service.h"
#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_service.h"
#include "core/utils/clock.h"
#include "core/utils/future_watch.h"
#include "presentation/notepad/notepad_mode_controller.h"
#include "presentation/notepad/notepad_mode_screen_state.h"
#include "presentation/notepad/notepad_search_order.h"
#include "presentation/screens/notepad_mode/notepad_conversation_picker.h"
#include "presentation/screens/notepad_mode/notepad_glass_surface.h"
#include "presentation/screens/notepad_mode/notepad_left_task_list.h"
#include "presentation/screens/notepad_mode/notepad_task_bar_drag.h"
#include "presentation/screens/notepad_mode/notepad_task_bar_reveal.h"
#include "presentation/theme/argb_color.h"
#include "presentation/widgets/anchored_dropdown_menu.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/clock_animation.h"
#include "presentation/widgets/exact_extent_list_view.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace vellora {

namespace bar = notepad_task_bar;

namespace {

// The strip is as tall as a group chip. Ages are repainted once a minute. Reveals glide for 180
// ms.
constexpr int topBarHeight = 30;
constexpr int compactButton = 28;
constexpr int compactIcon = 16;
constexpr qint64 ageRepaintMs = 60'000;
constexpr int revealMs = 180;

// The object name is the button's key, and the tooltip doubles as its accessible name. The buttons
// take focus only by Tab, not by click.
QToolButton* compactIconButton(const QString& key, const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setFixedSize(compactButton, compactButton);
    button->setIconSize(QSize(compactIcon, compactIcon));
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

// --- the bars --------------------------------------------------------------------------------

NotepadTaskBars::NotepadTaskBars(NotepadTaskBarServices services, Clock& clock,
                                 const AppThemeData& theme, const StatusColorResolver& colors,
                                 QWidget* screen)
    : QObject(screen)
    , m_services(std::move(services))
    , m_look{clock, theme, colors}
    , m_screen(screen)
{
    // The drag helper asks back through these lambdas. It is owned by this object, so the captured
    // this lives as long as it does.
    NotepadTaskBarDrag::Bars dragBars;
    dragBars.isLeft = [this] {
        return isLeft();
    };
    dragBars.isBlocked = [this] {
        return isBlocked();
    };
    dragBars.rebuild = [this] {
        rebuild();
    };
    m_drag = std::make_unique<NotepadTaskBarDrag>(m_services, std::move(dragBars), clock);
    NotepadTaskBarReveal::Bars revealBars;
    revealBars.spanOfEntry = [this](const QString& entryId) {
        return spanOfEntry(entryId);
    };
    revealBars.centreSpan = [this](const NotepadTaskBarSpan& span, bool animate) {
        centreSpan(span, animate);
    };
    revealBars.isSearchActive = [this] {
        return isSearchActive();
    };
    revealBars.rebuild = [this] {
        rebuild();
    };
    m_reveal = std::make_unique<NotepadTaskBarReveal>(m_services, std::move(revealBars));
    // The top bar must exist before setScrollRegions below, which needs m_strip.
    buildTopBar();

    m_leftBar = new NotepadGlassSurface(m_look, 16, false, screen);
    m_leftBar->setObjectName(u"notepadLeftTaskBar"_s);
    auto* leftColumn = new QVBoxLayout(m_leftBar);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    // The list model is created before the view that is given it as its source.
    m_leftList = std::make_unique<NotepadLeftTaskList>(*m_drag, m_look);
    m_leftList->actionsFor = [this](const ConversationListOrderRecord& record) {
        return actionsFor(record);
    };
    m_leftList->colorOf = [this](const QString& projectId) {
        return colorOf(projectId);
    };
    m_leftList->onCreateTask = [this] {
        // Task creation goes through run, so a failure is reported with this message.
        run(u"The task could not be created."_s, [this] { m_services.state.createTask(); });
    };
    m_leftList->onToggleGroup = [this](const QString& projectId) {
        m_services.mode.toggleProjectGroup(projectId);
    };
    m_leftList->onInsertSnippet = [this](const QString& snippetId) {
        // Snippet insertion happens only when the services provide it.
        if (m_services.insertSnippet)
            m_services.insertSnippet(snippetId);
    };
    m_leftView = new ExactExtentListView(clock, m_leftBar);
    m_leftView->setObjectName(u"notepadVerticalTaskList"_s);
    m_leftView->setFrameShape(QFrame::NoFrame);
    m_leftView->viewport()->setAutoFillBackground(false);
    m_leftView->setAutoFillBackground(false);
    m_leftView->setPadding(QMargins(7, 8, 7, 10));
    // Both the view and its viewport accept drops, because a scroll area delivers drag events to
    // its viewport.
    m_leftView->setAcceptDrops(true);
    m_leftView->viewport()->setAcceptDrops(true);
    m_leftView->setSource(m_leftList.get());
    leftColumn->addWidget(m_leftView);

    // A row's age ("5m") is worked out when it paints: repaint the rows as minutes pass.
    m_ageTimer = clock.createTimer(this, [this] {
        if (m_leftView->isVisible())
            m_leftView->viewport()->update();
        m_ageTimer->start(ageRepaintMs);
    });
    m_ageTimer->start(ageRepaintMs);
    // Both scroll regions exist only at this point, after the top bar and the left view are built.
    m_drag->setScrollRegions(*m_leftView, *m_strip);
    // The screen's resize events keep the left bar's width in step with the window.
    m_screen->installEventFilter(this);
}

NotepadTaskBars::~NotepadTaskBars()
{
    // The left view belongs to the screen's widget tree, not to this object, so it can outlive
    // m_leftList. Detaching the source first keeps the view from reading a destroyed list.
    if (m_leftView)
        m_leftView->setSource(nullptr);
}

void NotepadTaskBars::buildTopBar()
{
    m_topBar = new NotepadGlassSurface(m_look, 0, false, m_screen);
    m_topBar->setObjectName(u"notepadTopTaskBar"_s);
    m_topBar->setFixedHeight(topBarHeight);
    auto* row = new QHBoxLayout(m_topBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_scrollLeft = compactIconButton(u"notepadScrollTabsLeft"_s, u"Scroll tabs left"_s, m_topBar);
    m_scrollRight =
        compactIconButton(u"notepadScrollTabsRight"_s, u"Scroll tabs right"_s, m_topBar);
    row->addWidget(m_scrollLeft);
    row->addWidget(m_scrollRight);
    auto* divider = new QWidget(m_topBar);
    divider->setFixedWidth(1);
    divider->setObjectName(u"notepadTopTaskBarDivider"_s);
    row->addWidget(divider);
    m_strip = new QScrollArea(m_topBar);
    m_strip->setObjectName(u"notepadHorizontalTabs"_s);
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without resizing and with a fixed-size layout, the content is exactly as wide as its groups.
    // The scroll range is that width minus the viewport width.
    m_strip->setWidgetResizable(false);
    m_strip->viewport()->setAutoFillBackground(false);
    m_strip->setAutoFillBackground(false);
    // Wheel events on the viewport are caught in eventFilter.
    m_strip->viewport()->installEventFilter(this);
    m_strip->viewport()->setAcceptDrops(true);
    m_stripContent = new QWidget;
    m_stripContent->setAutoFillBackground(false);
    auto* groups = new QHBoxLayout(m_stripContent);
    groups->setContentsMargins(3, 0, 3, 0);
    groups->setSpacing(1);
    groups->setSizeConstraint(QLayout::SetFixedSize);
    m_strip->setWidget(m_stripContent);
    // The scroll area paints its content's background; the bar's glass must show through.
    m_stripContent->setAutoFillBackground(false);
    row->addWidget(m_strip, 1);
    m_newTask = compactIconButton(u"notepadTopNewTaskButton"_s, u"New task"_s, m_topBar);
    m_picker =
        compactIconButton(u"notepadConversationPickerButton"_s, u"All visible tasks"_s, m_topBar);
    row->addWidget(m_newTask);
    row->addWidget(m_picker);
    row->addSpacing(4);

    connect(m_scrollLeft, &QToolButton::clicked, this, [this] { scrollTabs(-1); });
    connect(m_scrollRight, &QToolButton::clicked, this, [this] { scrollTabs(1); });
    connect(m_newTask, &QToolButton::clicked, this, [this] {
        run(u"The task could not be created."_s, [this] { m_services.state.createTask(); });
    });
    connect(m_picker, &QToolButton::clicked, this, [this] { showConversationPicker(); });
    // animateStripTo replaces this first animation whenever the strip scrolls.
    m_stripAnimation = new ClockAnimation(m_look.clock, 180, this);
    connect(m_stripAnimation, &ClockAnimation::frame, this, [this] {
        // The scroll position moves linearly by progress from m_stripFrom to m_stripTo. The last
        // frame reports the final position to the wheel tracker.
        const qreal value = m_stripFrom + (m_stripTo - m_stripFrom) * m_stripAnimation->progress();
        m_strip->horizontalScrollBar()->setValue(static_cast<int>(std::lround(value)));
        if (!m_stripAnimation->isRunning())
            m_wheel.animationEnded(m_stripTo);
    });
}

void NotepadTaskBars::setTheme(const AppThemeData& theme)
{
    m_look.theme = theme;
    rebuild();
}

void NotepadTaskBars::setRecords(std::vector<ConversationListOrderRecord> records)
{
    m_records = KeptConversationListOrder(std::move(records));
    rebuild();
}

void NotepadTaskBars::setProjects(std::vector<Project> projects)
{
    m_projects = std::move(projects);
    rebuild();
}

bool NotepadTaskBars::isLeft() const
{
    // The placement is read from the mode state on every call, so a rebuild follows a placement
    // change.
    return m_services.mode.state().taskBarPlacement == NotepadTaskBarPlacement::left;
}

bool NotepadTaskBars::isBlocked() const
{
    return m_services.state.isInteractionBlocked();
}

quint32 NotepadTaskBars::colorOf(const QString& projectId) const
{
    // The colour comes from the project id, with onSurfaceVariant given as the fallback.
    return bar::projectGroupColor(projectId, m_look.theme.colorScheme.onSurfaceVariant);
}

void NotepadTaskBars::run(const QString& what, const std::function<void()>& command)
{
    // Without a runner, the command runs directly and its failure message is unused.
    if (m_services.runCommand)
        m_services.runCommand(what, command);
    else
        command();
}

std::vector<ConversationListOrderRecord>
NotepadTaskBars::visibleConversations(const std::optional<QString>& projectId,
                                      const ConversationStatusFilter& statusFilter,
                                      const std::optional<QStringList>& searchOrder) const
{
    std::vector<ConversationListOrderRecord> records;
    for (const ConversationListOrderRecord* record :
         visibleRefs(projectId, statusFilter, searchOrder))
        records.push_back(*record);
    return records;
}

NotepadConversationProjection::RecordRefs
NotepadTaskBars::visibleRefs(const std::optional<QString>& projectId,
                             const ConversationStatusFilter& statusFilter,
                             const std::optional<QStringList>& searchOrder) const
{
    // Without a sidebar provider, the default sidebar state is used.
    const WorkspaceSidebarViewState sidebar =
        m_services.sidebarViewState ? m_services.sidebarViewState() : WorkspaceSidebarViewState{};
    NotepadConversationProjectionInput input;
    input.settings = sidebar.normalQuickActions;
    input.projectId = projectId;
    // Collapsed groups are hidden by default when no status separators provider is given.
    input.hideCollapsedGroups =
        m_services.showStatusSeparators ? m_services.showStatusSeparators() : true;
    input.statusFilter = statusFilter;
    input.searchOrder = searchOrder;
    // A search order is kept as given. Otherwise the mode puts recently created tasks first.
    if (searchOrder)
        return NotepadConversationProjection::resolveRefs(m_records, input);
    return m_services.mode.putRecentlyCreatedFirst(
        NotepadConversationProjection::resolveRefs(m_records, input),
        [](const ConversationListOrderRecord* record) { return record->id; });
}

std::vector<ConversationListOrderRecord> NotepadTaskBars::openRecords() const
{
    // Records are indexed by id. The result follows the order of the open ids and skips ids with
    // no record.
    QHash<QString, const ConversationListOrderRecord*> byId;
    for (const ConversationListOrderRecord& record : m_records.records())
        byId.insert(record.id, &record);
    std::vector<ConversationListOrderRecord> open;
    for (const QString& id : m_services.mode.state().openConversationIds) {
        if (const ConversationListOrderRecord* record = byId.value(id))
            open.push_back(*record);
    }
    return open;
}

std::vector<NotepadProjectTabGroup> NotepadTaskBars::openGroups(bool includeEmptyProjects) const
{
    // Empty projects are included only when asked for, as the top bar does during a drag.
    return NotepadProjectTabGroupOrganizer::group(openRecords(), includeEmptyProjects, m_projects);
}

QStringList NotepadTaskBars::flattenedOpenIds() const
{
    QStringList ids;
    // Empty projects are left out, giving the open ids in group order and then tab order. The
    // close commands receive this list.
    for (const NotepadProjectTabGroup& group : openGroups(false)) {
        for (const ConversationListOrderRecord* record : group.conversations)
            ids.append(record->id);
    }
    return ids;
}

NotepadTaskActions NotepadTaskBars::actionsFor(const ConversationListOrderRecord& record)
{
    NotepadTaskActions actions;
    // Ids are captured by value, so the action still works after the records are replaced.
    actions.onSelect = [this, id = record.id, projectId = record.projectId] {
        run(u"The task could not be opened."_s,
            [this, id, projectId] { m_services.state.selectConversation(id, projectId); });
    };
    // A copy of the record is captured for the close.
    actions.onClose = [this, record] {
        closeConversationTab(record);
    };
    actions.onUnpin = [this, id = record.id] {
        run(u"The task could not be unpinned."_s,
            [this, id] { m_services.editor.togglePinned(id); });
    };
    actions.onContextMenu = [this, record](const QPoint& at) {
        if (m_services.onOpenConversationMenu)
            m_services.onOpenConversationMenu(record, at);
    };
    return actions;
}

void NotepadTaskBars::rebuild()
{
    // Only the shown bar is rebuilt. The hidden one keeps its last content until a rebuild after
    // the placement changes.
    const bool left = isLeft();
    m_topBar->setVisible(!left);
    m_leftBar->setVisible(left);
    if (left)
        rebuildLeftBar();
    else
        rebuildTopBar();
}

void NotepadTaskBars::rebuildTopBar()
{
    const QColor iconColor = notepadArgb(m_look.theme.colorScheme.onSurfaceVariant);
    m_scrollLeft->setIcon(app_icon::icon(u"chevron_left", iconColor, compactIcon));
    m_scrollRight->setIcon(app_icon::icon(u"chevron_right", iconColor, compactIcon));
    m_newTask->setIcon(app_icon::icon(u"add", iconColor, compactIcon));
    m_picker->setIcon(app_icon::icon(u"arrow_drop_down", iconColor, compactIcon));
    const bool blocked = isBlocked();
    m_newTask->setEnabled(!blocked);
    // The picker is enabled only when some task is visible under the current project and status
    // filters.
    m_picker->setEnabled(
        !visibleRefs(m_services.editor.projectFilterId(), m_services.mode.statusFilter()).empty());

    // While a task is dragged, empty projects get groups so they can take the drop.
    std::vector<NotepadProjectTabGroup> groups =
        openGroups(m_drag->draggingConversationId().has_value());
    // A search shows only the tabs with hits, once a run has answered; a failed run has none.
    if (isSearchActive() && m_services.search->hasCompletedSearch()) {
        QSet<QString> hits;
        for (const DialogSearchResult& hit : m_services.search->dialogResults())
            hits.insert(hit.conversationId);
        // An error clears the hits, so the loop below removes every group.
        if (m_services.search->errorMessage())
            hits.clear();
        std::vector<NotepadProjectTabGroup> shown;
        for (NotepadProjectTabGroup& group : groups) {
            std::erase_if(group.conversations, [&hits](const ConversationListOrderRecord* r) {
                return !hits.contains(r->id);
            });
            if (!group.conversations.empty())
                shown.push_back(std::move(group));
        }
        groups = std::move(shown);
    }
    const std::optional<QString> active = m_services.state.displayedConversationId();
    QStringList visibleIds;
    QSet<QString> collapsed;
    auto* layout = static_cast<QHBoxLayout*>(m_stripContent->layout());
    std::map<QString, NotepadHorizontalProjectGroup*> kept;
    for (std::size_t index = 0; index < groups.size(); ++index) {
        const NotepadProjectTabGroup& group = groups[index];
        NotepadHorizontalProjectGroup* widget = nullptr;
        // An existing widget is reused per project id and taken out of the map. Whatever remains
        // in the map afterwards belongs to groups that are gone.
        if (const auto found = m_groupWidgets.find(group.projectId);
            found != m_groupWidgets.end()) {
            widget = found->second;
            m_groupWidgets.erase(found);
        } else {
            widget = new NotepadHorizontalProjectGroup(m_look, *m_drag, m_stripContent);
        }
        // Inserting at the group's index places the widget in the current order.
        layout->insertWidget(static_cast<int>(index), widget);
        kept.emplace(group.projectId, widget);

        NotepadHorizontalProjectGroup::Inputs inputs;
        inputs.group = group;
        inputs.color = colorOf(group.projectId);
        inputs.collapsed = m_services.mode.isProjectGroupCollapsed(group.projectId);
        inputs.activeConversationId = active;
        inputs.interactive = !blocked;
        // The blocked state is captured as it was at this rebuild. A task whose move is under way
        // cannot be dragged.
        inputs.canDragTask = [this, blocked](const QString& id) {
            return !blocked && !m_drag->isMoving(id);
        };
        inputs.onToggleCollapsed = [this, id = group.projectId] {
            m_services.mode.toggleProjectGroup(id);
        };
        inputs.onContextMenu = [this, group](const QPoint& at) {
            showProjectGroupMenu(group, at);
        };
        inputs.onTaskContextMenu = [this](const ConversationListOrderRecord& record,
                                          const QPoint& at) {
            if (m_services.onOpenConversationMenu)
                m_services.onOpenConversationMenu(record, at);
        };
        inputs.onSelectTask = [this](const ConversationListOrderRecord& record) {
            actionsFor(record).onSelect();
        };
        inputs.onCloseTask = [this](const ConversationListOrderRecord& record) {
            closeConversationTab(record);
        };
        inputs.onUnpinTask = [this](const ConversationListOrderRecord& record) {
            actionsFor(record).onUnpin();
        };
        // Tabs of a collapsed group do not count as visible.
        if (inputs.collapsed)
            collapsed.insert(group.projectId);
        else {
            for (const ConversationListOrderRecord* record : group.conversations)
                visibleIds.append(record->id);
        }
        widget->setInputs(std::move(inputs));
        widget->show();
    }
    // Groups that are gone: a group under a running drag is only hidden until it ends.
    for (auto& [projectId, widget] : m_groupWidgets) {
        // Gone from view at once, not only once the deletion comes round.
        widget->hide();
        // The deletion is deferred to the event loop, so a widget still handling an event is not
        // destroyed under it.
        widget->deleteLater();
    }
    m_groupWidgets = std::move(kept);
    // Resizing the content now updates the strip's scroll range before spans are measured.
    m_stripContent->adjustSize();
    // Only the tabs of expanded groups are reported as visible.
    m_services.state.setVisibleConversationIds(visibleIds);
    m_reveal->barBuilt(groups, collapsed);
}

void NotepadTaskBars::rebuildLeftBar()
{
    // The width follows the window when there is one, otherwise the screen.
    const int windowWidth = m_screen->window() ? m_screen->window()->width() : m_screen->width();
    m_leftBar->setFixedWidth(bar::leftTaskBarWidth(windowWidth));
    const bool searching = isSearchActive();
    const NotepadConversationProjection::RecordRefs visible =
        visibleRefs(std::nullopt, m_services.mode.statusFilter(),
                    searching ? std::optional(orderedSearchConversationIds()) : std::nullopt);
    // Empty projects get a group only when no search is active.
    std::vector<NotepadProjectTabGroup> groups = NotepadProjectTabGroupOrganizer::groupRefs(
        visible, !searching, m_projects, m_records.sharedRecords());
    // A search lists every hit: no group is collapsed meanwhile.
    QSet<QString> collapsed;
    for (const NotepadProjectTabGroup& group : groups) {
        if (!searching && m_services.mode.isProjectGroupCollapsed(group.projectId))
            collapsed.insert(group.projectId);
    }
    NotepadLeftSearchRows searchRows;
    if (searching) {
        const WorkspaceSearchService& search = *m_services.search;
        searchRows.active = true;
        searchRows.running = search.isSearchInProgress();
        searchRows.error = search.errorMessage();
        searchRows.resultsAvailable = search.hasCompletedSearch();
        searchRows.snippets = search.snippetResults();
        // Inserting stays off when no provider says it can.
        searchRows.canInsert = m_services.canInsertSnippet && m_services.canInsertSnippet();
    }
    const WorkspaceSidebarViewState sidebar =
        m_services.sidebarViewState ? m_services.sidebarViewState() : WorkspaceSidebarViewState{};
    m_reveal->barBuilt(groups, collapsed);
    m_leftList->set(std::move(groups), collapsed, m_services.state.displayedConversationId(),
                    isBlocked(), sidebar.showConversationPriorityBadges,
                    m_drag->movingConversationIds(), std::move(searchRows));
    // The view is told to re-measure its rows after the new set.
    m_leftView->childrenChanged();
    // The visible ids are the list's task ids.
    m_services.state.setVisibleConversationIds(m_leftList->taskIds());
}

// --- search ----------------------------------------------------------------------------------

bool NotepadTaskBars::isSearchActive() const
{
    // A search counts only when both the search service and its active predicate exist and the
    // predicate says yes.
    return m_services.search && m_services.isSearchActive && m_services.isSearchActive();
}

QStringList NotepadTaskBars::orderedSearchConversationIds() const
{
    const WorkspaceSearchService& search = *m_services.search;
    // There is no order while a run is in progress or after an error.
    if (search.isSearchInProgress() || search.errorMessage())
        return {};
    QHash<QString, QString> names;
    for (const Project& project : m_projects)
        names.insert(project.id, project.name);
    const WorkspaceSidebarViewState sidebar =
        m_services.sidebarViewState ? m_services.sidebarViewState() : WorkspaceSidebarViewState{};
    const bool separators =
        m_services.showStatusSeparators ? m_services.showStatusSeparators() : true;
    const QList<DialogSearchResult> hits = search.dialogResults();
    return notepadOrderedSearchConversationIds({m_records.records(), names, hits,
                                                m_services.mode.statusFilter(),
                                                sidebar.normalQuickActions, separators, true});
}

// --- where entries lie -----------------------------------------------------------------------

void NotepadTaskBars::revealTab(const std::optional<QString>& conversationId, bool animate)
{
    m_reveal->revealTab(conversationId, animate);
}

void NotepadTaskBars::revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match)
{
    m_reveal->revealQuickSearchMatch(match);
}

namespace {

// Lays out the widgets from `top` down to `widget` now: a new tab is placed by layouts that would
// otherwise only run on their own turn.
void activateLayoutsDownTo(const QWidget& widget, QWidget& top)
{
    std::vector<QWidget*> chain;
    // The chain climbs from the widget's parent up to top, including top. If top is not an
    // ancestor, it climbs to the root.
    for (QWidget* at = widget.parentWidget(); at; at = at->parentWidget()) {
        chain.push_back(at);
        if (at == &top)
            break;
    }
    // Activating from the outermost layout inward gives each inner layout its final geometry
    // first.
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        if (QLayout* layout = (*at)->layout())
            layout->activate();
    }
}

} // namespace

std::optional<NotepadTaskBarSpan> NotepadTaskBars::spanOfEntry(const QString& entryId) const
{
    if (isLeft()) {
        const int position = m_leftList->positionOf(entryId);
        // An unknown entry, or a position past the list, has no span.
        if (position < 0 || position >= m_leftList->childCount())
            return std::nullopt;
        return NotepadTaskBarSpan{m_leftView->offsetOfChild(position),
                                  m_leftView->extentOfChild(position)};
    }
    // Every group of the strip is built: the tab or chip is where its widget lies.
    static const QString titlePrefix = WorkspaceQuickSearchService::notepadTaskTitleEntryId({});
    for (const auto& [projectId, group] : m_groupWidgets) {
        const QWidget* widget = nullptr;
        if (entryId == WorkspaceQuickSearchService::notepadProjectNameEntryId(projectId))
            widget = group->chip();
        else if (entryId.startsWith(titlePrefix))
            widget = group->tabFor(entryId.mid(titlePrefix.size()));
        // Hidden widgets, such as the tabs of a collapsed group, have no span.
        if (widget && widget->isVisibleTo(m_stripContent)) {
            activateLayoutsDownTo(*widget, *m_stripContent);
            const QPoint at = widget->mapTo(m_stripContent, QPoint(0, 0));
            // The span is in content coordinates, which are the same units as the scroll bar's
            // value.
            return NotepadTaskBarSpan{qreal(at.x()), qreal(widget->width())};
        }
    }
    return std::nullopt;
}

void NotepadTaskBars::centreSpan(const NotepadTaskBarSpan& span, bool animate)
{
    if (isLeft()) {
        // The offset that centres the span is worked out from the viewport's height and bounded by
        // the maximum scroll offset.
        const qreal target =
            bar::centredOffset(span.start, span.extent, m_leftView->viewport()->height(),
                               m_leftView->maxScrollOffset());
        if (animate)
            m_leftView->animateTo(target, revealMs);
        else
            m_leftView->jumpTo(target);
        return;
    }
    QScrollBar* scrollBar = m_strip->horizontalScrollBar();
    const qreal target = bar::centredOffset(span.start, span.extent, m_strip->viewport()->width(),
                                            scrollBar->maximum());
    // Any pending wheel glide is dropped, so it does not pull against the reveal.
    m_wheel.clear();
    if (animate) {
        animateStripTo(target, revealMs);
    } else {
        // A running glide is finished before the jump, so its later frames do not overwrite it.
        m_stripAnimation->finish();
        scrollBar->setValue(static_cast<int>(std::lround(target)));
    }
}

// --- scrolling -------------------------------------------------------------------------------

void NotepadTaskBars::animateStripTo(qreal offset, int durationMs)
{
    QScrollBar* scrollBar = m_strip->horizontalScrollBar();
    m_stripFrom = scrollBar->value();
    m_stripTo = offset;
    // Each glide gets a fresh animation with its own duration. The old one is deleted later rather
    // than at once.
    m_stripAnimation->deleteLater();
    m_stripAnimation = new ClockAnimation(m_look.clock, durationMs, this);
    // Each lambda reads the progress of its own animation, not whichever animation is current.
    connect(m_stripAnimation, &ClockAnimation::frame, this, [this, animation = m_stripAnimation] {
        const qreal value = m_stripFrom + (m_stripTo - m_stripFrom) * animation->progress();
        m_strip->horizontalScrollBar()->setValue(static_cast<int>(std::lround(value)));
        if (!animation->isRunning())
            m_wheel.animationEnded(m_stripTo);
    });
    m_stripAnimation->start();
}

void NotepadTaskBars::scrollTabs(int direction)
{
    QScrollBar* scrollBar = m_strip->horizontalScrollBar();
    m_wheel.clear();
    // A button moves the strip by a fixed distance, clamped to the scroll range.
    const qreal target = std::clamp<qreal>(
        scrollBar->value() + direction * bar::buttonScrollDistance, 0, scrollBar->maximum());
    animateStripTo(target, 180);
}

void NotepadTaskBars::handleTabStripWheel(qreal delta)
{
    QScrollBar* scrollBar = m_strip->horizontalScrollBar();
    // The wheel tracker returns a target only when it wants a move, and that move glides for 110
    // ms.
    if (const auto target = m_wheel.turn(delta, scrollBar->value(), scrollBar->maximum()))
        animateStripTo(*target, 110);
}

bool NotepadTaskBars::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_strip->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint pixels = wheel->pixelDelta();
        // Pixel deltas, as touchpads send, are preferred over angle deltas. Either way the
        // vertical turn is negated, so turning down scrolls the tabs to the right.
        const qreal delta = pixels.y() != 0 ? -pixels.y() : -wheel->angleDelta().y();
        handleTabStripWheel(delta);
        // The event is consumed, so the scroll area does not also scroll itself.
        return true;
    }
    // The width is re-derived on a resize only while the left bar is shown.
    if (watched == m_screen && event->type() == QEvent::Resize && isLeft()) {
        const int windowWidth =
            m_screen->window() ? m_screen->window()->width() : m_screen->width();
        m_leftBar->setFixedWidth(bar::leftTaskBarWidth(windowWidth));
    }
    return QObject::eventFilter(watched, event);
}

// --- picker and group menu -------------------------------------------------------------------

void NotepadTaskBars::showConversationPicker()
{
    // Nothing opens without a window or while the picker button is hidden.
    if (!m_screen->window() || !m_picker->isVisible())
        return;
    const std::vector<ConversationListOrderRecord> records =
        visibleConversations(m_services.editor.projectFilterId(), m_services.mode.statusFilter());
    if (records.empty())
        return;
    AnchoredDropdownSurface* surface = showNotepadConversationPicker(
        m_look, *m_picker, records, m_projects, m_services.editor.selectedConversationId());
    if (!surface)
        return;
    connect(surface, &AnchoredDropdownSurface::finished, this,
            [this, records](std::optional<int> index) {
                // The chosen index refers to the records captured when the picker opened, and it
                // is range-checked against them.
                if (!index || *index < 0 || *index >= static_cast<int>(records.size()))
                    return;
                const ConversationListOrderRecord& record = records[*index];
                run(u"The task could not be opened."_s, [this, record] {
                    m_services.state.selectConversation(record.id, record.projectId);
                });
            });
}

void NotepadTaskBars::showProjectGroupMenu(const NotepadProjectTabGroup& shown,
                                           const QPoint& globalPosition)
{
    // A blocked screen opens no group menu.
    if (isBlocked())
        return;
    // During a search the bar may show fewer tabs than are open: the menu closes them all.
    NotepadProjectTabGroup group = shown;
    // The shown group is replaced by the full open group with the same project id, if there is
    // one.
    for (const NotepadProjectTabGroup& open : openGroups(false)) {
        if (open.projectId == shown.projectId)
            group = open;
    }
    if (group.conversations.empty())
        return;
    QWidget* window = m_screen->window();
    // The menu is anchored at the click point as a zero-size rectangle in window coordinates.
    const QPoint at = window->mapFromGlobal(globalPosition);
    AnchoredDropdownOptions options;
    options.alignEndToAnchor = false;
    options.menuKey = u"notepadProjectGroupContextMenu-"_s + group.projectId;
    options.menuWidth = 180;
    options.itemHeight = 34;
    AnchoredDropdownContentRow content;
    content.iconName = u"close"_s;
    content.iconColor = notepadArgb(m_look.theme.colorScheme.onSurfaceVariant);
    content.textStyle = m_look.theme.textTheme.bodyMedium;
    content.accentColor = notepadArgb(m_look.theme.colorScheme.primary);
    std::vector<AnchoredDropdownMenuEntry<int>> entries;
    entries.push_back({.value = 0,
                       .label = u"Close all"_s,
                       .key = u"notepadProjectGroupCloseAll-"_s + group.projectId,
                       .content = content});
    whenFinished(this,
                 showAnchoredDropdownMenu<int>(QRectF(at, QSizeF(0, 0)),
                                               group.projectName + u" project group menu"_s, window,
                                               std::move(entries), options),
                 [this, group](QFuture<std::optional<int>> chosen) {
                     // A dismissed or failed menu yields no value, and only choice 0 closes the
                     // group.
                     if (resultOf(std::move(chosen)).value_or(std::nullopt) == 0)
                         closeProjectGroup(group);
                 });
}

void NotepadTaskBars::closeProjectGroup(const NotepadProjectTabGroup& group)
{
    QStringList ids;
    for (const ConversationListOrderRecord* record : group.conversations)
        ids.append(record->id);
    run(u"The tabs could not be closed."_s,
        [this, ids] { m_services.state.closeProjectGroup(ids, flattenedOpenIds()); });
}

void NotepadTaskBars::closeConversationTab(const ConversationListOrderRecord& record)
{
    // The tab's id is captured by value, and the open order is taken when the command runs.
    run(u"The tab could not be closed."_s,
        [this, id = record.id] { m_services.state.closeConversationTab(id, flattenedOpenIds()); });
}

} // namespace vellora
