/*
 * Drives ControlShortcutsOverlayController through scripted sequences of Control presses, other
 * keys, clock waits and reset calls, and checks whether the guide is shown after every step. Each
 * case is a list of Step values built by small helpers (press, release, repeat, other, covered,
 * wait, resetCall) and joined with operator+. One parameterized test replays each list on a
 * ManualClock, so the time between events is exact. The cases set the timing bounds: a Control
 * hold of up to 220 ms counts as a tap, and a press up to 320 ms after that tap's release shows
 * the guide until it is released. Other cases cover keys that spoil a tap, both Controls held, a
 * covered workspace and reset.
 */
#include "presentation/shortcuts/control_shortcuts_overlay_controller.h"

#include "support/manual_clock.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

using test::ManualClock;

// Short names so that the case table reads as a key sequence.
constexpr ShortcutKeySide left = ShortcutKeySide::left;
constexpr ShortcutKeySide right = ShortcutKeySide::right;
// The value the guide has after a step.
constexpr bool guideShown = true;
constexpr bool guideHidden = false;

// One action of a case: a key event handed to the controller, an advance of the manual clock, or a
// call to reset.
struct Step
{
    enum class Kind
    {
        key,
        wait,
        reset,
    };

    // Defaults to a key step, so keyStep's designated initializers need only set the event and the
    // expected value.
    Kind kind = Kind::key;
    ShortcutKeyEvent event = {};
    // False: a dialog or another screen is over the workspace.
    bool mayUse = true;
    // Read only for wait steps: the milliseconds the manual clock moves forward.
    qint64 waitMs = 0;
    // Not checked after a wait, which never changes the value.
    bool shownAfter = guideHidden;
};

// Builds a key step with no modifiers; press, repeat and release pass Qt::Key_Control with the
// side of the key.
Step keyStep(Qt::Key key, ShortcutKeyPhase phase, ShortcutKeySide side, bool shownAfter)
{
    return {.event = {.key = key, .modifiers = {}, .phase = phase, .side = side},
            .shownAfter = shownAfter};
}

Step press(ShortcutKeySide side, bool shownAfter = guideHidden)
{
    return keyStep(Qt::Key_Control, ShortcutKeyPhase::down, side, shownAfter);
}

Step repeat(ShortcutKeySide side, bool shownAfter = guideHidden)
{
    return keyStep(Qt::Key_Control, ShortcutKeyPhase::repeat, side, shownAfter);
}

Step release(ShortcutKeySide side, bool shownAfter = guideHidden)
{
    return keyStep(Qt::Key_Control, ShortcutKeyPhase::up, side, shownAfter);
}

// Any key other than Control (with Control held, as Ctrl+C is).
Step other(Qt::Key key, ShortcutKeyPhase phase, bool shownAfter = guideHidden)
{
    // Side none because the key is not one of the two Controls; ControlModifier is set because
    // Control is held while it is pressed.
    Step step = keyStep(key, phase, ShortcutKeySide::none, shownAfter);
    step.event.modifiers = Qt::ControlModifier;
    return step;
}

// A key event that arrives while the workspace is not the visible route.
Step covered(Step step)
{
    // mayUse is passed as the second argument of handleKeyEvent; false makes the controller treat
    // the workspace as covered.
    step.mayUse = false;
    return step;
}

Step wait(qint64 ms)
{
    return {.kind = Step::Kind::wait, .waitMs = ms};
}

Step resetCall()
{
    return {.kind = Step::Kind::reset};
}

struct DoubleTapCase
{
    const char* name;
    std::vector<Step> steps;
};

// gtest's PrintToString finds this overload by argument-dependent lookup, and
// PrintToStringParamName uses the printed text as the test name, so case names may hold only
// letters, digits and underscores.
void PrintTo(const DoubleTapCase& doubleTapCase, std::ostream* out)
{
    *out << doubleTapCase.name;
}

constexpr ShortcutKeyPhase keyDown = ShortcutKeyPhase::down;
constexpr ShortcutKeyPhase keyRepeat = ShortcutKeyPhase::repeat;
constexpr ShortcutKeyPhase keyUp = ShortcutKeyPhase::up;

// A quick tap of Control: down, up 100 ms later.
std::vector<Step> tap(ShortcutKeySide side = left)
{
    // A 100 ms hold stays well inside the 220 ms tap limit that HoldOf220IsATap and
    // HoldOf221IsNoTap bracket.
    return {press(side), wait(100), release(side)};
}

// The first list is taken by value, extended in place and returned, so chains like tap() + list +
// tap() build a new list left to right.
std::vector<Step> operator+(std::vector<Step> first, const std::vector<Step>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Paired cases bracket each limit by one millisecond, for example 320 against 321 ms between the
// tap's release and the next press. In ALatePressCanStartTheNextDoubleTap the press 400 ms after
// the first tap is too late to show the guide, but it starts a new 100 ms tap, and a press 100 ms
// after that tap's release shows the guide.
const DoubleTapCase doubleTapCases[] = {
    {"TapThenPressShowsUntilRelease",
     {press(left), wait(200), release(left), wait(300), press(left, guideShown), wait(5000),
      release(left)}},
    {"HoldOf220IsATap", {press(left), wait(220), release(left), wait(10), press(left, guideShown)}},
    {"HoldOf221IsNoTap", {press(left), wait(221), release(left), wait(10), press(left)}},
    {"PressAt320AfterTheTapShows", tap() + std::vector{wait(320), press(left, guideShown)}},
    {"PressAt321AfterTheTapShowsNothing", tap() + std::vector{wait(321), press(left)}},
    {"ALatePressCanStartTheNextDoubleTap",
     tap() + std::vector{wait(400)} + tap() + std::vector{wait(100), press(left, guideShown)}},
    {"AnotherKeyDuringTheTapSpoilsIt",
     {press(left), wait(50), other(Qt::Key_C, keyDown), other(Qt::Key_C, keyUp), wait(50),
      release(left), wait(100), press(left)}},
    {"AnotherKeyRepeatingDuringTheTapSpoilsIt",
     {press(left), wait(50), other(Qt::Key_C, keyRepeat), release(left), wait(100), press(left)}},
    {"AnotherKeyReleasedDuringTheTapDoesNotSpoilIt",
     {press(left), other(Qt::Key_C, keyUp), wait(50), release(left), wait(100),
      press(left, guideShown)}},
    {"AnotherKeyBeforeTheTapDoesNotSpoilIt", std::vector{other(Qt::Key_C, keyDown), wait(50)} +
                                                 tap() +
                                                 std::vector{wait(100), press(left, guideShown)}},
    {"ASpoiledHoldDoesNotSpoilTheNext",
     {press(left), other(Qt::Key_C, keyDown), wait(50), release(left), wait(50), press(left),
      wait(50), release(left), wait(50), press(left, guideShown)}},
    {"MetaIsNoTriggerKey",
     {keyStep(Qt::Key_Meta, keyDown, left, guideHidden), wait(50),
      keyStep(Qt::Key_Meta, keyUp, left, guideHidden), wait(50),
      keyStep(Qt::Key_Meta, keyDown, left, guideHidden)}},
    {"MetaDuringTheTapSpoilsIt",
     {press(left), other(Qt::Key_Meta, keyDown), other(Qt::Key_Meta, keyUp), wait(50),
      release(left), wait(50), press(left)}},
    {"TapLeftThenPressRight",
     tap(left) + std::vector{wait(100), press(right, guideShown), release(right)}},
    {"ARepeatOfControlKeepsTheHoldsStart",
     {press(left), wait(150), repeat(left), wait(150), release(left), wait(50), press(left)}},
    {"ARepeatWhileShownKeepsTheGuide",
     tap() + std::vector{wait(50), press(left, guideShown), wait(500), repeat(left, guideShown),
                         release(left)}},
    {"AShortcutWhileShownKeepsTheGuide",
     tap() + std::vector{wait(50), press(left, guideShown), other(Qt::Key_K, keyDown, guideShown),
                         other(Qt::Key_K, keyUp, guideShown), release(left)}},
    {"TheReleaseThatHidesIsNoTap", tap() + std::vector{wait(50), press(left, guideShown), wait(50),
                                                       release(left), wait(50), press(left)}},
    {"WithBothControlsHeldTheSecondReleaseHides",
     tap() + std::vector{wait(50), press(left, guideShown), press(right, guideShown),
                         release(left, guideShown), wait(1000), release(right)}},
    {"BothControlsHeldBrieflyMakeOneTap",
     {press(left), wait(50), press(right), wait(50), release(left), wait(50), release(right),
      wait(50), press(right, guideShown)}},
    {"BothControlsHeldTooLongMakeNoTap",
     {press(left), wait(200), press(right), wait(50), release(left), release(right), wait(50),
      press(left)}},
    {"AReleaseOfAnUnheldControlChangesNothing",
     tap(left) + std::vector{release(right), wait(50), press(left, guideShown)}},
    {"ACoveringRouteHidesTheGuide",
     tap() + std::vector{wait(50), press(left, guideShown), covered(other(Qt::Key_K, keyDown)),
                         release(left), wait(50), press(left)}},
    {"ACoveringRouteForgetsTheTap",
     tap() + std::vector{covered(press(left)), release(left), wait(50), press(left)}},
    {"ControlIgnoredWhileCovered",
     std::vector{covered(press(left)), wait(50), covered(release(left)), wait(50),
                 covered(press(left))}},
    {"ResetHidesTheGuide", tap() + std::vector{wait(50), press(left, guideShown), resetCall(),
                                               release(left), wait(50), press(left)}},
    {"ResetForgetsTheTap", tap() + std::vector{resetCall(), wait(50), press(left)}},
    {"ResetForgetsTheHeldKey", {press(left), resetCall(), release(left), wait(50), press(left)}},
};

// Empty fixture; it only gives the test its parameter type.
class ControlDoubleTapTest : public ::testing::TestWithParam<DoubleTapCase>
{};

// Runs the steps on the manual clock, checking the value after every step and that each change
// is announced exactly once.
TEST_P(ControlDoubleTapTest, ShowsTheGuideWhileTheSecondPressIsHeld)
{
    // A manual clock moves only on wait steps, so a 221 ms hold is exactly 221 ms.
    ManualClock clock;
    ControlShortcutsOverlayController controller(clock);
    // Collects each valueChanged emission; it is emptied after every step so that each step is
    // checked on its own.
    std::vector<bool> announced;
    QObject::connect(&controller, &ControlShortcutsOverlayController::valueChanged, &controller,
                     [&announced](bool value) { announced.push_back(value); });

    // Kept across wait steps, whose shownAfter is not checked, so after a wait the previous step's
    // value is expected again.
    bool expected = false;
    const std::vector<Step>& steps = GetParam().steps;
    for (size_t i = 0; i < steps.size(); ++i) {
        // Steps are numbered from 1 in the failure message.
        SCOPED_TRACE(testing::Message() << "step " << i + 1);
        const Step& step = steps[i];
        // The value before the step decides whether an announcement is expected.
        const bool before = controller.value();
        switch (step.kind) {
        case Step::Kind::key:
            controller.handleKeyEvent(step.event, step.mayUse);
            break;
        case Step::Kind::wait:
            clock.advance(step.waitMs);
            break;
        case Step::Kind::reset:
            controller.reset();
            break;
        }
        if (step.kind != Step::Kind::wait)
            expected = step.shownAfter;
        EXPECT_EQ(controller.value(), expected);
        // If the value changed, exactly one emission carrying the new value is expected; if not,
        // none. A missing emission, a duplicate one, or an emission of an unchanged value fails
        // the step.
        const std::vector<bool> change =
            before == controller.value() ? std::vector<bool>{} : std::vector{controller.value()};
        EXPECT_EQ(std::exchange(announced, {}), change);
    }
}

// One test per entry of doubleTapCases, named after the entry.
INSTANTIATE_TEST_SUITE_P(KeySequences, ControlDoubleTapTest, ::testing::ValuesIn(doubleTapCases),
                         ::testing::PrintToStringParamName());

} // namespace
} // namespace vellora
