/*
 * Runs a search for dialogs carrying the selected tags on a `SearchRunner` worker and keeps the
 * phase, results and message for the UI. Each change of selection bumps a generation counter. The
 * worker's answer carries the generation it started with, and `apply` drops it if the counter has
 * moved on, so only the latest selection's answer lands. Fetched dialogs are then narrowed by the
 * status filter, and `changed()` is emitted after each state change.
 */
#include "presentation/screens/workspace_search/tag_dialog_search.h"

#include "application/services/search_runner.h"
#include "core/logging/app_logger.h"
#include "infrastructure/repositories/search_repository.h"

using namespace Qt::StringLiterals;

namespace vellora {

TagDialogSearch::TagDialogSearch(std::unique_ptr<SearchRunner> runner,
                                 std::optional<QString> projectId,
                                 ConversationStatusFilter statusFilter, QObject* parent)
    : QObject(parent)
    , m_runner(std::move(runner))
    , m_projectId(std::move(projectId))
    , m_statusFilter(std::move(statusFilter))
{}

TagDialogSearch::~TagDialogSearch()
{
    // The bump makes `apply` ignore any answer still in flight.
    ++m_generation;
    // Waits for the running search before the members its answer would touch are gone.
    m_runner.reset();
}

void TagDialogSearch::setSelectedTagIds(const QStringList& tagIds)
{
    // Re-sending the same selection is a no-op, except after a failure, where it retries the
    // search.
    if (tagIds == m_tagIds && m_phase != Phase::failed)
        return;
    const bool wasEmpty = m_tagIds.isEmpty();
    m_tagIds = tagIds;
    ++m_generation;
    if (m_tagIds.isEmpty()) {
        m_phase = Phase::noSelection;
        m_isSearching = false;
        m_results.clear();
        emit changed();
        return;
    }
    // Only the step from no selection to some selection clears the list and shows loading. A
    // change between non-empty selections keeps the old results visible, with `m_isSearching` set,
    // until the new answer arrives.
    if (wasEmpty) {
        m_phase = Phase::loading;
        m_results.clear();
    }
    search();
}

QString TagDialogSearch::message() const
{
    switch (m_phase) {
    case Phase::noSelection:
        return selectTagsText;
    case Phase::loading:
        return {};
    case Phase::failed:
        return failedText;
    case Phase::results:
        break;
    }
    if (!m_results.isEmpty())
        return {};
    // If the tags matched 3 dialogs but the status filter kept none, this gives `filteredOutText`;
    // if nothing matched at all, it gives `noMatchText`.
    return m_foundAny && m_statusFilter.isFiltering() ? filteredOutText : noMatchText;
}

void TagDialogSearch::search()
{
    m_isSearching = true;
    emit changed();
    const quint64 generation = m_generation;
    m_runner->start(
        this,
        [this, generation, tagIds = m_tagIds,
         projectId = m_projectId](SearchWorkerContext& context) -> SearchRunner::Apply {
            // `found` stays empty when the repository throws, and `apply` reads that as failure
            // rather than as an empty result.
            std::optional<QList<DialogSearchResult>> found;
            try {
                found =
                    SearchRepository(context.connection()).searchDialogsByTagIds(tagIds, projectId);
            } catch (const std::exception& error) {
                AppLogger::instance().warning(u"tag search failed"_s, LogCategory::storage, {},
                                              QString::fromUtf8(error.what()));
            }
            return [this, generation, found = std::move(found)] {
                apply(generation, found);
            };
        });
}

void TagDialogSearch::apply(quint64 generation, std::optional<QList<DialogSearchResult>> found)
{
    if (generation != m_generation)
        return;
    m_isSearching = false;
    if (!found) {
        m_phase = Phase::failed;
        m_results.clear();
        emit changed();
        return;
    }
    m_phase = Phase::results;
    // This is measured before status filtering, so `message()` can tell "filtered out" from "none
    // found".
    m_foundAny = !found->isEmpty();
    m_results.clear();
    // With no status filter active, every dialog is kept.
    for (DialogSearchResult& result : *found)
        if (!m_statusFilter.isFiltering() || m_statusFilter.isSelected(result.status))
            m_results.append(std::move(result));
    emit changed();
}

} // namespace vellora
