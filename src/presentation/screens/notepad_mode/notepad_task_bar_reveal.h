#pragma once

#include "presentation/notepad/notepad_task_bar_logic.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vellora {

struct NotepadTaskBarServices;

// Where a find entry (a project name or a task title) lies along the shown bar.
struct NotepadTaskBarSpan
{
    qreal start = 0;
    qreal extent = 0;
};

// When the task bars scroll to a task or a find match, and which labels they hand to
// find-in-view: a reveal waits for its task to be shown and its label to be laid out, the scope
// of a turn's builds is reported once.
class NotepadTaskBarReveal final : public QObject
{
    Q_OBJECT

public:
    // What the reveals ask of the bars they serve.
    struct Bars
    {
        std::function<std::optional<NotepadTaskBarSpan>(const QString& entryId)> spanOfEntry{};
        std::function<void(const NotepadTaskBarSpan& span, bool animate)> centreSpan{};
        std::function<bool()> isSearchActive{};
        std::function<void()> rebuild{};
    };

    // `services` outlives the reveals.
    NotepadTaskBarReveal(const NotepadTaskBarServices& services, Bars bars);
    ~NotepadTaskBarReveal() override;

    // See NotepadTaskBars::revealTab and NotepadTaskBars::revealQuickSearchMatch.
    void revealTab(const std::optional<QString>& conversationId, bool animate);
    void revealQuickSearchMatch(const WorkspaceQuickSearchMatch& match);
    // After each build of the bar, with the groups it shows and those of them collapsed.
    void barBuilt(const std::vector<NotepadProjectTabGroup>& groups,
                  const QSet<QString>& collapsed);

private:
    void afterTurn(std::function<void()> step);
    void prepareTabReveal(const std::vector<NotepadProjectTabGroup>& groups,
                          const QSet<QString>& collapsed);
    void revealPendingTab();
    void revealPendingQuickSearchMatch();
    void reportQuickSearchScope(const std::vector<NotepadProjectTabGroup>& groups,
                                const QSet<QString>& collapsed);
    void handleQuickSearchChanged();

    const NotepadTaskBarServices& m_services;
    Bars m_bars;

    struct PendingTabReveal
    {
        QString conversationId;
        bool animate = true;
    };
    std::optional<PendingTabReveal> m_pendingTabReveal;
    bool m_tabRevealScheduled = false;
    std::optional<QString> m_pendingGroupExpansion;

    bool m_lastQuickSearchVisible = false;
    // The scope last built and the one last handed on (or about to be, after the turn).
    WorkspaceQuickSearchNotepadBarScope m_builtQuickSearchScope;
    std::optional<WorkspaceQuickSearchNotepadBarScope> m_reportedQuickSearchScope;
    std::optional<QString> m_pendingMatchKey;
    int m_matchRevealAttempts = 0;
    bool m_matchRevealScheduled = false;
};

} // namespace vellora
