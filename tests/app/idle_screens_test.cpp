// Each screen of the real program, left open while nothing changes, keeps the UI thread asleep:
// no layout pass, repaint, queued call or timer comes over a quiet second.

#include "offscreen_program.h"

#include "app/sync_account_pages.h"
#include "presentation/screens/workspace_drawer/workspace_drawer_host.h"
#include "support/event_loop_wake_counter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// One screen to leave idle, opened on an already started program.
struct IdleScreenCase
{
    // Used by PrintTo and as the instance's test name, so it must be a valid test name.
    const char* name;
    // Opens the screen; true once it is shown.
    std::function<bool(test::OffscreenProgram&)> open;
};

class IdleScreenTest : public testing::TestWithParam<IdleScreenCase>
{};

TEST_P(IdleScreenTest, NothingWakesTheUiThreadWhileNothingChanges)
{
    test::OffscreenProgram program;
    ASSERT_TRUE(program.start());
    // Watching starts only once the screen is shown, so the work of opening it is not counted as
    // waking.
    ASSERT_TRUE(GetParam().open(program));

    // Watches one second of the program's own clock. It counts event-loop wake-ups and the clock
    // timers that fired, with a summary of what woke the thread.
    const test::QuietSecond quiet = test::watchQuietSecond(program.clock());

    // The summary names whatever woke the thread, so a failure shows its source.
    EXPECT_EQ(quiet.wakeUps, 0) << quiet.summary.toStdString();
    // The literal is unsigned to match the unsigned timer count.
    EXPECT_EQ(quiet.clockTimersFired, 0u);
}

// Lets googletest print the case's name instead of the raw bytes of its std::function members.
void PrintTo(const IdleScreenCase& screenCase, std::ostream* os)
{
    *os << screenCase.name;
}

// No prefix; each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(
    , IdleScreenTest,
    testing::Values(IdleScreenCase{"Workspace",
                                   [](test::OffscreenProgram&) {
                                       // The workspace is already shown once start() succeeded, so
                                       // there is nothing to open.
                                       return true;
                                   }},
                    IdleScreenCase{"KanbanBoard",
                                   [](test::OffscreenProgram& program) {
                                       program.screen()->controller().openKanbanBoard();
                                       // The case fails unless the kanban title is shown before
                                       // waitFor gives up.
                                       return program.waitFor([&] {
                                           return program.shown(u"workspaceKanbanTitle"_s);
                                       });
                                   }},
                    IdleScreenCase{"NotepadMode",
                                   [](test::OffscreenProgram& program) {
                                       program.screen()->controller().enterNotepadMode();
                                       // Waits for the mode switch to end as well as for the
                                       // editor to show, so the switch's own work is over before
                                       // the quiet second begins.
                                       return program.waitFor([&] {
                                           return !program.screen()
                                                       ->controller()
                                                       .isSwitchingPresentationMode() &&
                                                  program.shown(u"notepadConversationEditor"_s);
                                       });
                                   }},
                    IdleScreenCase{"Drawer",
                                   [](test::OffscreenProgram& program) {
                                       program.screen()->drawer().open();
                                       // The drawer counts as shown once it reports itself open.
                                       return program.waitFor(
                                           [&] { return program.screen()->drawer().isOpen(); });
                                   }},
                    IdleScreenCase{"AccountScreen",
                                   [](test::OffscreenProgram& program) {
                                       // Opens the account screen in login mode on the program's
                                       // storage, as the app would.
                                       openSyncAccountScreen(*program.screen(), program.storage(),
                                                             SyncAccountInitialMode::login);
                                       return program.waitFor(
                                           [&] { return program.shown(u"syncAccountScreen"_s); });
                                   }}),
    [](const testing::TestParamInfo<IdleScreenCase>& param) { return param.param.name; });

} // namespace
} // namespace vellora
