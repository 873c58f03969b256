/*
 * Tests the prompt target enumeration: its order, storage names and labels, exact parsing of
 * storage names, and the lenient reading of stored values. That reading maps older names to their
 * targets and any unknown text to the default.
 */
#include "core/prompt_target.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

TEST(PromptTargetTest, OrderNamesAndLabels)
{
    struct Case
    {
        PromptTarget target;
        QString storageName;
        QString label;
    };
    const std::vector<Case> cases{
        {PromptTarget::codexCli, u"codexCli"_s, u"Codex CLI"_s},
        {PromptTarget::codexWeb, u"codexWeb"_s, u"Codex Web"_s},
        {PromptTarget::chatGptWeb, u"chatGptWeb"_s, u"ChatGPT Web"_s},
        {PromptTarget::claudeCodeCli, u"claudeCodeCli"_s, u"Claude Code CLI"_s},
        {PromptTarget::claudeCodeWeb, u"claudeCodeWeb"_s, u"Claude Code Web"_s},
        {PromptTarget::claudeWeb, u"claudeWeb"_s, u"Claude Web"_s},
    };
    // The table doubles as the expected order of allPromptTargets, so a new target needs a row in
    // its matching position.
    ASSERT_EQ(allPromptTargets().size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(allPromptTargets()[i], c.target);
        EXPECT_EQ(toStorageName(c.target), c.storageName);
        EXPECT_EQ(label(c.target), c.label);
        // Parsing a storage name must give the same target back, and normalizedTarget leaves every
        // current target unchanged.
        EXPECT_EQ(parsePromptTarget(c.storageName), c.target);
        EXPECT_EQ(normalizedTarget(c.target), c.target);
    }
    EXPECT_EQ(defaultPromptTarget, PromptTarget::codexCli);
}

TEST(PromptTargetTest, UnknownStoredTextsReadAsNoTarget)
{
    // Parsing is exact: a change of case, a trailing space, a label or a partial name each give no
    // target.
    for (const QString& name :
         {QString(), u"CodexCli"_s, u"codexCli "_s, u"Codex CLI"_s, u"claudeCode"_s})
        EXPECT_EQ(parsePromptTarget(name), std::nullopt) << name.toStdString();
}

TEST(PromptTargetTest, StoredNamesOfEveryReleaseReadAsTheirTarget)
{
    struct Case
    {
        QString storedName;
        PromptTarget target;
    };
    const std::vector<Case> cases{
        {u"codex"_s, PromptTarget::codexCli},
        {u"chatGpt"_s, PromptTarget::chatGptWeb},
        {u"claude"_s, PromptTarget::claudeWeb},
        {u"codexWeb"_s, PromptTarget::codexWeb},
        {u"claudeCodeCli"_s, PromptTarget::claudeCodeCli},
        {u"claudeCodeWeb"_s, PromptTarget::claudeCodeWeb},
        {u"claudeWeb"_s, PromptTarget::claudeWeb},
        // Names are compared exactly; nothing unknown is refused, it falls back to the default.
        {u"Claude"_s, PromptTarget::codexCli},
        {u"chatgpt"_s, PromptTarget::codexCli},
        {u"gemini"_s, PromptTarget::codexCli},
        {QString(), PromptTarget::codexCli},
    };
    // Unlike parsePromptTarget, readStoredPromptTarget returns a target for every input here; e.g.
    // "gemini" and an empty string both give codexCli.
    for (const Case& c : cases)
        EXPECT_EQ(readStoredPromptTarget(c.storedName), c.target) << c.storedName.toStdString();
}

} // namespace
} // namespace vellora
