/*
 * Tests that composing snippet texts trims each one, drops blank ones and keeps their order, and
 * that the copy text and the new-task seed both come from what remains.
 */
#include "core/utils/new_prompt_seed_builder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

TEST(NewPromptSeedBuilderTest, KeepsMeaningfulTextsTrimmedInOrder)
{
    // CRLF inside a text becomes LF and the blank middle text is dropped. The seed is the copy
    // text with two line feeds in front of it.
    const auto composition =
        NewPromptSeedBuilder::compose({u"  Hello\r\nworld  "_s, u" \n "_s, u"x"_s});
    EXPECT_EQ(composition.snippetTexts(), QStringList({u"Hello\nworld"_s, u"x"_s}));
    EXPECT_EQ(composition.copyText(), u"Hello\nworld\nx"_s);
    EXPECT_EQ(composition.newTaskSeedText(), u"\n\nHello\nworld\nx"_s);
}

TEST(NewPromptSeedBuilderTest, NothingLeftGivesTheEmptyComposition)
{
    // A no-break space and a tab count as blank, so both lists give the empty composition.
    for (const QStringList& texts : {QStringList(), QStringList({u" "_s, u"\u00A0\t"_s})}) {
        const auto composition = NewPromptSeedBuilder::compose(texts);
        EXPECT_EQ(composition, InitialSnippetComposition::empty());
        EXPECT_TRUE(composition.snippetTexts().isEmpty());
        EXPECT_EQ(composition.copyText(), QString());
        EXPECT_EQ(composition.newTaskSeedText(), QString());
    }
}

} // namespace
} // namespace vellora
