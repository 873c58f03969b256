/*
 * Checks the fixed set of dialog statuses. It covers their canonical order and case-sensitive
 * membership, and how summarize picks one status for a list. It also covers how next steps through
 * the five statuses, how displayLabel turns codes into title-case words, and which colour each
 * status gets.
 */
#include "core/dialog_status.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

TEST(DialogStatusTest, CanonicalOrder)
{
    EXPECT_EQ(DialogStatus::all(),
              QStringList({u"DRAFT"_s, u"OPEN"_s, u"EXECUTING"_s, u"DONE"_s, u"REJECTED"_s}));
    EXPECT_TRUE(DialogStatus::isKnown(u"DONE"_s));
    // Membership is case-sensitive: lowercase done is not known.
    EXPECT_FALSE(DialogStatus::isKnown(u"done"_s));
}

TEST(DialogStatusTest, Summarize)
{
    // Per these cases, an empty list gives DRAFT and EXECUTING beats every other status. OPEN and
    // unknown statuses share a rank, so whichever comes first wins. DRAFT and DONE each beat
    // REJECTED, and names come back as given, lowercase included.
    const std::vector<std::pair<QStringList, QString>> cases{
        {{}, u"DRAFT"_s},
        {{u"DONE"_s, u"REJECTED"_s}, u"DONE"_s},
        {{u"REJECTED"_s, u"DRAFT"_s}, u"DRAFT"_s},
        {{u"DONE"_s, u"OPEN"_s, u"EXECUTING"_s}, u"EXECUTING"_s},
        {{u"DONE"_s, u"PAUSED"_s, u"OPEN"_s}, u"PAUSED"_s},
        {{u"DONE"_s, u"OPEN"_s, u"PAUSED"_s}, u"OPEN"_s},
        {{u"open"_s}, u"open"_s},
        {{u"REJECTED"_s}, u"REJECTED"_s},
        {{u"REJECTED"_s, u"DONE"_s, u"DRAFT"_s, u"OPEN"_s}, u"OPEN"_s},
    };
    for (const auto& [statuses, expected] : cases)
        EXPECT_EQ(DialogStatus::summarize(statuses), expected) << statuses.join(u',').toStdString();
}

TEST(DialogStatusTest, NextCyclesAndSendsOthersToOpen)
{
    // Known statuses step through the canonical order and wrap from REJECTED to DRAFT; anything
    // else, lowercase or empty included, goes to OPEN.
    const std::vector<std::pair<QString, QString>> cases{
        {u"DRAFT"_s, u"OPEN"_s},    {u"OPEN"_s, u"EXECUTING"_s}, {u"EXECUTING"_s, u"DONE"_s},
        {u"DONE"_s, u"REJECTED"_s}, {u"REJECTED"_s, u"DRAFT"_s}, {u"done"_s, u"OPEN"_s},
        {QString(), u"OPEN"_s},
    };
    for (const auto& [status, expected] : cases)
        EXPECT_EQ(DialogStatus::next(status), expected) << status.toStdString();
}

TEST(DialogStatusTest, DisplayLabel)
{
    // Underscores and whitespace, no-break space included, split words; each word gets an
    // uppercase first letter and a lowercase rest, joined by single spaces. Input with no word at
    // all (empty, only underscores or only blanks) comes back unchanged.
    const std::vector<std::pair<QString, QString>> cases{
        {u"DRAFT"_s, u"Draft"_s},
        {u"EXECUTING"_s, u"Executing"_s},
        {u"REJECTED"_s, u"Rejected"_s},
        {QString(), QString()},
        {u"___"_s, u"___"_s},
        {u" \t "_s, u" \t "_s},
        {u"ON_HOLD"_s, u"On Hold"_s},
        {u"done"_s, u"Done"_s},
        {u"in_review_later"_s, u"In Review Later"_s},
        {u"__a__ \u00A0 bC_"_s, u"A Bc"_s},
        // U+0085 is no separator: it stays inside the word.
        {u"a\u0085b"_s, u"A\u0085b"_s},
    };
    for (const auto& [status, expected] : cases)
        EXPECT_EQ(DialogStatus::displayLabel(status), expected) << status.toStdString();
}

TEST(DialogStatusTest, Colors)
{
    EXPECT_EQ(DialogStatus::colorOf(u"DRAFT"_s), 0xFF4B5563u);
    EXPECT_EQ(DialogStatus::colorOf(u"OPEN"_s), 0xFF2563EBu);
    EXPECT_EQ(DialogStatus::colorOf(u"EXECUTING"_s), 0xFFEAB308u);
    EXPECT_EQ(DialogStatus::colorOf(u"DONE"_s), 0xFF167A45u);
    EXPECT_EQ(DialogStatus::colorOf(u"REJECTED"_s), 0xFFDC2626u);
    // An unknown status such as PAUSED takes OPEN's colour.
    EXPECT_EQ(DialogStatus::colorOf(u"PAUSED"_s), 0xFF2563EBu);
}

} // namespace
} // namespace vellora
