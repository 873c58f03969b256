#pragma once

#include <QString>

#include <array>
#include <optional>

namespace vellora {

// The outside tool a prompt is copied to; stored by value name.
enum class PromptTarget
{
    codexCli,
    codexWeb,
    chatGptWeb,
    claudeCodeCli,
    claudeCodeWeb,
    claudeWeb,
};

inline constexpr PromptTarget defaultPromptTarget = PromptTarget::codexCli;

// All six in declared order.
const std::array<PromptTarget, 6>& allPromptTargets();

// "Codex CLI", "ChatGPT Web", ...
QString label(PromptTarget target);
// The target the copy service acts on; each target maps to itself.
PromptTarget normalizedTarget(PromptTarget target);

QString toStorageName(PromptTarget target);
// No target for any text other than the six value names (the caller then uses the default).
std::optional<PromptTarget> parsePromptTarget(const QString& name);
// A stored target, also one saved under an older name ("codex", "chatGpt", "claude"); any
// other text reads as the default target.
PromptTarget readStoredPromptTarget(const QString& storedName);

} // namespace vellora
