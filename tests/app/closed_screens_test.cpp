// A screen closed just before the program ends (its deletion still waiting for the next turn of
// the event loop) goes before the services it uses.

#include "offscreen_program.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// One parameter: a way to open a screen and the call that closes it again.
struct ClosedScreenCase
{
    // Printed by PrintTo and used as the instance's test name, so it may hold only letters, digits
    // and underscores.
    const char* name;
    std::function<void(WorkspaceScreenController&)> open;
    std::function<void(WorkspaceScreenController&)> close;
};

// Found by googletest through argument-dependent lookup, so failure output shows the case name and
// not the struct's raw bytes.
void PrintTo(const ClosedScreenCase& screenCase, std::ostream* os)
{
    *os << screenCase.name;
}

class ClosedScreenTest : public testing::TestWithParam<ClosedScreenCase>
{};

TEST_P(ClosedScreenTest, TheProgramEndsCleanlyRightAfterAScreenClosed)
{
    test::OffscreenProgram program;
    ASSERT_TRUE(program.start());
    WorkspaceScreenController& controller = program.screen()->controller();
    GetParam().open(controller);
    // Closing only after the switch has settled means close acts on a fully opened screen and not
    // on a half-finished transition.
    ASSERT_TRUE(program.waitFor([&] { return !controller.isSwitchingPresentationMode(); }));
    GetParam().close(controller);

    // There is no wait between close and quit, so the screen's deletion is still pending when the
    // program shuts down.
    program.quit();
}

// The empty first argument gives the instances no prefix, and the lambda names each one after its
// case.
INSTANTIATE_TEST_SUITE_P(
    , ClosedScreenTest,
    testing::Values(ClosedScreenCase{"NotepadMode",
                                     [](WorkspaceScreenController& controller) {
                                         controller.enterNotepadMode();
                                     },
                                     [](WorkspaceScreenController& controller) {
                                         controller.leaveNotepadMode();
                                     }},
                    ClosedScreenCase{
                        "KanbanBoard",
                        [](WorkspaceScreenController& controller) { controller.openKanbanBoard(); },
                        [](WorkspaceScreenController& controller) {
                            controller.closeKanbanBoard();
                        }}),
    [](const testing::TestParamInfo<ClosedScreenCase>& param) { return param.param.name; });

} // namespace
} // namespace vellora
