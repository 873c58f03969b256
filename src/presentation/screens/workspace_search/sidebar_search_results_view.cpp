/*
 * Shows the sidebar's search results as one virtual list, with this view as the list's row source,
 * or a fill page holding a spinner or a message. resolve() is the central step: it hands the
 * search service an arranger and a first-screen request, then shows the worker's arrangement when
 * it was made for the current settings, filter and task source, asks for a re-arrangement when it
 * was not, or organises the results itself. Content and rows are shared, immutable snapshots that
 * childCount, childExtent, childKind, createRow and bindRow all read. Previews that arrive later
 * are remeasured from the first affected row.
 */
#include "presentation/screens/workspace_search/sidebar_search_results_view.h"

#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_highlight_service.h"
#include "application/services/workspace_search_service.h"
#include "presentation/screens/workspace_sidebar/conversation_done_day_separator.h"
#include "presentation/screens/workspace_sidebar/conversation_priority_separator.h"
#include "presentation/screens/workspace_sidebar/conversation_status_separator.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/widgets/centred_text.h"
#include "presentation/widgets/circular_progress_indicator.h"
#include "presentation/widgets/entry_highlights.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>
#include <mutex>

namespace vellora {

namespace {

// Each tile stores the row it is bound to under this property. Tiles are reused for other rows, so
// the tap handlers read it when the tap happens instead of capturing a row.
const char* const searchRowProperty = "searchResultsRow";

// "Tasks" or "Snippets" with its count at the right, in the large label style and hint colour.
class SearchResultsSectionHeader final : public QWidget
{
public:
    void setTexts(const QString& title, const QString& countLabel, const AppThemeData& theme)
    {
        m_title = title;
        m_countLabel = countLabel;
        m_theme = theme;
        // The accessible name joins title and count, for example "Tasks 12 found", or "Tasks "
        // while the count is still empty.
        setAccessibleName(title + u' ' + countLabel);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const AppTextStyle& style = m_theme.textTheme.labelLarge;
        painter.setFont(scaledTextFont(QGuiApplication::font(), style, 1));
        painter.setPen(QColor::fromRgba(m_theme.hintColor));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_title);
        painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, m_countLabel);
    }

private:
    QString m_title;
    QString m_countLabel;
    AppThemeData m_theme;
};

// A separator inside the space its row keeps around it.
class SearchSeparatorRow final : public QWidget
{
public:
    // The row takes the child over: it is released from the unique pointer into Qt's parent
    // ownership and is deleted together with the row.
    explicit SearchSeparatorRow(std::unique_ptr<QWidget> child)
        : m_child(child.release())
    {
        m_child->setParent(this);
    }

    QWidget* child() const { return m_child; }
    void setInsets(const QMarginsF& insets)
    {
        // The insets are rounded to whole-pixel margins. The child is placed at once and again on
        // every resize, so a row bound before its first resize still lays out correctly.
        m_insets = insets.toMargins();
        m_child->setGeometry(rect().marginsRemoved(m_insets));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_child->setGeometry(rect().marginsRemoved(m_insets));
    }

private:
    QWidget* m_child;
    QMargins m_insets;
};

// For example, a count of 3 gives "3 found".
QString foundLabel(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" found");
}

// An answer organised on the search's worker, with what it was organised for.
class ArrangedResults final : public SearchResultsArrangement
{
public:
    ~ArrangedResults() override;

    // Builds an arrangement from the search's current hit lists. Nothing is cached here: each call
    // resolves content and rows afresh.
    static std::shared_ptr<const ArrangedResults>
    of(const SearchResultsSettings& settings, const ConversationStatusFilter& statusFilter,
       std::shared_ptr<const SearchResultsTaskSource> tasks,
       const QList<DialogSearchResult>& dialogs, const QList<SnippetSearchResult>& snippets)
    {
        // The hits get a list of their own: the search writes the previews that arrive later
        // into its list, which would otherwise copy every hit on the UI thread at the first one.
        return arrangedAmong(settings, statusFilter, std::move(tasks),
                             QList<DialogSearchResult>(dialogs.cbegin(), dialogs.cend()), snippets);
    }

    // The same hits organised for other settings or another filter, sharing their list with
    // this arrangement (nothing writes into it).
    std::shared_ptr<const ArrangedResults>
    rearranged(const SearchResultsSettings& settings, const ConversationStatusFilter& statusFilter,
               std::shared_ptr<const SearchResultsTaskSource> tasks) const
    {
        // Reuses this arrangement's hit lists, so only the ordering, grouping and rows are worked
        // out again.
        return arrangedAmong(settings, statusFilter, std::move(tasks), m_content->dialogResults,
                             m_content->snippetResults);
    }

    bool isFor(const SearchResultsSettings& settings, const ConversationStatusFilter& statusFilter,
               const std::shared_ptr<const SearchResultsTaskSource>& tasks) const
    {
        // The task source is compared by pointer, not by contents: a newly built source counts as
        // a different one even when it holds the same summaries.
        return m_tasks == tasks && m_statusFilter == statusFilter && m_settings == settings;
    }
    const std::shared_ptr<const SearchResultsContent>& content() const { return m_content; }
    const std::shared_ptr<const SearchResultsRows>& rows() const { return m_rows; }

private:
    static std::shared_ptr<const ArrangedResults> arrangedAmong(
        const SearchResultsSettings& settings, const ConversationStatusFilter& statusFilter,
        std::shared_ptr<const SearchResultsTaskSource> tasks,
        const QList<DialogSearchResult>& ownDialogs, const QList<SnippetSearchResult>& snippets)
    {
        auto arranged = std::make_shared<ArrangedResults>();
        // Tasks are passed only when there are task hits, since snippet hits need no task to be
        // placed. Without tasks the hits are organised on their own.
        arranged->m_content =
            std::make_shared<const SearchResultsContent>(SearchResultsContent::resolveAmong(
                settings, statusFilter, ownDialogs, snippets,
                tasks && !ownDialogs.isEmpty() ? &tasks->tasks() : nullptr));
        // The rows are derived from the content, and both are kept together so the list never
        // reads rows that belong to other content.
        arranged->m_rows = std::make_shared<const SearchResultsRows>(arranged->m_content);
        arranged->m_settings = settings;
        arranged->m_statusFilter = statusFilter;
        arranged->m_tasks = std::move(tasks);
        return arranged;
    }

    SearchResultsSettings m_settings;
    ConversationStatusFilter m_statusFilter = ConversationStatusFilter::all();
    std::shared_ptr<const SearchResultsTaskSource> m_tasks;
    std::shared_ptr<const SearchResultsContent> m_content;
    std::shared_ptr<const SearchResultsRows> m_rows;
};

ArrangedResults::~ArrangedResults() = default;

} // namespace

// The visible tasks in the order the results show their hits: each organised as if it had one
// hit, so that pins, groups and the filter place it as they place its hits. Made once, on the
// search's worker as a rule.
class SidebarSearchResultsView::LeadingTasks
{
public:
    LeadingTasks(const SearchResultsSettings& settings,
                 const ConversationStatusFilter& statusFilter,
                 std::shared_ptr<const SearchResultsTaskSource> tasks)
        : m_settings(settings)
        , m_statusFilter(statusFilter)
        , m_tasks(std::move(tasks))
    {}

    bool isFor(const SearchResultsSettings& settings, const ConversationStatusFilter& statusFilter,
               const std::shared_ptr<const SearchResultsTaskSource>& tasks) const
    {
        return m_tasks == tasks && m_statusFilter == statusFilter && m_settings == settings;
    }

    // Up to the first collapsed group: the hits after it come after that group's separator,
    // which only hits of its own tasks would bring.
    const QStringList& ids() const
    {
        // The ids are worked out lazily, the first time they are asked for, and only once even
        // when several threads ask at the same time. That is why the id list is mutable behind a
        // const accessor.
        std::call_once(m_made, [this] {
            const SearchResultsTasks& tasks = m_tasks->tasks();
            QList<DialogSearchResult> oneHitEach;
            // Each task gets one synthetic hit with no preview and no match, so resolveAmong
            // orders, groups and filters the tasks exactly as it would order their real hits.
            oneHitEach.reserve(tasks.summariesById.size());
            for (const auto& summary : tasks.summariesById)
                oneHitEach.append(DialogSearchResult{std::nullopt, summary->id,
                                                     summary->derivedTitle, summary->status,
                                                     summary->projectName, QString()});
            const SearchResultsContent ordered = SearchResultsContent::resolveAmong(
                m_settings, m_statusFilter, oneHitEach, {}, &tasks);
            // The walk stops at the first collapsed status or done-day group, because hits below
            // it only show after that group's separator. Other separators are passed over.
            for (const WorkspaceSearchResultsEntry& entry : ordered.entries) {
                if (const auto* hit = std::get_if<WorkspaceSearchResultsDialogEntry>(&entry)) {
                    // `resultIndex` points into the synthetic list built above, which is how a
                    // placed entry leads back to its task id.
                    m_ids.append(oneHitEach[hit->resultIndex].conversationId);
                    continue;
                }
                const auto* status =
                    std::get_if<WorkspaceSearchResultsStatusSeparatorEntry>(&entry);
                const auto* day = std::get_if<WorkspaceSearchResultsDoneDaySeparatorEntry>(&entry);
                if ((status && status->isCollapsed) || (day && day->isCollapsed))
                    break;
            }
        });
        return m_ids;
    }

private:
    const SearchResultsSettings m_settings;
    const ConversationStatusFilter m_statusFilter;
    const std::shared_ptr<const SearchResultsTaskSource> m_tasks;
    mutable std::once_flag m_made;
    mutable QStringList m_ids;
};

// The content starts out empty, and the rows are built from it, so the list has a valid source
// before the first resolve. The list and fill page end up owned by the stacked layout.
SidebarSearchResultsView::SidebarSearchResultsView(WorkspaceSearchService& search,
                                                   WorkspaceSearchHighlightService& highlights,
                                                   WorkspaceQuickSearchService& quickSearch,
                                                   Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_search(search)
    , m_highlights(highlights)
    , m_quickSearch(quickSearch)
    , m_clock(clock)
    , m_content(std::make_shared<SearchResultsContent>())
    , m_rows(std::make_shared<const SearchResultsRows>(m_content))
    , m_stack(new QStackedLayout(this))
    , m_list(new ExactExtentListView(clock))
    , m_fill(new QWidget)
    , m_spinner(new CircularProgressIndicator(clock, 28, 2))
    , m_message(new CentredText)
{
    m_list->setObjectName(listKey);
    m_list->setFrameShape(QFrame::NoFrame);
    const int padding = int(listPadding);
    m_list->setPadding(QMargins(padding, padding, padding, padding));
    // The viewport's background is not filled, so whatever lies behind the sidebar shows between
    // the cards.
    m_list->viewport()->setAutoFillBackground(false);
    // A common term finds nearly every prompt: laying out every hit's preview for the exact
    // range would hold the first screen back by seconds.
    m_list->setMeasuredInChunks(true);
    // The fill page centres the spinner and the message vertically between two stretches. The list
    // is the stack's first page and the fill page its second.
    auto* fillLayout = new QVBoxLayout(m_fill);
    fillLayout->addStretch();
    fillLayout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    fillLayout->addWidget(m_message);
    fillLayout->addStretch();
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_fill);

    // The shape follows the inputs a bound tile gets. There is a label only while project names
    // are shown and the name is non-empty, activity only once the task is known, and priority and
    // pin only from the task's summary. A task hit always counts a status dot.
    m_measures.dialogTile = [this](const WorkspaceSearchResultsDialogEntry& entry, qreal width) {
        const ConversationSummary* summary = m_content->taskOf(entry).summary.get();
        const QString& projectName =
            summary ? summary->projectName : m_content->resultOf(entry).projectName;
        const SearchTileShape shape{m_content->showProjectNames && !projectName.isEmpty(),
                                    summary != nullptr, summary && m_content->showPriorityBadges,
                                    true, summary && summary->pinned};
        // Measured again when the preview arrives; most previews take both lines.
        if (m_search.isDialogPreviewPending(entry.resultIndex))
            return m_tileMetrics.extentWithFullPreview(shape);
        // Heights are cached by the preview with its search marks removed, the shape and the
        // width, so a rebuild whose previews have not changed lays out no text again.
        return m_tileExtents.extent(m_tileMetrics, shape,
                                    stripSearchMarks(previewOf(entry.resultIndex)), width);
    };
    // A snippet card has only its "Insert" label: no activity, priority, status dot or pin.
    m_measures.snippetTile = [this](const SnippetSearchResult& snippet, qreal width) {
        return m_tileExtents.extent(m_tileMetrics, {true, false, false, false, false},
                                    stripSearchMarks(snippet.preview), width);
    };

    // A change to the search re-resolves everything. Arrived previews remeasure from the first
    // affected row, and highlight changes only rebind the rows.
    connect(&search, &WorkspaceSearchService::changed, this, &SidebarSearchResultsView::resolve);
    connect(&search, &WorkspaceSearchService::dialogPreviewsArrived, this,
            &SidebarSearchResultsView::onDialogPreviewsArrived);
    connect(&highlights, &WorkspaceSearchHighlightService::changed, this,
            &SidebarSearchResultsView::rebindRows);
    // The find bar's visibility decides the scope and the tiles' keys; its matches only paint.
    connect(&quickSearch, &WorkspaceQuickSearchService::changed, this,
            [this, wasVisible = quickSearch.isVisible()]() mutable {
                // `std::exchange` stores the new visibility and returns the old one. Only a change
                // of visibility resolves again, because it changes the scope and the tiles' keys;
                // any other change of the find bar only rebinds.
                if (std::exchange(wasVisible, m_quickSearch.isVisible()) !=
                    m_quickSearch.isVisible())
                    resolve();
                else
                    rebindRows();
            });
    // Setting the default theme builds the metrics and runs the first resolve before the list is
    // pointed at this view.
    setTheme(AppThemeData{});
    m_list->setSource(this);
}

SidebarSearchResultsView::~SidebarSearchResultsView()
{
    // The arranger is removed first so the service no longer holds a callback registered for this
    // view; then the list is detached.
    m_search.clearResultsArranger(this);
    m_list->setSource(nullptr);
}

void SidebarSearchResultsView::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    // New fonts invalidate every cached height, so the cache is emptied before the next resolve
    // measures again.
    m_tileMetrics = SearchTileMetrics::of(theme.textTheme);
    m_tileExtents.clear();
    const AppTextStyle& header = theme.textTheme.labelLarge;
    const QFont headerFont = scaledTextFont(QGuiApplication::font(), header, 1);
    // The header's line height goes into the shared measures, so header rows are measured with the
    // same font that paints them.
    m_headerExtent = scaledLineHeight(header, headerFont, 1);
    m_measures.headerExtent = m_headerExtent;
    m_spinner->setColor(QColor::fromRgba(theme.colorScheme.primary));
    resolve();
}

void SidebarSearchResultsView::setStatusColors(const StatusColorPalette& palette)
{
    m_statusColors = palette;
    rebindRows();
}

void SidebarSearchResultsView::setSummaries(
    std::optional<std::vector<ConversationSummary>> summaries)
{
    // Without summaries there are no tasks to place hits by, and taskSource() returns null.
    // Resetting the task source makes the next call build one around the new list.
    m_summaries =
        summaries ? std::make_shared<const std::vector<ConversationSummary>>(std::move(*summaries))
                  : nullptr;
    m_tasks.reset();
    resolve();
}

void SidebarSearchResultsView::setSettings(const SearchResultsSettings& settings)
{
    // Equal settings return at once, so setting them again causes no resolve and no rebuild.
    if (m_settings == settings)
        return;
    m_settings = settings;
    resolve();
}

QString SidebarSearchResultsView::shownMessage() const
{
    // The message is only reported for an error or for no matches; the spinner's empty text and
    // the results state give an empty string.
    return m_state == State::error || m_state == State::noMatches ? m_message->text() : QString();
}

void SidebarSearchResultsView::showFill(State state, const QString& text)
{
    m_state = state;
    m_spinner->setVisible(state == State::spinner);
    m_message->setVisible(state != State::spinner);
    AppTextStyle style = m_theme.textTheme.bodyMedium;
    // An error uses the error colour at weight 600; every other message uses the hint colour.
    if (state == State::error) {
        style.color = m_theme.colorScheme.error;
        style.weight = 600;
    } else {
        style.color = m_theme.hintColor;
    }
    m_message->setTextStyle(style);
    m_message->setText(text);
    m_stack->setCurrentWidget(m_fill);
}

void SidebarSearchResultsView::resolve()
{
    // The arranger is handed over first, so the worker's next arrangement already uses the current
    // settings, filter and task source.
    updateResultsArranger();
    // While a search runs, the spinner shows and find-in-view gets an empty scope, so it matches
    // nothing stale.
    if (m_search.isSearchInProgress()) {
        showFill(State::spinner, {});
        emit quickSearchScopeResolved({});
        return;
    }
    if (const auto& error = m_search.errorMessage()) {
        showFill(State::error, *error);
        emit quickSearchScopeResolved({});
        return;
    }
    const std::shared_ptr<const SearchResultsTaskSource> tasks = taskSource();
    const std::shared_ptr<const SearchResultsArrangement> arrangement =
        m_search.resultsArrangement();
    const auto* arranged = dynamic_cast<const ArrangedResults*>(arrangement.get());
    // The worker arranged the results for exactly what is shown now, so they are used as they are.
    if (arranged && arranged->isFor(m_settings, m_search.statusFilter(), tasks)) {
        showResults(arranged->content(), arranged->rows());
    } else if (arranged &&
               m_search.rearrangeResults([settings = m_settings,
                                          statusFilter = m_search.statusFilter(),
                                          tasks](const SearchResultsArrangement& shown)
                                             -> std::shared_ptr<const SearchResultsArrangement> {
                   const auto* before = dynamic_cast<const ArrangedResults*>(&shown);
                   return before ? before->rearranged(settings, statusFilter, tasks) : nullptr;
               })) {
        // Organised for other settings or another filter: a common word's hits are organised
        // again on the search's worker, and show as they were until then.
        showResults(arranged->content(), arranged->rows());
    } else {
        // There is no worker arrangement to use, so the results are organised here on the UI
        // thread from the search's current lists.
        auto content =
            std::make_shared<const SearchResultsContent>(SearchResultsContent::resolveAmong(
                m_settings, m_search.statusFilter(), m_search.dialogResults(),
                m_search.snippetResults(),
                tasks && m_search.dialogResultCount() > 0 ? &tasks->tasks() : nullptr));
        auto rows = std::make_shared<const SearchResultsRows>(content);
        showResults(std::move(content), std::move(rows));
    }
    // The scope is reported after the new content is in place, so it reflects what the list will
    // show.
    reportQuickSearchScope();
    // Find-in-view searches every result's text: the previews not made yet are asked for.
    if (m_quickSearch.isVisible()) {
        // For example, with 500 task hits of which 480 have no preview yet, all 480 indexes are
        // requested in one call.
        QList<int> pending;
        for (int index = 0; index < m_search.dialogResultCount(); ++index) {
            if (m_search.isDialogPreviewPending(index))
                pending.append(index);
        }
        m_search.requestDialogPreviews(pending);
    }
    // With no results the message page shows, and the list is still told its children changed so
    // it drops the old rows.
    if (!m_content->hasResults()) {
        showFill(State::noMatches, noMatchesText);
        m_list->childrenChanged();
        return;
    }
    m_state = State::results;
    m_stack->setCurrentWidget(m_list);
    m_list->childrenChanged();
}

void SidebarSearchResultsView::showResults(std::shared_ptr<const SearchResultsContent> content,
                                           std::shared_ptr<const SearchResultsRows> rows)
{
    // The results shown until now may hold tens of thousands of hits: freeing them here would
    // stall the window.
    m_search.releaseOnWorker(std::exchange(m_rows, std::move(rows)));
    m_search.releaseOnWorker(std::exchange(m_content, std::move(content)));
}

void SidebarSearchResultsView::updateResultsArranger()
{
    const std::shared_ptr<const SearchResultsTaskSource> tasks = taskSource();
    WorkspaceSearchService::FirstScreenOf firstScreen;
    if (tasks) {
        // The leading tasks are reused while settings, filter and task source stay the same, so
        // their ids are worked out at most once for each combination.
        if (!m_leadingTasks || !m_leadingTasks->isFor(m_settings, m_search.statusFilter(), tasks))
            m_leadingTasks =
                std::make_shared<const LeadingTasks>(m_settings, m_search.statusFilter(), tasks);
        // As many hits as the smallest cards (no preview) that fill the list's height.
        const qreal smallest =
            m_tileMetrics.extent(SearchTileShape{}, QString(), m_list->viewport()->width()) +
            SearchResultsRows::tileGap;
        const int hits = int(std::ceil(m_list->viewport()->height() / std::max(smallest, 1.0)));
        // Only the shared leading tasks and the count are captured, so the service can call this
        // later without touching the view; the ids are worked out when it calls.
        firstScreen = [leading = m_leadingTasks, hits] {
            return WorkspaceSearchService::FirstScreen{leading->ids(), hits};
        };
    } else {
        // Without tasks there is no order to lead with: the first-screen function stays empty and
        // the cached leading tasks are dropped.
        m_leadingTasks.reset();
    }
    // The arranger captures copies of the settings, filter and task source, so it can run on the
    // worker without reading this view's members.
    m_search.setResultsArranger(
        this,
        [settings = m_settings, statusFilter = m_search.statusFilter(), tasks](
            const QList<DialogSearchResult>& dialogs, const QList<SnippetSearchResult>& snippets) {
            return ArrangedResults::of(settings, statusFilter, tasks, dialogs, snippets);
        },
        std::move(firstScreen));
}

std::shared_ptr<const SearchResultsTaskSource> SidebarSearchResultsView::taskSource()
{
    if (!m_summaries)
        return nullptr;
    // A new source is made only when none exists or the project filter has changed. Returning the
    // same pointer otherwise keeps the pointer comparisons in `isFor` matching.
    if (!m_tasks || m_tasks->projectFilterId() != m_settings.projectFilterId)
        m_tasks = std::make_shared<const SearchResultsTaskSource>(m_summaries,
                                                                  m_settings.projectFilterId);
    return m_tasks;
}

QString SidebarSearchResultsView::previewOf(int resultIndex) const
{
    // The search writes a preview that arrives later into its own list, not into the content.
    if (resultIndex < m_search.dialogResultCount())
        return m_search.dialogResult(resultIndex).preview;
    return m_content->dialogResults[resultIndex].preview;
}

void SidebarSearchResultsView::requestPreviewsFrom(int row)
{
    QList<int> wanted;
    // The lookahead covers `previewLookaheadRows` rows from `row`, and is cut off at the last row.
    // Only task tiles whose preview is still pending are collected, so they are requested in one
    // batch.
    const int end = std::min(m_rows->count(), row + previewLookaheadRows);
    for (int next = row; next < end; ++next) {
        const SearchResultsRow& shown = m_rows->rows()[size_t(next)];
        if (shown.kind != SearchResultsRowKind::dialogTile)
            continue;
        const int result =
            std::get<WorkspaceSearchResultsDialogEntry>(m_content->entries[shown.index])
                .resultIndex;
        if (m_search.isDialogPreviewPending(result))
            wanted.append(result);
    }
    m_search.requestDialogPreviews(wanted);
}

void SidebarSearchResultsView::reportQuickSearchScope()
{
    emit quickSearchScopeResolved(
        m_quickSearch.isVisible()
            ? m_content->quickSearchSidebarScope([this](const WorkspaceSearchDialogTileData& tile) {
                  return previewOf(tile.resultIndex);
              })
            : WorkspaceQuickSearchSidebarScope{});
}

void SidebarSearchResultsView::onDialogPreviewsArrived(const QList<int>& resultIndexes)
{
    // Outside the results state there are no rows to remeasure, so nothing is reported or
    // remeasured.
    if (m_state != State::results)
        return;
    if (m_quickSearch.isVisible())
        reportQuickSearchScope();
    std::optional<int> first;
    // The smallest row among the arrived results is found; rows above it keep their heights. For
    // example, results landing on rows 9 and 4 remeasure from row 4.
    for (const int result : resultIndexes) {
        if (const std::optional<int> row = m_rows->rowOfResult(result))
            first = std::min(*row, first.value_or(*row));
    }
    if (first)
        m_list->childrenChanged(*first);
}

void SidebarSearchResultsView::rebindRows()
{
    // Only while results are shown, since the fill page has no rows to rebind.
    if (m_state == State::results)
        m_list->childrenChanged(m_rows->count());
}

int SidebarSearchResultsView::childCount() const
{
    return m_rows->count();
}

qreal SidebarSearchResultsView::childExtent(int index, qreal width) const
{
    return m_rows->extentOf(index, width, m_measures);
}

int SidebarSearchResultsView::childKind(int index) const
{
    // Both headers share one kind and both tile types share another, so a widget of that kind can
    // be reused for either row. Space rows fall through to the blank kind.
    switch (m_rows->rows()[size_t(index)].kind) {
    case SearchResultsRowKind::tasksHeader:
    case SearchResultsRowKind::snippetsHeader:
        return headerKind;
    case SearchResultsRowKind::dialogTile:
    case SearchResultsRowKind::snippetTile:
        return tileKind;
    case SearchResultsRowKind::statusSeparator:
        return statusKind;
    case SearchResultsRowKind::prioritySeparator:
        return priorityKind;
    case SearchResultsRowKind::doneDaySeparator:
        return doneDayKind;
    case SearchResultsRowKind::space:
        break;
    }
    return blankKind;
}

std::unique_ptr<QWidget> SidebarSearchResultsView::createRow(int kind)
{
    switch (kind) {
    case headerKind:
        return std::make_unique<SearchResultsSectionHeader>();
    case tileKind: {
        // Each tile's gap below it is the list's gap between cards, matching the gap added when
        // the rows are measured.
        auto tile = std::make_unique<SearchTile>(m_clock);
        tile->setBottomGap(SearchResultsRows::tileGap);
        SearchTile* shown = tile.get();
        // The row is read from the tile's property at tap time, because the tile may have been
        // bound to another row since it was connected.
        connect(shown, &SearchTile::tapped, this,
                [this, shown] { onTileTapped(shown->property(searchRowProperty).toInt()); });
        connect(shown, &SearchTile::secondaryTapped, this, [this, shown](const QPoint& position) {
            onTileSecondaryTapped(shown->property(searchRowProperty).toInt(), position);
        });
        return tile;
    }
    case statusKind: {
        auto separator = std::make_unique<ConversationStatusSeparator>();
        connect(separator.get(), &ConversationStatusSeparator::toggleRequested, this,
                &SidebarSearchResultsView::statusGroupToggled);
        return std::make_unique<SearchSeparatorRow>(std::move(separator));
    }
    case priorityKind:
        return std::make_unique<SearchSeparatorRow>(
            std::make_unique<ConversationPrioritySeparator>());
    default: {
        auto separator = std::make_unique<ConversationDoneDaySeparator>();
        connect(separator.get(), &ConversationDoneDaySeparator::toggleRequested, this,
                &SidebarSearchResultsView::doneDayGroupToggled);
        return std::make_unique<SearchSeparatorRow>(std::move(separator));
    }
    }
}

QList<TextMatchHighlight> SidebarSearchResultsView::highlightsOf(const QString& entryId,
                                                                 const QString& text) const
{
    // Highlights come from both the find bar and the search highlights through
    // `resolvedEntryHighlights`, keyed by the entry id.
    return resolvedEntryHighlights(entryId, m_quickSearch, m_highlights, text);
}

SearchTileInputs SidebarSearchResultsView::tileInputsFor(int row) const
{
    const SearchResultsRow& shown = m_rows->rows().at(size_t(row));
    SearchTileInputs inputs;
    inputs.theme = m_theme;
    inputs.statusColors = m_statusColors;
    if (shown.kind == SearchResultsRowKind::snippetTile) {
        const SnippetSearchResult& snippet = m_content->snippetResults[shown.index];
        inputs.title = snippet.title;
        // Marks are stripped here just as they are when measuring, so the painted preview has the
        // same text as the measured one.
        inputs.preview = stripSearchMarks(snippet.preview);
        inputs.titleHighlights = highlightsOf(
            WorkspaceSearchHighlightService::snippetResultTitleEntryId(snippet.snippetId),
            inputs.title);
        inputs.previewHighlights = highlightsOf(
            WorkspaceSearchHighlightService::snippetResultPreviewEntryId(snippet.snippetId),
            inputs.preview);
        inputs.trailingLabel = QStringLiteral("Insert");
        return inputs;
    }
    const WorkspaceSearchDialogTileData tile = m_content->tileOf(
        std::get<WorkspaceSearchResultsDialogEntry>(m_content->entries[shown.index]));
    // The result's stable key, not its row, keys the highlight entries, so highlights stay with
    // the hit when the rows move.
    const QString key = tile.result.stableKey();
    inputs.title = tile.title;
    inputs.preview = stripSearchMarks(previewOf(tile.resultIndex));
    inputs.titleHighlights =
        highlightsOf(WorkspaceSearchHighlightService::dialogResultTitleEntryId(key), inputs.title);
    inputs.previewHighlights = highlightsOf(
        WorkspaceSearchHighlightService::dialogResultPreviewEntryId(key), inputs.preview);
    inputs.status = tile.status;
    inputs.isPinned = tile.pinned();
    if (m_content->showProjectNames)
        inputs.trailingLabel = tile.projectName;
    // Age and priority only appear once the task's summary is known; until then the tile shows no
    // activity.
    if (tile.summary)
        inputs.activity = SearchTileActivity{tile.summary->effectiveLastActivityAt(),
                                             tile.summary->priority, m_content->showPriorityBadges};
    return inputs;
}

void SidebarSearchResultsView::bindRow(QWidget& row, int index)
{
    const SearchResultsRow& shown = m_rows->rows().at(size_t(index));
    switch (shown.kind) {
    case SearchResultsRowKind::tasksHeader:
        // Only the first screen's hits are in: the count follows with the rest.
        static_cast<SearchResultsSectionHeader&>(row).setTexts(
            QStringLiteral("Tasks"),
            m_search.areResultsComplete() ? foundLabel(m_content->dialogCount) : QString(),
            m_theme);
        return;
    case SearchResultsRowKind::snippetsHeader:
        static_cast<SearchResultsSectionHeader&>(row).setTexts(
            QStringLiteral("Snippets"), foundLabel(m_content->snippetResults.size()), m_theme);
        return;
    case SearchResultsRowKind::dialogTile:
    case SearchResultsRowKind::snippetTile: {
        const auto* dialog =
            shown.kind == SearchResultsRowKind::dialogTile
                ? &std::get<WorkspaceSearchResultsDialogEntry>(m_content->entries[shown.index])
                : nullptr;
        // Binding a tile whose preview is missing asks for it and for the pending previews of the
        // next rows in one request.
        if (dialog && m_search.isDialogPreviewPending(dialog->resultIndex))
            requestPreviewsFrom(index);
        auto& tile = static_cast<SearchTile&>(row);
        tile.setProperty(searchRowProperty, index);
        tile.setInputs(tileInputsFor(index));
        // A secondary click is only taken for a task hit whose task is known, the same case in
        // which `onTileSecondaryTapped` emits a menu request.
        tile.setSecondaryClickEnabled(dialog && m_content->taskOf(*dialog).summary != nullptr);
        // Keyed only while find-in-view may scroll to it.
        tile.setObjectName(m_quickSearch.isVisible() ? m_rows->revealIdOfRow(index) : QString());
        return;
    }
    default:
        break;
    }
    // The remaining kinds are separators, and createRow wrapped every one of them in a
    // SearchSeparatorRow.
    auto& inset = static_cast<SearchSeparatorRow&>(row);
    inset.setInsets(searchResultsSeparatorInsets(m_content->entries, shown.index));
    const WorkspaceSearchResultsEntry& entry = m_content->entries[shown.index];
    if (const auto* status = std::get_if<WorkspaceSearchResultsStatusSeparatorEntry>(&entry)) {
        auto* separator = static_cast<ConversationStatusSeparator*>(inset.child());
        separator->setTheme(m_theme);
        separator->setSeparator(*status, StatusColorResolver(m_statusColors));
    } else if (const auto* priority =
                   std::get_if<WorkspaceSearchResultsPrioritySeparatorEntry>(&entry)) {
        auto* separator = static_cast<ConversationPrioritySeparator*>(inset.child());
        separator->setTheme(m_theme);
        separator->setPriority(priority->priority);
    } else {
        auto* separator = static_cast<ConversationDoneDaySeparator*>(inset.child());
        separator->setTheme(m_theme);
        separator->setSeparator(std::get<WorkspaceSearchResultsDoneDaySeparatorEntry>(entry));
    }
}

SearchTile* SidebarSearchResultsView::tileFor(const QString& revealId) const
{
    const std::optional<int> row = m_rows->rowOfRevealId(revealId);
    // Only rows that currently have a widget give a tile; a row that is not built gives null.
    return row ? qobject_cast<SearchTile*>(m_list->rowWidget(*row)) : nullptr;
}

void SidebarSearchResultsView::onTileTapped(int row)
{
    const SearchResultsRow& shown = m_rows->rows().at(size_t(row));
    // A snippet tile reports its snippet; any other tile is a task hit and reports its search
    // result.
    if (shown.kind == SearchResultsRowKind::snippetTile)
        emit snippetResultSelected(m_content->snippetResults[shown.index]);
    else
        emit dialogResultSelected(m_content->resultOf(
            std::get<WorkspaceSearchResultsDialogEntry>(m_content->entries[shown.index])));
}

void SidebarSearchResultsView::onTileSecondaryTapped(int row, const QPoint& globalPosition)
{
    const SearchResultsRow& shown = m_rows->rows().at(size_t(row));
    if (shown.kind != SearchResultsRowKind::dialogTile)
        return;
    const auto& task = m_content->taskOf(
        std::get<WorkspaceSearchResultsDialogEntry>(m_content->entries[shown.index]));
    // Without a known task there is no menu, so the click is dropped.
    if (task.summary)
        emit conversationMenuRequested(*task.summary, globalPosition);
}

bool SidebarSearchResultsView::revealResult(const QString& revealId)
{
    if (m_state != State::results)
        return false;
    const std::optional<int> row = m_rows->rowOfRevealId(revealId);
    if (!row)
        return false;
    // Measured, not looked up among the built rows: a row far below is revealed all the same.
    const qreal top = m_list->offsetOfChild(*row);
    const qreal extent = m_list->extentOfChild(*row);
    const qreal free = m_list->viewport()->height() - extent;
    m_list->animateTo(top - revealAlignment * free, revealDurationMs,
                      QEasingCurve(QEasingCurve::OutCubic));
    return true;
}

bool SidebarSearchResultsView::revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match)
{
    // A match with no reveal id returns false without scrolling.
    return match.sidebarResultRevealId && revealResult(*match.sidebarResultRevealId);
}

} // namespace vellora
