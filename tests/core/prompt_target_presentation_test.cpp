/*
 * Checks how prompt targets are presented: the short labels used for copying, and the fixed
 * three-row target menu with its single check mark.
 */
#include "core/prompt_target_presentation.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

TEST(PromptTargetPresentationTest, CopyLabels)
{
    struct Case
    {
        PromptTarget target;
        QString copyLabel;
    };
    // The menu's three targets go by short names; every other target by its full label.
    const std::vector<Case> cases{
        {PromptTarget::codexCli, u"Codex CLI"_s},
        {PromptTarget::claudeCodeCli, u"Claude CLI"_s},
        {PromptTarget::codexWeb, u"others"_s},
        {PromptTarget::chatGptWeb, u"ChatGPT Web"_s},
        {PromptTarget::claudeCodeWeb, u"Claude Code Web"_s},
        {PromptTarget::claudeWeb, u"Claude Web"_s},
    };
    // The storage name is streamed on failure so the failing target can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(promptTargetCopyLabel(c.target), c.copyLabel)
            << toStorageName(c.target).toStdString();
}

TEST(PromptTargetPresentationTest, TheMenuListsThreeRowsAndChecksOnlyTheCurrentOne)
{
    // Row order, text and target stay fixed whatever the current target is; only isSelected
    // changes.
    const QStringList texts{u"to Codex CLI"_s, u"to Claude CLI"_s, u"others"_s};
    const QList<PromptTarget> targets{PromptTarget::codexCli, PromptTarget::claudeCodeCli,
                                      PromptTarget::codexWeb};
    struct Case
    {
        PromptTarget current;
        std::optional<int> checkedRow;
    };
    const std::vector<Case> cases{
        {PromptTarget::codexCli, 0},
        {PromptTarget::claudeCodeCli, 1},
        {PromptTarget::codexWeb, 2},
        // Targets stored by earlier releases, which the menu no longer offers.
        {PromptTarget::chatGptWeb, std::nullopt},
        {PromptTarget::claudeCodeWeb, std::nullopt},
        {PromptTarget::claudeWeb, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toStorageName(c.current).toStdString());
        const QList<PromptTargetMenuRow> rows = promptTargetMenuRows(c.current);
        // ASSERT ends this case when the row count is wrong, so the indexing below never runs past
        // the list.
        ASSERT_EQ(rows.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(rows[i].target, targets[i]);
            EXPECT_EQ(rows[i].text, texts[i]);
            // An empty optional compares unequal to every index, so no row is checked for targets
            // the menu does not offer.
            EXPECT_EQ(rows[i].isSelected, c.checkedRow == i) << i;
        }
    }
}

} // namespace
} // namespace vellora
