#pragma once

#include "application/services/workspace_quick_search_scopes.h"
#include "core/status_color_palette.h"
#include "presentation/screens/workspace_search/search_results_content.h"
#include "presentation/screens/workspace_search/search_results_rows.h"
#include "presentation/screens/workspace_search/search_tile.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/exact_extent_list_view.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QStackedLayout;

namespace vellora {

class CentredText;
class CircularProgressIndicator;
class Clock;
class WorkspaceQuickSearchService;
class WorkspaceSearchHighlightService;
class WorkspaceSearchService;
struct WorkspaceQuickSearchMatch;

// The sidebar's body in search mode: the full-text search's results as one list ("Tasks" with
// the organised prompt hits, then "Snippets"), or, filling the body, a spinner while a search
// runs (also over older results), the search's error text, or "No matches". The list is the
// shared exact-extent list, so tens of thousands of hits build only the rows in view and any
// row can be scrolled to by its measured offset; it measures the hits in chunks, so the first
// screen shows before the rest are laid out and the range grows to its exact size. An answer is
// organised on the search's worker for the settings the view had when the search started; only
// a change of them after that organises the hits on the UI thread.
//
// It follows the search, highlight and find-in-view services by itself; the owner hands it the
// visible tasks' summaries (none until they are loaded), the project filter, the active
// quick-action mode's grouping and the display settings, and acts on what it asks for. After
// every resolution it reports the find-in-view scope of its rows (empty while the find bar is
// closed or no results show).
class SidebarSearchResultsView final : public QWidget, private ExactExtentListSource
{
    Q_OBJECT

public:
    static inline const QString listKey = QStringLiteral("workspaceSidebarSearchResults");
    static inline const QString noMatchesText = QStringLiteral("No matches");
    static constexpr int revealDurationMs = 180;
    static constexpr qreal revealAlignment = 0.08;
    static constexpr qreal listPadding = 8;
    // A row without its preview asks for the previews of the rows up to this many below it
    // too, so that a scroll finds the next screen's previews made.
    static constexpr int previewLookaheadRows = 40;

    SidebarSearchResultsView(WorkspaceSearchService& search,
                             WorkspaceSearchHighlightService& highlights,
                             WorkspaceQuickSearchService& quickSearch, Clock& clock,
                             QWidget* parent = nullptr);
    ~SidebarSearchResultsView() override;

    void setTheme(const AppThemeData& theme);
    void setStatusColors(const StatusColorPalette& palette);
    // Every visible task, in the task list's order; none: not loaded yet.
    void setSummaries(std::optional<std::vector<ConversationSummary>> summaries);
    void setSettings(const SearchResultsSettings& settings);

    // What shows now.
    enum class State
    {
        spinner,
        error,
        noMatches,
        results,
    };
    State state() const { return m_state; }
    QString shownMessage() const;
    const SearchResultsContent& content() const { return *m_content; }
    const SearchResultsRows& rows() const { return *m_rows; }
    ExactExtentListView& list() const { return *m_list; }
    // The built tile of a reveal id; null while it is not built.
    SearchTile* tileFor(const QString& revealId) const;
    // What the tile of `row` shows.
    SearchTileInputs tileInputsFor(int row) const;

    // Scrolls the row of a result into view (180 ms, ease-out cubic, its top at 8 % of the
    // free height), built or not. False when no row has that id.
    bool revealResult(const QString& revealId);
    // A find-in-view match in a result row: reveals its row.
    bool revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match);

signals:
    void dialogResultSelected(const DialogSearchResult& result);
    void snippetResultSelected(const SnippetSearchResult& result);
    void statusGroupToggled(const QString& status);
    void doneDayGroupToggled(const QString& dayKey);
    // A secondary click on a prompt hit whose task is known.
    void conversationMenuRequested(const ConversationSummary& summary,
                                   const QPoint& globalPosition);
    void quickSearchScopeResolved(const WorkspaceQuickSearchSidebarScope& scope);

private:
    enum RowKind
    {
        headerKind,
        tileKind,
        statusKind,
        priorityKind,
        doneDayKind,
    };

    int childCount() const override;
    qreal childExtent(int index, qreal width) const override;
    int childKind(int index) const override;
    std::unique_ptr<QWidget> createRow(int kind) override;
    void bindRow(QWidget& row, int index) override;

    void resolve();
    // Hands the search what it needs to organise the next answers on its worker as this view
    // would now.
    void updateResultsArranger();
    void showResults(std::shared_ptr<const SearchResultsContent> content,
                     std::shared_ptr<const SearchResultsRows> rows);
    // The tasks the hits are tied to; null while the summaries are not loaded.
    std::shared_ptr<const SearchResultsTaskSource> taskSource();
    void rebindRows();
    // The hit's preview as the search holds it now (it may have arrived after the resolution).
    QString previewOf(int resultIndex) const;
    void requestPreviewsFrom(int row);
    // Tells find-in-view what the rows show (nothing while its bar is closed).
    void reportQuickSearchScope();
    void onDialogPreviewsArrived(const QList<int>& resultIndexes);
    void showFill(State state, const QString& text);
    void onTileTapped(int row);
    void onTileSecondaryTapped(int row, const QPoint& globalPosition);
    QList<TextMatchHighlight> highlightsOf(const QString& entryId, const QString& text) const;

    WorkspaceSearchService& m_search;
    WorkspaceSearchHighlightService& m_highlights;
    WorkspaceQuickSearchService& m_quickSearch;
    Clock& m_clock;
    AppThemeData m_theme;
    StatusColorPalette m_statusColors = StatusColorPalette::defaults();
    SearchTileMetrics m_tileMetrics;
    SearchTileExtentCache m_tileExtents;
    qreal m_headerExtent = 0;
    std::shared_ptr<const std::vector<ConversationSummary>> m_summaries;
    // Of the summaries and the project; made again when either changes, its tasks when hits
    // first need them (on the search's worker as a rule).
    std::shared_ptr<const SearchResultsTaskSource> m_tasks;
    SearchResultsSettings m_settings;
    // The tasks of the first screen of the next answers, for the settings, filter and tasks
    // they were made for.
    class LeadingTasks;
    std::shared_ptr<const LeadingTasks> m_leadingTasks;

    State m_state = State::noMatches;
    std::shared_ptr<const SearchResultsContent> m_content;
    std::shared_ptr<const SearchResultsRows> m_rows;
    SearchResultsMeasures m_measures;

    QStackedLayout* m_stack;
    ExactExtentListView* m_list;
    QWidget* m_fill;
    CircularProgressIndicator* m_spinner;
    CentredText* m_message;
};

} // namespace vellora
