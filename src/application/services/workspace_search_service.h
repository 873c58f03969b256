#pragma once

#include "core/conversation_status_filter.h"
#include "core/utils/text_match_options.h"
#include "domain/models/conversation_list_order_record.h"
#include "domain/models/search_results.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vellora {

class Clock;
class ClockTimer;
class SearchRunner;
class SearchWorkerContext;
class TextEditingController;

// What a view makes of an answer's hits, made on the search's worker with the answer: a common
// word finds tens of thousands of prompts, and ordering them on the UI thread would freeze it.
class SearchResultsArrangement
{
public:
    virtual ~SearchResultsArrangement();
};

// The full-text search as the user drives it from a search field: 180 ms after the last change
// of the query, a mode or a filter it runs one search on the runner's worker and publishes the
// prompt and snippet hits, an error text and a busy state. Answers of searches overtaken by
// newer input are dropped (each search takes the next generation number; only an answer whose
// number is still current is applied).
//
// It also carries the filters the result views apply: a project filter and a task scope that
// narrow the search, a switch that turns the snippet search off, and a status filter that the
// task lists apply to their records.
class WorkspaceSearchService : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 debounceMs = 180;
    static inline const QString invalidRegexMessage = QStringLiteral("Invalid regular expression");
    static inline const QString searchFailedMessage = QStringLiteral("Search failed");

    WorkspaceSearchService(std::unique_ptr<SearchRunner> runner, Clock& clock,
                           QObject* parent = nullptr);
    // No search still running applies its answer afterwards.
    ~WorkspaceSearchService() override;

    TextEditingController& queryController() const { return *m_queryController; }

    QList<DialogSearchResult> dialogResults() const { return m_dialogResults; }
    int dialogResultCount() const { return int(m_dialogResults.size()); }
    const DialogSearchResult& dialogResult(int index) const { return m_dialogResults.at(index); }
    // Moves on whenever the result lists are replaced (not when a preview arrives).
    quint64 resultsVersion() const { return m_resultsVersion; }
    QList<SnippetSearchResult> snippetResults() const { return m_snippetResults; }
    bool hasQuery() const;
    // Searching, or waiting for the debounce.
    bool isSearchInProgress() const;
    bool isSearching() const { return m_isSearching; }
    // False while only the first screen of the answer is in (not searching any more): the rest,
    // the counts among it, follows.
    bool areResultsComplete() const { return m_resultsComplete; }
    // A search finished (with or without hits or error) since the query was last emptied.
    bool hasCompletedSearch() const { return m_hasCompletedSearch; }
    const TextMatchOptions& matchOptions() const { return m_options; }
    bool isRegexMode() const { return m_options.isRegexMode; }
    bool isCaseSensitive() const { return m_options.isCaseSensitive; }
    bool isWholeWord() const { return m_options.isWholeWord; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const std::optional<QString>& projectFilter() const { return m_projectFilter; }
    // None: all tasks.
    const std::optional<QStringList>& conversationScope() const { return m_conversationScope; }
    bool searchSnippets() const { return m_searchSnippets; }
    const ConversationStatusFilter& statusFilter() const { return m_statusFilter; }

    // Previews on demand: a search by words then publishes the prompt hits the index ranked
    // without their previews (a common word finds most prompts, and making every excerpt costs
    // many times the ranking), and the views ask for the previews of the hits they show or are
    // about to. Applies from the next search on; off, every hit comes with its preview.
    void setDialogPreviewsOnDemand(bool onDemand) { m_previewsOnDemand = onDemand; }

    // Runs on the search's worker with every answer's prompt and snippet hits; it reads only
    // what it captured. Applies from the next search on.
    using ResultsArranger = std::function<std::shared_ptr<const SearchResultsArrangement>(
        const QList<DialogSearchResult>& dialogs, const QList<SnippetSearchResult>& snippets)>;
    // The tasks a view shows first, in its order, and how many hits fill its first screen.
    struct FirstScreen
    {
        QStringList conversationIds;
        int hits = 0;
    };
    // Runs on the search's worker, before the whole answer; it reads only what it captured.
    using FirstScreenOf = std::function<FirstScreen()>;
    // `owner` names who set it, so that only its owner takes it away again. With `firstScreen`
    // (and previews on demand) a search by words first answers with the hits of the view's
    // leading tasks, enough for its first screen, and then with all of them: a common word
    // finds most prompts, and the whole ranked answer takes many times the first screen's.
    void setResultsArranger(const QObject* owner, ResultsArranger arranger,
                            FirstScreenOf firstScreen = {});
    void clearResultsArranger(const QObject* owner);
    // What the arranger made of the results shown now; null when they came otherwise (no
    // arranger, a failed arrangement, the lists emptied or changed since).
    std::shared_ptr<const SearchResultsArrangement> resultsArrangement() const;
    // Runs on the search's worker with the arrangement of the results shown; it reads only
    // what it captured. Null: it failed.
    using ResultsRearranger = std::function<std::shared_ptr<const SearchResultsArrangement>(
        const SearchResultsArrangement& shown)>;
    // Organises the results shown again, for a view whose settings or filter changed since:
    // `rearrange` makes the new arrangement from the one shown on the worker, and it becomes
    // resultsArrangement() (changed is emitted) unless the results are replaced or a later
    // call overtakes this one meanwhile. False, and nothing runs, when the results shown have
    // no arrangement to start from.
    bool rearrangeResults(ResultsRearranger rearrange);
    // Whether hit `index` of dialogResults() still lacks its preview.
    bool isDialogPreviewPending(int index) const;
    // Lets what a view made of the results go on the search's worker (see SearchRunner::release).
    void releaseOnWorker(std::shared_ptr<const void> owned);
    // Asks for the previews of these hits of dialogResults(); the ones in place or already
    // asked for are skipped. They are made on the runner's worker, written into
    // dialogResults() and announced by dialogPreviewsArrived (changed is not emitted).
    void requestDialogPreviews(const QList<int>& indexes);

    void setProjectFilter(const std::optional<QString>& projectId);
    void configureScope(const std::optional<QStringList>& conversationIds, bool searchSnippets);
    // Changes what the task lists show; never runs a search.
    void setConversationStatusFilter(const ConversationStatusFilter& filter);
    QList<ConversationListOrderRecord>
    filterConversationListOrderRecords(const QList<ConversationListOrderRecord>& records) const;
    bool matchesConversationStatusFilter(const QString& status) const;

    // Each does nothing without a query. Regular-expression mode and whole words exclude each
    // other: regular-expression mode turns whole words off, and whole words cannot be turned on
    // in it.
    void toggleRegexMode();
    void toggleWholeWordMode();
    void toggleCaseSensitiveMode();

    // Puts a saved search back; a query runs after the usual debounce. An empty query turns
    // the modes off whatever `options` say.
    void restoreState(const QString& query, const TextMatchOptions& options);
    // Empties the field, the results and the error, turns the modes off and selects every
    // status.
    void clear();

signals:
    void changed();
    // The previews of these hits of dialogResults() are in place now.
    void dialogPreviewsArrived(const QList<int>& indexes);

private:
    struct Request
    {
        quint64 generation = 0;
        QString comparableQuery;
        QString searchQuery;
    };
    struct Answer;
    // The first screen's hits come before the whole answer and never after it.
    enum class AnswerPart
    {
        firstScreen,
        whole
    };
    // Runs on the worker: it reads only what it captured; nothing when it has no answer to give.
    using AnswerSearch = std::function<std::optional<Answer>(SearchWorkerContext&)>;

    void onQueryChanged();
    // Stops the debounce and makes every search still running stale (its answer is dropped);
    // returns the new generation.
    quint64 cancelSearches();
    void scheduleSearch();
    void runSearch(const Request& request);
    // Starts the search of the first screen's hits, when the view gave its leading tasks; the
    // previews it makes are handed to the whole answer through `firstPreviews`.
    void runFirstScreenSearch(const Request& request,
                              const std::shared_ptr<QHash<QString, QString>>& firstPreviews);
    // Runs `search` on the worker and applies its answer, unless overtaken meanwhile.
    void startAnswer(const Request& request, AnswerPart part, AnswerSearch search);
    void applyAnswer(const Request& request, AnswerPart part, Answer answer);
    void resetToIdle();
    bool isCurrent(quint64 generation) const;
    void applyFailure(quint64 generation, const QString& message);
    void setDialogResults(QList<DialogSearchResult> results, QList<qint64> excerptRows,
                          const Request& request);
    void fetchQueuedPreviews();

    std::unique_ptr<SearchRunner> m_runner;
    TextEditingController* m_queryController = nullptr;
    std::unique_ptr<ClockTimer> m_debounceTimer;
    std::optional<Request> m_pendingRequest;
    // Shared with the running searches, which stop early once it has moved past theirs.
    std::shared_ptr<std::atomic<quint64>> m_generation;

    QString m_lastQueryText;
    bool m_suppressQueryListener = false;
    bool m_isSearching = false;
    bool m_hasCompletedSearch = false;
    TextMatchOptions m_options;
    std::optional<QString> m_projectFilter;
    std::optional<QStringList> m_conversationScope;
    bool m_searchSnippets = true;
    ConversationStatusFilter m_statusFilter = ConversationStatusFilter::all();
    std::optional<QString> m_errorMessage;
    QList<DialogSearchResult> m_dialogResults;
    QList<SnippetSearchResult> m_snippetResults;
    const QObject* m_arrangerOwner = nullptr;
    ResultsArranger m_arranger;
    FirstScreenOf m_firstScreen;
    bool m_resultsComplete = true;
    // Belongs to the results of m_arrangementVersion.
    std::shared_ptr<const SearchResultsArrangement> m_arrangement;
    quint64 m_arrangementVersion = 0;
    // Moves on with every rearrangement asked for and every change of the results; shared with
    // the rearrangements still to run, which are skipped once it has moved past theirs.
    std::shared_ptr<std::atomic<quint64>> m_rearrangement;

    // Previews on demand: per hit the index row its excerpt comes from (0: in place) and
    // whether it was asked for, the query and options that found the hits, the hits waiting for
    // a fetch, and whether one runs.
    quint64 m_resultsVersion = 0;
    bool m_previewsOnDemand = false;
    QList<qint64> m_excerptRows;
    std::vector<bool> m_previewAsked;
    Request m_resultsRequest;
    TextMatchOptions m_resultsOptions;
    QList<int> m_queuedPreviews;
    bool m_previewFetchRunning = false;
};

} // namespace vellora
