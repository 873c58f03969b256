#include "core/utils/masked_email.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

TEST(MaskedEmailTest, keepsTheHeadsAndTheDomainTail)
{
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {QStringLiteral("jane.doe@example.com"), QStringLiteral("ja***@e***.com")},
        {QStringLiteral("  bob@mail.example.org \n"), QStringLiteral("bo***@m***.example.org")},
        // A local part of at most two characters shows only its first.
        {QStringLiteral("ab@example.com"), QStringLiteral("a***@e***.com")},
        {QStringLiteral("a@example.com"), QStringLiteral("a***@e***.com")},
        // A "." at index 0 or 1 of the domain, or none, keeps the whole domain.
        {QStringLiteral("jane@x.io"), QStringLiteral("ja***@x.io***.io")},
        {QStringLiteral("jane@.io"), QStringLiteral("ja***@.io***.io")},
        {QStringLiteral("jane@ab.io"), QStringLiteral("ja***@a***.io")},
        {QStringLiteral("jane@localhost"), QStringLiteral("ja***@localhost***")},
        // Only the first "@" splits.
        {QStringLiteral("jane@a@b.com"), QStringLiteral("ja***@a***.com")},
        {std::nullopt, std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral("no-at-sign"), std::nullopt},
        {QStringLiteral("@example.com"), std::nullopt},
        {QStringLiteral(" jane@ "), std::nullopt},
    };
    for (const auto& [email, masked] : cases)
        EXPECT_EQ(maskedEmail(email), masked)
            << email.value_or(QStringLiteral("<none>")).toStdString();
}

} // namespace
} // namespace vellora
