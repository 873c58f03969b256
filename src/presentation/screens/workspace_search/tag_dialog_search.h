#pragma once

#include "core/conversation_status_filter.h"
#include "domain/models/search_results.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace vellora {

class SearchRunner;

// The prompts of the tag search sheet: those that carry every selected tag (of the project, when
// one is given), searched on the runner's worker whenever the selection changes, and kept when
// the status filter selects their task's status. Each search takes the next generation number;
// an answer whose number is no longer current is dropped, so two quick selections show only
// the later one. The first search after the selection became non-empty shows as loading; a
// later one leaves the previous outcome until its own arrives. A failed search is reported as
// "Search failed" (and logged) until the next change searches again.
class TagDialogSearch final : public QObject
{
    Q_OBJECT

public:
    static inline const QString selectTagsText = QStringLiteral("Select tags to start searching.");
    static inline const QString noMatchText = QStringLiteral("No prompts match all selected tags.");
    static inline const QString filteredOutText =
        QStringLiteral("No prompts match the selected tags and status filter.");
    static inline const QString failedText = QStringLiteral("Search failed");

    enum class Phase
    {
        noSelection,
        loading,
        results,
        failed,
    };

    TagDialogSearch(std::unique_ptr<SearchRunner> runner, std::optional<QString> projectId,
                    ConversationStatusFilter statusFilter, QObject* parent = nullptr);
    // No search still running applies its answer afterwards.
    ~TagDialogSearch() override;

    // The selected tags in selection order.
    void setSelectedTagIds(const QStringList& tagIds);
    const QStringList& selectedTagIds() const { return m_tagIds; }

    Phase phase() const { return m_phase; }
    // The kept prompts, newest update first.
    const QList<DialogSearchResult>& results() const { return m_results; }
    // What the result area says instead of a list; empty while there are prompts to list or the
    // first search runs.
    QString message() const;
    bool isSearching() const { return m_isSearching; }

signals:
    void changed();

private:
    void search();
    void apply(quint64 generation, std::optional<QList<DialogSearchResult>> found);

    std::unique_ptr<SearchRunner> m_runner;
    std::optional<QString> m_projectId;
    ConversationStatusFilter m_statusFilter;
    QStringList m_tagIds;
    quint64 m_generation = 0;
    Phase m_phase = Phase::noSelection;
    bool m_isSearching = false;
    bool m_foundAny = false;
    QList<DialogSearchResult> m_results;
};

} // namespace vellora
