/*
 * Tests ReleaseVersion parsing and ordering: only MAJOR.MINOR.PATCH+BUILD made of ASCII digits is
 * accepted, surrounding whitespace is trimmed, leading zeros are dropped, and each component must
 * fit a signed 64-bit integer.
 */
#include "infrastructure/update/release_version.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

TEST(ReleaseVersionTest, ParsesOnlyFourDigitRunsAndNormalises)
{
    struct Case
    {
        const char* text;
        std::optional<const char*> normalised;
    };
    const Case cases[] = {
        {"2.0.0+4", "2.0.0+4"},
        {"02.1.0+07", "2.1.0+7"},
        {"  2.0.1+1 \n", "2.0.1+1"},
        {"9223372036854775807.0.0+0", "9223372036854775807.0.0+0"},
        {"9223372036854775808.0.0+0", std::nullopt}, // does not fit 64 bits
        {"2.0.1", std::nullopt},
        {"2.0.0+", std::nullopt},
        {"v2.0.0+4", std::nullopt},
        {"2.0.0+4\n1", std::nullopt},
        {"2.0.0-4", std::nullopt},
        {"2.0.0+4.1", std::nullopt},
        {"\u0662.0.0+4", std::nullopt}, // an Arabic-Indic digit is no ASCII digit
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto version = ReleaseVersion::tryParse(QString::fromUtf8(c.text));
        ASSERT_EQ(version.has_value(), c.normalised.has_value()) << c.text;
        if (version) {
            EXPECT_EQ(version->toString(), QString::fromUtf8(*c.normalised)) << c.text;
        }
    }
}

TEST(ReleaseVersionTest, OrdersByMajorMinorPatchThenBuild)
{
    const auto v = [](const char* text) {
        // Dereferences without a check, so every text used here must parse.
        return *ReleaseVersion::tryParse(QString::fromUtf8(text));
    };
    EXPECT_GT(v("2.0.0+5").compareTo(v("2.0.0+4")), 0);
    // Leading zeros do not affect equality.
    EXPECT_EQ(v("2.0.0+4").compareTo(v("02.0.0+04")), 0);
    EXPECT_LT(v("1.9.9+99").compareTo(v("2.0.0+4")), 0);
    EXPECT_GT(v("2.10.0+0").compareTo(v("2.9.9+9")), 0); // numeric, not text order
    EXPECT_GT(v("2.0.1+0").compareTo(v("2.0.0+99")), 0);
}

} // namespace
} // namespace vellora
