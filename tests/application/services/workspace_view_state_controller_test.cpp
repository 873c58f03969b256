/*
 * Tests the debounced saving of workspace view state: a store that records each write with the
 * manual clock's time shows when updates reach storage and how equal bundles, flush, restore and
 * dispose change that, and how refused writes surface. A last test feeds unreadable stored texts
 * through the preferences-backed store over an in-memory preference store.
 */
#include "application/services/workspace_view_state_controller.h"

#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/preferences/workspace_view_preferences_store.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace vellora {
namespace {

using namespace Qt::StringLiterals;

// A store that remembers when each bundle was written; it can be made to refuse writes.
class RecordingViewStateStore final : public WorkspaceViewPreferencesStore
{
public:
    // One recorded write: the clock time it happened at and the bundle written.
    struct Write
    {
        qint64 atMs;
        WorkspaceViewStateBundle bundle;
    };

    explicit RecordingViewStateStore(const Clock& clock)
        : m_clock(clock)
    {}

    WorkspaceViewStateBundle read() override { return stored; }
    void write(const WorkspaceViewStateBundle& bundle) override
    {
        // Throws before recording, so a refused write leaves writes and stored as they were.
        if (failing)
            throw WorkspaceViewStateWriteError("refused");
        writes.push_back({m_clock.nowMs(), bundle});
        stored = bundle;
    }

    WorkspaceViewStateBundle stored;
    std::vector<Write> writes;
    bool failing = false;

private:
    const Clock& m_clock;
};

// Bundles that differ only in the selected project id, enough to make two updates equal or not.
WorkspaceViewStateBundle bundleOf(const QString& projectId)
{
    return WorkspaceViewStateBundle{.selectedProjectId = projectId};
}

class WorkspaceViewStateControllerTest : public ::testing::Test
{
protected:
    // Milliseconds since the fixture was made.
    qint64 elapsedMs(const RecordingViewStateStore::Write& write) const
    {
        return write.atMs - m_startMs;
    }

    // Members are built in declaration order and each needs those above it: m_startMs reads the
    // clock, the store holds it, the controller holds both.
    test::ManualClock m_clock;
    const qint64 m_startMs = m_clock.nowMs();
    RecordingViewStateStore m_store{m_clock};
    WorkspaceViewStateController m_controller{m_store, m_clock};
};

TEST_F(WorkspaceViewStateControllerTest, ChangesInABurstAreWrittenOnceAfterTheLast)
{
    // update returns true when the bundle differs from the current one, and each such update
    // restarts the save timer.
    EXPECT_TRUE(m_controller.update(bundleOf(u"a"_s)));
    m_clock.advance(100);
    EXPECT_TRUE(m_controller.update(bundleOf(u"b"_s)));
    m_clock.advance(179);
    EXPECT_TRUE(m_store.writes.empty());

    m_clock.advance(1);
    ASSERT_EQ(m_store.writes.size(), 1u);
    // The write comes 180 ms after the last update, at 280 ms.
    EXPECT_EQ(elapsedMs(m_store.writes[0]), 280);
    EXPECT_EQ(m_store.writes[0].bundle, bundleOf(u"b"_s));
    m_clock.advance(1'000);
    EXPECT_EQ(m_store.writes.size(), 1u);
    EXPECT_EQ(m_clock.activeTimerCount(), 0);
}

TEST_F(WorkspaceViewStateControllerTest, EqualBundleIsIgnoredAndLeavesAPendingSaveAsItIs)
{
    // An update equal to the current bundle, here the default, returns false and starts no timer.
    EXPECT_FALSE(m_controller.update(WorkspaceViewStateBundle{}));
    EXPECT_EQ(m_clock.activeTimerCount(), 0);

    ASSERT_TRUE(m_controller.update(bundleOf(u"a"_s)));
    m_clock.advance(100);
    // An equal update does not restart the timer, so the save lands 180 ms after the first update.
    EXPECT_FALSE(m_controller.update(bundleOf(u"a"_s)));
    m_clock.advance(80);
    ASSERT_EQ(m_store.writes.size(), 1u);
    EXPECT_EQ(elapsedMs(m_store.writes[0]), 180);

    EXPECT_FALSE(m_controller.update(bundleOf(u"a"_s)));
    EXPECT_EQ(m_clock.activeTimerCount(), 0);
}

TEST_F(WorkspaceViewStateControllerTest, FlushWritesAtOnceInsteadOfTheTimedSave)
{
    // flush writes even with nothing changed, here the default bundle.
    m_controller.flush();
    ASSERT_EQ(m_store.writes.size(), 1u);
    EXPECT_EQ(m_store.writes[0].bundle, WorkspaceViewStateBundle{});

    ASSERT_TRUE(m_controller.update(bundleOf(u"a"_s)));
    m_clock.advance(50);
    m_controller.flush();
    ASSERT_EQ(m_store.writes.size(), 2u);
    // flush writes at 50 ms and cancels the timed save, so nothing follows it.
    EXPECT_EQ(elapsedMs(m_store.writes[1]), 50);
    EXPECT_EQ(m_store.writes[1].bundle, bundleOf(u"a"_s));
    m_clock.advance(1'000);
    EXPECT_EQ(m_store.writes.size(), 2u);
}

TEST_F(WorkspaceViewStateControllerTest, RestoreNeverReplacesAChangeOfThisRun)
{
    ASSERT_TRUE(m_controller.update(bundleOf(u"mine"_s)));
    m_clock.advance(50);
    m_controller.flush();
    ASSERT_EQ(m_store.writes.size(), 1u);
    m_store.stored = bundleOf(u"stored"_s);

    // After a change of this run, restore returns false and keeps the controller's own bundle.
    EXPECT_FALSE(m_controller.restore());
    EXPECT_EQ(m_controller.bundle(), bundleOf(u"mine"_s));
}

TEST_F(WorkspaceViewStateControllerTest, RestoreTakesADifferentStoredBundleOnly)
{
    // restore returns true only when the stored bundle differs from the current one.
    EXPECT_FALSE(m_controller.restore());
    EXPECT_EQ(m_controller.bundle(), WorkspaceViewStateBundle{});

    m_store.stored = bundleOf(u"stored"_s);
    EXPECT_TRUE(m_controller.restore());
    EXPECT_EQ(m_controller.bundle(), bundleOf(u"stored"_s));
    EXPECT_FALSE(m_controller.restore());
    // A restored bundle is no change of this run: nothing is written for it.
    m_clock.advance(1'000);
    EXPECT_TRUE(m_store.writes.empty());
}

TEST_F(WorkspaceViewStateControllerTest, RefusedWritesReachFlushButNotTheTimer)
{
    m_store.failing = true;
    ASSERT_TRUE(m_controller.update(bundleOf(u"a"_s)));
    // The timed save meets the refusal without throwing out of the clock and records nothing;
    // flush passes the error on and keeps the bundle for a later try.
    m_clock.advance(180);
    EXPECT_TRUE(m_store.writes.empty());
    EXPECT_THROW(m_controller.flush(), WorkspaceViewStateWriteError);
    EXPECT_EQ(m_controller.bundle(), bundleOf(u"a"_s));

    m_store.failing = false;
    m_controller.flush();
    ASSERT_EQ(m_store.writes.size(), 1u);
    EXPECT_EQ(m_store.writes[0].bundle, bundleOf(u"a"_s));
}

TEST_F(WorkspaceViewStateControllerTest, DisposeCancelsThePendingSave)
{
    ASSERT_TRUE(m_controller.update(bundleOf(u"a"_s)));
    m_controller.dispose();
    m_clock.advance(1'000);
    EXPECT_TRUE(m_store.writes.empty());
    EXPECT_EQ(m_clock.activeTimerCount(), 0);
}

TEST(WorkspaceViewStateControllerRestoreTest, UnreadableStoredValueRestoresNothing)
{
    // Texts the store cannot read as a bundle; each must leave the controller at its default.
    const QString unreadable[] = {u"[]"_s, u"null"_s, u"{"_s};
    for (const QString& text : unreadable) {
        SCOPED_TRACE(text.toStdString());
        test::ManualClock clock;
        InMemoryPreferenceStore preferences;
        SharedPreferencesWorkspaceViewPreferencesStore store(preferences, QString());
        ASSERT_TRUE(preferences.setString(store.storageKey(), text));
        WorkspaceViewStateController controller(store, clock);
        EXPECT_FALSE(controller.restore());
        EXPECT_EQ(controller.bundle(), WorkspaceViewStateBundle{});
    }
}

} // namespace
} // namespace vellora
