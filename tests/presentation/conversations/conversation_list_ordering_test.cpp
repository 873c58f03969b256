/*
 * Tests how conversation list records are ordered. Each case is written as compact `Task` values,
 * which `records()` turns into `ConversationListOrderRecord`s. These go through
 * `conversation_pack::repositoryOrder`, `ConversationListOrdering::order` or
 * `KeptConversationListOrder`, and `idsOf` reduces the result to ids for comparison. The pack
 * cases use shared group and origin ids, so members must gather behind their original. The
 * kept-order tests build a `KeptConversationListOrder` once from a fixture and check two things: a
 * filtered part comes out as if sorted alone, and the global `sortCount` rises once per mode
 * however many parts are asked for.
 */
#include "presentation/conversations/conversation_list_ordering.h"

#include "domain/models/conversation_pack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Compact test input. The defaults make two tasks tie on every sort key, so each case sets only
// the fields for the key it checks. A null group or origin means the task belongs to no conflict
// pack.
struct Task
{
    const char* id;
    bool pinned = false;
    int priority = 3;
    qint64 lastActivityAt = 100;
    qint64 updatedAt = 100;
    const char* group = nullptr;  // conflict group id
    const char* origin = nullptr; // conflict origin task id
    std::optional<qint64> conflictCreatedAt = std::nullopt;
    qint64 createdAt = 1;
    const char* title = "Task";
    const char* status = "OPEN";
};

// Builds one record per task in input order. The conflict group and origin are assigned only when
// given, so tasks without them keep the record's default for those fields.
std::vector<ConversationListOrderRecord> records(const std::vector<Task>& tasks)
{
    std::vector<ConversationListOrderRecord> result;
    for (const Task& task : tasks) {
        ConversationListOrderRecord record;
        record.id = QString::fromUtf8(task.id);
        record.pinned = task.pinned;
        record.priority = task.priority;
        record.lastActivityAt = task.lastActivityAt;
        record.updatedAt = task.updatedAt;
        if (task.group)
            record.conflictGroupId = QString::fromUtf8(task.group);
        if (task.origin)
            record.conflictOriginConversationId = QString::fromUtf8(task.origin);
        record.conflictCreatedAt = task.conflictCreatedAt;
        record.createdAt = task.createdAt;
        record.derivedTitle = QString::fromUtf8(task.title);
        record.status = QString::fromUtf8(task.status);
        result.push_back(record);
    }
    return result;
}

// Keeps only the ids, in order, so a failure prints a short readable list.
QStringList idsOf(const std::vector<ConversationListOrderRecord>& ordered)
{
    QStringList ids;
    for (const auto& record : ordered)
        ids.append(record.id);
    return ids;
}

// One named case: the tasks fed in and the ids expected out, first to last.
struct OrderCase
{
    const char* name;
    std::vector<Task> input;
    QStringList expected;
};

// The pack cases trace as follows. "copy" is pinned and shares group "orig", so the whole pack
// leads "x" despite x's activity of 900, yet "orig" comes first within it although its createdAt
// of 50 is later than the copy's 0. Among copies, c0, c1a and c1b share conflict time 10; c0 wins
// on createdAt 4, then c1a beats c1b by id. c2 has no conflict time, so its createdAt of 20 places
// it between 10 and c3's 30. The last case ranks pack "b" above "a" because member "bc" has
// priority 5 against 4.
TEST(RepositoryPackOrderTest, PinnedThenPriorityThenActivityThenUpdateThenKey)
{
    const OrderCase cases[] = {
        {"a pinned pack of priority 1 precedes an unpinned pack of priority 5",
         {{.id = "a", .priority = 5}, {.id = "b", .pinned = true, .priority = 1}},
         {u"b"_s, u"a"_s}},
        {"priority 5 precedes priority 4 whatever the activity",
         {{.id = "a", .priority = 4, .lastActivityAt = 900},
          {.id = "b", .priority = 5, .lastActivityAt = 1}},
         {u"b"_s, u"a"_s}},
        {"latest activity first",
         {{.id = "a", .lastActivityAt = 10}, {.id = "b", .lastActivityAt = 20}},
         {u"b"_s, u"a"_s}},
        {"an activity of 0 falls back to the update time",
         {{.id = "a", .lastActivityAt = 500}, {.id = "b", .lastActivityAt = 0, .updatedAt = 900}},
         {u"b"_s, u"a"_s}},
        {"equal activity: latest update first",
         {{.id = "a", .updatedAt = 10}, {.id = "b", .updatedAt = 20}},
         {u"b"_s, u"a"_s}},
        {"all equal: pack key", {{.id = "b"}, {.id = "a"}}, {u"a"_s, u"b"_s}},
        {"a pinned copy pins the pack; the original leads although the copy is older",
         {{.id = "x", .lastActivityAt = 900},
          {.id = "copy",
           .pinned = true,
           .group = "orig",
           .origin = "orig",
           .conflictCreatedAt = 0,
           .createdAt = 0},
          {.id = "orig", .createdAt = 50}},
         {u"orig"_s, u"copy"_s, u"x"_s}},
        {"copies by conflict time, else by creation; ties by creation, then id",
         {{.id = "c3", .group = "o", .origin = "o", .conflictCreatedAt = 30},
          {.id = "c2", .group = "o", .origin = "o", .createdAt = 20},
          {.id = "c1b", .group = "o", .origin = "o", .conflictCreatedAt = 10, .createdAt = 5},
          {.id = "c1a", .group = "o", .origin = "o", .conflictCreatedAt = 10, .createdAt = 5},
          {.id = "c0", .group = "o", .origin = "o", .conflictCreatedAt = 10, .createdAt = 4},
          {.id = "o"}},
         {u"o"_s, u"c0"_s, u"c1a"_s, u"c1b"_s, u"c2"_s, u"c3"_s}},
        {"a pack ranks by its highest priority and latest activity",
         {{.id = "a", .priority = 4, .lastActivityAt = 500},
          {.id = "b", .priority = 2, .lastActivityAt = 1},
          {.id = "bc", .priority = 5, .lastActivityAt = 1, .group = "b", .origin = "b"}},
         {u"b"_s, u"bc"_s, u"a"_s}},
    };
    // `SCOPED_TRACE` tags any failure with the case name, since all cases share one test body.
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idsOf(conversation_pack::repositoryOrder(records(c.input))), c.expected);
    }
}

// Repository mode keeps packs in order of first appearance. A member that comes later in the input
// is pulled up to its pack's earliest record, and inside the pack the members are ordered as in
// repositoryOrder.
TEST(ConversationListOrderingTest, RepositoryModeKeepsPacksWhereTheyFirstAppear)
{
    const OrderCase cases[] = {
        {"the input order of packs stands, whatever their pins and times",
         {{.id = "a", .lastActivityAt = 1},
          {.id = "b", .pinned = true, .lastActivityAt = 900},
          {.id = "c"}},
         {u"a"_s, u"b"_s, u"c"_s}},
        {"members arriving apart gather at their pack's first record, in member order",
         {{.id = "copy", .group = "o", .origin = "o", .conflictCreatedAt = 5},
          {.id = "x"},
          {.id = "o", .createdAt = 99}},
         {u"o"_s, u"copy"_s, u"x"_s}},
        {"an empty list", {}, {}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto input = records(c.input);
        // A copy taken before the call, so the test can check that ordering leaves the caller's
        // vector as it was.
        const auto before = input;
        EXPECT_EQ(
            idsOf(ConversationListOrdering::order(input, ConversationListOrderingMode::repository)),
            c.expected);
        EXPECT_EQ(input, before);
    }
}

// Classic mode sorts by pin, then latest activity, then lower-cased title, then pack key.
// Lower-casing matters: "Banana" against "apple" compares "banana" with "apple", so y leads,
// whereas a plain comparison would put the capital B first. A pack takes its smallest member
// title, so the "o" pack sorts by "Avocado" and precedes "Melon".
TEST(ConversationListOrderingTest, ClassicModeOrdersByPinActivityAndLowerCasedTitle)
{
    const OrderCase cases[] = {
        {"pinned packs first, then latest activity; priority plays no part",
         {{.id = "a", .priority = 5, .lastActivityAt = 10},
          {.id = "b", .priority = 1, .lastActivityAt = 20},
          {.id = "c", .pinned = true, .lastActivityAt = 1}},
         {u"c"_s, u"b"_s, u"a"_s}},
        {"equal activity: a small a precedes a capital B",
         {{.id = "x", .title = "Banana"}, {.id = "y", .title = "apple"}},
         {u"y"_s, u"x"_s}},
        {"a pack's title is the smallest of its members'",
         {{.id = "x", .title = "Melon"},
          {.id = "o", .title = "Zebra"},
          {.id = "oc", .group = "o", .origin = "o", .title = "Avocado"}},
         {u"o"_s, u"oc"_s, u"x"_s}},
        {"equal titles: pack key",
         {{.id = "b", .title = "Same"}, {.id = "a", .title = "same"}},
         {u"a"_s, u"b"_s}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idsOf(ConversationListOrdering::order(records(c.input),
                                                        ConversationListOrderingMode::classic)),
                  c.expected);
    }
}

// A task list shown through a status filter: a conflict copy that outran its original, a
// pinned task and a pack whose members share the filter's verdict.
std::vector<ConversationListOrderRecord> keptOrderFixture()
{
    // Pack "a" has an original at activity 100 and a DONE copy at 900, so its standing depends on
    // whether the copy is listed. Pack "d" is entirely OPEN, so no status filter splits it. "p" is
    // pinned and DONE.
    return records({
        {.id = "a", .lastActivityAt = 100, .title = "Zeta"},
        {.id = "a2",
         .lastActivityAt = 900,
         .group = "a",
         .origin = "a",
         .title = "Alpha",
         .status = "DONE"},
        {.id = "b", .priority = 5, .lastActivityAt = 500, .title = "Beta"},
        {.id = "c", .lastActivityAt = 300, .title = "Gamma", .status = "DONE"},
        {.id = "p", .pinned = true, .lastActivityAt = 1, .title = "Pinned", .status = "DONE"},
        {.id = "d", .lastActivityAt = 300, .title = "delta"},
        {.id = "d2", .lastActivityAt = 50, .group = "d", .origin = "d", .title = "Delta copy"},
    });
}

// With the whole list in classic mode, p leads by its pin and pack a follows on a2's 900. Then
// comes b at 500. d and c tie at 300, and d wins because "delta" sorts before "gamma". With OPEN
// only, "a" keeps just its own 100 and falls behind b and d.
TEST(KeptConversationListOrderTest, APartIsOrderedAsIfSortedOnItsOwn)
{
    const std::vector<ConversationListOrderRecord> all = keptOrderFixture();
    const struct
    {
        const char* name;
        // An empty list means the predicate accepts every record.
        QStringList statuses; // none: every record
        QStringList classic;
    } cases[] = {
        {"the whole list", {}, {u"p"_s, u"a"_s, u"a2"_s, u"b"_s, u"d"_s, u"d2"_s, u"c"_s}},
        {"an original without its newer copy falls back to its own activity",
         {u"OPEN"_s},
         {u"b"_s, u"d"_s, u"d2"_s, u"a"_s}},
        {"a copy without its original keeps its own place", {u"DONE"_s}, {u"p"_s, u"a2"_s, u"c"_s}},
        {"nothing listed", {u"EXECUTING"_s}, {}},
    };
    // Built once from the whole fixture and reused for every filter and both modes.
    const KeptConversationListOrder kept(all);
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto listed = [&](const ConversationListOrderRecord& record) {
            return testCase.statuses.isEmpty() || testCase.statuses.contains(record.status);
        };
        std::vector<ConversationListOrderRecord> part;
        // The reference part, filtered from the full list by the same predicate that `kept.order`
        // receives.
        std::ranges::copy_if(all, std::back_inserter(part), listed);
        for (const auto mode :
             {ConversationListOrderingMode::classic, ConversationListOrderingMode::repository}) {
            // Each mode must give the same ids as sorting the filtered part from scratch.
            EXPECT_EQ(idsOf(kept.order(mode, listed)),
                      idsOf(ConversationListOrdering::order(part, mode)));
        }
        EXPECT_EQ(idsOf(kept.order(ConversationListOrderingMode::classic, listed)),
                  testCase.classic);
    }
    // Asking for ordered parts must leave the stored records equal to the input.
    EXPECT_EQ(kept.records(), all);
}

// There are twelve `order` calls over three rounds and two modes, yet only two sorts may happen.
// This holds only for parts that leave every pack whole, such as these two predicates.
TEST(KeptConversationListOrderTest, SortsTheWholeListOncePerModeWhateverThePartsAskedFor)
{
    const KeptConversationListOrder kept(keptOrderFixture());
    // Parts that split no pack.
    const auto urgent = [](const ConversationListOrderRecord& record) {
        return record.priority == 5;
    };
    const auto unpinned = [](const ConversationListOrderRecord& record) {
        return !record.pinned;
    };
    // `sortCount` is a global counter, so the test measures the increase from here rather than the
    // absolute value.
    const quint64 before = ConversationListOrdering::sortCount();

    for (int round = 0; round < 3; ++round) {
        kept.order(ConversationListOrderingMode::classic);
        kept.order(ConversationListOrderingMode::classic, urgent);
        kept.order(ConversationListOrderingMode::classic, unpinned);
        kept.order(ConversationListOrderingMode::repository, unpinned);
    }

    EXPECT_EQ(ConversationListOrdering::sortCount() - before, 2u);
}

} // namespace
} // namespace vellora
