// Key events on their way from the window to the workspace's shortcuts: the composer's
// override table, the screen's list for the keys its views leave, the global list first, the
// Control double tap, and no shortcut while something covers the screen.

#include "workspace_pane_fixture.h"

#include "presentation/shortcuts/control_shortcuts_overlay_controller.h"
#include "presentation/shortcuts/qt_shortcut_key_event.h"
#include "presentation/shortcuts/workspace_shortcut_router.h"
#include "presentation/widgets/anchored_dropdown_menu.h"
#include "presentation/widgets/composer_text_editor.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Every action of a callback record reports its own name; every predicate says yes.
class RecordingCallbacks
{
public:
    // Gives every main-view predicate a lambda that always says yes. Each action listed by
    // actionSlots gets a recorder, so a chord that reaches its command leaves exactly that
    // command's name in ran.
    MainViewShortcutCallbacks mainView()
    {
        MainViewShortcutCallbacks c;
        const auto yes = [] {
            return true;
        };
        c.canToggleDesktopLeftPane = yes;
        c.canUseMobileBackShortcut = yes;
        c.canUseConversationShortcuts = yes;
        c.canUsePromptShortcuts = yes;
        // The slots point into the local c, so they must be filled before c is returned. The copy
        // returned carries the recorders.
        for (const auto& [slot, name] : actionSlots(c))
            *slot = record(name);
        return c;
    }

    // The braces fill the struct's members by position. The third and sixth members record; the
    // other four get the always-true lambda. Reordering the struct's members would put a recorder
    // where a predicate was.
    GlobalViewShortcutCallbacks global()
    {
        const auto yes = [] {
            return true;
        };
        return {yes, yes, record(u"toggleNotepadMode"_s),
                yes, yes, record(u"toggleTaskBarPlacement"_s)};
    }

    // Names of the commands that ran, in order. The tests clear it before each check, so one list
    // only ever holds what one chord set off.
    QStringList ran;

private:
    // Captures this, so a callback must not run after this object is gone. The fixture keeps this
    // object as a member, and TearDown resets the router before the members go.
    std::function<void()> record(const QString& name)
    {
        return [this, name] {
            ran.append(name);
        };
    }

    // Pairs each action member of the callback record with the name its recorder reports. A member
    // left out of this list never gets a recorder.
    static std::vector<std::pair<std::function<void()>*, QString>>
    actionSlots(MainViewShortcutCallbacks& c);
};

std::vector<std::pair<std::function<void()>*, QString>>
RecordingCallbacks::actionSlots(MainViewShortcutCallbacks& c)
{
    return {
        {&c.openQuickSearch, u"openQuickSearch"_s},
        {&c.navigateToPreviousConversation, u"navigateToPreviousConversation"_s},
        {&c.navigateToNextConversation, u"navigateToNextConversation"_s},
        {&c.openNewTask, u"openNewTask"_s},
        {&c.toggleProjectMenu, u"toggleProjectMenu"_s},
        {&c.selectPreviousProject, u"selectPreviousProject"_s},
        {&c.focusTaskSearch, u"focusTaskSearch"_s},
        {&c.toggleDesktopLeftPaneCollapsed, u"toggleDesktopLeftPaneCollapsed"_s},
        {&c.returnToMobileConversationList, u"returnToMobileConversationList"_s},
        {&c.openNavigationDrawer, u"openNavigationDrawer"_s},
        {&c.openTagSearch, u"openTagSearch"_s},
        {&c.selectConversationAbove, u"selectConversationAbove"_s},
        {&c.selectConversationBelow, u"selectConversationBelow"_s},
        {&c.openStatusFilterMenu, u"openStatusFilterMenu"_s},
        {&c.toggleStatusGrouping, u"toggleStatusGrouping"_s},
        {&c.togglePriorityGrouping, u"togglePriorityGrouping"_s},
        {&c.togglePriorityNumbers, u"togglePriorityNumbers"_s},
        {&c.openKanbanBoard, u"openKanbanBoard"_s},
        {&c.copyInitialSnippets, u"copyInitialSnippets"_s},
        {&c.openThemeMenu, u"openThemeMenu"_s},
        {&c.openBackgroundImageMenu, u"openBackgroundImageMenu"_s},
        {&c.toggleComposerExpanded, u"toggleComposerExpanded"_s},
        {&c.toggleComposerMinimized, u"toggleComposerMinimized"_s},
        {&c.startNewPrompt, u"startNewPrompt"_s},
        {&c.openConversationContextMenu, u"openConversationContextMenu"_s},
        {&c.togglePinConversation, u"togglePinConversation"_s},
        {&c.renameConversation, u"renameConversation"_s},
        {&c.openMarkAllPromptsOrChangeStatusMenu, u"openMarkAllPromptsOrChangeStatusMenu"_s},
        {&c.openChangeStatusMenu, u"openChangeStatusMenu"_s},
        {&c.openPriorityMenu, u"openPriorityMenu"_s},
        {&c.openConversationTaskNotes, u"openConversationTaskNotes"_s},
        {&c.copyPrimary, u"copyPrimary"_s},
        {&c.openCopyTargetMenu, u"openCopyTargetMenu"_s},
        {&c.openVersionHistory, u"openVersionHistory"_s},
        {&c.openTagEditor, u"openTagEditor"_s},
        {&c.openSnippetLibrary, u"openSnippetLibrary"_s},
        {&c.saveVersion, u"saveVersion"_s},
        {&c.attachFiles, u"attachFiles"_s},
        {&c.attachPhoto, u"attachPhoto"_s},
        {&c.openDialogReorderMenu, u"openDialogReorderMenu"_s},
    };
}

// The pane inside a screen whose router offers keys to a recording copy of the tables; a line
// edit beside the screen stands for focus the workspace does not own.
class WorkspaceShortcutRoutingTest : public test::WorkspacePaneFixture
{
protected:
    // The fixture's toast hook is not needed by these tests, so it does nothing.
    void toastShown(const QString&, PromptCopyToastTone) override {}

    void SetUp() override
    {
        // The same callbacks feed both the screen's bindings and the composer's override table, so
        // a command reached either way reports into the same list.
        const MainViewShortcutCallbacks callbacks = recorded.mainView();
        global = buildGlobalViewShortcutBindings(recorded.global());
        // mainView starts with the global bindings and then appends the main ones. The first test
        // relies on this order when it cuts off global.size() entries to get the main ones alone.
        mainView = global;
        for (WorkspaceShortcutBinding& binding : buildMainViewShortcutBindings(callbacks))
            mainView.push_back(std::move(binding));
        // Selects a conversation before the pane is shown, so the pane opens with one selected.
        editor->selectConversation(u"c1"_s);
        showPane({}, {900, 700}, [&](WorkspacePaneServices& services) {
            services.globalShortcutBindings = global;
            services.composerOverrideShortcutBindings =
                buildComposerOverrideShortcutBindings(callbacks);
            // Answers yes for any binding in mainView, global ones included, so the pane counts
            // every chord from either list as the screen's.
            services.isScreenShortcut = [this](const ShortcutKeyEvent& key) {
                return std::ranges::any_of(mainView, [&](const WorkspaceShortcutBinding& binding) {
                    return binding.matches(key);
                });
            };
        });
        // The window stacks the screen above a line edit. The pane then goes into the screen, so
        // focus can be inside the screen or beside it.
        auto* rows = new QVBoxLayout(&window);
        rows->addWidget(&screen);
        outside = new QLineEdit(&window);
        rows->addWidget(outside);
        auto* screenLayout = new QVBoxLayout(&screen);
        screenLayout->addWidget(pane.get());
        window.resize(1000, 760);
        window.show();
        window.activateWindow();
        // Key clicks are sent to the window's handle, so every test needs the window active. A
        // failed wait here stops SetUp before the router is built.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        overlay = std::make_unique<ControlShortcutsOverlayController>(clock);
        // The last argument returns mainView by reference, so the router sees the list as it is at
        // each key rather than a copy taken here.
        router = std::make_unique<WorkspaceShortcutRouter>(
            screen, *overlay, global,
            [this]() -> const WorkspaceShortcutBindings& { return mainView; });
    }

    void TearDown() override
    {
        // Goes first, so the router never outlives the screen and overlay it was given.
        router.reset();
        // The pane belongs to the fixture, not to the screen.
        pane->setParent(nullptr);
    }

    // Takes the first ComposerTextEditor under the pane and dereferences it unchecked. The pane
    // must hold one.
    ComposerTextEditor& composer() { return *pane->findChild<ComposerTextEditor*>(); }

    // keyClick sends a press and a release through the window's handle. Each key is therefore
    // delivered by Qt as a real one would be, to whatever widget has the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }

    RecordingCallbacks recorded;
    WorkspaceShortcutBindings global;
    WorkspaceShortcutBindings mainView;
    QWidget window;
    QWidget screen;
    QLineEdit* outside = nullptr;
    std::unique_ptr<ControlShortcutsOverlayController> overlay;
    std::unique_ptr<WorkspaceShortcutRouter> router;
};

TEST_F(WorkspaceShortcutRoutingTest, EveryMainViewChordTypedInTheComposerRunsItsCommand)
{
    composer().setFocus();
    ASSERT_TRUE(composer().hasFocus());
    // A snapshot of the text, compared at the end to show that none of the 40 chords typed
    // anything.
    const QString typed = composer().toPlainText();
    // Skips the global prefix of mainView and keeps only the 40 main bindings. The count guards
    // against a binding being added or lost without this test noticing.
    const WorkspaceShortcutBindings main(mainView.begin() + qsizetype(global.size()),
                                         mainView.end());
    ASSERT_EQ(main.size(), 40u);
    for (const WorkspaceShortcutBinding& binding : main) {
        SCOPED_TRACE(binding.id.toStdString());
        recorded.ran.clear();
        // Refocused on every round, so each chord starts from the composer whatever the last one
        // did.
        composer().setFocus();
        // Only the first activator of each binding is tried.
        const KeyCombination& chord = binding.activators.first();
        press(chord.trigger, chord.modifiers());
        if (binding.id == u"main.openSnippetLibrary"_s) {
            // Control+Y is the composer's redo, which it keeps.
            EXPECT_TRUE(recorded.ran.isEmpty());
            continue;
        }
        // Exactly one, so neither the override table and the screen's list both firing nor neither
        // firing passes.
        EXPECT_EQ(recorded.ran.size(), 1);
    }
    EXPECT_EQ(composer().toPlainText(), typed) << "no chord reached the text";
}

TEST_F(WorkspaceShortcutRoutingTest, GlobalChordsWinAndFocusElsewhereKeepsTheScreensChords)
{
    outside->setFocus();
    // Control+Shift+A is a global chord. It runs even though the focus is in the line edit outside
    // the screen.
    press(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(recorded.ran, QStringList{u"toggleNotepadMode"_s});

    // The line edit is not the workspace's: its keys stay its own.
    recorded.ran.clear();
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(recorded.ran.isEmpty());

    // With the focus on the window itself the screen's list answers.
    outside->clearFocus();
    window.setFocus();
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(recorded.ran, QStringList{u"saveVersion"_s});
}

TEST_F(WorkspaceShortcutRoutingTest, AMenuOverTheScreenStopsShortcutsAndHidesTheGuide)
{
    composer().setFocus();
    press(Qt::Key_Control);
    // The gap between the two taps of Control. The test relies on 100 units of the fixture clock
    // being short enough for a double tap.
    clock.advance(100);
    // A press with no release: Control stays held, and the overlay must be showing while it is
    // down.
    QTest::keyPress(window.windowHandle(), Qt::Key_Control);
    ASSERT_TRUE(overlay->value());
    // Control stays down: only S goes up.
    QTest::keyPress(window.windowHandle(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyRelease(window.windowHandle(), Qt::Key_S);
    EXPECT_EQ(recorded.ran, QStringList{u"saveVersion"_s}) << "the guide lets shortcuts run";
    // Running a shortcut while the guide shows does not close it.
    EXPECT_TRUE(overlay->value());

    recorded.ran.clear();
    showAnchoredDropdownIndexMenu(&window, QRectF(10, 10, 10, 10), u"Menu"_s,
                                  {{u"One"_s, u"one"_s, true, false, {}}}, std::nullopt, {});
    // Lets the menu come up before the key is sent, so the key meets the menu and not the bare
    // screen.
    settle();
    QTest::keyClick(window.windowHandle(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(overlay->value());
    EXPECT_TRUE(recorded.ran.isEmpty());
}

TEST_F(WorkspaceShortcutRoutingTest, ADialogOrAnotherWindowHidesTheGuide)
{
    // Repeats the same double tap as the test above, this time with no focus set.
    press(Qt::Key_Control);
    clock.advance(100);
    QTest::keyPress(window.windowHandle(), Qt::Key_Control);
    ASSERT_TRUE(overlay->value());

    QDialog dialog(&window);
    // A modal dialog made a child of the window; the chord goes to the dialog's own window handle.
    dialog.open();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(dialog.windowHandle(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(overlay->value());
    EXPECT_TRUE(recorded.ran.isEmpty());
    // Closes the dialog and reactivates the window, so the second double tap starts from the same
    // state as the first.
    dialog.close();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    press(Qt::Key_Control);
    clock.advance(100);
    QTest::keyPress(window.windowHandle(), Qt::Key_Control);
    ASSERT_TRUE(overlay->value());
    // Qt sends no release to a window that lost the focus: the guide goes with the focus.
    QWindow other;
    other.show();
    other.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(overlay->value());
}

TEST(ShortcutKeyEventFromTest, ShiftedDigitsAndTheKeypadMatchTheirDigit)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Qt::Key matched;
        Qt::KeyboardModifiers matchedModifiers;
    };
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // The first three cases show that Control+Shift with a shifted symbol matches the digit under
    // it, with Shift kept. The last case drops the keypad flag and keeps the digit.
    const Case cases[] = {
        {Qt::Key_ParenRight, ctrlShift, Qt::Key_0, ctrlShift},
        {Qt::Key_ParenLeft, ctrlShift, Qt::Key_9, ctrlShift},
        {Qt::Key_Exclam, ctrlShift, Qt::Key_1, ctrlShift},
        // Without Shift a symbol is itself.
        {Qt::Key_ParenRight, Qt::ControlModifier, Qt::Key_ParenRight, Qt::ControlModifier},
        {Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_1, Qt::ControlModifier},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        const ShortcutKeyEvent key = shortcutKeyEventFrom(event);
        // Streaming c.key names the failing case in the test output.
        EXPECT_EQ(key.key, c.matched) << c.key;
        EXPECT_EQ(key.modifiers, c.matchedModifiers) << c.key;
        EXPECT_EQ(key.phase, ShortcutKeyPhase::down);
    }
    // The trailing true marks the event as an autorepeat, which must map to the repeat phase
    // rather than down.
    const QKeyEvent repeat(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, {}, true);
    EXPECT_EQ(shortcutKeyEventFrom(repeat).phase, ShortcutKeyPhase::repeat);
    const QKeyEvent release(QEvent::KeyRelease, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(shortcutKeyEventFrom(release).phase, ShortcutKeyPhase::up);
    // X11: Control_R is keysym 0xffe4; the physical 0 key is keycode 19 whatever it types.
    const QKeyEvent right(QEvent::KeyPress, Qt::Key_Control, {}, 105, 0xffe4, 0);
    EXPECT_EQ(shortcutKeyEventFrom(right).side, ShortcutKeySide::right);
    // Qt reports Key_Agrave, but the scan code of the physical 0 key wins, so the chord matches
    // Key_0.
    const QKeyEvent physicalZero(QEvent::KeyPress, Qt::Key_Agrave, Qt::ControlModifier, 19, 0xe0,
                                 0);
    EXPECT_EQ(shortcutKeyEventFrom(physicalZero).key, Qt::Key_0);
}

TEST_F(WorkspaceShortcutRoutingTest, AFieldOfTheScreenKeepsEditingChordsAndSharesTheRest)
{
    // The field is a child of the screen, unlike the line edit outside it, so its focus counts as
    // the screen's.
    auto* field = new QLineEdit(&screen);
    field->show();
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    field->setText(u"query"_s);
    // With the cursor after the first letter, Control+K in the field would leave only "q". The
    // text staying whole shows the screen took the key.
    field->setCursorPosition(1);

    // Control+K would delete to the end of the line; the task's menu takes it instead.
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(recorded.ran, QStringList{u"openMarkAllPromptsOrChangeStatusMenu"_s});
    EXPECT_EQ(field->text(), u"query"_s);
    // A chord the field has no use for reaches the screen anyway.
    recorded.ran.clear();
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(recorded.ran, QStringList{u"openNewTask"_s});

    // Select all, copy, undo and plain typing stay the field's.
    recorded.ran.clear();
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), u"query"_s);
    // Typing over the full selection replaces it, leaving a single "x".
    press(Qt::Key_X);
    EXPECT_EQ(field->text(), u"x"_s);
    // Undo brings back the text, showing Control+Z stayed with the field.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), u"query"_s);
    EXPECT_TRUE(recorded.ran.isEmpty());
}

TEST_F(WorkspaceShortcutRoutingTest, MetaWorksAsControlAndAHeldChordRunsOnce)
{
    window.setFocus();
    // Meta+S must match the same binding as Control+S.
    press(Qt::Key_S, Qt::MetaModifier);
    EXPECT_EQ(recorded.ran, QStringList{u"saveVersion"_s});

    recorded.ran.clear();
    QTest::keyPress(window.windowHandle(), Qt::Key_S, Qt::ControlModifier);
    for (int repeat = 0; repeat < 3; ++repeat) {
        // Built by hand with the autorepeat flag set, which the QTest helpers used here do not
        // set. The three repeats must not run the command again.
        QKeyEvent held(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, u"s"_s, true);
        QCoreApplication::sendEvent(window.windowHandle(), &held);
    }
    QTest::keyRelease(window.windowHandle(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(recorded.ran, QStringList{u"saveVersion"_s});
}

TEST_F(WorkspaceShortcutRoutingTest, AKeyNoListTakesGoesToTheScreensFallback)
{
    QStringList fallback;
    // Replaces the router from SetUp with one that also has a fallback. The old router is
    // destroyed once the new one is assigned.
    router = std::make_unique<WorkspaceShortcutRouter>(
        screen, *overlay, global, [this]() -> const WorkspaceShortcutBindings& { return mainView; },
        [&fallback](const ShortcutKeyEvent& key) {
            // Takes only the down phase of Escape. The click's release returns false, so it is not
            // recorded.
            if (key.key != Qt::Key_Escape || key.phase != ShortcutKeyPhase::down)
                return false;
            fallback.append(u"escape"_s);
            return true;
        });
    window.setFocus();
    press(Qt::Key_Escape);
    EXPECT_EQ(fallback, QStringList{u"escape"_s});
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(recorded.ran, QStringList{u"saveVersion"_s});
    // Control+S matched the screen's list, so the fallback was not asked. Its list still holds
    // only the one Escape.
    EXPECT_EQ(fallback.size(), 1) << "a key a list took goes no further";
}

} // namespace
} // namespace vellora
