/*
 * Tests the pure helpers behind the composer panel: the version and updated labels, the hint text,
 * and the height measurements that turn a drag on the panel into a new body height or a minimized
 * panel. Measurements are cached from each layout, and startResize fixes them into a session when
 * a drag begins. Each drag delta is then applied to that starting point, not added to the previous
 * delta.
 */
#include "presentation/screens/workspace_pane/composer_panel_model.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// A fixed current time in milliseconds, so the age labels do not depend on the clock.
constexpr qint64 labelNow = 1'700'000'000'000;

const ComposerResizeResult minimized{.minimize = true, .bodyHeight = std::nullopt};

ComposerResizeResult openAt(qreal body)
{
    return {.minimize = false, .bodyHeight = body};
}

// A dialog row with only its id, current version and update time set.
std::optional<Dialog> row(qint64 versionNumber, qint64 updatedAt)
{
    Dialog dialog;
    dialog.id = u"d1"_s;
    dialog.currentVersionNumber = versionNumber;
    dialog.updatedAt = updatedAt;
    return dialog;
}

struct LabelCase
{
    const char* name;
    std::optional<Dialog> row;
    std::optional<qint64> originalVersionNumber;
    bool isPersisted;
    QString version;
    QString updated;
};

TEST(ComposerPanelModelTest, LabelsComeFromTheRowElseFromTheEditorContext)
{
    // When present, a row decides both labels and overrides the original version. Without a row,
    // the version falls back to the original version or v0, and the update label to Not saved or
    // just now depending on whether the dialog was persisted. Five minutes reads 5m and three days
    // 3d, while ten seconds is still just now.
    const std::vector<LabelCase> cases = {
        {"never stored", std::nullopt, std::nullopt, false, u"v0"_s, u"Not saved"_s},
        {"stored, row not arrived yet", std::nullopt, std::nullopt, true, u"v0"_s, u"just now"_s},
        {"opened at a version, row not arrived", std::nullopt, 3, true, u"v3"_s, u"just now"_s},
        {"the row wins", row(4, labelNow - 5 * 60'000), 2, true, u"v4"_s, u"5m"_s},
        {"written seconds ago", row(0, labelNow - 10'000), std::nullopt, true, u"v0"_s,
         u"just now"_s},
        {"written days ago", row(1, labelNow - 3 * 86'400'000LL), std::nullopt, true, u"v1"_s,
         u"3d"_s},
    };
    for (const LabelCase& c : cases) {
        EXPECT_EQ(composerVersionLabel(c.row, c.originalVersionNumber), c.version) << c.name;
        EXPECT_EQ(composerUpdatedLabel(c.row, c.isPersisted, labelNow), c.updated) << c.name;
    }
    EXPECT_EQ(composerHintText(true), u"Refine the reopened prompt…"_s);
    EXPECT_EQ(composerHintText(false), u"Write the next prompt fragment…"_s);
}

struct DragCase
{
    const char* name;
    qreal delta; // downwards positive
    ComposerResizeResult result;
};

TEST(ComposerPanelModelTest, ADragGrowsShrinksOrMinimizesTheBodyWithinTheRoom)
{
    // Laid out: a 400 px panel with a 320 px body (80 px chrome) and a 30 px status row, in a
    // pane that offers 600 px. The body stays open from 30 + 72 + 8 + 10 = 120 px.
    ComposerPanelMeasurements measurements;
    const auto session =
        measurements.startResize({.panel = 400, .body = 320, .statusRow = 30}, 600);
    ASSERT_TRUE(session);
    EXPECT_EQ(*session, (ComposerResizeSession{400, 80, 600, 120}));

    // The body is 320 minus the delta, capped at 600 − 80 = 520. Below 120 the panel minimizes, so
    // a delta of 201 gives 119 and minimizes. A later −50 in the same drag gives 370 again.
    const std::vector<DragCase> cases = {
        {"no move", 0, openAt(320)},
        {"up", -100, openAt(420)},
        {"up past the room stops at the available height", -1000, openAt(520)},
        {"down", 150, openAt(170)},
        {"down to exactly the least body", 200, openAt(120)},
        {"one pixel less minimizes", 201, minimized},
        {"down past the chrome", 1000, minimized},
        {"back up in the same drag opens again", -50, openAt(370)},
    };
    for (const DragCase& c : cases)
        EXPECT_EQ(session->resultForDragDelta(c.delta), c.result) << c.name;
}

TEST(ComposerPanelModelTest, AMinimizedPanelDragsOpenWithWhatItMeasuredBefore)
{
    ComposerPanelMeasurements measurements;
    measurements.cache({.panel = 400, .body = 320, .statusRow = 30});
    EXPECT_EQ(measurements.chromeHeight(), 80);
    EXPECT_EQ(measurements.statusRowHeight(), 30);

    // Minimized: only the chrome is laid out (a little taller here than it was measured).
    measurements.cache({.panel = 84, .body = std::nullopt, .statusRow = std::nullopt});
    EXPECT_EQ(measurements.statusRowHeight(), 30) << "kept while the row is not laid out";
    // Chrome is now the whole 84 px minimized panel, while the least body stays 120 because the
    // cached 30 px status row is kept. A delta of −150 gives a 234 px panel and a 150 px body,
    // while −100 leaves a 100 px body, under 120, so the panel stays minimized.
    const auto session = measurements.startResize({.panel = 84}, 600);
    ASSERT_TRUE(session);
    EXPECT_EQ(*session, (ComposerResizeSession{84, 84, 600, 120}));
    EXPECT_EQ(session->resultForDragDelta(-150), openAt(150));
    EXPECT_EQ(session->resultForDragDelta(-100), minimized);

    // Never measured with a body: the whole panel counts as chrome.
    const auto fresh = ComposerPanelMeasurements().startResize({.panel = 70}, 600);
    ASSERT_TRUE(fresh);
    // With no status row ever measured, the least body drops to 90, which is 120 minus the 30 px
    // row.
    EXPECT_EQ(*fresh, (ComposerResizeSession{70, 70, 600, 90}));
    // A pane lower than the chrome: the panel cannot shrink below it.
    EXPECT_EQ(ComposerPanelMeasurements().startResize({.panel = 70}, 40)->maxPanelHeight, 70);
}

TEST(ComposerPanelModelTest, ADragBeforeTheFirstLayoutDoesNothing)
{
    // Without a measured panel height there is no session, even when the body and status row are
    // known.
    EXPECT_FALSE(ComposerPanelMeasurements().startResize({}, 600));
    EXPECT_FALSE(ComposerPanelMeasurements().startResize({.body = 300, .statusRow = 30}, 600));
}

struct OverrideCase
{
    const char* name;
    std::optional<qreal> chrome; // measured from a panel of chrome + 300 px body
    std::optional<qreal> bodyHeightOverride;
    qreal availableHeight;
    std::optional<qreal> effective;
};

TEST(ComposerPanelModelTest, AStoredBodyHeightShrinksToTheRoomLeftButNotBelowZero)
{
    // The stored height is capped at the room minus the chrome, so 600 − 80 = 520, and 50 − 80
    // clamps to 0. With no chrome measured, the height passes through unchanged.
    const std::vector<OverrideCase> cases = {
        {"no override", 80, std::nullopt, 600, std::nullopt},
        {"chrome never measured", std::nullopt, 900, 600, 900},
        {"fits", 80, 300, 600, 300},
        {"larger than the room", 80, 900, 600, 520},
        {"no room at all", 80, 300, 50, 0},
    };
    for (const OverrideCase& c : cases) {
        ComposerPanelMeasurements measurements;
        // Caching a panel of chrome + 300 with a 300 px body makes the measured chrome exactly the
        // case's value.
        if (c.chrome)
            measurements.cache({.panel = *c.chrome + 300, .body = 300, .statusRow = 30});
        EXPECT_EQ(measurements.effectiveResizedBodyHeight(c.bodyHeightOverride, c.availableHeight),
                  c.effective)
            << c.name;
    }
}

} // namespace
} // namespace vellora
