/*
 * Tests the workspace full-text search field over a real search service: text mirrored between the
 * input and the service's query controller, which trailing buttons show for empty and non-empty
 * queries, the search mode buttons and their exclusions, Escape per layout, the focus glow and the
 * shell's hover and focus look animated by a manual clock. The fixture builds an active window
 * holding the field, a plain widget standing in for the tag search button as the empty-query
 * trailing widget, and a second line edit that can take focus away. Layout options are varied per
 * test, and the shell look function is also checked on its own.
 */
#include "presentation/screens/workspace_search/workspace_full_text_search_field.h"

#include "application/services/manual_search_runner.h"
#include "application/services/workspace_search_service.h"
#include "core/utils/text_editing_controller.h"
#include "infrastructure/repositories/search_library_test_support.h"
#include "presentation/screens/workspace_search/compact_search_mode_menu_button.h"
#include "presentation/screens/workspace_search/desktop_sidebar_control_shell.h"
#include "presentation/screens/workspace_search/search_attention_glow.h"
#include "presentation/screens/workspace_search/search_attention_palette.h"
#include "presentation/screens/workspace_search/search_toolbar_button.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/argb_color.h"

#include "support/future_wait.h"
#include "support/manual_clock.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

const AppThemeData& vibing()
{
    // Built once and kept static, so every call returns the same theme object and references to it
    // stay valid for the whole run.
    static const AppThemeData theme = AppThemeCatalog::of(AppThemeId::vibing).theme;
    return theme;
}

// The field in a shown, active window over a real search service, with a stand-in for the
// tag search button.
class SearchFieldTest : public test::SearchLibraryTest
{
protected:
    void SetUp() override
    {
        addProject(u"p1"_s, u"Work"_s);
        auto owned = std::make_unique<test::ManualSearchRunner>(*database, db());
        service = std::make_unique<WorkspaceSearchService>(std::move(owned), clock);
    }

    void TearDown() override
    {
        // The window and the field inside it go before the service the field was built over.
        window.reset();
        service.reset();
    }

    WorkspaceFullTextSearchField& makeField(WorkspaceFullTextSearchFieldOptions options)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(24, 24, 24, 24);
        field = new WorkspaceFullTextSearchField(*service, clock, options);
        field->setTheme(vibing());
        tagButton = new QWidget;
        tagButton->setFixedSize(20, 20);
        field->setEmptyQueryTrailing(tagButton);
        layout->addWidget(field);
        other = new QLineEdit;
        layout->addWidget(other);
        window->resize(360, 140);
        window->show();
        window->activateWindow();
        // Focus events reach widgets only in an active window, so the glow and shell focus
        // assertions rely on this wait succeeding.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Focus is given to the input and events drained, so every test starts with the field
        // focused and its glow heading to the focused look.
        field->focusInput();
        test::drainEvents();
        return *field;
    }

    // Reads the service's controller rather than the line edit, so assertions check what actually
    // reached the service.
    QString query() const { return service->queryController().text(); }

    void typeInField(const QString& text) { QTest::keyClicks(field->input(), text); }

    void pressEscape(QWidget* target = nullptr)
    {
        QTest::keyClick(target ? target : field->input(), Qt::Key_Escape);
    }

    // The buttons shown at the end of the field, by tooltip.
    QStringList shownTrailing() const
    {
        QStringList shown;
        if (tagButton->isVisibleTo(field))
            shown.append(u"tags"_s);
        for (auto* button : field->findChildren<SearchToolbarButton*>())
            if (button->isVisibleTo(field))
                shown.append(button->toolTip());
        return shown;
    }

    std::unique_ptr<WorkspaceSearchService> service;
    std::unique_ptr<QWidget> window;
    WorkspaceFullTextSearchField* field = nullptr;
    QWidget* tagButton = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(SearchFieldTest, AQueryOfSpacesIsEmptyUntilItsFirstCharacter)
{
    WorkspaceFullTextSearchField& searchField =
        makeField(WorkspaceFullTextSearchFieldOptions::sidebar());
    EXPECT_EQ(searchField.input()->objectName(), u"workspaceSidebarSearchField"_s);
    EXPECT_EQ(searchField.objectName(), u"workspaceSidebarSearchAttentionGlow"_s);
    EXPECT_EQ(searchField.input()->placeholderText(), u"Search tasks and snippets"_s);
    EXPECT_EQ(shownTrailing(), QStringList{u"tags"_s});

    // Spaces alone still count as empty for the trailing buttons, yet they are stored as typed, as
    // the later query of "   l" shows.
    typeInField(u"   "_s);
    EXPECT_EQ(shownTrailing(), QStringList{u"tags"_s});
    pressEscape();
    EXPECT_EQ(query(), u"   "_s) << "Escape on an empty query does nothing in the sidebar";

    typeInField(u"l"_s);
    EXPECT_EQ(query(), u"   l"_s);
    // The first non-space character swaps the tag button for the clear button and the three mode
    // buttons.
    EXPECT_EQ(shownTrailing(),
              (QStringList{u"Clear search query"_s, u"Case sensitive search"_s,
                           u"Whole word search"_s, u"Regular expression search"_s}));
    EXPECT_TRUE(searchField.clearButton()->isEnabled());

    // Clearing empties both the service query and the input, and the tag button returns.
    QTest::mouseClick(searchField.clearButton(), Qt::LeftButton);
    EXPECT_EQ(query(), QString());
    EXPECT_EQ(searchField.input()->text(), QString());
    EXPECT_EQ(shownTrailing(), QStringList{u"tags"_s});
}

TEST_F(SearchFieldTest, TheModeButtonsFollowTheServiceAndRegexExcludesWholeWords)
{
    WorkspaceFullTextSearchField& searchField =
        makeField(WorkspaceFullTextSearchFieldOptions::sidebar());
    typeInField(u"log"_s);

    QTest::mouseClick(searchField.wholeWordButton(), Qt::LeftButton);
    EXPECT_TRUE(service->isWholeWord());
    EXPECT_TRUE(searchField.wholeWordButton()->isSelected());

    // Turning regex on switches whole-word off in the service and disables its button, while case
    // sensitivity stays available.
    QTest::mouseClick(searchField.regexButton(), Qt::LeftButton);
    EXPECT_TRUE(service->isRegexMode());
    EXPECT_FALSE(service->isWholeWord());
    EXPECT_TRUE(searchField.regexButton()->isSelected());
    EXPECT_FALSE(searchField.wholeWordButton()->isSelected());
    EXPECT_FALSE(searchField.wholeWordButton()->isEnabled());
    QTest::mouseClick(searchField.wholeWordButton(), Qt::LeftButton);
    EXPECT_FALSE(service->isWholeWord()) << "a disabled button is not pressable";
    EXPECT_TRUE(searchField.caseSensitiveButton()->isEnabled());

    QTest::mouseClick(searchField.caseSensitiveButton(), Qt::LeftButton);
    EXPECT_TRUE(service->isCaseSensitive());
    EXPECT_TRUE(searchField.caseSensitiveButton()->isActive());
}

TEST_F(SearchFieldTest, EscapeClearsOnlyTheQuery)
{
    makeField(WorkspaceFullTextSearchFieldOptions::sidebar());
    // The project and status filters are set straight on the service so the test can show that
    // Escape leaves them alone.
    service->setProjectFilter(u"p1"_s);
    service->setConversationStatusFilter(
        ConversationStatusFilter::selected(QStringList{u"DONE"_s}));
    typeInField(u"log"_s);
    service->toggleCaseSensitiveMode();

    // Escape on a non-empty sidebar query clears it; the service also drops the case-sensitive
    // mode.
    pressEscape();
    EXPECT_EQ(query(), QString());
    EXPECT_FALSE(service->isCaseSensitive()) << "the service turns the modes off";
    EXPECT_EQ(service->projectFilter(), std::optional<QString>(u"p1"_s));
    EXPECT_EQ(service->statusFilter().statuses(), QStringList{u"DONE"_s});
}

TEST_F(SearchFieldTest, TheServiceAndTheInputFollowEachOtherWithoutEchoes)
{
    WorkspaceFullTextSearchField& searchField =
        makeField(WorkspaceFullTextSearchFieldOptions::sidebar());
    // Two keystrokes must give exactly two controller changes, so writing the input to the service
    // must not echo back as extra changes.
    QSignalSpy controllerChanges(&service->queryController(), &TextEditingController::changed);
    typeInField(u"ab"_s);
    EXPECT_EQ(controllerChanges.count(), 2) << "one change per keystroke";

    // The reverse direction: state restored or cleared in the service must show in the input.
    service->restoreState(u"restored"_s, {});
    EXPECT_EQ(searchField.input()->text(), u"restored"_s);
    service->clear();
    EXPECT_EQ(searchField.input()->text(), QString());
}

TEST_F(SearchFieldTest, TheGlowShowsExactlyWhileTheInputIsFocusedAndFadesOnTheClock)
{
    WorkspaceFullTextSearchField& searchField =
        makeField(WorkspaceFullTextSearchFieldOptions::sidebar());
    // The palette's glow shadows are the target for the focused look; a full animation period on
    // the clock must reach them exactly.
    const std::vector<AppShadow> glow = searchAttentionFocusPalette(vibing()).glowShadows;
    ASSERT_TRUE(searchField.glow().isFocused());
    clock.advance(SearchAttentionGlow::animationMs);
    EXPECT_EQ(searchField.glow().shownShadows(), glow);

    other->setFocus();
    test::drainEvents();
    EXPECT_FALSE(searchField.glow().isFocused());
    // Half the period after losing focus, the first shadow's alpha must lie strictly between zero
    // and its focused value.
    clock.advance(SearchAttentionGlow::animationMs / 2);
    const std::vector<AppShadow> halfway = searchField.glow().shownShadows();
    ASSERT_EQ(halfway.size(), glow.size());
    EXPECT_LT(argb::alpha(halfway[0].color), argb::alpha(glow[0].color));
    EXPECT_GT(argb::alpha(halfway[0].color), 0) << "fades, does not jump";
    clock.advance(SearchAttentionGlow::animationMs / 2);
    for (const AppShadow& shadow : searchField.glow().shownShadows())
        EXPECT_EQ(argb::alpha(shadow.color), 0);

    typeInField(u"x"_s); // typing into an unfocused field's service does not focus it
    // Focus returns only through this call, and the glow must then report focused again.
    searchField.focusInput();
    test::drainEvents();
    EXPECT_TRUE(searchField.glow().isFocused());
}

TEST_F(SearchFieldTest, CompactOptionsGatherTheModesAndEscapeClosesAnEmptySearch)
{
    int closeRequests = 0;
    // A compact layout whose shell object name, given third, is checked below.
    WorkspaceFullTextSearchField& searchField = makeField(
        {u"notepadSearchField"_s, u"notepadSearchAttentionGlow"_s, u"notepadSearchOutlineShell"_s,
         u"Search tasks and snippets"_s, WorkspaceFullTextSearchFieldLayout::compact});
    searchField.setCloseRequestedHandler([&] { ++closeRequests; });
    ASSERT_NE(searchField.shell(), nullptr);
    EXPECT_EQ(searchField.shell()->objectName(), u"notepadSearchOutlineShell"_s);

    typeInField(u"log"_s);
    // In the compact layout the three mode buttons give way to a single "Search options" button
    // beside the clear button.
    EXPECT_EQ(shownTrailing(), (QStringList{u"Clear search query"_s, u"Search options"_s}));
    CompactSearchModeMenuButton* options = searchField.compactMenuButton();
    EXPECT_EQ(options->objectName(), u"workspaceSearchCompactModeMenu"_s);
    EXPECT_FALSE(options->isSelected());

    // Describes each menu action by its text, adding " on" when checked and " disabled" when
    // disabled; a fresh menu is built each time so it reflects the current modes.
    const auto entries = [&] {
        QStringList described;
        const std::unique_ptr<QMenu> menu = options->createMenu();
        for (QAction* action : menu->actions())
            described.append(action->text() + (action->isChecked() ? u" on"_s : u""_s) +
                             (action->isEnabled() ? u""_s : u" disabled"_s));
        return described;
    };
    // Finds the action whose data equals the wanted enum's integer value and triggers it, as
    // picking it from the menu would.
    const auto choose = [&](CompactSearchModeAction wanted) {
        const std::unique_ptr<QMenu> menu = options->createMenu();
        for (QAction* action : menu->actions())
            if (action->data().toInt() == int(wanted))
                action->trigger();
    };
    choose(CompactSearchModeAction::wholeWord);
    EXPECT_TRUE(service->isWholeWord());
    EXPECT_TRUE(options->isSelected());
    EXPECT_EQ(options->toolTip(), u"Search options (active)"_s);
    // After regex is chosen, whole word is off and disabled and case sensitivity is untouched, as
    // in the sidebar buttons.
    choose(CompactSearchModeAction::regex);
    EXPECT_EQ(entries(), (QStringList{u"Case sensitive"_s, u"Whole word disabled"_s,
                                      u"Regular expression on"_s}));

    // Escape works from anything in the dense row, not just the input.
    pressEscape(options);
    // With text present, Escape from the options button clears the query without requesting a
    // close.
    EXPECT_EQ(query(), QString());
    EXPECT_EQ(closeRequests, 0);
    // On an already empty query, Escape in the compact layout asks to close, unlike the sidebar
    // where it does nothing.
    pressEscape();
    EXPECT_EQ(closeRequests, 1);
}

// One hover and focus combination with the emphasis fraction expected for blending the fill and
// outline from rest to active colours.
struct ShellLookCase
{
    const char* name;
    bool focused;
    bool hovered;
    double emphasis;
};

TEST(DesktopSidebarControlShellLookTest, EmphasisFollowsFocusBeforeHover)
{
    const AppThemeData& theme = vibing();
    const MaterialColorScheme& scheme = theme.colorScheme;
    // Passed as the focus accent; the outline should move toward it only when focused.
    const quint32 accent = 0xFF112233;
    // Hover alone gives 0.45 emphasis, while focus gives 1.0 whether or not the shell is also
    // hovered.
    const std::vector<ShellLookCase> cases = {
        {"at rest", false, false, 0.0},
        {"hovered", false, true, 0.45},
        {"focused", true, false, 1.0},
        {"focused and hovered", true, true, 1.0},
    };
    for (const ShellLookCase& shellCase : cases) {
        SCOPED_TRACE(shellCase.name);
        const ControlShellLook look = desktopSidebarControlShellLook(
            theme, shellCase.focused, shellCase.hovered, accent, std::nullopt);
        EXPECT_EQ(look.fill,
                  argb::lerp(appBaseSurfaceColor(theme), scheme.surface, shellCase.emphasis));
        // The outline blends toward the accent when focused and toward the scheme primary when
        // only hovered.
        EXPECT_EQ(look.outline,
                  argb::lerp(scheme.outline, shellCase.focused ? accent : scheme.primary,
                             shellCase.emphasis));
        ASSERT_EQ(look.shadows.size(), 1u);
    }
    // With no accent and no shadows supplied, the focused shadow is the primary colour at alpha
    // 20, offset 6 pixels down.
    const ControlShellLook focused =
        desktopSidebarControlShellLook(theme, true, false, std::nullopt, std::nullopt);
    EXPECT_EQ(focused.shadows.front().color, argb::withAlpha(scheme.primary, 20));
    EXPECT_EQ(focused.shadows.front().offset, QPointF(0, 6));
    const std::vector<AppShadow> given = searchAttentionFocusPalette(theme).focusShadows;
    // Shadows passed in replace the computed ones unchanged.
    EXPECT_EQ(desktopSidebarControlShellLook(theme, true, false, accent, given).shadows, given);
    // At rest the look has one shadow made from the scheme's shadow colour at alpha 10.
    EXPECT_EQ(
        desktopSidebarControlShellLook(theme, false, false, std::nullopt, std::nullopt).shadows,
        (std::vector<AppShadow>{{argb::withAlpha(scheme.shadow, 10), 10, 0, {0, 4}}}));
}

TEST_F(SearchFieldTest, TheDenseFrameShowsHoverOnlyWhileNotFocused)
{
    WorkspaceFullTextSearchField& searchField =
        makeField({u"f"_s, u"g"_s, u"s"_s, u"Search open tasks"_s,
                   WorkspaceFullTextSearchFieldLayout::desktopSidebar});
    DesktopSidebarControlShell& shell = *searchField.shell();
    // An Enter event is sent straight to the shell to mark it hovered without moving the real
    // pointer.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&shell, &enter);
    EXPECT_TRUE(shell.isHovered());
    EXPECT_TRUE(shell.isFocused());
    // While focused, the target uses the search palette's accent and focus shadows, so focus
    // outranks hover.
    EXPECT_EQ(shell.targetLook(),
              desktopSidebarControlShellLook(vibing(), true, true,
                                             searchAttentionFocusPalette(vibing()).accentColor,
                                             searchAttentionFocusPalette(vibing()).focusShadows));
    other->setFocus();
    test::drainEvents();
    // Once focus leaves, the target is the plain hovered look with no accent or shadows supplied.
    EXPECT_EQ(shell.targetLook(), desktopSidebarControlShellLook(vibing(), false, true));
    clock.advance(DesktopSidebarControlShell::animationMs);
    const ControlShellLook shown = shell.shownLook();
    EXPECT_EQ(shown.fill, shell.targetLook().fill);
    EXPECT_EQ(shown.outline, shell.targetLook().outline);
    // A shadow the hovered look lacks has faded out in place.
    EXPECT_EQ(shown.shadows.front(), shell.targetLook().shadows.front());
    EXPECT_EQ(argb::alpha(shown.shadows.back().color), 0);
    // The desktop sidebar layout keeps the separate mode buttons and has no compact options menu.
    EXPECT_NE(searchField.wholeWordButton(), nullptr);
    EXPECT_EQ(searchField.compactMenuButton(), nullptr);
}

} // namespace
} // namespace vellora
