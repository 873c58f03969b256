/*
 * Checks that priorities outside 1 to 5, or missing, fall back to 3, and that each level maps to a
 * fixed 32-bit accent colour.
 */
#include "core/conversation_priority.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

TEST(ConversationPriorityTest, NormalizeKeepsOneToFiveElseDefault)
{
    for (int value = 1; value <= 5; ++value)
        EXPECT_EQ(ConversationPriority::normalize(value), value);
    // An empty optional, zero, six and minus one all land on the middle priority 3.
    for (const std::optional<int> value : {std::optional<int>(), std::optional<int>(0),
                                           std::optional<int>(6), std::optional<int>(-1)})
        EXPECT_EQ(ConversationPriority::normalize(value), 3);
}

TEST(ConversationPriorityTest, AccentColors)
{
    EXPECT_EQ(ConversationPriority::accentColorHex(1), 0xFF169B62u);
    EXPECT_EQ(ConversationPriority::accentColorHex(2), 0xFF86A837u);
    EXPECT_EQ(ConversationPriority::accentColorHex(3), 0xFFF59E0Bu);
    EXPECT_EQ(ConversationPriority::accentColorHex(4), 0xFFE76A19u);
    EXPECT_EQ(ConversationPriority::accentColorHex(5), 0xFFDC2626u);
    // Out-of-range levels 9 and -4 get the same colour as level 3, matching the fallback of
    // normalize.
    EXPECT_EQ(ConversationPriority::accentColorHex(9), 0xFFF59E0Bu);
    EXPECT_EQ(ConversationPriority::accentColorHex(-4), 0xFFF59E0Bu);
}

} // namespace
} // namespace vellora
