#pragma once

#include "core/utils/text_range.h"

#include <QList>
#include <QString>

#include <optional>

namespace vellora {

// The kind of text a find match lies in; the views use it to decide how to reveal the match.
enum class WorkspaceQuickSearchTarget
{
    conversationCardTitle,   // a task card's title, or a search result's title line
    conversationCardPreview, // a task card's preview, or a search result's preview line
    notepadTaskTitle,
    notepadProjectName,
    conversationTitle, // the open task's title
    dialogText,        // a prompt of the open task
    composerText,
};

// What the views show, reported to find-in-view as scope records. A report equal to the stored
// one changes nothing; shown texts may hold any character, so records are compared field by
// field, never through texts joined with separators.

struct WorkspaceQuickSearchConversationCardScope
{
    QString conversationId;
    QString title;
    QString preview;

    bool operator==(const WorkspaceQuickSearchConversationCardScope& other) const = default;
};

struct WorkspaceQuickSearchSidebarResultEntryScope
{
    QString entryId;
    QString sidebarResultRevealId; // what the sidebar scrolls to
    QString text;
    std::optional<QString> conversationId;
    WorkspaceQuickSearchTarget target = WorkspaceQuickSearchTarget::conversationCardTitle;

    bool operator==(const WorkspaceQuickSearchSidebarResultEntryScope& other) const = default;
};

struct WorkspaceQuickSearchSidebarScope
{
    QList<WorkspaceQuickSearchConversationCardScope> cards;
    QList<WorkspaceQuickSearchSidebarResultEntryScope> resultEntries;

    // True when `next` differs from this scope only in the text of the given task's card: no
    // result entries on either side, the same cards (no task twice) with the same texts, except
    // that one.
    bool differsOnlyByConversationCardTextFrom(const WorkspaceQuickSearchSidebarScope& next,
                                               const QString& conversationId) const;
    bool operator==(const WorkspaceQuickSearchSidebarScope& other) const = default;
};

struct WorkspaceQuickSearchNotepadBarEntryScope
{
    QString id; // a project id or a task id
    bool isProjectName = false;
    QString text;

    QString entryId() const;
    bool operator==(const WorkspaceQuickSearchNotepadBarEntryScope& other) const = default;
};

// The task bar of notepad mode: project names and the titles of the tasks in expanded groups,
// in the bar's order.
struct WorkspaceQuickSearchNotepadBarScope
{
    QList<WorkspaceQuickSearchNotepadBarEntryScope> entries;

    bool operator==(const WorkspaceQuickSearchNotepadBarScope& other) const = default;
};

struct WorkspaceQuickSearchDialogScope
{
    QString dialogId;
    QString text; // the prompt text as shown

    bool operator==(const WorkspaceQuickSearchDialogScope& other) const = default;
};

// The open task: its title, its prompts in display order and the composer.
struct WorkspaceQuickSearchWorkspaceScope
{
    std::optional<QString> conversationId; // none: no task is open
    QString title;
    QList<WorkspaceQuickSearchDialogScope> quickSearchDialogs;
    QString composerText;
    bool includesComposer = false;

    WorkspaceQuickSearchWorkspaceScope copyWithComposer(const QString& text, bool included) const;
    bool operator==(const WorkspaceQuickSearchWorkspaceScope& other) const = default;
};

// One match in the whole ordered list of find-in-view.
struct WorkspaceQuickSearchMatch
{
    QString entryId;
    WorkspaceQuickSearchTarget target = WorkspaceQuickSearchTarget::conversationCardTitle;
    TextRange range;
    int globalIndex = 0;
    std::optional<QString> conversationId;
    std::optional<QString> dialogId;
    std::optional<QString> sidebarResultRevealId;

    // Entry id, start and end joined by ":".
    QString stableKey() const;
    bool operator==(const WorkspaceQuickSearchMatch& other) const = default;
};

// A match as the view of one entry paints it.
struct WorkspaceQuickSearchEntryMatch
{
    TextRange range;
    int globalIndex = 0;
    bool isModified = false; // an edit touched it since it was found

    bool operator==(const WorkspaceQuickSearchEntryMatch& other) const = default;
};

} // namespace vellora
