#pragma once

#include "application/services/composer_match_tracking.h"
#include "core/utils/text_match_options.h"
#include "domain/models/search_results.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace vellora {

class WorkspaceQuickSearchService;
class WorkspaceSearchService;

// A highlight range and whether an edit touched it since it was found.
using WorkspaceSearchHighlightEntryMatch = TrackedComposerRange;

struct WorkspaceSearchHighlightDialogScope
{
    QString dialogId;
    QString text; // as shown

    bool operator==(const WorkspaceSearchHighlightDialogScope& other) const = default;
};

// The open task as the pane shows it: title, notes, prompts and the composer.
struct WorkspaceSearchHighlightWorkspaceScope
{
    std::optional<QString> conversationId; // none: no task is open
    QString title;
    QString notes;
    QList<WorkspaceSearchHighlightDialogScope> dialogs;
    QString composerText;
    bool includesComposer = false;

    WorkspaceSearchHighlightWorkspaceScope copyWithComposer(const QString& text,
                                                            bool included) const;
    // Same task, title, notes and prompts; another composer text or inclusion.
    bool differsOnlyByComposerFrom(const WorkspaceSearchHighlightWorkspaceScope& other) const;
    bool operator==(const WorkspaceSearchHighlightWorkspaceScope& other) const = default;
};

// Where the current full-text query occurs in what the user sees — the title and preview lines
// of every search result and, in the open task, its title, notes, prompts and composer — so
// that the views can paint it. The ranges belong to a settled search: they are dropped as soon
// as the query, a mode or the project filter changes and rebuilt when that search has finished
// without error. While the find bar is open the views show its matches instead.
class WorkspaceSearchHighlightService : public QObject
{
    Q_OBJECT

public:
    static QString dialogResultTitleEntryId(const QString& resultStableKey);
    static QString dialogResultPreviewEntryId(const QString& resultStableKey);
    static QString snippetResultTitleEntryId(const QString& snippetId);
    static QString snippetResultPreviewEntryId(const QString& snippetId);
    static QString conversationNotesEntryId(const QString& conversationId);

    WorkspaceSearchHighlightService(WorkspaceSearchService& workspaceSearch,
                                    WorkspaceQuickSearchService& quickSearch,
                                    QObject* parent = nullptr);
    ~WorkspaceSearchHighlightService() override;

    // The ranges to paint in the entry that shows `text`: found afresh (not stored) when the
    // text is not the one they were computed for.
    QList<WorkspaceSearchHighlightEntryMatch> entryMatches(const QString& entryId,
                                                           const QString& text) const;

    void updateWorkspaceScope(const WorkspaceSearchHighlightWorkspaceScope& scope);
    // When the pane goes away; does not notify.
    void clearWorkspaceScope();
    void trackComposerTextEdit(const QString& text, const QString& conversationId);
    void appendComposerHighlightsForLoadedDialog(const QString& composerText,
                                                 const QString& conversationId,
                                                 bool includesComposer);

signals:
    void changed();

private:
    struct EntryState
    {
        QString text;
        QList<WorkspaceSearchHighlightEntryMatch> matches;
    };

    // What decides the ranges: a change of it drops them all.
    struct QueryState
    {
        QString query; // search-normalised
        TextMatchOptions options;
        std::optional<QString> projectFilter;

        bool operator==(const QueryState& other) const = default;
    };

    // The settled search the ranges belong to: the search's results as it last replaced them
    // (a preview made later for a hit is followed on its own).
    struct Snapshot
    {
        quint64 resultsVersion = 0;

        bool operator==(const Snapshot& other) const = default;
    };

    void onSearchChanged();
    void onDialogPreviewsArrived(const QList<int>& indexes);
    void onQuickSearchChanged();
    QueryState currentQuery() const;
    Snapshot currentSnapshot() const;
    bool canHighlight() const;
    bool hasSettledSnapshot() const { return m_snapshot.has_value(); }
    QList<WorkspaceSearchHighlightEntryMatch> buildEntryMatches(const QString& text) const;
    EntryState entryState(const QString& text) const;
    // A hit's excerpt with the ranges its marks give (matched afresh when it has none).
    EntryState previewState(const QString& preview) const;
    void rebuildResultEntries();
    void rebuildWorkspaceEntries();

    WorkspaceSearchService& m_workspaceSearch;
    WorkspaceQuickSearchService& m_quickSearch;
    WorkspaceSearchHighlightWorkspaceScope m_workspaceScope;
    // Each hit's excerpt as the search marked it, by its preview's entry id. Its ranges are made
    // when a row looks them up: a common term has tens of thousands of hits and only a screen
    // of them shows. A title's ranges are the query's matches in it, made the same way.
    QHash<QString, QString> m_resultPreviews;
    QHash<QString, EntryState> m_workspaceEntries;
    QString m_observedComposerText;
    QueryState m_query;
    std::optional<Snapshot> m_snapshot;
    bool m_quickSearchVisible = false;
};

} // namespace vellora
