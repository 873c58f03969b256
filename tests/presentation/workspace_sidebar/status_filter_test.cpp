/*
 * Checks the sidebar's task-status filter at three levels. The pure rules come first: which
 * shortcut chips count as active for a filter, the tooltip text, and the geometry that places the
 * menu and wraps chips into rows. Next comes the picker widget in a shown window, opened by a
 * click or through the controller. Each choice is reported through `filterChanged`. Chips close
 * the menu while status rows keep it open, and Escape, the opening chord or a press outside also
 * close it. Last, a recording host checks how the controller routes toggles between attached
 * pickers and holds an open request while none is attached.
 */
#include "core/dialog_status.h"
#include "presentation/screens/workspace_sidebar/status_filter_menu.h"
#include "presentation/screens/workspace_sidebar/status_filter_menu_geometry.h"
#include "presentation/screens/workspace_sidebar/status_filter_picker.h"
#include "presentation/screens/workspace_sidebar/status_filter_picker_controller.h"
#include "presentation/screens/workspace_sidebar/status_filter_shortcut.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/anchored_dropdown_menu.h"

#include "support/future_wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

ConversationStatusFilter filterOf(const QStringList& statuses)
{
    return ConversationStatusFilter::selected(statuses);
}

// completedOnly is DONE plus REJECTED, and inProgressOnly is DRAFT, OPEN and EXECUTING; later
// cases reuse both.
const ConversationStatusFilter everyStatus = ConversationStatusFilter::all();
const ConversationStatusFilter completedOnly =
    filterOf({DialogStatus::done, DialogStatus::rejected});
const ConversationStatusFilter inProgressOnly =
    filterOf({DialogStatus::draft, DialogStatus::open, DialogStatus::executing});

// Only the catalog theme is set; text scale and the other look fields keep their defaults unless a
// test changes them.
StatusFilterMenuLook lookOf(AppThemeId theme)
{
    return {.theme = AppThemeCatalog::of(theme).theme};
}

TEST(StatusFilterShortcutTest, AChipIsActiveExactlyWhenTheFilterSelectsItsStatuses)
{
    struct Case
    {
        ConversationStatusFilter filter;
        QStringList activeKeys;
    };
    // A chip is active only on an exact match. DRAFT+OPEN is a subset of In progress and the
    // four-status filter is a superset of it, so neither lights any chip. A single status lights
    // only its own chip.
    const Case cases[] = {
        {everyStatus, {u"all"_s}},
        {inProgressOnly, {u"in-progress"_s}},
        {filterOf({DialogStatus::draft, DialogStatus::open}), {}},
        {filterOf({DialogStatus::draft, DialogStatus::open, DialogStatus::executing,
                   DialogStatus::done}),
         {}},
        {completedOnly, {u"completed"_s}},
        {filterOf({DialogStatus::executing}), {u"executing"_s}},
        {filterOf({DialogStatus::rejected}), {u"rejected"_s}},
    };
    for (const Case& c : cases) {
        QStringList active;
        for (const ConversationStatusFilterShortcut& shortcut :
             ConversationStatusFilterShortcut::options()) {
            if (shortcut.isActive(c.filter))
                active.append(shortcut.key);
        }
        EXPECT_EQ(active, c.activeKeys) << c.filter.statuses().join(u',').toStdString();
    }
}

TEST(StatusFilterShortcutTest, TheToolTipNamesTheSelectedStatusesOnlyWhileFiltering)
{
    // The names follow the status order, not the order given: DONE and OPEN are listed as "OPEN,
    // DONE".
    const std::pair<ConversationStatusFilter, QString> cases[] = {
        {everyStatus, u"Filter by task status"_s},
        {filterOf({DialogStatus::done, DialogStatus::open}),
         u"Filter by task status (OPEN, DONE)"_s},
        {filterOf({DialogStatus::rejected}), u"Filter by task status (REJECTED)"_s},
    };
    for (const auto& [filter, tip] : cases)
        EXPECT_EQ(conversationStatusFilterToolTip(filter), tip);
}

TEST(StatusFilterMenuGeometryTest, TheMenuOpensBelowElseAboveElseAsLowAsItFits)
{
    struct Case
    {
        const char* name;
        QSize window;
        QRect anchor;
        int height;
        QRect expected;
    };
    // The expected rects show a 220-wide menu right-aligned to the anchor's edge, 4 below or above
    // it, and kept 8 from the window edges. In the first case 300+40-220 gives x 120 and 100+36+4
    // gives y 140. Near the bottom, 600-4-300 gives 296. When neither side fits, 400-8-300 gives
    // 92. The last case fits exactly: 140+300 equals 448-8.
    const Case cases[] = {
        {"below, right edges aligned", {900, 700}, {300, 100, 40, 36}, 300, {120, 140, 220, 300}},
        {"above near the bottom", {900, 700}, {300, 600, 40, 36}, 300, {120, 296, 220, 300}},
        {"lowest when neither fits", {900, 400}, {300, 150, 40, 36}, 300, {120, 92, 220, 300}},
        {"at 8 from the left edge", {900, 700}, {10, 100, 40, 36}, 300, {8, 140, 220, 300}},
        {"at 8 from the right edge", {300, 700}, {250, 100, 48, 36}, 300, {72, 140, 220, 300}},
        {"below when it just fits", {900, 448}, {300, 100, 40, 36}, 300, {120, 140, 220, 300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusFilterMenuGeometry::place(c.window, c.anchor, c.height), c.expected)
            << c.name;
}

TEST(StatusFilterMenuGeometryTest, ChipsWrapWhenTheRowWouldPassItsWidth)
{
    struct Case
    {
        std::vector<int> widths;
        int rows;
    };
    // 95+95 fits one row but 95+96 wraps. A chip wider than the row still takes a row of its own,
    // as 200 then 10 makes two rows. Six 40s need two rows.
    const Case cases[] = {
        {{196}, 1}, {{95, 95}, 1}, {{95, 96}, 2}, {{200, 10}, 2}, {{40, 40, 40, 40, 40, 40}, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StatusFilterMenuGeometry::chipRowCount(c.widths), c.rows);
        // Section height is 16 plus each row's height plus 6 between rows. Two rows of 20 give
        // 16+40+6=62.
        EXPECT_EQ(StatusFilterMenuGeometry::shortcutSectionHeight(c.widths, 20),
                  16 + c.rows * 20 + (c.rows - 1) * 6);
    }
}

TEST(StatusFilterMenuTest, TheEstimatedSectionHeightIsTheLaidOutOne)
{
    // The active chip is drawn in bold: measured at the regular weight it may be narrower than
    // drawn, and the menu one row taller than placed.
    const ConversationStatusFilter filters[] = {
        everyStatus,
        inProgressOnly,
        completedOnly,
        filterOf({DialogStatus::draft}),
        filterOf({DialogStatus::open}),
        filterOf({DialogStatus::executing}),
        filterOf({DialogStatus::done}),
        filterOf({DialogStatus::rejected}),
        filterOf({DialogStatus::open, DialogStatus::done}),
    };
    for (const AppThemeId theme : {AppThemeId::lumen, AppThemeId::vibing}) {
        for (const qreal textScale : {1.0, 1.3, 2.0}) {
            StatusFilterMenuLook look = lookOf(theme);
            look.textScale = textScale;
            for (const ConversationStatusFilter& filter : filters) {
                ConversationStatusFilterMenu menu(filter, look, false);
                // The estimate comes from the font, look and filter without a layout, yet it must
                // match the laid-out section for every filter, both themes and three text scales.
                // Any filter whose bold chip wraps differently would show up here.
                EXPECT_EQ(ConversationStatusFilterMenu::estimatedShortcutSectionHeight(
                              menu.font(), look, filter),
                          menu.shortcutSectionHeight())
                    << "scale " << textScale << ", " << filter.statuses().join(u',').toStdString();
            }
        }
    }
}

// A shown window and a status filter picker in it, whose changes are recorded and stored back
// as its owner would.
class StatusFilterPickerTest : public ::testing::Test
{
public:
    // A real exposed window is needed because the tests rely on focus, mouse clicks and child
    // geometry.
    StatusFilterPickerTest()
    {
        window.resize(900, 700);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The picker is 64x36 at the given point and attached to the shared controller. Each reported
    // filter is recorded and then stored back, so the picker shows what its owner would give it.
    ConversationStatusFilterPicker* addPicker(const ConversationStatusFilter& filter,
                                              QPoint at = QPoint(600, 60))
    {
        picker =
            new ConversationStatusFilterPicker(ConversationStatusFilterPicker::Style::quickAction,
                                               filter, lookOf(AppThemeId::lumen), &window);
        picker->setGeometry(QRect(at, QSize(64, 36)));
        picker->setController(&controller);
        QObject::connect(picker, &ConversationStatusFilterPicker::filterChanged, &window,
                         [this](const ConversationStatusFilter& changed) {
                             reported.push_back(changed);
                             picker->setFilter(changed);
                         });
        picker->show();
        test::drainEvents();
        return picker;
    }
    // Null whenever no menu is open; several tests use that to check closing.
    AnchoredDropdownSurface* layer() const { return window.findChild<AnchoredDropdownSurface*>(); }
    // Menu buttons are found by object name: chips use the shortcut prefix and rows use the item
    // prefix, each followed by the key or status.
    QAbstractButton* option(const QString& key) const
    {
        return window.findChild<QAbstractButton*>(key);
    }
    QAbstractButton* chip(const QString& key) const
    {
        return option(ConversationStatusFilterMenu::shortcutKeyPrefix + key);
    }
    QAbstractButton* row(const QString& status) const
    {
        return option(ConversationStatusFilterMenu::itemKeyPrefix + status);
    }
    void openByClick() const
    {
        QTest::mouseClick(picker, Qt::LeftButton);
        test::drainEvents();
    }
    void tap(QAbstractButton* button) const
    {
        // A missing button fails the test here rather than crashing on the click.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        test::drainEvents();
    }

    QWidget window;
    ConversationStatusFilterPickerController controller;
    ConversationStatusFilterPicker* picker = nullptr;
    std::vector<ConversationStatusFilter> reported;
};

TEST_F(StatusFilterPickerTest, TheMenuShowsTheChipsAndStatusRowsOfTheFilter)
{
    addPicker(completedOnly);
    // While filtering, the tooltip names DONE and REJECTED in status order.
    EXPECT_EQ(picker->toolTip(), u"Filter by task status (DONE, REJECTED)"_s);
    openByClick();
    ASSERT_NE(layer(), nullptr);
    EXPECT_EQ(layer()->accessibleName(), u"Task status filter menu"_s);
    EXPECT_TRUE(picker->isFilterMenuOpen());
    QStringList chips;
    for (const QString& key : {u"all"_s, u"in-progress"_s, u"completed"_s, u"draft"_s, u"open"_s,
                               u"executing"_s, u"done"_s, u"rejected"_s}) {
        ASSERT_NE(chip(key), nullptr) << key.toStdString();
        // A trailing "*" marks a checked chip, so one list comparison covers both labels and check
        // states.
        chips.append(chip(key)->text() + (chip(key)->isChecked() ? u"*"_s : QString()));
    }
    EXPECT_EQ(chips, (QStringList{u"All"_s, u"In progress"_s, u"Completed*"_s, u"Draft"_s,
                                  u"Open"_s, u"Executing"_s, u"Done"_s, u"Rejected"_s}));
    QStringList rows;
    for (const QString& status : DialogStatus::all()) {
        ASSERT_NE(row(status), nullptr);
        // Each row spans the full 220 menu width.
        EXPECT_EQ(row(status)->size(), QSize(220, 36));
        rows.append(row(status)->text() + (row(status)->isChecked() ? u"*"_s : QString()));
    }
    EXPECT_EQ(rows,
              (QStringList{u"DRAFT"_s, u"OPEN"_s, u"EXECUTING"_s, u"DONE*"_s, u"REJECTED*"_s}));
}

// In each step, the menu is reopened if the last choice closed it, the record is cleared, one
// option is tapped, and then the number of reports and the menu's open state are checked.
// Unticking the only status, or picking All when all are already selected, reports nothing. The
// All chip still closes the menu in that case.
TEST_F(StatusFilterPickerTest, ChoicesReportEachChangeOnceAndQuickChoicesClose)
{
    struct PickStep
    {
        const char* name;
        std::function<QAbstractButton*(StatusFilterPickerTest&)> option;
        std::optional<ConversationStatusFilter> reported;
        bool menuOpen;
    };
    struct Case
    {
        const char* name;
        ConversationStatusFilter start;
        std::vector<PickStep> steps;
    };
    const auto chipOf = [](const QString& key) {
        return [key](StatusFilterPickerTest& t) {
            return t.chip(key);
        };
    };
    const auto rowOf = [](const QString& status) {
        return [status](StatusFilterPickerTest& t) {
            return t.row(status);
        };
    };
    const Case cases[] = {
        {"Completed, then OPEN ticked in the reopened menu",
         everyStatus,
         {{"Completed", chipOf(u"completed"_s), completedOnly, false},
          {"OPEN", rowOf(DialogStatus::open),
           filterOf({DialogStatus::open, DialogStatus::done, DialogStatus::rejected}), true}}},
        {"unticking the only status",
         filterOf({DialogStatus::done}),
         {{"DONE", rowOf(DialogStatus::done), std::nullopt, true}}},
        {"All while all are selected",
         everyStatus,
         {{"All", chipOf(u"all"_s), std::nullopt, false}}},
        {"a status chip",
         inProgressOnly,
         {{"Executing", chipOf(u"executing"_s), filterOf({DialogStatus::executing}), false}}},
        {"unticking one of several",
         inProgressOnly,
         {{"DRAFT", rowOf(DialogStatus::draft),
           filterOf({DialogStatus::open, DialogStatus::executing}), true},
          {"In progress again", chipOf(u"in-progress"_s), inProgressOnly, false}}},
    };
    for (const Case& c : cases) {
        addPicker(c.start);
        for (const PickStep& step : c.steps) {
            if (!picker->isFilterMenuOpen())
                openByClick();
            reported.clear();
            tap(step.option(*this));
            const std::vector<ConversationStatusFilter> expected =
                step.reported ? std::vector{*step.reported}
                              : std::vector<ConversationStatusFilter>{};
            EXPECT_EQ(reported, expected) << c.name << ", " << step.name;
            EXPECT_EQ(picker->isFilterMenuOpen(), step.menuOpen) << c.name << ", " << step.name;
            EXPECT_EQ(layer() != nullptr, step.menuOpen) << c.name << ", " << step.name;
        }
        // Closing and deleting the picker before draining leaves no layer or picker for the next
        // case to find.
        picker->dismissFilterMenu();
        delete picker;
        test::drainEvents();
    }
}

TEST_F(StatusFilterPickerTest, TheWorkingCopyDoesNotFollowTheOwnersLaterFilter)
{
    addPicker(everyStatus);
    openByClick();
    // The menu keeps the filter it opened with, so All stays checked. Unticking DRAFT is applied
    // to that all-status copy and reports every other status.
    picker->setFilter(completedOnly);
    EXPECT_TRUE(chip(u"all"_s)->isChecked());
    tap(row(DialogStatus::draft));
    EXPECT_EQ(reported, std::vector{filterOf({DialogStatus::open, DialogStatus::executing,
                                              DialogStatus::done, DialogStatus::rejected})});
}

TEST_F(StatusFilterPickerTest, KeysMoveOverChipsThenRowsAndTheOpeningChordCloses)
{
    struct Case
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Control+1 and Meta+1 are the opening chords; each closes the open menu just like Escape.
    const Case closing[] = {
        {"Escape", Qt::Key_Escape, {}},
        {"Control+1", Qt::Key_1, Qt::ControlModifier},
        {"Meta+1", Qt::Key_1, Qt::MetaModifier},
    };
    addPicker(everyStatus);
    for (const Case& c : closing) {
        controller.toggleMenu();
        test::drainEvents();
        ASSERT_TRUE(picker->isFilterMenuOpen()) << c.name;
        EXPECT_TRUE(chip(u"all"_s)->hasFocus()) << c.name << ": the keyboard opens on All";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        EXPECT_TRUE(chip(u"all"_s)->hasFocus()) << c.name << ": no step before the first";
        // Starting on All, seven Downs cross the other chips to REJECTED and the eighth moves to
        // the DRAFT row. Up then returns to the last chip.
        for (int step = 0; step < 8; ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_TRUE(row(DialogStatus::draft)->hasFocus()) << c.name << ": rows after chips";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        EXPECT_TRUE(chip(u"rejected"_s)->hasFocus()) << c.name;
        QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
        test::drainEvents();
        EXPECT_FALSE(picker->isFilterMenuOpen()) << c.name;
        EXPECT_EQ(layer(), nullptr) << c.name;
        // Closing by key never reports a filter.
        EXPECT_TRUE(reported.empty()) << c.name;
    }
}

TEST_F(StatusFilterPickerTest, EnterOnAFocusedRowTicksItAndAPressOutsideCloses)
{
    addPicker(everyStatus);
    controller.toggleMenu();
    test::drainEvents();
    // Eight Downs reach the DRAFT row and the ninth reaches OPEN. Return then unticks OPEN from
    // the all-status filter.
    for (int step = 0; step < 9; ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_TRUE(row(DialogStatus::open)->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(reported, std::vector{filterOf({DialogStatus::draft, DialogStatus::executing,
                                              DialogStatus::done, DialogStatus::rejected})});
    // The point (5,5) of the layer lies outside the right-aligned card, so the press counts as
    // outside and closes the menu.
    QTest::mouseClick(layer(), Qt::LeftButton, {}, QPoint(5, 5));
    test::drainEvents();
    EXPECT_FALSE(picker->isFilterMenuOpen());
}

TEST_F(StatusFilterPickerTest, NearTheBottomTheMenuOpensAboveWithEveryRowInTheWindow)
{
    struct Case
    {
        const char* name;
        QSize window;
        QPoint picker;
        bool above;
    };
    // With the window 420 high and the picker at y 200, neither side fits, so the menu sits as low
    // as it can rather than above.
    const Case cases[] = {
        {"room below", {900, 700}, {600, 60}, false},
        {"near the bottom", {900, 700}, {600, 640}, true},
        {"room on neither side", {900, 420}, {600, 200}, false},
    };
    for (const Case& c : cases) {
        window.resize(c.window);
        test::drainEvents();
        addPicker(completedOnly, c.picker);
        openByClick();
        ASSERT_NE(layer(), nullptr) << c.name;
        const QRect card = layer()->surface()->geometry();
        auto* menu = layer()->findChild<ConversationStatusFilterMenu*>();
        // The card's height equals the menu's laid-out height, and its right edge matches the
        // picker's.
        EXPECT_EQ(card.height(), menu->menuHeight()) << c.name << ": placed by its laid-out height";
        EXPECT_EQ(card.right(), picker->geometry().right()) << c.name;
        EXPECT_EQ(card.bottom() < picker->y(), c.above) << c.name;
        const QRect rejected(row(DialogStatus::rejected)->mapTo(&window, QPoint(0, 0)),
                             row(DialogStatus::rejected)->size());
        // Even when placed above or pushed up, the last row stays at least 8 from the window
        // bottom.
        EXPECT_LE(rejected.bottom(), c.window.height() - 8) << c.name << ": REJECTED is shown";
        picker->dismissFilterMenu();
        delete picker;
        test::drainEvents();
    }
}

// Records what the handle asks of a picker.
class RecordingStatusMenuHost final : public StatusFilterMenuHost
{
public:
    bool isFilterMenuOpen() const override { return open; }
    void showFilterMenu(bool focusFirstOption) override
    {
        calls.append(focusFirstOption ? u"show focused"_s : u"show"_s);
        open = true;
    }
    void dismissFilterMenu() override
    {
        calls.append(u"dismiss"_s);
        open = false;
    }

    bool open = false;
    QStringList calls;
};

TEST(StatusFilterPickerControllerTest, TogglesOpenCloseAndWaitForAPicker)
{
    enum class Op
    {
        toggle,
        attachFirst,
        attachSecond,
        detachFirst,
        detachSecond,
    };
    struct Case
    {
        const char* name;
        std::vector<Op> ops;
        QStringList firstCalls;
        QStringList secondCalls;
        bool pending;
    };
    using enum Op;
    // Two toggles while detached cancel each other. One toggle waits and then opens the first
    // picker to attach. Attaching a second picker replaces the first, so detaching the first
    // afterwards changes nothing. A request made while detached goes to whichever picker attaches
    // next.
    const Case cases[] = {
        {"twice while detached leaves nothing pending",
         {toggle, toggle, attachFirst},
         {},
         {},
         false},
        {"once, then a picker attaches", {toggle, attachFirst}, {u"show focused"_s}, {}, false},
        {"attached: opens, then closes",
         {attachFirst, toggle, toggle},
         {u"show focused"_s, u"dismiss"_s},
         {},
         false},
        {"a picker that went no longer hears", {attachFirst, detachFirst, toggle}, {}, {}, true},
        {"only the attached picker detaches",
         {attachFirst, attachSecond, detachFirst, toggle},
         {},
         {u"show focused"_s},
         false},
        {"detached before the toggle, pending for the next",
         {attachFirst, detachFirst, toggle, attachSecond},
         {},
         {u"show focused"_s},
         false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh controller and hosts, so no pending request or attachment carries
        // over.
        ConversationStatusFilterPickerController controller;
        RecordingStatusMenuHost first;
        RecordingStatusMenuHost second;
        for (const Op op : c.ops) {
            switch (op) {
            case toggle:
                controller.toggleMenu();
                break;
            case attachFirst:
                controller.attach(first);
                break;
            case attachSecond:
                controller.attach(second);
                break;
            case detachFirst:
                controller.detach(first);
                break;
            case detachSecond:
                controller.detach(second);
                break;
            }
        }
        EXPECT_EQ(first.calls, c.firstCalls) << c.name;
        EXPECT_EQ(second.calls, c.secondCalls) << c.name;
        EXPECT_EQ(controller.hasPendingOpen(), c.pending) << c.name;
    }
}

TEST_F(StatusFilterPickerTest, AKeyboardRequestBeforeThePickerIsShownOpensItOnAll)
{
    controller.toggleMenu();
    // With no picker attached, the toggle is held as a pending open.
    EXPECT_TRUE(controller.hasPendingOpen());
    addPicker(inProgressOnly);
    test::drainEvents();
    // Attaching the new picker consumes the pending request and opens the menu with focus on All.
    // The In progress chip is checked because it matches the picker's filter.
    ASSERT_TRUE(picker->isFilterMenuOpen());
    EXPECT_FALSE(controller.hasPendingOpen());
    EXPECT_TRUE(chip(u"all"_s)->hasFocus());
    EXPECT_TRUE(chip(u"in-progress"_s)->isChecked());
    controller.toggleMenu();
    test::drainEvents();
    EXPECT_FALSE(picker->isFilterMenuOpen());
    EXPECT_TRUE(reported.empty());
    delete picker;
    // Deleting the picker detaches it, so the controller no longer holds a pointer to it.
    EXPECT_EQ(controller.attachedPicker(), nullptr) << "a picker that goes detaches";
}

} // namespace
} // namespace vellora
