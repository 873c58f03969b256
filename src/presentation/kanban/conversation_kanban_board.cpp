/*
 * Shows the task board: each change of inputs or view state runs rebuild, which filters the tasks,
 * organises them into columns and then shows either a state panel (loading, empty, no match) or
 * the columns in a row that scrolls sideways. Toolbar, picker and column actions go through
 * publish, which stores the new working view state and reports it to the owner, and most of them
 * rebuild afterwards. Columns are made on first use and kept by key. The horizontal offset is
 * restored on the next event-loop turn after a layout change, and a clock timer refreshes the
 * shown columns' times at each minute boundary.
 */
#include "presentation/kanban/conversation_kanban_board.h"

#include "core/utils/clock.h"
#include "presentation/kanban/conversation_kanban_column.h"
#include "presentation/kanban/conversation_kanban_column_model.h"
#include "presentation/kanban/kanban_board_states.h"
#include "presentation/kanban/kanban_project_picker.h"
#include "presentation/kanban/kanban_status_filter_picker.h"
#include "presentation/kanban/kanban_toolbar.h"
#include "presentation/kanban/kanban_toolbar_model.h"
#include "presentation/kanban/kanban_toolbar_parts.h"
#include "presentation/screens/workspace_sidebar/conversation_list_grouping.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace vellora {

namespace {

// toolbarGap separates the toolbar from the body; rowBottomPadding is the space kept below the
// columns inside the row's viewport.
constexpr int toolbarGap = 12;
constexpr int rowBottomPadding = 4;
constexpr qint64 minuteMs = 60'000;

// Turns a list of group ids into a set, which drops duplicates.
std::set<QString> setOf(const QStringList& ids)
{
    return {ids.begin(), ids.end()};
}

} // namespace

ConversationKanbanBoard::ConversationKanbanBoard(Clock& clock,
                                                 ConversationKanbanBoardController& controller,
                                                 Callbacks callbacks, const AppThemeData& theme,
                                                 const StatusColorPalette& statusColors,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_controller(controller)
    , m_callbacks(std::move(callbacks))
    , m_theme(theme)
    , m_statusColors(statusColors)
    , m_completionDays(std::make_unique<CompletionDayMemo>())
    , m_minuteTimer(clock.createTimer(this, [this] {
        // Refreshes the times of the shown columns and re-arms for the next minute boundary, so
        // the ticks stay aligned to whole minutes.
        for (ConversationKanbanColumn* column : shownColumns())
            column->refreshTimes();
        scheduleMinuteTick();
    }))
{
    setObjectName(QStringLiteral("workspaceKanbanBoard"));
    // The picker starts from the working copy's status filter; rebuild sets it again from each new
    // state.
    m_statusFilterPicker = new KanbanStatusFilterPicker(
        m_viewState.statusFilter(),
        StatusFilterMenuLook{.theme = theme, .statusColors = statusColors});
    m_statusFilterPicker->setController(&m_statusFilterPickerController);
    m_projectPicker = new KanbanProjectPicker;
    m_projectPicker->setController(&m_projectPickerController);
    m_toolbar = new KanbanToolbar(m_statusFilterPicker, m_projectPicker, this);
    connect(m_toolbar, &KanbanToolbar::backRequested, this, [this] { m_callbacks.onClose(); });
    connect(m_toolbar, &KanbanToolbar::groupingModeChosen, this,
            &ConversationKanbanBoard::setGroupingMode);
    connect(m_toolbar, &KanbanToolbar::orderModeChosen, this,
            &ConversationKanbanBoard::setOrderMode);
    connect(m_toolbar, &KanbanToolbar::queryChanged, this, &ConversationKanbanBoard::setQuery);
    connect(m_toolbar, &KanbanToolbar::clearQueryRequested, this,
            &ConversationKanbanBoard::clearQuery);
    connect(m_statusFilterPicker, &KanbanStatusFilterPicker::filterChanged, this,
            &ConversationKanbanBoard::setStatusFilter);
    connect(m_projectPicker, &KanbanProjectPicker::projectSelected, this,
            [this](const std::optional<QString>& projectId) {
                // onProjectSelected is optional and is checked; the chosen project comes back
                // later as the selected project in setInputs.
                if (m_callbacks.onProjectSelected)
                    m_callbacks.onProjectSelected(projectId);
            });

    // The state panel starts hidden; rebuild makes exactly one of it and the row visible.
    m_state = new KanbanBoardStateView(clock, this);
    m_state->hide();
    connect(m_state, &KanbanBoardStateView::actionTriggered, this,
            [this](KanbanStateAction::Kind kind) {
                // Each action undoes one cause of an empty board: all projects goes through the
                // owner, while all statuses and clearing the search are applied here.
                switch (kind) {
                case KanbanStateAction::Kind::allProjects:
                    if (m_callbacks.onProjectSelected)
                        m_callbacks.onProjectSelected(std::nullopt);
                    break;
                case KanbanStateAction::Kind::allStatuses:
                    setStatusFilter(ConversationStatusFilter::all());
                    break;
                case KanbanStateAction::Kind::clearSearch:
                    clearQuery();
                    break;
                }
            });

    m_row = new QScrollArea(this);
    m_row->setObjectName(QStringLiteral("workspaceKanbanHorizontalScrollView"));
    m_row->setFrameShape(QFrame::NoFrame);
    // The row scrolls only sideways. Because it is not widget-resizable, m_rowContent keeps
    // exactly the size layOutRow gives it.
    m_row->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_row->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_row->setWidgetResizable(false);
    m_row->viewport()->setAutoFillBackground(false);
    m_rowContent = new QWidget;
    m_rowContent->setAutoFillBackground(false);
    m_row->setWidget(m_rowContent);
    // Each scroll is recorded as the current layout's offset, unless a restore is pending.
    connect(m_row->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &ConversationKanbanBoard::onHorizontalScroll);
    // The columns fill the viewport's height, known only once the row has laid itself out.
    m_row->viewport()->installEventFilter(this);

    // Registers with the controller; the destructor detaches again.
    m_controller.attach(*this);
    // Runs only after every part exists, because it themes the toolbar, the pickers and the state
    // panel.
    setTheme(theme, statusColors);
    // Arms the first minute tick.
    scheduleMinuteTick();
}

ConversationKanbanBoard::~ConversationKanbanBoard()
{
    m_controller.detach(*this);
}

void ConversationKanbanBoard::setTheme(const AppThemeData& theme,
                                       const StatusColorPalette& statusColors)
{
    m_theme = theme;
    m_statusColors = statusColors;
    m_toolbar->setTheme(theme);
    m_statusFilterPicker->setLook(
        StatusFilterMenuLook{.theme = theme, .statusColors = statusColors});
    m_projectPicker->setTheme(theme);
    m_state->setTheme(theme);
    for (const auto& [key, column] : m_columns)
        column->setTheme(theme, statusColors);
    update();
}

void ConversationKanbanBoard::setInputs(Inputs inputs)
{
    // Adopts the stored state when it differs from the working copy, or on the first inputs, when
    // there is no task list yet. When the owner only passes the copy back, the search field and
    // the row's offset are left alone.
    const bool adopts = !(inputs.viewState == m_viewState) || !m_inputs.conversations;
    m_inputs = std::move(inputs);
    if (adopts) {
        m_viewState = m_inputs.viewState;
        showSearchText(m_viewState.query());
        scheduleHorizontalScrollRestore();
    }
    // Rebuilds in either case, because the tasks, the projects or the loading flag may have
    // changed.
    rebuild();
}

ConversationKanbanColumn* ConversationKanbanBoard::column(const QString& key) const
{
    const auto found = m_columns.find(key);
    return found == m_columns.end() ? nullptr : found->second;
}

// --- building --------------------------------------------------------------------------------

void ConversationKanbanBoard::rebuild()
{
    // When the task list is null, this static empty list is used instead, so the filter always
    // gets a valid reference.
    static const std::vector<ConversationSummary> none;
    const std::vector<ConversationSummary>& tasks =
        m_inputs.conversations ? *m_inputs.conversations : none;
    const ConversationKanbanFilterResult filtered = conversation_kanban_filter_engine::apply(
        tasks,
        ConversationKanbanFilters{.statusFilter = m_viewState.statusFilter(),
                                  .projectId = m_inputs.selectedProjectId,
                                  .query = m_viewState.query()},
        m_inputs.searchTexts.get());
    // Both are refreshed before build, which receives the day memo and the task order.
    m_completionDays->followSystemTimeZone();
    m_taskOrder.follow(m_inputs.conversations);
    m_board = conversation_kanban_organizer::build(
        filtered.matchingConversations, m_viewState.groupingMode(), m_viewState.orderMode(),
        m_completionDays.get(), &m_taskOrder);

    // The selected option: the one of the selected project, else all projects.
    const auto selectedOption =
        std::ranges::find(m_inputs.projectOptions, m_inputs.selectedProjectId,
                          &ConversationKanbanProjectOption::projectId);
    // E.g. if the selected project has no option, the all-projects option's label is used; if
    // there is no such option either, the literal "All projects" is used.
    const auto allOption = std::ranges::find(m_inputs.projectOptions, std::optional<QString>(),
                                             &ConversationKanbanProjectOption::projectId);
    const QString selectedName =
        selectedOption != m_inputs.projectOptions.end() ? selectedOption->label
        : allOption != m_inputs.projectOptions.end()    ? allOption->label
                                                        : QStringLiteral("All projects");
    // Set only when a project is selected, so the summary and the empty states name a project only
    // then.
    const std::optional<QString> scopedName =
        m_inputs.selectedProjectId ? std::optional(selectedName) : std::nullopt;
    m_toolbar->setSummary(kanban_board_text::summary(filtered, scopedName));
    m_toolbar->setModes(m_viewState.groupingMode(), m_viewState.orderMode());
    m_statusFilterPicker->setFilter(m_viewState.statusFilter());
    m_projectPicker->setSelection(m_inputs.selectedProjectId, selectedName,
                                  m_inputs.projectOptions);

    std::optional<KanbanBoardStateContent> state;
    // States are checked in order: loading, but only while no tasks exist; no tasks at all; none
    // in the scope; none matching the query. If none applies, the columns are shown.
    if (m_inputs.isLoading && tasks.empty())
        state = KanbanBoardStateContent::loadingState();
    else if (filtered.totalCount == 0)
        state = KanbanBoardStateContent::empty(m_theme, m_viewState.groupingMode());
    else if (filtered.scopedConversations.empty())
        state =
            KanbanBoardStateContent::scopeEmpty(m_theme, scopedName, m_viewState.statusFilter());
    else if (filtered.matchingConversations.empty())
        state = KanbanBoardStateContent::queryEmpty(m_theme, m_viewState.query());
    m_state->setVisible(state.has_value());
    m_row->setVisible(!state);
    // Lays out before filling the panel or the columns, so both get the body's current geometry.
    layOutParts();
    if (state) {
        m_state->setContent(*state);
        // The columns pointed into the data just replaced.
        for (const auto& [key, column] : m_columns)
            column->release();
        // With no shown keys, shownColumns and layOutRow skip every column.
        m_shownKeys.clear();
        return;
    }

    const QString layout = m_viewState.currentLayoutKey();
    m_shownKeys.clear();
    // Each column's inputs point into m_board.columns and stay valid only until the next rebuild
    // replaces m_board.
    for (const ConversationKanbanColumnData& columnData : m_board.columns) {
        ConversationKanbanColumn& column = columnFor(columnData.key);
        column.setInputs(ConversationKanbanColumn::Inputs{
            .column = &columnData,
            .grouping = m_viewState.groupingMode(),
            .order = m_viewState.orderMode(),
            .selectedConversationId = m_viewState.lastSelectedConversationId(),
            .scrollOffset = m_viewState.currentColumnScrollOffset(columnData.key),
            .collapsedGroupIds = setOf(m_viewState.currentCollapsedGroupIds(columnData.key)),
        });
        m_shownKeys.push_back(columnData.key);
    }
    // Columns that belong to another grouping stay alive but hidden, keeping their own state.
    for (const auto& [key, column] : m_columns)
        column->setVisible(std::ranges::find(m_shownKeys, key) != m_shownKeys.end());
    layOutRow();
}

ConversationKanbanColumn& ConversationKanbanBoard::columnFor(const QString& key)
{
    if (ConversationKanbanColumn* existing = column(key))
        return *existing;
    // Parented to m_rowContent, so Qt deletes the columns; m_columns holds plain pointers to them.
    auto* created = new ConversationKanbanColumn(m_clock, m_theme, m_statusColors, m_rowContent);
    created->setProperty("globalKey", QString(QStringLiteral("kanban-column-") + key));
    connect(created, &ConversationKanbanColumn::scrollOffsetChanged, this,
            [this](const QString& columnKey, qreal offset) {
                // Scroll and collapse changes update and report the working copy but do not
                // rebuild.
                publish(m_viewState.withCurrentColumnScrollOffset(columnKey, offset));
            });
    connect(created, &ConversationKanbanColumn::collapsedGroupIdsChanged, this,
            [this](const QString& columnKey, const std::set<QString>& ids) {
                publish(m_viewState.withCurrentCollapsedGroupIds(columnKey, ids));
            });
    connect(created, &ConversationKanbanColumn::conversationSelected, this,
            &ConversationKanbanBoard::handleConversationSelected);
    connect(created, &ConversationKanbanColumn::conversationContextMenuRequested, this,
            [this, created](const ConversationSummary& conversation, const QPoint& position) {
                m_callbacks.onConversationContextMenu(*created, conversation, position);
            });
    m_columns.emplace(key, created);
    return *created;
}

std::vector<ConversationKanbanColumn*> ConversationKanbanBoard::shownColumns() const
{
    std::vector<ConversationKanbanColumn*> shown;
    // Empty when the row is hidden, as when a state panel shows; isVisibleTo still counts a row
    // that is shown within a board that is not yet visible.
    if (!m_row->isVisible() && !m_row->isVisibleTo(this))
        return shown;
    for (const QString& key : m_shownKeys)
        shown.push_back(column(key));
    return shown;
}

void ConversationKanbanBoard::layOutRow()
{
    const int width = m_row->viewport()->width();
    // E.g. a 600-pixel-high viewport gives 596-pixel-high columns inside a 600-pixel-high content
    // widget.
    const int height = std::max(0, m_row->viewport()->height() - rowBottomPadding);
    const auto geometry = ConversationKanbanRowGeometry::forWidth(
        width, int(std::max<std::size_t>(1, m_shownKeys.size())));
    // Rounded up, so a fractional content width does not cut off the last column's edge.
    m_rowContent->resize(int(std::ceil(geometry.contentWidth)), height + rowBottomPadding);
    qreal x = geometry.firstColumnX;
    for (const QString& key : m_shownKeys) {
        // Columns start at firstColumnX and each next one starts a column width plus the gap
        // further right.
        column(key)->setGeometry(QRectF(x, 0, geometry.columnWidth, height).toRect());
        x += geometry.columnWidth + ConversationKanbanRowGeometry::gap;
    }
}

void ConversationKanbanBoard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutParts();
}

bool ConversationKanbanBoard::event(QEvent* event)
{
    // The toolbar grew or shrank (the clear button came or went, its controls wrapped).
    if (event->type() == QEvent::LayoutRequest)
        layOutParts();
    return QWidget::event(event);
}

void ConversationKanbanBoard::layOutParts()
{
    // The toolbar's height depends on the width, because its controls can wrap.
    const int toolbarHeight = m_toolbar->heightForWidth(width());
    m_toolbar->setGeometry(0, 0, width(), toolbarHeight);
    const int top = toolbarHeight + toolbarGap;
    const QRect body(0, top, width(), std::max(0, height() - top));
    // Set only on a change; an unchanged geometry is not set again.
    if (m_state->geometry() != body)
        m_state->setGeometry(body);
    if (m_row->geometry() != body)
        m_row->setGeometry(body);
    layOutRow();
}

bool ConversationKanbanBoard::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport changes size after the row itself is resized or relaid, and the column heights
    // follow.
    if (watched == m_row->viewport() && event->type() == QEvent::Resize)
        layOutRow();
    return QWidget::eventFilter(watched, event);
}

void ConversationKanbanBoard::paintEvent(QPaintEvent*)
{
    // The board covers the workspace: the page's own background shows behind its columns.
    QPainter painter(this);
    // Paints the theme's scaffold background over the whole board.
    painter.fillRect(rect(), QColor::fromRgba(m_theme.scaffoldBackground));
}

// --- the working copy --------------------------------------------------------------------------

void ConversationKanbanBoard::publish(const ConversationKanbanViewState& state)
{
    // An equal state is neither stored nor reported, so an owner passing it back does not loop.
    if (state == m_viewState)
        return;
    m_viewState = state;
    m_callbacks.onViewStateChanged(m_viewState);
}

void ConversationKanbanBoard::setGroupingMode(ConversationKanbanGroupingMode mode)
{
    // Grouping and order changes bring in another layout, so that layout's saved horizontal offset
    // is restored after the rebuild; status and query changes keep the row's offset.
    const ConversationKanbanViewState next = m_viewState.copyWith({.groupingMode = mode});
    if (next == m_viewState)
        return;
    // Scheduled before the rebuild, so the scrolls it causes while the row is resized are not
    // recorded.
    scheduleHorizontalScrollRestore();
    publish(next);
    rebuild();
}

void ConversationKanbanBoard::setOrderMode(ConversationKanbanOrderMode mode)
{
    const ConversationKanbanViewState next = m_viewState.copyWith({.orderMode = mode});
    if (next == m_viewState)
        return;
    scheduleHorizontalScrollRestore();
    publish(next);
    rebuild();
}

void ConversationKanbanBoard::setStatusFilter(const ConversationStatusFilter& filter)
{
    const ConversationKanbanViewState next = m_viewState.copyWith({.statusFilter = filter});
    if (next == m_viewState)
        return;
    publish(next);
    rebuild();
}

void ConversationKanbanBoard::setQuery(const QString& query)
{
    const ConversationKanbanViewState next = m_viewState.copyWith({.query = query});
    if (next == m_viewState)
        return;
    publish(next);
    rebuild();
}

void ConversationKanbanBoard::clearQuery()
{
    // Does nothing when the field is already empty; otherwise the field is cleared first and then
    // the empty query is published.
    if (m_toolbar->searchField().text().isEmpty())
        return;
    m_toolbar->searchField().clear();
    setQuery(QString());
}

void ConversationKanbanBoard::showSearchText(const QString& query)
{
    KanbanSearchField& field = m_toolbar->searchField();
    // An unchanged text is skipped, so the cursor and the selection stay where they are.
    if (field.text() == query)
        return;
    field.setText(query);
    // Puts the cursor after the last character of the adopted text.
    field.setCursorPosition(int(query.size()));
}

void ConversationKanbanBoard::toggleProjectMenu()
{
    m_projectPickerController.toggleMenu();
}

void ConversationKanbanBoard::toggleStatusFilterMenu()
{
    m_statusFilterPickerController.toggleMenu();
}

void ConversationKanbanBoard::focusSearchField()
{
    KanbanSearchField& field = m_toolbar->searchField();
    field.setFocus(Qt::ShortcutFocusReason);
    field.selectAll();
    // Once more after the frame: the board may have been shown by the same key.
    QTimer::singleShot(0, this, [this] {
        // The deferred retry does nothing if the board has been hidden in the meantime.
        if (!isVisible())
            return;
        KanbanSearchField& shown = m_toolbar->searchField();
        shown.setFocus(Qt::ShortcutFocusReason);
        shown.selectAll();
    });
}

bool ConversationKanbanBoard::isSearchFieldFocused() const
{
    return m_toolbar->searchField().hasFocus();
}

void ConversationKanbanBoard::toggleGroupingMode()
{
    // Status toggles to priority, and every other grouping goes to status.
    setGroupingMode(m_viewState.groupingMode() == ConversationKanbanGroupingMode::status
                        ? ConversationKanbanGroupingMode::priority
                        : ConversationKanbanGroupingMode::status);
}

void ConversationKanbanBoard::toggleOrderMode()
{
    setOrderMode(m_viewState.orderMode() == ConversationKanbanOrderMode::secondaryGrouping
                     ? ConversationKanbanOrderMode::recentActivity
                     : ConversationKanbanOrderMode::secondaryGrouping);
}

void ConversationKanbanBoard::collapseAllGroups()
{
    for (ConversationKanbanColumn* column : shownColumns())
        column->collapseAllGroups();
}

void ConversationKanbanBoard::expandAllGroups()
{
    for (ConversationKanbanColumn* column : shownColumns())
        column->expandAllGroups();
}

void ConversationKanbanBoard::handleConversationSelected(const ConversationSummary& conversation)
{
    // Copied: the board may be rebuilt or closed by what the owner does with it.
    const ConversationSummary selected = conversation;
    // Publishes before notifying the owner, so the stored state already names the task when the
    // owner acts on it.
    publish(m_viewState.copyWith({.lastSelectedConversationId = selected.id}));
    m_callbacks.onConversationSelected(selected);
}

// --- the row's offset ------------------------------------------------------------------------

void ConversationKanbanBoard::scheduleHorizontalScrollRestore()
{
    // The flag stays set until the next event-loop turn, after the rebuild and its layout have run
    // and the bar's maximum is final.
    m_horizontalRestorePending = true;
    QTimer::singleShot(0, this, [this] {
        m_horizontalRestorePending = false;
        if (!isVisible() || !m_row->isVisible())
            return;
        QScrollBar* bar = m_row->horizontalScrollBar();
        // Clamped to the bar's maximum; e.g. a saved 900 with a maximum of 640 scrolls to 640.
        const qreal target =
            std::min<qreal>(m_viewState.currentHorizontalScrollOffset(), bar->maximum());
        // Differences under half a pixel are left alone; any other target is rounded to whole
        // pixels.
        if (std::abs(bar->value() - target) >= 0.5)
            bar->setValue(int(std::lround(target)));
    });
}

void ConversationKanbanBoard::onHorizontalScroll(int value)
{
    // Scrolls while a restore is pending are clamps, not user scrolls, and are not recorded.
    if (m_horizontalRestorePending)
        return;
    publish(m_viewState.withCurrentHorizontalScrollOffset(value));
}

// E.g. when nowMs is 45300 ms into its minute, the timer is armed for 14700 ms.
void ConversationKanbanBoard::scheduleMinuteTick()
{
    // At the turn of every minute, when saved times change their wording.
    m_minuteTimer->start(minuteMs - m_clock.nowMs() % minuteMs);
}

} // namespace vellora

#include "moc_conversation_kanban_board.cpp"
