/*
 * Tests the sidebar conversation tile. The height it lays itself out at must equal what the list
 * measures ahead of time through ConversationTileLayoutMetrics::tileExtentFor, and each optional
 * part must add a known amount of room. A pin, a priority number or a changing age can push a find
 * match behind the title's ellipsis and so make the tile taller. The shared ticker runs only while
 * some tile is shown, and the tile's surface looks, mouse, keyboard and screen-reader input are
 * checked. Over a real repository, text from the library must be shown as written, and the tile
 * must follow its task's summary. One ManualClock drives the ticker, the measured ages and the
 * look animations, so every passage of time is an explicit advance().
 */
#include "presentation/screens/workspace_sidebar/conversation_tile.h"
#include "presentation/screens/workspace_sidebar/conversation_tile_ticker.h"

#include "application/services/workspace_quick_search_service.h"
#include "core/dialog_status.h"
#include "core/utils/text_editing_controller.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/repository_test_support.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/argb_color.h"
#include "presentation/widgets/conversation_pin_button.h"
#include "presentation/widgets/entry_highlights.h"
#include "presentation/widgets/text_measurement.h"
#include "support/manual_clock.h"
#include "support/shown_tool_tip.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

using QuickSearch = WorkspaceQuickSearchService;

// Fixed "now" in milliseconds; records' activity times are set relative to it, so the expected age
// labels do not depend on the real time.
constexpr qint64 startMs = 1'700'000'000'000;
constexpr qint64 minuteMs = 60'000;

// Builds "word0 word1 … wordN-1" with distinct words, so a query like "word29" matches exactly one
// spot near the end of a long title, which a narrow tile cuts behind the ellipsis. A count of 0
// gives an empty string.
QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(u"word"_s + QString::number(i));
    return list.join(u' ');
}

// An open task in project p1 with priority 3. All three timestamps are set to activityAt so that
// whichever one the tile reads, the age comes out the same.
ConversationListOrderRecord taskRecord(const QString& id, const QString& title, qint64 activityAt)
{
    ConversationListOrderRecord record;
    record.id = id;
    record.projectId = u"p1"_s;
    record.status = DialogStatus::open;
    record.derivedTitle = title;
    record.createdAt = activityAt;
    record.updatedAt = activityAt;
    record.lastActivityAt = activityAt;
    record.priority = 3;
    return record;
}

// The find bar over one sidebar card, open on `query` (none: closed).
void findInCard(QuickSearch& quickSearch, const ConversationListOrderRecord& record,
                const QString& query)
{
    // The quick search is scoped to just this one card (its id, title and preview), so highlights
    // can only land on it.
    quickSearch.updateSidebarScope({{{record.id, record.derivedTitle, record.previewText}}, {}});
    quickSearch.queryController().setText(query);
    // An empty query closes the bar, leaving no highlights; the extent test asserts that
    // highlights exist exactly when the query is non-empty.
    if (query.isEmpty())
        quickSearch.close();
    else
        quickSearch.open();
}

// The highlights the quick search currently holds for this card's title entry, as the list would
// pass them to the tile.
QList<TextMatchHighlight> titleMatches(const QuickSearch& quickSearch, const QString& id)
{
    return entryHighlights(quickSearch, QuickSearch::conversationCardTitleEntryId(id));
}

// Shares one manual clock, one ticker, the neon theme and one quick search across each test's
// tiles.
class ConversationTileTest : public ::testing::Test
{
protected:
    // The project name is a placeholder; with a summary, the summary's own project name replaces
    // it.
    ConversationTileInputs inputsFor(const ConversationListOrderRecord& record,
                                     bool showPriorityNumbers = true) const
    {
        ConversationTileInputs inputs;
        inputs.record = record;
        inputs.projectName = u"Unknown project"_s;
        inputs.theme = theme;
        inputs.metrics = metricsWith(showPriorityNumbers);
        return inputs;
    }

    // The metrics get a pointer to the fixture clock, so the age they measure for a title row is
    // the same one the tile shows; scale enlarges the text.
    ConversationTileLayoutMetrics metricsWith(bool showPriorityNumbers, qreal scale = 1.0) const
    {
        // showPriorityNumbers and scale both change how much room the title row leaves, so the
        // list and the tile must be built from the same metrics to agree.
        return ConversationTileLayoutMetrics::fromTheme(theme, showPriorityNumbers, &clock, scale);
    }

    // The height comes from heightForWidth, so the widget's height is the list's measured extent
    // for that width. Showing the tile also starts the shared ticker.
    static void place(ConversationTile& tile, int width)
    {
        tile.resize(width, tile.heightForWidth(width));
        tile.show();
    }

    // The lowest bottom edge among the pieces the tile shows.
    static qreal lastPieceBottom(const ConversationTileLayout& layout)
    {
        // Pieces that are not shown have null rectangles and are skipped, so a tile showing only
        // its title row ends at the title row.
        qreal bottom = 0;
        for (const QRectF& piece :
             {layout.statusDot, layout.title, layout.age, layout.pin, layout.priority,
              layout.preview, layout.conflictChip, layout.projectRow}) {
            if (!piece.isNull())
                bottom = std::max(bottom, piece.bottom());
        }
        return bottom;
    }

    // The first width from `from` down to `to` (step -1) at which `holds` is true; 0 for none.
    template<typename Holds>
    static int firstWidth(int from, int to, const Holds& holds)
    {
        // Scans downward, so it returns the widest width at which the condition first holds.
        for (int width = from; width >= to; --width) {
            if (holds(width))
                return width;
        }
        return 0;
    }

    // Declared before the ticker on purpose: members are built in declaration order, and the
    // ticker is constructed from the clock.
    test::ManualClock clock{startMs};
    ConversationTileTicker ticker{clock};
    const AppThemeData& theme = AppThemeCatalog::of(AppThemeId::neon).theme;
    QuickSearch quickSearch;
};

// One layout scenario for the extent test. The defaults are a 300 px wide, unpinned tile with
// priority numbers, no descriptions, no conflict, no badge, no find query and unscaled text.
struct ExtentCase
{
    const char* name;
    QString title;
    int width = 300;
    bool pinned = false;
    bool showPriorityNumbers = true;
    bool showDescriptions = false;
    QString preview = {};
    std::optional<QString> conflictDevice = {};
    bool showProjectBadge = false;
    QString findQuery = {};
    // Left empty, the case does not check whether the title unfolded.
    std::optional<bool> unfolds = {};
    qreal textScale = 1.0;
};

TEST_F(ConversationTileTest, IsExactlyAsTallAsTheListMeasuresIt)
{
    // Thirty words are wider than every tested width, so this title is always cut unless a match
    // unfolds it.
    const QString longTitle = words(30);
    const std::vector<ExtentCase> cases = {
        {.name = "short title", .title = u"Fix login"_s},
        {.name = "long title, cut", .title = longTitle, .unfolds = false},
        {.name = "empty title", .title = QString()},
        {.name = "pinned with priority numbers", .title = longTitle, .pinned = true},
        {.name = "pinned without priority numbers",
         .title = longTitle,
         .pinned = true,
         .showPriorityNumbers = false},
        {.name = "conflict copy", .title = u"Copy"_s, .conflictDevice = u"Laptop"_s},
        {.name = "conflict copy, all projects, descriptions",
         .title = u"Copy"_s,
         .showDescriptions = true,
         .preview = u"Latest prompt"_s,
         .conflictDevice = u"A device with a very long name indeed"_s,
         .showProjectBadge = true},
        {.name = "descriptions with a preview",
         .title = longTitle,
         .showDescriptions = true,
         .preview = u"preview"_s},
        {.name = "descriptions, a preview that normalises to nothing",
         .title = longTitle,
         .showDescriptions = true,
         .preview = u" \n\t "_s},
        {.name = "a preview without descriptions", .title = longTitle, .preview = u"preview"_s},
        {.name = "project badge", .title = u"Task"_s, .showProjectBadge = true},
        {.name = "match behind the ellipsis",
         .title = longTitle,
         .width = 260,
         .pinned = true,
         .findQuery = u"word29"_s,
         .unfolds = true},
        {.name = "match behind the ellipsis, descriptions",
         .title = longTitle,
         .width = 220,
         .showDescriptions = true,
         .preview = u"preview"_s,
         .findQuery = u"word28"_s,
         .unfolds = true},
        {.name = "match in sight",
         .title = longTitle,
         .width = 260,
         .findQuery = u"word0"_s,
         .unfolds = false},
        {.name = "narrower than its insets", .title = u"Task"_s, .width = 30, .pinned = true},
        {.name = "larger text",
         .title = longTitle,
         .width = 240,
         .pinned = true,
         .showDescriptions = true,
         .preview = u"preview"_s,
         .showProjectBadge = true,
         .findQuery = u"word20"_s,
         .textScale = 1.3},
    };
    for (const ExtentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Five minutes old and priority 5, so the age and the priority number both take room on
        // the title row.
        ConversationListOrderRecord record = taskRecord(u"c1"_s, c.title, startMs - 5 * minuteMs);
        record.pinned = c.pinned;
        record.priority = 5;
        record.previewText = c.preview;
        // A conflict copy needs both a group id and the source device's name; the device name's
        // length decides the chip's text.
        if (c.conflictDevice) {
            record.conflictGroupId = u"g1"_s;
            record.conflictSourceDeviceName = c.conflictDevice;
        }
        // The find state must be set before the highlights are read out of it below.
        findInCard(quickSearch, record, c.findQuery);
        ConversationTileInputs inputs = inputsFor(record);
        // Replaces the default metrics with the case's priority-number setting and text scale.
        inputs.metrics = metricsWith(c.showPriorityNumbers, c.textScale);
        inputs.showDescriptions = c.showDescriptions;
        inputs.showProjectBadge = c.showProjectBadge;
        inputs.titleHighlights = titleMatches(quickSearch, record.id);
        // Guards each case: a non-empty query must really produce a title match, or the unfolding
        // cases would test nothing.
        ASSERT_EQ(inputs.titleHighlights.isEmpty(), c.findQuery.isEmpty());

        ConversationTile tile(ticker);
        tile.setInputs(inputs);
        place(tile, c.width);
        // This overload reads the matches from the quick search itself, as the list measures, not
        // from the tile's inputs; the tile must arrive at the same number independently.
        const qreal extent = inputs.metrics.tileExtentFor(record, quickSearch, c.showDescriptions,
                                                          c.showProjectBadge, c.width);
        const ConversationTileLayout& layout = tile.pieceLayout();
        EXPECT_NEAR(layout.height, extent, 1e-6);
        // Follows from place(): the widget was sized with heightForWidth, which rounds the
        // fractional extent.
        EXPECT_EQ(tile.height(), qRound(extent));
        // Below the lowest piece come the bottom inset (8 px) and the outline (1 px), the same
        // room EachPartAddsItsOwnRoom counts.
        EXPECT_NEAR(lastPieceBottom(layout) + 8 + 1, layout.height, 1e-6);
        if (c.unfolds) {
            EXPECT_EQ(layout.titleUnfolded, *c.unfolds);
        }
        // The title is painted on the lines it was measured with.
        EXPECT_NEAR(tile.piecePainter().title().height(), layout.title.height(), 1e-6);
        EXPECT_EQ(tile.piecePainter().title().lineCount() > 1, layout.titleUnfolded);
        // A preview is laid out only with descriptions on and text that is not just whitespace; "
        // \n\t " trims to nothing and gets no box.
        EXPECT_EQ(layout.preview.isNull(), !c.showDescriptions || c.preview.trimmed().isEmpty());
        // The title row's pieces keep within the insets, left to right.
        if (c.width > 100) {
            // The status dot starts at the 10 px left inset, and the title begins at least 8 px
            // after the dot.
            EXPECT_GE(layout.statusDot.left(), 10);
            EXPECT_LE(layout.statusDot.right() + 8, layout.title.left() + 1e-6);
            EXPECT_LE(layout.title.right(), layout.age.left() + 1e-6);
            const qreal activityRight =
                std::max({layout.age.right(), layout.pin.right(), layout.priority.right()});
            // Whichever of the age, pin and priority number sits rightmost ends exactly at the 8
            // px right inset.
            EXPECT_NEAR(activityRight, c.width - 8, 1e-6);
        }
    }
}

TEST_F(ConversationTileTest, EachPartAddsItsOwnRoom)
{
    // A one-line title row between the insets and the outline, then: a preview of two lines
    // at 11.5 px and line height 1.35 with 2 px above, a 22 px chip with 6 above, a 28 px
    // project row with 8 above.
    const ConversationTileLayoutMetrics metrics = metricsWith(true);
    // One line of "Task" at 300 px, in the title style the metrics pick for this tile.
    const qreal titleLine =
        text_measurement::height(metrics.titleStyleFor(true), u"Task"_s, 1.0, {1, true, 300});
    // The row is as tall as the tallest of the title line, a 14 px floor and the activity row.
    const qreal titleRow = std::max({titleLine, 14.0, metrics.activityRowHeight()});
    // Two preview lines: 2 × 11.5 × 1.35 = 31.05 px.
    const qreal preview = 2 * 11.5 * 1.35;
    struct Case
    {
        const char* name;
        QString preview;
        bool conflict;
        bool badge;
        qreal expected;
    };
    // Worked numbers: plain is titleRow + 18, that is 16 for the top and bottom insets plus 2 for
    // the outline. The whitespace-only preview adds nothing. A preview adds 31.05 + 2. A conflict
    // chip adds 22 + 6 = 28. The project row adds 28 + 8 = 36. All together give titleRow + 16 +
    // 31.05 + 2 + 28 + 36 + 2.
    const std::vector<Case> cases = {
        {"plain", QString(), false, false, titleRow + 16 + 2},
        {"a preview that normalises to nothing", u"  \n\t "_s, false, false, titleRow + 18},
        {"a preview", u"preview"_s, false, false, titleRow + 18 + preview + 2},
        {"a conflict copy", QString(), true, false, titleRow + 18 + 28},
        {"the project row", QString(), false, true, titleRow + 18 + 36},
        {"all of them", u"preview"_s, true, true, titleRow + 16 + preview + 2 + 28 + 36 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConversationListOrderRecord record = taskRecord(u"c1"_s, u"Task"_s, startMs);
        record.previewText = c.preview;
        if (c.conflict)
            record.conflictGroupId = u"g1"_s;
        // Descriptions are on in every case and there are no highlights, so only the parts
        // themselves change the extent.
        EXPECT_NEAR(metrics.tileExtentFor(record, QList<TextMatchHighlight>(), true, c.badge, 300),
                    c.expected, 1e-9);
    }
}

TEST_F(ConversationTileTest, APinAndAPriorityNumberCutTheTitleEarlier)
{
    // A match that fits beside the plain age hides behind the ellipsis once the pin and the
    // number take their room: only then does the tile grow.
    ConversationListOrderRecord record = taskRecord(u"c1"_s, words(12), startMs - 5 * minuteMs);
    findInCard(quickSearch, record, u"word11"_s);
    const ConversationTileLayoutMetrics metrics = metricsWith(true);
    ConversationListOrderRecord pinned = record;
    pinned.pinned = true;
    const QList<TextMatchHighlight> matches = titleMatches(quickSearch, record.id);
    // The widest width at which the pinned record measures taller than the plain one. There the
    // pin and the priority number push word11 behind the ellipsis, so the pinned title unfolds
    // onto more lines.
    const int width = firstWidth(800, 100, [&](int w) {
        return metrics.tileExtentFor(pinned, matches, false, false, w) >
               metrics.tileExtentFor(record, matches, false, false, w);
    });
    // Such a width must exist between 800 and 100 px, or the comparison below would be
    // meaningless.
    ASSERT_GT(width, 0);

    ConversationTile plain(ticker);
    // Each tile gets the same matches; only the pinned flag differs between the two.
    plain.setInputs([&] {
        ConversationTileInputs inputs = inputsFor(record);
        inputs.titleHighlights = matches;
        return inputs;
    }());
    place(plain, width);
    ConversationTile withPin(ticker);
    withPin.setInputs([&] {
        ConversationTileInputs inputs = inputsFor(pinned);
        inputs.titleHighlights = matches;
        return inputs;
    }());
    place(withPin, width);
    // At that width the plain tile keeps its title on one line while the pinned one unfolds, and
    // each height still agrees with the list's measure.
    EXPECT_FALSE(plain.pieceLayout().titleUnfolded);
    EXPECT_TRUE(withPin.pieceLayout().titleUnfolded);
    EXPECT_NEAR(withPin.pieceLayout().height,
                metrics.tileExtentFor(pinned, quickSearch, false, false, width), 1e-6);
    EXPECT_NEAR(plain.pieceLayout().height,
                metrics.tileExtentFor(record, quickSearch, false, false, width), 1e-6);
    // The pin button shows only on a pinned task and is named after the task id.
    EXPECT_TRUE(withPin.pinButton()->isVisibleTo(&withPin));
    EXPECT_FALSE(plain.pinButton()->isVisibleTo(&plain));
    EXPECT_EQ(withPin.pinButton()->objectName(), u"conversation-pin-button-c1"_s);
}

TEST_F(ConversationTileTest, WhatItShowsComesFromTheRecordAndTheSummary)
{
    struct Case
    {
        const char* name;
        QString status;
        std::optional<int> summaryOpenCount;
        bool expectIndicator;
    };
    const std::vector<Case> cases = {
        {"running, no open prompts", DialogStatus::executing, 0, false},
        {"running with an open prompt", DialogStatus::executing, 1, true},
        {"open with open prompts", DialogStatus::open, 2, false},
        {"running, summary not yet come", DialogStatus::executing, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConversationListOrderRecord record = taskRecord(u"c1"_s, u"Task"_s, startMs);
        record.status = c.status;
        record.previewText = u"preview"_s;
        record.openDialogCount = 9; // the list's copy; the summary's count wins
        ConversationTileInputs inputs = inputsFor(record);
        inputs.showDescriptions = true;
        inputs.showProjectBadge = true;
        // No count means no summary yet: the state before the library has answered.
        std::optional<ConversationSummary> summary;
        if (c.summaryOpenCount) {
            summary.emplace();
            summary->id = record.id;
            summary->openDialogCount = *c.summaryOpenCount;
            summary->projectName = u"Work"_s;
            summary->previewText = u"  The   latest\nprompt  "_s;
        }
        // A static mapping from inputs plus an optional summary to what is shown; no tile is
        // built.
        const ConversationTileContent content = ConversationTile::contentFor(inputs, summary);
        // The indicator needs both an executing status and at least one open prompt in the
        // summary; an open task with prompts shows none.
        EXPECT_EQ(content.showsOpenIndicator, c.expectIndicator);
        // The count comes from the summary, 0 without one, and never from the record's 9.
        EXPECT_EQ(content.openDialogCount, c.summaryOpenCount.value_or(0));
        // The preview box is reserved even without a summary, so the tile does not change height
        // when the summary arrives.
        EXPECT_TRUE(content.showsPreview) << "the box keeps its height before the summary";
        // The summary's preview has its whitespace collapsed and trimmed: "  The   latest\nprompt
        // " becomes "The latest prompt". Without a summary the preview is empty, even though the
        // record has one.
        EXPECT_EQ(content.preview, summary ? u"The latest prompt"_s : QString());
        // The summary's project name replaces the placeholder from the inputs.
        EXPECT_EQ(content.projectName, summary ? u"Work"_s : u"Unknown project"_s);
    }
}

TEST_F(ConversationTileTest, ItsAgeMovesOnEveryMinuteWhileShown)
{
    ConversationTile tile(ticker);
    tile.setInputs(inputsFor(taskRecord(u"c1"_s, u"Task"_s, startMs)));
    place(tile, 300);
    // The activity is at the clock's own time, so the age reads "just now".
    EXPECT_EQ(tile.content().ageLabel, u"just now"_s);
    EXPECT_EQ(tile.piecePainter().age().shownText(), u"just now"_s);

    // Advancing the shared clock fires the ticker. After 1 minute the age reads "1m"; after
    // another 180 minutes, 181 minutes in total, it reads "3h".
    clock.advance(minuteMs);
    EXPECT_EQ(tile.piecePainter().age().shownText(), u"1m"_s);
    clock.advance(3 * 60 * minuteMs);
    EXPECT_EQ(tile.piecePainter().age().shownText(), u"3h"_s);

    // Hidden, the beat stops; shown again, the tile tells the age at once.
    tile.hide();
    // With the only shown tile hidden, the ticker stops, so the age label stays "3h" while another
    // 24 hours pass.
    EXPECT_FALSE(ticker.isRunning());
    clock.advance(24 * 60 * minuteMs);
    EXPECT_EQ(tile.content().ageLabel, u"3h"_s);
    tile.show();
    // Showing the tile restarts the ticker and refreshes the age at once: 1 + 180 + 1440 minutes
    // is a little over a day, which reads "1d".
    EXPECT_TRUE(ticker.isRunning());
    EXPECT_EQ(tile.content().ageLabel, u"1d"_s);
}

TEST_F(ConversationTileTest, TheBeatRunsWhileAnyTileIsShown)
{
    // Both tiles share the fixture's ticker.
    ConversationTile first(ticker);
    ConversationTile second(ticker);
    for (ConversationTile* tile : {&first, &second}) {
        tile->setInputs(inputsFor(taskRecord(u"c1"_s, u"Task"_s, startMs)));
        place(*tile, 300);
    }
    first.hide();
    // One tile still shown keeps the ticker running, and that tile still updates its age.
    EXPECT_TRUE(ticker.isRunning());
    clock.advance(minuteMs);
    EXPECT_EQ(second.content().ageLabel, u"1m"_s);
    second.hide();
    EXPECT_FALSE(ticker.isRunning());
    // With no tile shown, the ticker leaves no timer behind on the manual clock.
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST_F(ConversationTileTest, ANewAgeRemeasuresOnlyATileWhoseTitleMatchDependsOnIt)
{
    // "just now" is wider than "1m": at some width a match that hides behind the ellipsis
    // beside the first shows beside the second, and the tile gets lower.
    const ConversationListOrderRecord record = taskRecord(u"c1"_s, words(12), startMs);
    findInCard(quickSearch, record, u"word11"_s);
    const QList<TextMatchHighlight> matches = titleMatches(quickSearch, record.id);
    // A copy of the metrics whose clock is one minute ahead, so it measures the title row beside
    // "1m" instead of "just now".
    ConversationTileLayoutMetrics later = metricsWith(true);
    test::ManualClock laterClock(startMs + minuteMs);
    later.clock = &laterClock;
    const ConversationTileLayoutMetrics now = metricsWith(true);
    // The widest width at which the narrower "1m" leaves word11 in sight while "just now" hides
    // it, so the tile measures taller now than a minute later.
    const int width = firstWidth(800, 100, [&](int w) {
        return now.tileExtentFor(record, matches, false, false, w) >
               later.tileExtentFor(record, matches, false, false, w);
    });
    ASSERT_GT(width, 0);

    ConversationTileInputs matched = inputsFor(record);
    matched.titleHighlights = matches;
    ConversationTile tile(ticker);
    tile.setInputs(matched);
    place(tile, width);
    // The same record without highlights: its height cannot depend on the age's width, so a new
    // age must not remeasure it.
    ConversationTile unmatched(ticker);
    unmatched.setInputs(inputsFor(record));
    place(unmatched, width);
    // The spies are attached after placing, so they count only what the clock advance causes.
    QSignalSpy remeasured(&tile, &ConversationTile::extentChanged);
    QSignalSpy unmatchedRemeasured(&unmatched, &ConversationTile::extentChanged);
    const qreal before = tile.pieceLayout().height;

    clock.advance(minuteMs);
    // Exactly one extentChanged, carrying the task id, for the tile whose match depends on the
    // age.
    ASSERT_EQ(remeasured.size(), 1);
    EXPECT_EQ(remeasured.first().first().toString(), u"c1"_s);
    EXPECT_LT(tile.pieceLayout().height, before);
    EXPECT_NEAR(tile.pieceLayout().height,
                tile.inputs().metrics.tileExtentFor(record, quickSearch, false, false, width),
                1e-6);
    // The unmatched tile updates its label without announcing a new extent.
    EXPECT_TRUE(unmatchedRemeasured.isEmpty());
    EXPECT_EQ(unmatched.content().ageLabel, u"1m"_s);
}

TEST_F(ConversationTileTest, ShowsHoverSelectedAndPressedLooks)
{
    const ConversationListOrderRecord record = taskRecord(u"c1"_s, u"Task"_s, startMs);
    ConversationTile tile(ticker);
    tile.setInputs(inputsFor(record));
    place(tile, 300);
    // Advances a full look duration so that any running look animation has finished before the
    // look is read.
    const auto settled = [&] {
        clock.advance(ConversationTile::lookDurationMs);
        return tile.shownLook();
    };
    // At rest the tile uses the theme's base surface and card outline.
    const ConversationTileSurfaceLook rest = tile.shownLook();
    EXPECT_EQ(rest.fill, appBaseSurfaceColor(theme));
    EXPECT_EQ(rest.outline, appSurfaceCardOutlineColor(theme));

    QEnterEvent enter(QPointF(50, 10), QPointF(50, 10), QPointF(50, 10));
    QApplication::sendEvent(&tile, &enter);
    // Halfway through the animation, the fill lies strictly between the rest look and the hover
    // look.
    clock.advance(ConversationTile::lookDurationMs / 2);
    const quint32 halfway = tile.shownLook().fill;
    EXPECT_NE(halfway, rest.fill) << "the look moves over time";
    const ConversationTileSurfaceLook hovered = settled();
    EXPECT_NE(halfway, hovered.fill);
    // The settled hover fill is the midpoint (0.5) between the base surface and the strong
    // selection surface.
    EXPECT_EQ(hovered.fill,
              argb::lerp(appBaseSurfaceColor(theme), appStrongSelectionSurface(theme), 0.5));
    EXPECT_EQ(hovered.shadows, appPrimaryHoverShadows(theme));

    // The press lands inside the tile at (150, 20) and is reported by isPressed().
    QTest::mousePress(&tile, Qt::LeftButton, {}, QPoint(150, 20));
    EXPECT_TRUE(tile.isPressed());
    const ConversationTileSurfaceLook pressed = settled();
    EXPECT_NE(pressed.fill, hovered.fill);
    QTest::mouseRelease(&tile, Qt::LeftButton, {}, QPoint(150, 20));
    // Releasing returns the tile to exactly the hover look.
    EXPECT_EQ(settled(), hovered);

    ConversationTileInputs selected = inputsFor(record);
    selected.isSelected = true;
    // Selection comes through the inputs, not from the press.
    tile.setInputs(selected);
    const ConversationTileSurfaceLook chosen = settled();
    EXPECT_EQ(chosen.fill, appStrongSelectionSurface(theme));
    EXPECT_EQ(chosen.outline, theme.colorScheme.primary);
    EXPECT_EQ(chosen.shadows, appPrimarySelectedShadows(theme));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&tile, &leave);
    EXPECT_EQ(settled(), chosen) << "selection outweighs the hover";

    // Another task shows its own look at once.
    tile.setInputs(inputsFor(taskRecord(u"c2"_s, u"Other"_s, startMs)));
    // Without any clock advance: switching tasks skips the animation, and the new task is not
    // hovered or selected.
    EXPECT_EQ(tile.shownLook(), rest);
}

TEST_F(ConversationTileTest, APressSelectsASecondaryPressAsksForTheMenuThePinUnpins)
{
    ConversationListOrderRecord record = taskRecord(u"c1"_s, u"Task"_s, startMs);
    record.pinned = true;
    // A line edit sits before the tile in the window, so focus starts outside the tile and Tab can
    // move it onto the tile.
    QWidget window;
    auto* field = new QLineEdit(&window);
    auto* tile = new ConversationTile(ticker, &window);
    tile->setInputs(inputsFor(record));
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(tile);
    window.resize(500, 120);
    window.show();
    // The window must be active for focus to land on, or move between, its widgets.
    QApplication::setActiveWindow(&window);
    field->setFocus();
    QSignalSpy selected(tile, &ConversationTile::selectRequested);
    QSignalSpy menu(tile, &ConversationTile::contextMenuRequested);
    QSignalSpy unpinned(tile, &ConversationTile::unpinRequested);
    const QPoint middle(tile->width() / 2, tile->height() / 2);

    // A left click in the middle selects the task and reports its id.
    QTest::mouseClick(tile, Qt::LeftButton, {}, middle);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().first().toString(), u"c1"_s);
    EXPECT_TRUE(field->hasFocus()) << "a click never takes the focus";

    // The secondary press asks for the menu, with the global position of the press as the second
    // argument.
    QTest::mousePress(tile, Qt::RightButton, {}, middle);
    QTest::mouseRelease(tile, Qt::RightButton, {}, middle);
    ASSERT_EQ(menu.size(), 1);
    EXPECT_EQ(menu.first().at(1).toPoint(), tile->mapToGlobal(middle));
    EXPECT_EQ(selected.size(), 1) << "the menu opens without selecting the task";
    // The context-menu request the window system sends after the press opens nothing more.
    QContextMenuEvent mouseMenu(QContextMenuEvent::Mouse, middle, tile->mapToGlobal(middle));
    // A mouse-origin context menu event after the right press must not open a second menu.
    QApplication::sendEvent(tile, &mouseMenu);
    EXPECT_EQ(menu.size(), 1);

    ConversationPinButton* pin = tile->pinButton();
    // The pin button unpins without also selecting the task.
    QTest::mouseClick(pin, Qt::LeftButton, {}, pin->rect().center());
    EXPECT_EQ(unpinned.size(), 1);
    EXPECT_EQ(unpinned.first().first().toString(), u"c1"_s);
    EXPECT_EQ(selected.size(), 1);

    // Outside the rounded corner nothing happens.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(selected.size(), 1);

    // From the keyboard: Tab reaches the tile, Return selects, the menu key opens the menu.
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_TRUE(tile->hasFocus());
    // Return on the focused tile selects, giving the second selection.
    QTest::keyClick(tile, Qt::Key_Return);
    EXPECT_EQ(selected.size(), 2);
    // A keyboard-origin context menu event, unlike the mouse one above, does open the menu.
    QContextMenuEvent keyMenu(QContextMenuEvent::Keyboard, QPoint(0, 0),
                              tile->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(tile, &keyMenu);
    EXPECT_EQ(menu.size(), 2);
}

TEST_F(ConversationTileTest, ScreenReadersSeeAListItemWithPressAndMenuActions)
{
    ConversationTileInputs inputs = inputsFor(taskRecord(u"c1"_s, u"Fix login"_s, startMs));
    inputs.isSelected = true;
    ConversationTile tile(ticker);
    tile.setInputs(inputs);
    place(tile, 300);
    // The tile exposes itself as a list item named by its title, with selection in its state.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&tile);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::ListItem);
    EXPECT_EQ(accessible->text(QAccessible::Name), u"Fix login"_s);
    EXPECT_TRUE(accessible->state().selected);
    inputs.isSelected = false;
    // The same interface reflects the new selection at once after new inputs.
    tile.setInputs(inputs);
    EXPECT_FALSE(accessible->state().selected);

    QAccessibleActionInterface* actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    QSignalSpy selected(&tile, &ConversationTile::selectRequested);
    QSignalSpy menu(&tile, &ConversationTile::contextMenuRequested);
    // The press action selects and the show-menu action asks for the menu, as a click and a
    // secondary press do.
    actions->doAction(QAccessibleActionInterface::pressAction());
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(selected.size(), 1);
    EXPECT_EQ(menu.size(), 1);
}

// A tile over a real library, following its task's summary.
class ConversationTileLibraryTest : public test::RepositoryTest
{
protected:
    // The ticker and the repository share the clock, database and id generator of the repository
    // fixture. The library holds project p1, whose name is markup, and two tasks: c1, executing
    // with markup text and 2 open prompts, and plain c2.
    ConversationTileLibraryTest()
        : ticker(clock)
        , conversations(*database, idGenerator, clock)
    {
        addProject(u"p1"_s, projectName);
        ConversationsCompanion task;
        task.title = hostileTitle;
        task.derivedTitle = hostileTitle;
        task.previewText = hostilePreview;
        task.openDialogCount = 2;
        task.status = DialogStatus::executing;
        addTask(u"c1"_s, u"p1"_s, task);
        addTask(u"c2"_s, u"p1"_s);
        // Records every id a tile asks to watch before delegating to the repository, so tests can
        // tell when a tile starts a new watch.
        watch = [this](const QString& id) {
            watchedIds.append(id);
            return conversations.watchConversationSummaryById(id);
        };
    }

    ConversationTileInputs inputsFor(const QString& id, const QString& title) const
    {
        ConversationTileInputs inputs;
        // The record carries markup in its conflict device, an executing status, a preview, and
        // both descriptions and the project badge on, so every text piece is laid out.
        inputs.record = taskRecord(id, title, 1);
        inputs.record.status = DialogStatus::executing;
        inputs.record.previewText = u"preview"_s;
        inputs.record.conflictGroupId = u"g"_s;
        inputs.record.conflictSourceDeviceName = hostileDevice;
        inputs.projectName = u"Unknown project"_s;
        inputs.showDescriptions = true;
        inputs.showProjectBadge = true;
        inputs.theme = AppThemeCatalog::of(AppThemeId::neon).theme;
        inputs.metrics = ConversationTileLayoutMetrics::fromTheme(inputs.theme, true, &clock);
        return inputs;
    }

    // Strings holding HTML markup, which a rich-text renderer would interpret; the tile must show
    // them character for character.
    const QString hostileTitle = u"<img src=\"file:///etc/passwd\"><b>x</b>"_s;
    const QString hostilePreview = u"<a href=\"https://example.com\">click</a> &amp; more"_s;
    const QString hostileDevice = u"<i>Laptop</i>"_s;
    const QString projectName = u"<font color=red>Work</font>"_s;
    ConversationTileTicker ticker;
    ConversationRepository conversations;
    QStringList watchedIds;
    ConversationSummaryWatchFactory watch;
};

TEST_F(ConversationTileLibraryTest, ShowsTextFromTheLibraryAsWritten)
{
    ConversationTile tile(ticker);
    // Passing the watch factory makes the tile follow c1's summary from the library.
    tile.setInputs(inputsFor(u"c1"_s, hostileTitle), watch);
    // At 900 px the title fits whole.
    tile.resize(900, tile.heightForWidth(900));
    tile.show();
    const ConversationTilePainter& painted = tile.piecePainter();
    EXPECT_EQ(painted.title().shownText(), hostileTitle);
    ASSERT_TRUE(painted.preview());
    EXPECT_EQ(painted.preview()->shownText(), hostilePreview);
    ASSERT_TRUE(painted.conflictLabel());
    // The conflict label is its fixed prefix followed by the device name exactly as stored.
    EXPECT_EQ(painted.conflictLabel()->shownText(), u"Conflict copy from "_s + hostileDevice);
    ASSERT_TRUE(painted.projectBadge());
    EXPECT_EQ(painted.projectBadge()->shownText(), projectName);
    // No QLabel children: every piece is painted by the tile's painter.
    EXPECT_TRUE(tile.findChildren<QLabel*>().isEmpty());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&tile)->text(QAccessible::Name), hostileTitle);
    EXPECT_TRUE(tile.toolTipAt(tile.pieceLayout().title.center().toPoint()).isEmpty())
        << "a title shown whole needs no hint";

    // Cut off, the title offers its full text, spelt out as written.
    tile.resize(140, tile.heightForWidth(140));
    // At 140 px the title is cut, so pointing at it yields a tip.
    const QPoint onTitle = tile.pieceLayout().title.center().toPoint();
    const QString tip = tile.toolTipAt(onTitle);
    ASSERT_FALSE(tip.isEmpty());
    // The tip string need not equal the title, but the text test::shownToolTip reports for it must
    // be the title exactly.
    EXPECT_EQ(test::shownToolTip(tip), hostileTitle);
    QHelpEvent help(QEvent::ToolTip, onTitle, tile.mapToGlobal(onTitle));
    // A real tool-tip help event shows the same tip that toolTipAt returned.
    QApplication::sendEvent(&tile, &help);
    EXPECT_EQ(QToolTip::text(), tip);
    QToolTip::hideText();
    // Only the cut title offers a hint; the preview gives none.
    EXPECT_TRUE(tile.toolTipAt(tile.pieceLayout().preview.center().toPoint()).isEmpty());
}

TEST_F(ConversationTileLibraryTest, FollowsTheSummaryOfItsTask)
{
    ConversationTile tile(ticker);
    tile.setInputs(inputsFor(u"c1"_s, hostileTitle), watch);
    tile.resize(300, tile.heightForWidth(300));
    tile.show();
    // The summary's values replace the inputs': 2 open prompts, the library's project name and the
    // open indicator for an executing task.
    EXPECT_EQ(tile.content().openBadgeLabel(), u"2 open"_s);
    EXPECT_EQ(tile.content().projectName, projectName) << "the summary's name wins";
    EXPECT_TRUE(tile.content().showsOpenIndicator);

    ConversationsCompanion change;
    change.openDialogCount = 3;
    // Changing the row in the library; settle() lets the watch deliver the new summary.
    ConversationsTable::update(db(), change, u"id = ?"_s, u"c1"_s);
    settle();
    EXPECT_EQ(tile.content().openBadgeLabel(), u"3 open"_s);

    // New inputs for the same task keep the summary it follows.
    ConversationTileInputs selected = inputsFor(u"c1"_s, hostileTitle);
    selected.isSelected = true;
    tile.setInputs(selected, watch);
    // The factory was called only once: new inputs for the same id reuse the existing watch.
    EXPECT_EQ(watchedIds, QStringList{u"c1"_s});
    EXPECT_EQ(tile.content().openBadgeLabel(), u"3 open"_s);

    // The task gone while the list still shows it: the record's data, no open prompts, and
    // the list's project name.
    ConversationsTable::deleteWhere(db(), u"id = ?"_s, u"c1"_s);
    // After the row is deleted and the change has arrived, the tile drops its summary and falls
    // back on the record.
    settle();
    EXPECT_FALSE(tile.summary());
    EXPECT_EQ(tile.content().title, hostileTitle);
    EXPECT_EQ(tile.content().openDialogCount, 0);
    EXPECT_FALSE(tile.content().showsOpenIndicator);
    EXPECT_EQ(tile.content().projectName, u"Unknown project"_s);
    EXPECT_TRUE(tile.content().preview.isEmpty());
    // The preview box stays reserved although its text is empty, as it does before a summary first
    // arrives.
    EXPECT_TRUE(tile.content().showsPreview);

    // Another task: its own summary.
    tile.setInputs(inputsFor(u"c2"_s, u"Second"_s), watch);
    // A different id starts a second watch, and the tile is renamed after the new task.
    EXPECT_EQ(watchedIds, (QStringList{u"c1"_s, u"c2"_s}));
    EXPECT_EQ(tile.objectName(), u"conversation-tile-c2"_s);
    EXPECT_EQ(tile.content().projectName, projectName);
}

} // namespace
} // namespace vellora
