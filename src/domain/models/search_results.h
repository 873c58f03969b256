#pragma once

#include <QString>

#include <optional>

namespace vellora {

// One hit of the full-text search over prompts: a prompt, or a task whose own texts matched
// (no prompt id then). The order of a result list carries the rank.
struct DialogSearchResult
{
    std::optional<QString> dialogId;
    QString conversationId;
    // The stored title, or "Untitled task" when it has none.
    QString conversationTitle;
    // The task's status, not the prompt's.
    QString status;
    QString projectName;
    // May hold "<mark>" and "</mark>" around the hits (full-text excerpts only).
    QString preview;

    // "dialog:<id>" for a prompt hit, "conversation:<id>" for a task hit.
    QString stableKey() const;

    bool operator==(const DialogSearchResult& other) const = default;
};

struct SnippetSearchResult
{
    QString snippetId;
    QString title;
    // May hold "<mark>" and "</mark>" around the hits (full-text excerpts only).
    QString preview;

    // "snippet:<id>".
    QString stableKey() const;

    bool operator==(const SnippetSearchResult& other) const = default;
};

} // namespace vellora
