/*
 * Checks the extent resolver, which gives each sidebar list child a height, and the DONE-day
 * context-menu snapshot that hit-tests offsets against those heights. Child 2k is entry k and
 * child 2k+1 is the gap after it, so n entries make 2n-1 children. Tiles are measured through a
 * callback, fixed at 50 in most tests, and are measured again after a width change. Separators
 * have fixed heights plus insets that depend on the entry above them. The snapshot uses the
 * resolver to map an offset to an entry or a gap, and supportsBulkMenu decides whether that hit
 * offers the bulk menu.
 */
#include "presentation/screens/workspace_sidebar/conversation_list_extent_resolver.h"

#include "presentation/screens/workspace_sidebar/done_day_separator_menu_snapshot.h"
#include "sidebar_list_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Every tile measured by resolverOver's callback is this high, whatever its record or width.
constexpr qreal tileExtent = 50;
constexpr qreal width = 200;

// The optional scope is the status group a task row belongs to; doneGroupEntries sets it to DONE
// for the DONE tasks.
ConversationListEntry task(const char* id, std::optional<QString> scope = std::nullopt)
{
    return ConversationIdListEntry{QString::fromUtf8(id), std::move(scope)};
}
ConversationListEntry status(const QString& name, int count = 1)
{
    // Count 1 and not collapsed unless stated; only the name changes a status separator's extent.
    return ConversationStatusSeparatorEntry{name, count, false};
}
ConversationListEntry priority(int value)
{
    return ConversationPrioritySeparatorEntry{value};
}
ConversationListEntry day(const QString& key)
{
    // Every day separator shares one label; only the key differs between them.
    return ConversationDoneDaySeparatorEntry{key, u"Jan 5, 2025"_s, 1, false};
}

// Records for every task of the entries, except those listed as missing.
ConversationListEntryRecords recordsFor(const ConversationListEntries& entries,
                                        const QStringList& missing = {})
{
    // Reserving entries.size() up front means push_back never reallocates, so the pointers kept in
    // ofEntry stay valid.
    auto records = std::make_shared<std::vector<ConversationListOrderRecord>>();
    records->reserve(size_t(entries.size()));
    std::vector<const ConversationListOrderRecord*> ofEntry;
    for (const ConversationListEntry& entry : entries) {
        const auto* t = std::get_if<ConversationIdListEntry>(&entry);
        // Separators and missing tasks get a null pointer, so ofEntry lines up index for index
        // with entries.
        if (!t || missing.contains(t->conversationId)) {
            ofEntry.push_back(nullptr);
            continue;
        }
        // Starts from the shared OPEN fixture record and then sets the id to the entry's
        // conversation id.
        ConversationListOrderRecord record = test::listRecord({"", "OPEN"});
        record.id = t->conversationId;
        records->push_back(std::move(record));
        ofEntry.push_back(&records->back());
    }
    return {std::move(records), std::move(ofEntry)};
}

ConversationListExtentResolver resolverOver(const ConversationListEntries& entries,
                                            const QStringList& missing = {})
{
    // The measurer ignores both the record and the width and always returns tileExtent.
    return ConversationListExtentResolver(
        entries, recordsFor(entries, missing),
        [](const ConversationListOrderRecord&, qreal) { return tileExtent; });
}

struct ResolverExtentCase
{
    const char* name;
    ConversationListEntries entries;
    std::vector<qreal> expected; // one per child
    QStringList missingRecords = {};
};

// Worked values: a gap between two tasks is 6 and a gap next to a separator is 0. A status
// separator is 28 at the top of the list and 38 further down. A priority separator is 32 at the
// top, 42 further down and 36 just under a status separator. A day separator is 28, and a task
// with no record is 0.
const std::vector<ResolverExtentCase> extentCases = {
    {"two tasks and the gap between them", {task("a"), task("b")}, {50, 6, 50}},
    {"status separators: first, then further down, with no gaps beside them",
     {status(u"OPEN"_s), task("a"), status(u"DONE"_s), task("b")},
     {28, 0, 50, 0, 38, 0, 50}},
    {"priority separators: first, then further down",
     {priority(3), task("a"), priority(5), task("b")},
     {32, 0, 50, 0, 42, 0, 50}},
    {"a priority separator right under a status separator",
     {status(u"OPEN"_s), priority(3), task("a")},
     {28, 0, 36, 0, 50}},
    {"completion-day separators",
     {status(u"DONE"_s), day(u"2025-01-05"_s), task("a"), day(u"2025-01-04"_s)},
     {28, 0, 28, 0, 50, 0, 28}},
    {"a task without a record takes no room", {task("a"), task("gone")}, {50, 6, 0}, {u"gone"_s}},
};

TEST(ConversationListExtentResolverTest, ChildExtentsFollowTheEntries)
{
    for (const ResolverExtentCase& testCase : extentCases) {
        SCOPED_TRACE(testCase.name);
        ConversationListExtentResolver resolver =
            resolverOver(testCase.entries, testCase.missingRecords);
        ASSERT_EQ(resolver.childCount(), int(testCase.expected.size()));
        qreal total = 0;
        for (int child = 0; child < resolver.childCount(); ++child) {
            EXPECT_EQ(resolver.extentForIndex(child, width), testCase.expected[size_t(child)])
                << "child " << child;
            total += testCase.expected[size_t(child)];
        }
        // Once every child has been asked for its extent, the estimate equals the exact sum of the
        // children.
        EXPECT_EQ(resolver.estimatedMaxScrollExtent(), total);
    }
}

// With no entries, the estimate is nullopt until something has been measured; after the
// childIndexAt query it reads 0.
TEST(ConversationListExtentResolverTest, EmptyListHasNoChildrenAndNoHits)
{
    ConversationListExtentResolver resolver = resolverOver({});
    EXPECT_EQ(resolver.childCount(), 0);
    EXPECT_EQ(resolver.estimatedMaxScrollExtent(), std::nullopt);
    EXPECT_EQ(resolver.childIndexAt(0, width), std::nullopt);
    EXPECT_EQ(resolver.estimatedMaxScrollExtent(), 0);
}

// The status, priority, day and priority entries show that a separator's height plus its top and
// bottom insets equals its extent; left and right insets are 2 each.
TEST(ConversationListExtentResolverTest, SeparatorInsetsAddUpToTheirExtents)
{
    const ConversationListEntries entries{status(u"DONE"_s), priority(2), day(u"2025-01-05"_s),
                                          priority(3)};
    const std::vector<qreal> heights{
        ConversationListSeparatorHeights::status, ConversationListSeparatorHeights::priority,
        ConversationListSeparatorHeights::doneDay, ConversationListSeparatorHeights::priority};
    ConversationListExtentResolver resolver = resolverOver(entries);
    for (int index = 0; index < entries.size(); ++index) {
        const QMarginsF insets = conversationListEntryInsets(entries, index);
        EXPECT_EQ(insets.left(), 2);
        EXPECT_EQ(insets.right(), 2);
        EXPECT_EQ(
            heights[size_t(index)] + insets.top() + insets.bottom(),
            resolver.extentForIndex(ConversationListExtentResolver::childOfEntry(index), width));
    }
    // The priority separator under a status separator gets 36; the one after the day separator
    // gets 42, as it does further down the list.
    EXPECT_EQ(conversationPrioritySeparatorExtent(entries, 1), 36);
    EXPECT_EQ(conversationPrioritySeparatorExtent(entries, 3), 42);
    // Task rows have no insets at all.
    EXPECT_TRUE(conversationListEntryInsets({task("a")}, 0).isNull());
}

// The measurer returns a quarter of the width and counts its calls, so the test can see when tiles
// are measured again.
TEST(ConversationListExtentResolverTest, TileExtentsAreKeptUntilTheWidthChanges)
{
    const ConversationListEntries entries{task("a"), status(u"OPEN"_s), task("b")};
    int measured = 0;
    ConversationListExtentResolver resolver(entries, recordsFor(entries),
                                            [&](const ConversationListOrderRecord&, qreal w) {
                                                ++measured;
                                                return w / 4;
                                            });
    // No tile has been measured yet, so no estimate exists.
    EXPECT_EQ(resolver.estimatedMaxScrollExtent(), std::nullopt);
    EXPECT_EQ(resolver.extentForIndex(0, 200), 50);
    // At width 200, tiles are 50 and the OPEN separator below a tile is 38, with 0-wide gaps
    // beside it: 50 + 38 + 50 = 138.
    EXPECT_EQ(resolver.estimatedMaxScrollExtent(), 50 + 38 + 50);
    // Child 4 is entry 2 (b); its offset sums child 0 (50), the 0-wide gap and the 38-high
    // separator.
    EXPECT_EQ(resolver.offsetOfChild(4, 200), 50 + 38);
    // All the queries at width 200 took two measurer calls in all.
    EXPECT_EQ(measured, 2);

    // Width 400 makes a tile 100, and the calls rise to 4, so changing the width makes both tiles
    // be measured again.
    EXPECT_EQ(resolver.extentForIndex(4, 400), 100);
    EXPECT_EQ(resolver.estimatedMaxScrollExtent(), 100 + 38 + 100);
    // Offset 100 is past tile a at [0, 100) and the 0-wide gap, so it lands on child 2, the
    // separator at [100, 138).
    EXPECT_EQ(resolver.childIndexAt(100, 400), 2);
    EXPECT_EQ(measured, 4);
}

// A pinned pair, then the DONE group with one day of two tasks. Tiles are 50 high:
// [0, 50) p, [50, 56) gap, [56, 106) p2, [106, 144) DONE, [144, 172) day, [172, 222) d1,
// [222, 228) gap, [228, 278) d2.
const ConversationListEntries doneGroupEntries{task("p"),
                                               task("p2"),
                                               status(u"DONE"_s, 2),
                                               day(u"2025-01-05"_s),
                                               task("d1", u"DONE"_s),
                                               task("d2", u"DONE"_s)};

// An offset, the expected hit described as describeHit prints it, and whether that hit should
// offer the bulk menu.
struct HitCase
{
    qreal offset;
    const char* expected; // "entry N", "gap N", or "none"
    bool supportsBulkMenu;
};

// Traced against the layout above doneGroupEntries: 50 lands in the gap [50, 56) after p. The DONE
// separator and its day take the menu, while the rows d1 and d2 do not. The gap at 222 between two
// DONE rows does take it. An offset of 278 or more, a negative offset and NaN all hit nothing.
const std::vector<HitCase> hitCases = {
    {0, "entry 0", false},
    {49.9, "entry 0", false},
    {50, "gap 0", false},
    {55.9, "gap 0", false},
    {56, "entry 1", false},
    {106, "entry 2", true},
    {143.9, "entry 2", true},
    {144, "entry 3", true},
    {172, "entry 4", false},
    {222, "gap 4", true},
    {228, "entry 5", false},
    {277.9, "entry 5", false},
    {278, "none", false},
    {-0.1, "none", false},
    {std::numeric_limits<qreal>::quiet_NaN(), "none", false},
};

// Also checks that the hit's stored entry matches the entry at its index, and that a gap's after
// entry is the one following its before entry.
std::string describeHit(const std::optional<ConversationDoneDayContextMenuHit>& hit,
                        const ConversationListEntries& entries)
{
    if (!hit)
        return "none";
    if (const auto* entry = std::get_if<ConversationDoneDayContextMenuEntryHit>(&*hit)) {
        EXPECT_EQ(entry->entry, entries[entry->entryIndex]);
        return "entry " + std::to_string(entry->entryIndex);
    }
    const auto& gap = std::get<ConversationDoneDayContextMenuGapHit>(*hit);
    // The gap is located by finding its before entry in the list; each entry in doneGroupEntries
    // is distinct, so the first match is the right one.
    const auto before = std::find(entries.begin(), entries.end(), gap.before) - entries.begin();
    EXPECT_EQ(gap.after, entries[before + 1]);
    return "gap " + std::to_string(before);
}

// Runs each offset through the snapshot's hit test and, when something is hit, checks whether that
// hit offers the bulk menu.
TEST(ConversationDoneDayContextMenuSnapshotTest, HitTestFindsTheRowAndWhetherItTakesTheMenu)
{
    const auto resolver =
        std::make_shared<ConversationListExtentResolver>(resolverOver(doneGroupEntries));
    // The snapshot gets the one day key of the entries and shares ownership of the resolver.
    const ConversationDoneDayContextMenuSnapshot snapshot({u"2025-01-05"_s}, resolver);
    for (const HitCase& testCase : hitCases) {
        SCOPED_TRACE("offset " + std::to_string(testCase.offset));
        const auto hit = snapshot.hitTest(testCase.offset, width);
        EXPECT_EQ(describeHit(hit, doneGroupEntries), testCase.expected);
        if (hit) {
            EXPECT_EQ(ConversationDoneDayContextMenuSnapshot::supportsBulkMenu(*hit),
                      testCase.supportsBulkMenu);
        }
    }
}

// A non-DONE status separator, a priority separator and a gap between an OPEN row and a DONE row
// are all refused the bulk menu.
TEST(ConversationDoneDayContextMenuSnapshotTest, OtherStatusSeparatorsAndMixedGapsTakeNoMenu)
{
    using Snapshot = ConversationDoneDayContextMenuSnapshot;
    EXPECT_FALSE(
        Snapshot::supportsBulkMenu(ConversationDoneDayContextMenuEntryHit{0, status(u"OPEN"_s)}));
    EXPECT_FALSE(
        Snapshot::supportsBulkMenu(ConversationDoneDayContextMenuEntryHit{0, priority(3)}));
    EXPECT_FALSE(Snapshot::supportsBulkMenu(
        ConversationDoneDayContextMenuGapHit{task("o", u"OPEN"_s), task("d", u"DONE"_s)}));
}

} // namespace
} // namespace vellora
