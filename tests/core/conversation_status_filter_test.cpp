/*
 * Exercises the conversation status filter. Building it from a list or a set drops unknown and
 * repeated names and keeps the canonical DRAFT, OPEN, EXECUTING, DONE, REJECTED order. A selection
 * left with no known status is rejected. Queries, toggling, replacing, display texts, equality and
 * hashing are then checked. Each operation is called on a const filter and returns a new one, and
 * filters compare equal whenever their selected sets match.
 */
#include "core/conversation_status_filter.h"

#include <QSet>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using Filter = ConversationStatusFilter;

// Runs the action and returns the text of any std::invalid_argument it throws, or "no error" when
// it returns normally; other exception types escape and fail the test.
std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "no error";
}

TEST(ConversationStatusFilterTest, SelectedKeepsKnownStatusesInCanonicalOrder)
{
    // The repeat collapses and the unknown FOO is dropped; the result follows canonical order, not
    // input order.
    const Filter filter =
        Filter::selected(QStringList{u"EXECUTING"_s, u"DRAFT"_s, u"EXECUTING"_s, u"FOO"_s});
    EXPECT_EQ(filter.statuses(), QStringList({u"DRAFT"_s, u"EXECUTING"_s}));
    // A QSet has no order of its own, so the OPEN-before-DONE order can only come from the
    // canonical list.
    EXPECT_EQ(Filter::selected(QSet<QString>{u"DONE"_s, u"OPEN"_s}).statuses(),
              QStringList({u"OPEN"_s, u"DONE"_s}));
    EXPECT_EQ(Filter::all().statuses(),
              QStringList({u"DRAFT"_s, u"OPEN"_s, u"EXECUTING"_s, u"DONE"_s, u"REJECTED"_s}));
}

TEST(ConversationStatusFilterTest, NoKnownStatusIsRejected)
{
    const std::string expected = "At least one conversation status must be selected.";
    EXPECT_EQ(messageOf([] { Filter::selected(QStringList{u"FOO"_s}); }), expected);
    EXPECT_EQ(messageOf([] { Filter::selected(QStringList{}); }), expected);
    // Names match case-sensitively, so lowercase open is unknown, nothing is left selected, and it
    // throws like an empty list.
    EXPECT_EQ(messageOf([] { Filter::all().replaceSelection({u"open"_s}); }), expected);
}

TEST(ConversationStatusFilterTest, Queries)
{
    const Filter all = Filter::all();
    EXPECT_TRUE(all.areAllSelected());
    EXPECT_FALSE(all.isFiltering());
    // With every status selected there is no single status to report.
    EXPECT_EQ(all.singleSelectedStatus(), std::nullopt);

    const Filter open = Filter::selected(QStringList{u"OPEN"_s});
    EXPECT_TRUE(open.isFiltering());
    EXPECT_TRUE(open.isSelected(u"OPEN"_s));
    EXPECT_FALSE(open.isSelected(u"DONE"_s));
    EXPECT_EQ(open.singleSelectedStatus(), u"OPEN"_s);
    // selectsExactly compares as sets: repeats are ignored, but an unknown name, a different
    // status or an empty list all fail.
    EXPECT_TRUE(open.selectsExactly({u"OPEN"_s, u"OPEN"_s}));
    EXPECT_FALSE(open.selectsExactly({u"OPEN"_s, u"FOO"_s}));
    EXPECT_FALSE(open.selectsExactly({u"DONE"_s}));
    EXPECT_FALSE(open.selectsExactly({}));
}

TEST(ConversationStatusFilterTest, Toggle)
{
    const Filter rejected = Filter::selected(QStringList{u"REJECTED"_s});
    // Toggling off the only selected status would empty the filter, so it comes back unchanged; an
    // unknown name is ignored too.
    EXPECT_EQ(rejected.toggle(u"REJECTED"_s), rejected);
    EXPECT_EQ(rejected.toggle(u"FOO"_s), rejected);
    // Toggling an unselected status adds it, and the result still lists DONE before REJECTED.
    EXPECT_EQ(rejected.toggle(u"DONE"_s).statuses(), QStringList({u"DONE"_s, u"REJECTED"_s}));
    EXPECT_EQ(Filter::all().toggle(u"OPEN"_s).statuses(),
              QStringList({u"DRAFT"_s, u"EXECUTING"_s, u"DONE"_s, u"REJECTED"_s}));
    // Toggling the same status twice restores the starting filter.
    EXPECT_EQ(Filter::all().toggle(u"OPEN"_s).toggle(u"OPEN"_s), Filter::all());
}

TEST(ConversationStatusFilterTest, ReplaceSelection)
{
    const Filter filter = Filter::selected(QStringList{u"OPEN"_s, u"DONE"_s});
    // The same set in another order, plus the unknown X, gives a filter equal to the original.
    EXPECT_EQ(filter.replaceSelection({u"DONE"_s, u"OPEN"_s, u"X"_s}), filter);
    EXPECT_EQ(filter.replaceSelection({u"DRAFT"_s}).statuses(), QStringList({u"DRAFT"_s}));
}

TEST(ConversationStatusFilterTest, Texts)
{
    struct Case
    {
        QStringList statuses;
        QString description;
        QString button;
    };
    // With all five selected both texts say all statuses; with three or four the button shows a
    // count while the description lists names in canonical order; with one or two both list the
    // names.
    const std::vector<Case> cases{
        {{u"DRAFT"_s, u"OPEN"_s, u"EXECUTING"_s, u"DONE"_s, u"REJECTED"_s},
         u"all statuses"_s,
         u"All statuses"_s},
        {{u"DRAFT"_s, u"OPEN"_s, u"EXECUTING"_s, u"DONE"_s},
         u"DRAFT, OPEN, EXECUTING, DONE"_s,
         u"4 statuses"_s},
        {{u"DONE"_s, u"OPEN"_s, u"REJECTED"_s}, u"OPEN, DONE, REJECTED"_s, u"3 statuses"_s},
        {{u"OPEN"_s, u"DRAFT"_s}, u"DRAFT, OPEN"_s, u"DRAFT, OPEN"_s},
        {{u"OPEN"_s}, u"OPEN"_s, u"OPEN"_s},
    };
    for (const auto& c : cases) {
        const Filter filter = Filter::selected(c.statuses);
        EXPECT_EQ(filter.selectionDescription(), c.description);
        EXPECT_EQ(filter.buttonLabel(), c.button);
    }
}

TEST(ConversationStatusFilterTest, EqualityAndHash)
{
    const Filter a = Filter::selected(QStringList{u"OPEN"_s, u"DONE"_s});
    const Filter b = Filter::selected(QStringList{u"DONE"_s, u"OPEN"_s, u"OPEN"_s});
    EXPECT_EQ(a, b);
    // Equal filters must hash alike so that hashed containers treat a and b as one entry.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, Filter::selected(QStringList{u"OPEN"_s}));
    const QSet<Filter> set{a, b, Filter::all()};
    // a and b are one entry and all() is the second.
    EXPECT_EQ(set.size(), 2);
    const std::unordered_set<Filter> stdSet{a, b};
    // std::unordered_set needs a std::hash for Filter; a and b collapse there too.
    EXPECT_EQ(stdSet.size(), 1u);
}

} // namespace
} // namespace vellora
