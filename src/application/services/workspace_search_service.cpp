/*
 * Turns a query field, match modes and filters into debounced full-text searches and publishes
 * their hits. Each edit, toggle or filter change goes through scheduleSearch, which moves the
 * shared generation on, keeps one pending Request and restarts the debounce timer; the timer hands
 * that Request to runSearch. runSearch builds worker lambdas that read only captured copies, and
 * startAnswer runs them on the runner, whose closures call applyAnswer back on this object's
 * thread. applyAnswer drops answers whose generation is no longer current. Previews on demand and
 * rearrangements run through the same runner, guarded by m_resultsVersion and the separate
 * m_rearrangement counter; replaced lists are handed to releaseOnWorker.
 */
#include "application/services/workspace_search_service.h"

#include "application/services/search_runner.h"
#include "core/logging/app_logger.h"
#include "core/utils/clock.h"
#include "core/utils/regex_text_search.h"
#include "core/utils/text_editing_controller.h"
#include "core/utils/text_normalizer.h"
#include "infrastructure/repositories/search_repository.h"
#include "infrastructure/repositories/sql_lists.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace vellora {

// What a search run on the worker hands back.
struct WorkspaceSearchService::Answer
{
    QList<DialogSearchResult> dialogs;
    // Per prompt hit the index row of its excerpt still to make, or 0 (previews on demand).
    QList<qint64> excerptRows;
    QList<SnippetSearchResult> snippets;
    // Null when no arranger was set or the arranger threw; the answer is applied all the same.
    std::shared_ptr<const SearchResultsArrangement> arrangement;
    // Set when the repository throws anything but SearchCancelledException; applyAnswer turns it
    // into searchFailedMessage.
    bool failed = false;
};

namespace {

// Two absent scopes are equal and absent never equals present; otherwise equality ignores order,
// so ["a","b"] and ["b","a"] count as the same scope.
bool sameIdSet(const std::optional<QStringList>& a, const std::optional<QStringList>& b)
{
    if (!a || !b)
        return !a && !b;
    if (a->size() != b->size())
        return false;
    const QSet<QString> left(a->begin(), a->end());
    return std::all_of(b->begin(), b->end(), [&](const QString& id) { return left.contains(id); });
}

} // namespace

SearchResultsArrangement::~SearchResultsArrangement() = default;

// The counters live behind shared pointers so that worker lambdas hold their own reference and can
// read the latest value without touching this object.
WorkspaceSearchService::WorkspaceSearchService(std::unique_ptr<SearchRunner> runner, Clock& clock,
                                               QObject* parent)
    : QObject(parent)
    , m_runner(std::move(runner))
    , m_queryController(new TextEditingController(this))
    , m_generation(std::make_shared<std::atomic<quint64>>(0))
    , m_rearrangement(std::make_shared<std::atomic<quint64>>(0))
{
    m_debounceTimer = clock.createTimer(this, [this] {
        // The exchange empties the slot before the search runs, so a second firing without a new
        // scheduleSearch finds nothing to run.
        if (std::optional<Request> request = std::exchange(m_pendingRequest, std::nullopt))
            runSearch(*request);
    });
    connect(m_queryController, &TextEditingController::changed, this,
            &WorkspaceSearchService::onQueryChanged);
}

WorkspaceSearchService::~WorkspaceSearchService()
{
    // Moving the generation on first lets a running search see itself stale and stop early, and
    // resetting the timer keeps its callback from firing during teardown.
    cancelSearches();
    m_debounceTimer.reset();
    // Waits for the running search before the members its answer would touch are gone.
    m_runner.reset();
}

bool WorkspaceSearchService::hasQuery() const
{
    // Compares the normalized text, so a query that normalizes to empty counts as no query.
    return !TextNormalizer::normalizeComparableText(m_queryController->text()).isEmpty();
}

bool WorkspaceSearchService::isSearchInProgress() const
{
    return m_isSearching || m_debounceTimer->isActive();
}

void WorkspaceSearchService::setResultsArranger(const QObject* owner, ResultsArranger arranger,
                                                FirstScreenOf firstScreen)
{
    // Replaces any earlier owner's arranger; searches already started keep the copies they
    // captured.
    m_arrangerOwner = owner;
    m_arranger = std::move(arranger);
    m_firstScreen = std::move(firstScreen);
}

void WorkspaceSearchService::clearResultsArranger(const QObject* owner)
{
    // A view that clears after another view has set its own arranger leaves the newer one in
    // place.
    if (owner != m_arrangerOwner)
        return;
    m_arrangerOwner = nullptr;
    m_arranger = nullptr;
    m_firstScreen = nullptr;
}

std::shared_ptr<const SearchResultsArrangement> WorkspaceSearchService::resultsArrangement() const
{
    // m_resultsVersion moves on whenever the lists change, so a mismatch means the arrangement was
    // made for lists no longer shown.
    return m_arrangementVersion == m_resultsVersion ? m_arrangement : nullptr;
}

bool WorkspaceSearchService::rearrangeResults(ResultsRearranger rearrange)
{
    std::shared_ptr<const SearchResultsArrangement> shown = resultsArrangement();
    if (!shown)
        return false;
    // fetch_add returns the old value, so with the counter at 4 this call's turn is 5; a later
    // call or setDialogResults moves it to 6, and this turn is skipped both on the worker and at
    // apply.
    const quint64 turn = m_rearrangement->fetch_add(1) + 1;
    const quint64 version = m_resultsVersion;
    // Runs on the worker: it reads only what it captured. Nothing when overtaken, null when it
    // failed.
    auto arrange = [current = m_rearrangement, turn, shown = std::move(shown),
                    rearrange = std::move(rearrange)]()
        -> std::optional<std::shared_ptr<const SearchResultsArrangement>> {
        if (current->load() != turn)
            return std::nullopt;
        try {
            return rearrange(*shown);
        } catch (const std::exception& error) {
            AppLogger::instance().warning(u"arranging search results failed"_s,
                                          LogCategory::storage, {},
                                          QString::fromUtf8(error.what()));
            // Null, unlike nullopt, still reaches the apply step: it is installed, and
            // resultsArrangement() then returns null.
            return nullptr;
        }
    };
    m_runner->start(this,
                    [this, turn, version,
                     arrange = std::move(arrange)](SearchWorkerContext&) -> SearchRunner::Apply {
                        std::optional<std::shared_ptr<const SearchResultsArrangement>> arranged =
                            arrange();
                        // Overtaken on the worker: an empty Apply is returned instead of a
                        // closure.
                        if (!arranged)
                            return {};
                        return [this, turn, version, arranged = std::move(*arranged)]() mutable {
                            // Checked again on this thread because new results or a later
                            // rearrangement may have come meanwhile; configureScope dropping
                            // snippets moves only m_resultsVersion, hence both tests.
                            if (m_rearrangement->load() != turn || m_resultsVersion != version) {
                                releaseOnWorker(std::move(arranged));
                                return;
                            }
                            // A failed one leaves the view to organise the results itself.
                            releaseOnWorker(std::exchange(m_arrangement, std::move(arranged)));
                            m_arrangementVersion = version;
                            emit changed();
                        };
                    });
    return true;
}

bool WorkspaceSearchService::isDialogPreviewPending(int index) const
{
    // A row of 0 means the preview is already in place; the range test also guards the
    // m_previewAsked lookups in requestDialogPreviews.
    return index >= 0 && index < m_excerptRows.size() && m_excerptRows[index] != 0;
}

void WorkspaceSearchService::requestDialogPreviews(const QList<int>& indexes)
{
    for (const int index : indexes) {
        // m_previewAsked keeps an index from being queued twice while a fetch is out; it is sized
        // with m_excerptRows in setDialogResults.
        if (!isDialogPreviewPending(index) || m_previewAsked[size_t(index)])
            continue;
        m_previewAsked[size_t(index)] = true;
        m_queuedPreviews.append(index);
    }
    // Only one fetch runs at a time; indexes asked for meanwhile wait in the queue, and the apply
    // step fetches them next.
    if (!m_previewFetchRunning)
        fetchQueuedPreviews();
}

void WorkspaceSearchService::fetchQueuedPreviews()
{
    if (m_queuedPreviews.isEmpty())
        return;
    // The whole queue goes out as one batch, with rows parallel to indexes.
    QList<int> indexes = std::exchange(m_queuedPreviews, {});
    QList<qint64> rows;
    rows.reserve(indexes.size());
    for (const int index : std::as_const(indexes))
        rows.append(m_excerptRows[index]);
    m_previewFetchRunning = true;
    // Uses the generation, query and options stored when the hits were published, not those of the
    // latest edit, so excerpts are made the way the hits were found.
    const quint64 generation = m_resultsRequest.generation;
    auto fetch = [current = m_generation, generation, query = m_resultsRequest.comparableQuery,
                  options = m_resultsOptions, rows = std::move(rows)](
                     SearchWorkerContext& context) -> std::optional<QList<std::optional<QString>>> {
        const auto isStale = [&] {
            return current->load() != generation;
        };
        if (isStale())
            return std::nullopt;
        try {
            return SearchRepository(context.connection(), isStale)
                .dialogExcerpts(query, options, rows);
        } catch (const std::exception& error) {
            AppLogger::instance().warning(u"search previews failed"_s, LogCategory::storage, {},
                                          QString::fromUtf8(error.what()));
            // The hits keep empty previews rather than being asked for again and again.
            return QList<std::optional<QString>>(rows.size());
        }
    };
    m_runner->start(this,
                    [this, generation, indexes = std::move(indexes), fetch = std::move(fetch)](
                        SearchWorkerContext& context) -> SearchRunner::Apply {
                        std::optional<QList<std::optional<QString>>> excerpts = fetch(context);
                        return [this, generation, indexes, excerpts = std::move(excerpts)] {
                            // Other hits replaced these meanwhile: they fetch their own.
                            if (!isCurrent(generation) || m_resultsRequest.generation != generation)
                                return;
                            m_previewFetchRunning = false;
                            // Nullopt means the worker found the generation stale before querying;
                            // the flag is cleared, but nothing is written.
                            if (!excerpts)
                                return;
                            for (qsizetype i = 0; i < indexes.size(); ++i) {
                                // excerpts is parallel to indexes; a hit without an excerpt gets
                                // an empty preview, and its row becomes 0, so
                                // isDialogPreviewPending turns false.
                                m_dialogResults[indexes[i]].preview =
                                    excerpts->at(i).value_or(QString());
                                m_excerptRows[indexes[i]] = 0;
                            }
                            emit dialogPreviewsArrived(indexes);
                            // Starts the next batch, made of indexes queued while this one ran.
                            fetchQueuedPreviews();
                        };
                    });
}

void WorkspaceSearchService::setDialogResults(QList<DialogSearchResult> results,
                                              QList<qint64> excerptRows, const Request& request)
{
    // Both counters move on, so the shown arrangement stops counting as current and every
    // rearrangement still pending is overtaken.
    ++m_resultsVersion;
    m_rearrangement->fetch_add(1);
    // The hits shown may be tens of thousands: they are freed where the searches run.
    if (!m_dialogResults.isEmpty() || m_arrangement)
        releaseOnWorker(std::make_shared<const Answer>(Answer{
            std::move(m_dialogResults), std::move(m_excerptRows), {}, std::move(m_arrangement)}));
    m_arrangement.reset();
    m_dialogResults = std::move(results);
    m_excerptRows = std::move(excerptRows);
    // One false flag per hit, parallel to m_excerptRows.
    m_previewAsked.assign(size_t(m_excerptRows.size()), false);
    m_resultsRequest = request;
    // Snapshot used by later preview fetches; a mode toggle schedules a new search, so an answer
    // found with other options is never applied here.
    m_resultsOptions = m_options;
    m_queuedPreviews.clear();
    m_previewFetchRunning = false;
    // applyAnswer overrides this for a first-screen answer.
    m_resultsComplete = true;
}

void WorkspaceSearchService::setProjectFilter(const std::optional<QString>& projectId)
{
    // An unchanged filter neither searches nor notifies.
    if (projectId == m_projectFilter)
        return;
    m_projectFilter = projectId;
    if (hasQuery())
        scheduleSearch();
    emit changed();
}

void WorkspaceSearchService::configureScope(const std::optional<QStringList>& conversationIds,
                                            bool searchSnippets)
{
    std::optional<QStringList> scope;
    // nullopt stays nullopt (all tasks); an empty list means no tasks, and runSearch then skips
    // the prompt search while snippets are still searched.
    if (conversationIds)
        scope = sql_lists::normalizedIds(*conversationIds);
    if (sameIdSet(scope, m_conversationScope) && searchSnippets == m_searchSnippets)
        return;
    m_conversationScope = std::move(scope);
    m_searchSnippets = searchSnippets;
    // The dropped snippets were part of what the arrangement was made from, so m_resultsVersion
    // moves on and the arrangement stops being current.
    if (!m_searchSnippets && !m_snippetResults.isEmpty()) {
        m_snippetResults.clear();
        ++m_resultsVersion;
    }
    if (hasQuery())
        scheduleSearch();
    emit changed();
}

void WorkspaceSearchService::setConversationStatusFilter(const ConversationStatusFilter& filter)
{
    if (filter == m_statusFilter)
        return;
    m_statusFilter = filter;
    emit changed();
}

QList<ConversationListOrderRecord> WorkspaceSearchService::filterConversationListOrderRecords(
    const QList<ConversationListOrderRecord>& records) const
{
    QList<ConversationListOrderRecord> kept;
    for (const ConversationListOrderRecord& record : records) {
        // Keeps the records that pass in their given order.
        if (m_statusFilter.isSelected(record.status))
            kept.append(record);
    }
    return kept;
}

bool WorkspaceSearchService::matchesConversationStatusFilter(const QString& status) const
{
    return m_statusFilter.isSelected(status);
}

void WorkspaceSearchService::toggleRegexMode()
{
    if (!hasQuery())
        return;
    m_options.isRegexMode = !m_options.isRegexMode;
    // withoutConflicts runs after the flip, so turning regular-expression mode on turns whole
    // words off, as the header describes.
    m_options = m_options.withoutConflicts();
    // The error is cleared since a new mode can make an invalid-pattern message obsolete.
    m_errorMessage.reset();
    scheduleSearch();
    emit changed();
}

void WorkspaceSearchService::toggleWholeWordMode()
{
    // Whole words cannot be toggled in regular-expression mode.
    if (!hasQuery() || m_options.isRegexMode)
        return;
    m_options.isWholeWord = !m_options.isWholeWord;
    m_errorMessage.reset();
    scheduleSearch();
    emit changed();
}

void WorkspaceSearchService::toggleCaseSensitiveMode()
{
    if (!hasQuery())
        return;
    m_options.isCaseSensitive = !m_options.isCaseSensitive;
    m_errorMessage.reset();
    scheduleSearch();
    emit changed();
}

void WorkspaceSearchService::restoreState(const QString& query, const TextMatchOptions& options)
{
    // The query is replaced without the listener: what runs for the old one is stale now.
    cancelSearches();
    // The flag makes onQueryChanged ignore any notification setText sends, and updating
    // m_lastQueryText keeps a later notification with the same text from searching either.
    m_suppressQueryListener = true;
    m_queryController->setText(query);
    m_lastQueryText = query;
    m_suppressQueryListener = false;
    // An empty query resets the modes to default, whatever `options` holds.
    if (!hasQuery()) {
        resetToIdle();
        emit changed();
        return;
    }
    m_options = options.withoutConflicts();
    m_errorMessage.reset();
    scheduleSearch();
    emit changed();
}

void WorkspaceSearchService::clear()
{
    cancelSearches();
    // resetToIdle runs here whether or not clearing the controller reaches onQueryChanged; only
    // clear resets the status filter.
    m_queryController->clear();
    resetToIdle();
    m_statusFilter = ConversationStatusFilter::all();
    emit changed();
}

void WorkspaceSearchService::onQueryChanged()
{
    // A notification whose text equals the last one seen schedules nothing.
    if (m_suppressQueryListener || m_queryController->text() == m_lastQueryText)
        return;
    m_lastQueryText = m_queryController->text();
    scheduleSearch();
    // An emptied query has notified already.
    if (hasQuery())
        emit changed();
}

quint64 WorkspaceSearchService::cancelSearches()
{
    m_debounceTimer->stop();
    m_pendingRequest.reset();
    // fetch_add returns the previous value, so from 7 the new generation is 8.
    return m_generation->fetch_add(1) + 1;
}

void WorkspaceSearchService::scheduleSearch()
{
    // Each schedule cancels first, so there is never more than one pending request, and it carries
    // the new generation.
    const quint64 generation = cancelSearches();
    const QString& text = m_queryController->text();
    const QString comparable = TextNormalizer::normalizeComparableText(text);
    if (comparable.isEmpty()) {
        // Emptying the field cancels every search and always resets the modes.
        resetToIdle();
        emit changed();
        return;
    }
    // The comparable text decides emptiness and feeds word searches; the search text is what a
    // regular expression is compiled from.
    m_pendingRequest = Request{generation, comparable, TextNormalizer::normalizeSearchText(text)};
    // Each edit restarts the timer, so a burst of typing runs one search, debounceMs after its
    // last edit.
    m_debounceTimer->start(debounceMs);
}

void WorkspaceSearchService::resetToIdle()
{
    // Empty lists with a default Request of generation 0, so preview fetches have nothing to work
    // on.
    setDialogResults({}, {}, {});
    m_snippetResults.clear();
    m_hasCompletedSearch = false;
    m_isSearching = false;
    m_options = {};
    m_errorMessage.reset();
}

bool WorkspaceSearchService::isCurrent(quint64 generation) const
{
    return m_generation->load() == generation;
}

void WorkspaceSearchService::applyFailure(quint64 generation, const QString& message)
{
    // A failure of an overtaken search leaves the newer state untouched.
    if (!isCurrent(generation))
        return;
    setDialogResults({}, {}, {});
    m_snippetResults.clear();
    // Counts as a completed search so the view shows the error instead of an idle field.
    m_hasCompletedSearch = true;
    m_errorMessage = message;
    m_isSearching = false;
    emit changed();
}

void WorkspaceSearchService::runSearch(const Request& request)
{
    // The busy state is published before any work so the view reacts at once.
    m_isSearching = true;
    m_errorMessage.reset();
    emit changed();

    const quint64 generation = request.generation;
    std::optional<CompiledRegex> pattern;
    if (m_options.isRegexMode) {
        // Compiled on this thread, so an invalid pattern fails without reaching the worker.
        pattern = CompiledRegex::compile(request.searchQuery, m_options.caseSensitivity());
        if (!pattern) {
            applyFailure(generation, invalidRegexMessage);
            return;
        }
    }

    // The first-screen pass runs only for word searches with previews on demand, a view that gave
    // its first screen, and a scope that is not explicitly empty.
    const bool firstScreenFirst = !pattern && m_previewsOnDemand && m_firstScreen &&
                                  !(m_conversationScope && m_conversationScope->isEmpty());
    // Filled by the first-screen search started just below and read by the whole search.
    const auto firstPreviews =
        firstScreenFirst ? std::make_shared<QHash<QString, QString>>() : nullptr;
    if (firstScreenFirst)
        runFirstScreenSearch(request, firstPreviews);

    // Runs on the worker: it reads only what it captured.
    auto search = [current = m_generation, generation, pattern = std::move(pattern), firstPreviews,
                   query = request.comparableQuery, options = m_options,
                   scope = m_conversationScope, projectId = m_projectFilter,
                   withSnippets = m_searchSnippets && !m_options.isRegexMode,
                   previewsOnDemand = m_previewsOnDemand,
                   arranger = m_arranger](SearchWorkerContext& context) -> std::optional<Answer> {
        const auto isStale = [&] {
            return current->load() != generation;
        };
        // A search overtaken before it started is not run at all.
        if (isStale())
            return std::nullopt;
        Answer answer;
        try {
            const SearchRepository repository(context.connection(), isStale, &context.taskCache());
            const bool emptyScope = scope && scope->isEmpty();
            if (pattern) {
                if (!emptyScope)
                    answer.dialogs = repository.searchDialogsByRegex(*pattern, scope, projectId);
            } else if (!emptyScope && previewsOnDemand) {
                SearchRepository::DialogHits hits =
                    repository.searchDialogsWithoutExcerpts(query, options, scope, projectId);
                answer.dialogs = std::move(hits.results);
                answer.excerptRows = std::move(hits.excerptRows);
                // The first screen's previews, made already, stay as they were shown.
                if (firstPreviews && !firstPreviews->isEmpty()) {
                    // A hit whose dialog the first screen already showed takes that preview and
                    // row 0; for example a first-screen preview P for dialog "d1" becomes the
                    // whole answer's preview for "d1", so it is not fetched again.
                    for (qsizetype i = 0; i < answer.dialogs.size(); ++i) {
                        const std::optional<QString>& dialogId = answer.dialogs[i].dialogId;
                        if (answer.excerptRows[i] == 0 || !dialogId)
                            continue;
                        if (const auto made = firstPreviews->constFind(*dialogId);
                            made != firstPreviews->cend()) {
                            answer.dialogs[i].preview = *made;
                            answer.excerptRows[i] = 0;
                        }
                    }
                }
            } else if (!emptyScope) {
                answer.dialogs = repository.searchDialogs(query, options, scope, projectId);
            }
            // Checked between the two queries, so the snippet query is skipped once overtaken.
            if (isStale())
                return std::nullopt;
            if (withSnippets)
                answer.snippets = repository.searchSnippets(query, options);
        } catch (const SearchCancelledException&) {
            // A cancelled search gives no answer, and nothing is applied.
            return std::nullopt;
        } catch (const std::exception& error) {
            AppLogger::instance().warning(u"workspace search failed"_s, LogCategory::storage, {},
                                          QString::fromUtf8(error.what()));
            // Any other error marks the answer failed; applyAnswer discards its partial hits.
            answer.failed = true;
        }
        if (isStale())
            return std::nullopt;
        // A failed answer gets no arrangement; an arranger that throws leaves it null while the
        // hits are still applied.
        if (arranger && !answer.failed) {
            try {
                answer.arrangement = arranger(answer.dialogs, answer.snippets);
            } catch (const std::exception& error) {
                // The view arranges the hits itself then.
                AppLogger::instance().warning(u"arranging search results failed"_s,
                                              LogCategory::storage, {},
                                              QString::fromUtf8(error.what()));
            }
            if (isStale())
                return std::nullopt;
        }
        return answer;
    };

    startAnswer(request, AnswerPart::whole, std::move(search));
}

void WorkspaceSearchService::runFirstScreenSearch(
    const Request& request, const std::shared_ptr<QHash<QString, QString>>& firstPreviews)
{
    const quint64 generation = request.generation;
    // Runs on the worker: it reads only what it captured.
    auto search = [current = m_generation, generation, query = request.comparableQuery,
                   options = m_options, scope = m_conversationScope, projectId = m_projectFilter,
                   firstScreenOf = m_firstScreen, arranger = m_arranger,
                   firstPreviews](SearchWorkerContext& context) -> std::optional<Answer> {
        const auto isStale = [&] {
            return current->load() != generation;
        };
        if (isStale())
            return std::nullopt;
        Answer answer;
        try {
            // The view's callback runs here on the worker, at the time of the search.
            FirstScreen firstScreen = firstScreenOf();
            if (scope) {
                // The scope narrows the leading tasks while keeping the view's order.
                const QSet<QString> allowed(scope->cbegin(), scope->cend());
                firstScreen.conversationIds.removeIf(
                    [&](const QString& id) { return !allowed.contains(id); });
            }
            // Nothing to show first: the whole answer alone will come.
            if (firstScreen.hits <= 0 || firstScreen.conversationIds.isEmpty())
                return std::nullopt;
            std::optional<QList<DialogSearchResult>> hits =
                SearchRepository(context.connection(), isStale, &context.taskCache())
                    .searchFirstDialogsOf(query, options, firstScreen.conversationIds, projectId,
                                          firstScreen.hits);
            // Too few to fill the screen: the hits below them belong to tasks not searched yet.
            if (!hits || hits->size() < firstScreen.hits || isStale())
                return std::nullopt;
            answer.dialogs = std::move(*hits);
            // Every row is 0 because first-screen hits already carry their previews.
            answer.excerptRows.fill(0, answer.dialogs.size());
            for (const DialogSearchResult& hit : std::as_const(answer.dialogs)) {
                if (hit.dialogId)
                    firstPreviews->insert(*hit.dialogId, hit.preview);
            }
            if (arranger)
                answer.arrangement = arranger(answer.dialogs, {});
        } catch (const SearchCancelledException&) {
            return std::nullopt;
        } catch (const std::exception& error) {
            // The whole answer follows all the same.
            AppLogger::instance().warning(u"first screen search failed"_s, LogCategory::storage, {},
                                          QString::fromUtf8(error.what()));
            return std::nullopt;
        }
        if (isStale())
            return std::nullopt;
        return answer;
    };

    startAnswer(request, AnswerPart::firstScreen, std::move(search));
}

void WorkspaceSearchService::startAnswer(const Request& request, AnswerPart part,
                                         AnswerSearch search)
{
    m_runner->start(this,
                    [this, request, part, search = std::move(search)](
                        SearchWorkerContext& context) -> SearchRunner::Apply {
                        // No answer, overtaken or empty, yields an empty Apply.
                        std::optional<Answer> answer = search(context);
                        if (!answer)
                            return {};
                        // Runs on this object's thread; the generation may have moved on meanwhile.
                        return [this, request, part, answer = std::move(*answer)]() mutable {
                            applyAnswer(request, part, std::move(answer));
                        };
                    });
}

void WorkspaceSearchService::applyAnswer(const Request& request, AnswerPart part, Answer answer)
{
    if (answer.failed) {
        // Failure comes before the generation test; applyFailure makes its own.
        applyFailure(request.generation, searchFailedMessage);
        return;
    }
    // Overtaken, or the first screen's hits after the whole answer.
    if (!isCurrent(request.generation) || (part == AnswerPart::firstScreen && !m_isSearching)) {
        releaseOnWorker(std::make_shared<const Answer>(std::move(answer)));
        return;
    }
    // Also stores the request, whose generation and query later preview fetches use.
    setDialogResults(std::move(answer.dialogs), std::move(answer.excerptRows), request);
    // The first screen's answer has no snippets: they come with the whole one.
    m_snippetResults = std::move(answer.snippets);
    // Installed after setDialogResults, which released the old arrangement and moved the version
    // on, so the new arrangement matches the lists just set.
    m_arrangement = std::move(answer.arrangement);
    m_arrangementVersion = m_resultsVersion;
    m_resultsComplete = part == AnswerPart::whole;
    if (part == AnswerPart::whole)
        m_hasCompletedSearch = true;
    // Cleared for a first screen too: areResultsComplete() then tells that the rest is still on
    // its way.
    m_isSearching = false;
    emit changed();
}

void WorkspaceSearchService::releaseOnWorker(std::shared_ptr<const void> owned)
{
    // The runner lets the object go on its worker instead of this thread.
    m_runner->release(std::move(owned));
}

} // namespace vellora
