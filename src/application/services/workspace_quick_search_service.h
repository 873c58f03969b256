#pragma once

#include "application/services/workspace_quick_search_scopes.h"
#include "core/utils/text_match_options.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace vellora {

class TextEditingController;
struct TrackedComposerRange;

// The in-window find bar. It searches, in memory, only the texts the views report as shown
// (sidebar cards and result entries, notepad's task bar, and in the open task its title, its
// prompts and the composer), keeps one ordered list of matches over all of them with one match
// active, and moves the active match with wrap-around. Composer edits shift and extend the
// composer's ranges instead of searching again.
class WorkspaceQuickSearchService : public QObject
{
    Q_OBJECT

public:
    static QString conversationCardTitleEntryId(const QString& conversationId);
    static QString conversationCardPreviewEntryId(const QString& conversationId);
    static QString conversationTitleEntryId(const QString& conversationId);
    static QString dialogTextEntryId(const QString& dialogId);
    static QString composerEntryId(const QString& conversationId);
    static QString notepadTaskTitleEntryId(const QString& conversationId);
    static QString notepadProjectNameEntryId(const QString& projectId);

    explicit WorkspaceQuickSearchService(QObject* parent = nullptr);
    ~WorkspaceQuickSearchService() override;

    TextEditingController& queryController() const { return *m_queryController; }

    bool hasQuery() const;
    // The active match while the bar is visible with a query and no pending error.
    std::optional<WorkspaceQuickSearchMatch> currentMatch() const;
    // The ranges to paint in one entry (empty unless the bar is visible with a query and no
    // pending error).
    QList<WorkspaceQuickSearchEntryMatch> entryMatches(const QString& entryId) const;
    int activeMatchListIndex() const { return m_activeMatchListIndex; }
    // A restored bar keeps its saved position, whatever the views report, until the user moves.
    bool holdsRestoredPosition() const { return m_restoredMatchListIndex.has_value(); }
    const QList<WorkspaceQuickSearchMatch>& matches() const { return m_matches; }
    bool isVisible() const { return m_isVisible; }
    // What the sidebar last reported it shows.
    const WorkspaceQuickSearchSidebarScope& sidebarScope() const { return m_sidebarScope; }
    const TextMatchOptions& matchOptions() const { return m_options; }
    bool isRegexMode() const { return m_options.isRegexMode; }
    bool isCaseSensitive() const { return m_options.isCaseSensitive; }
    bool isWholeWord() const { return m_options.isWholeWord; }
    const std::optional<QString>& matcherError() const { return m_matcherError; }
    // False when a regular expression gave up on part of some text: the matches are those it
    // found, and the bar can say that more may exist.
    bool areMatchesComplete() const { return m_matchesComplete; }
    const WorkspaceQuickSearchWorkspaceScope& workspaceScope() const { return m_workspaceScope; }

    void open();
    // Keeps the query, the modes and the matches.
    void close();
    void nextMatch();
    void previousMatch();
    void toggleRegexMode();
    void toggleWholeWordMode();
    void toggleCaseSensitiveMode();

    void updateSidebarScope(const WorkspaceQuickSearchSidebarScope& scope);
    void updateNotepadBarScope(const WorkspaceQuickSearchNotepadBarScope& scope);
    void updateWorkspaceScope(const WorkspaceQuickSearchWorkspaceScope& scope);
    void clearSidebarScope(bool notify = true);
    void clearNotepadBarScope(bool notify = true);
    void clearWorkspaceScope(bool notify = true);

    // The composer of the task changed to `text`: its ranges follow the edit.
    void trackComposerTextEdit(const QString& text, const QString& conversationId);
    // A prompt was loaded into the composer: its ranges are found afresh.
    void appendComposerMatchesForLoadedDialog(const QString& composerText,
                                              const QString& conversationId, bool includesComposer);

    // Puts a saved find state back (per project). An empty query turns the modes off whatever
    // `options` say; a visible bar searches at once and keeps the saved active match within
    // the new list.
    void restoreState(const QString& query, const TextMatchOptions& options, bool isVisible,
                      int activeMatchListIndex);

signals:
    void changed();

private:
    void onQueryChanged();
    void refresh();
    void recomputeMatches(std::optional<QString> rememberedKey, std::optional<int> fallbackIndex);
    void replaceComposerEntryMatches(const QList<TrackedComposerRange>& ranges,
                                     const QString& composerText);
    void clearAllMatches();
    bool showsMatches() const;
    bool defersChanges() const;

    TextEditingController* m_queryController = nullptr;
    WorkspaceQuickSearchSidebarScope m_sidebarScope;
    WorkspaceQuickSearchNotepadBarScope m_notepadBarScope;
    WorkspaceQuickSearchWorkspaceScope m_workspaceScope;
    QHash<QString, QList<WorkspaceQuickSearchEntryMatch>> m_entryMatchesById;
    QList<WorkspaceQuickSearchMatch> m_matches;
    bool m_isVisible = false;
    TextMatchOptions m_options;
    bool m_matchesComplete = true;
    QString m_lastQueryText;
    QString m_observedComposerText;
    std::optional<QString> m_matcherError;
    int m_activeMatchListIndex = 0;
    // The saved position of a restored bar. The views report their texts one by one after a
    // start, and the position counts the matches of them all, so it is applied again to every
    // recomputation until the user moves in the bar or edits.
    std::optional<int> m_restoredMatchListIndex;
    bool m_suppressQueryListener = false;
};

} // namespace vellora
