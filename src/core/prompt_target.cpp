/*
 * Maps each PromptTarget to a storage name and a display label through a table indexed by the
 * enum's integer value, and turns stored text back into a target. readStoredPromptTarget tries the
 * current storage names, then the older ones, and falls back to the default target.
 */
#include "core/prompt_target.h"

#include <QStringView>

namespace vellora {
namespace {

struct TargetNames
{
    QStringView storageName;
    QStringView label;
};

// Rows must follow the enumerator order, because namesOf indexes this table by the enum's integer
// value; for example chatGptWeb is 2 and picks the third row.
constexpr std::array<TargetNames, 6> targetNames{{
    {u"codexCli", u"Codex CLI"},
    {u"codexWeb", u"Codex Web"},
    {u"chatGptWeb", u"ChatGPT Web"},
    {u"claudeCodeCli", u"Claude Code CLI"},
    {u"claudeCodeWeb", u"Claude Code Web"},
    {u"claudeWeb", u"Claude Web"},
}};

// Names that earlier releases stored before the web and command-line variants were told apart.
struct OlderTargetName
{
    QStringView storedName;
    PromptTarget target;
};

constexpr std::array<OlderTargetName, 3> olderTargetNames{{
    {u"codex", PromptTarget::codexCli},
    {u"chatGpt", PromptTarget::chatGptWeb},
    {u"claude", PromptTarget::claudeWeb},
}};

const TargetNames& namesOf(PromptTarget target)
{
    return targetNames[static_cast<size_t>(target)];
}

} // namespace

const std::array<PromptTarget, 6>& allPromptTargets()
{
    static constexpr std::array<PromptTarget, 6> targets{
        PromptTarget::codexCli,      PromptTarget::codexWeb,      PromptTarget::chatGptWeb,
        PromptTarget::claudeCodeCli, PromptTarget::claudeCodeWeb, PromptTarget::claudeWeb,
    };
    return targets;
}

QString label(PromptTarget target)
{
    return namesOf(target).label.toString();
}

PromptTarget normalizedTarget(PromptTarget target)
{
    return target;
}

QString toStorageName(PromptTarget target)
{
    return namesOf(target).storageName.toString();
}

std::optional<PromptTarget> parsePromptTarget(const QString& name)
{
    // The comparison is case-sensitive, so "CodexCli" matches no target.
    for (const PromptTarget target : allPromptTargets()) {
        if (namesOf(target).storageName == name)
            return target;
    }
    return std::nullopt;
}

PromptTarget readStoredPromptTarget(const QString& storedName)
{
    if (const std::optional<PromptTarget> target = parsePromptTarget(storedName))
        return *target;
    // Reached only when the text is no current storage name, so an older name never shadows a
    // current one.
    for (const OlderTargetName& older : olderTargetNames) {
        if (older.storedName == storedName)
            return older.target;
    }
    return defaultPromptTarget;
}

} // namespace vellora
