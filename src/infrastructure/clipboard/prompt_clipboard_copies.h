#pragma once

#include "core/prompt_target.h"
#include "domain/models/saved_dialog_snapshot.h"
#include "infrastructure/clipboard/prompt_clipboard_copy_plan.h"
#include "infrastructure/storage/app_storage_layout.h"

#include <QString>

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vellora {

// An attachment's text that could not be read for inlining; the whole copy fails.
class ClipboardAttachmentReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Turns a prompt into what is copied for one outside tool.
class PromptClipboardCopy
{
public:
    virtual ~PromptClipboardCopy() = default;
    virtual PromptTarget target() const = 0;
    // Throws ClipboardAttachmentReadError or StoragePathOutsideRootError when the plan cannot
    // be built.
    virtual PromptClipboardCopyPlan buildPlan(const SavedDialogSnapshot& snapshot) const = 0;
};

// Command-line tools: text attachments inlined as fenced blocks, images and other files handed
// over by path. Every attachment file is reached through the attachment path gateway.
class CodexCliClipboardCopy : public PromptClipboardCopy
{
public:
    explicit CodexCliClipboardCopy(AppStorageLayout layout);

    PromptTarget target() const override { return PromptTarget::codexCli; }
    PromptClipboardCopyPlan buildPlan(const SavedDialogSnapshot& snapshot) const override;

    // The fence language for a file name ("notes.md" gives "markdown"); "text" when unknown.
    static QString languageHintForFilename(const QString& fileName);

protected:
    virtual bool includeAttachmentFilePaths() const { return false; }

private:
    AppStorageLayout m_layout;
};

class ClaudeCodeCliClipboardCopy final : public CodexCliClipboardCopy
{
public:
    using CodexCliClipboardCopy::CodexCliClipboardCopy;
    PromptTarget target() const override { return PromptTarget::claudeCodeCli; }

protected:
    bool includeAttachmentFilePaths() const override { return true; }
};

// Codex Web takes the text and the attachments in two separate pastes.
class CodexWebClipboardCopy final : public PromptClipboardCopy
{
public:
    explicit CodexWebClipboardCopy(AppStorageLayout layout);

    PromptTarget target() const override { return PromptTarget::codexWeb; }
    PromptClipboardCopyPlan buildPlan(const SavedDialogSnapshot& snapshot) const override;

private:
    AppStorageLayout m_layout;
};

// Web tools that take text only: the attachments are named in a note.
class TextOnlyPromptClipboardCopy : public PromptClipboardCopy
{
public:
    PromptClipboardCopyPlan buildPlan(const SavedDialogSnapshot& snapshot) const override;
};

class ChatGptWebClipboardCopy final : public TextOnlyPromptClipboardCopy
{
public:
    PromptTarget target() const override { return PromptTarget::chatGptWeb; }
};

class ClaudeCodeWebClipboardCopy final : public TextOnlyPromptClipboardCopy
{
public:
    PromptTarget target() const override { return PromptTarget::claudeCodeWeb; }
};

class ClaudeWebClipboardCopy final : public TextOnlyPromptClipboardCopy
{
public:
    PromptTarget target() const override { return PromptTarget::claudeWeb; }
};

// The six strategies, in target order.
std::vector<std::unique_ptr<PromptClipboardCopy>>
buildDefaultPromptClipboardCopies(const AppStorageLayout& layout);

// The strategies by target; a later one for the same target replaces an earlier one.
class PromptClipboardCopyCatalog
{
public:
    // Throws std::invalid_argument without a strategy for Codex CLI, the fallback of forTarget.
    explicit PromptClipboardCopyCatalog(std::vector<std::unique_ptr<PromptClipboardCopy>> copies);

    // The strategy of the target, else that of Codex CLI.
    const PromptClipboardCopy& forTarget(PromptTarget target) const;

private:
    std::vector<std::unique_ptr<PromptClipboardCopy>> m_copies;
    std::map<PromptTarget, const PromptClipboardCopy*> m_byTarget;
};

} // namespace vellora
