#include "presentation/screens/notepad_mode/notepad_mode_entry_button.h"
#include "presentation/screens/notepad_mode/notepad_mode_screen.h"

#include "application/services/editor_test_support.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "presentation/notepad/notepad_mode_controller.h"
#include "presentation/notepad/notepad_mode_preferences_store.h"
#include "presentation/shortcuts/workspace_shortcut_guide_row.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/composer_text_editor.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

const AppThemeData& lumen()
{
    static const AppThemeData theme = AppThemeCatalog::of(AppThemeId::lumen).theme;
    return theme;
}

// --- the entry tab ---------------------------------------------------------------------------

class NotepadEntryButtonTest : public ::testing::Test
{
protected:
    NotepadEntryButtonTest()
    {
        button.setTheme(lumen());
        button.resize(button.sizeHint());
        window.resize(300, 100);
        button.setParent(&window);
        window.show();
    }
    void hover()
    {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&button, &enter);
    }

    test::ManualClock clock;
    QWidget window;
    NotepadModeEntryButton button{clock};
};

TEST_F(NotepadEntryButtonTest, LightsUpOverTheDurationUnderThePointer)
{
    EXPECT_EQ(button.accessibleName(), u"Enter Notepad mode"_s);
    EXPECT_EQ(button.toolTip(), u"Enter Notepad mode"_s);
    EXPECT_EQ(button.objectName(), u"notepadModeEntryButton"_s);
    hover();
    EXPECT_TRUE(button.isHighlighted());
    EXPECT_EQ(button.shownHighlight(), 0.0);
    clock.advance(85);
    EXPECT_GT(button.shownHighlight(), 0.5); // eased out: past half at half time
    EXPECT_LT(button.shownHighlight(), 1.0);
    clock.advance(85);
    EXPECT_EQ(button.shownHighlight(), 1.0);
}

TEST_F(NotepadEntryButtonTest, DisabledUnderThePointerItLosesItsLightAtOnceAndIgnoresPresses)
{
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    hover();
    clock.advance(NotepadModeEntryButton::highlightMs);
    button.setEnabled(false);
    EXPECT_FALSE(button.isHighlighted());
    EXPECT_EQ(button.shownHighlight(), 0.0);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0);

    button.setEnabled(true);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(NotepadEntryButtonTest, OnlyFocusByTheKeyboardLightsItUp)
{
    QFocusEvent byMouse(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(&button, &byMouse);
    EXPECT_FALSE(button.isHighlighted());
    QFocusEvent byTab(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&button, &byTab);
    EXPECT_TRUE(button.isHighlighted());
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&button, &out);
    EXPECT_FALSE(button.isHighlighted());
}

// --- the screen ------------------------------------------------------------------------------

// The notepad screen over the real editing service: p1 with c1 (from the fixture).
class NotepadModeScreenViewTest : public test::EditorTest
{
protected:
    NotepadModeScreenViewTest()
        : store(preferences, u"workspace.notepad.openTabs.default"_s)
        , mode(store, clock)
    {
        makeEditor(false);
        editor->initialize();
        mode.restore();
    }

    NotepadModeScreen& screen()
    {
        if (!m_screen) {
            const auto yes = [] {
                return true;
            };
            const auto none = [] {
            };
            m_screen = std::make_unique<NotepadModeScreen>(
                NotepadModeScreenServices{.editor = *editor, .mode = mode},
                NotepadModeScreenViews{
                    .clock = clock,
                    .conversations = conversations,
                    .dialogs = dialogs,
                    .shortcutBindings =
                        buildGlobalViewShortcutBindings({yes, yes, none, yes, yes, none}),
                    .statusFilterButton =
                        [](QWidget* parent, const ConversationStatusFilter&,
                           std::function<void(const ConversationStatusFilter&)>) {
                            auto* button = new QToolButton(parent);
                            button->setObjectName(u"notepadStatusFilterButton"_s);
                            return button;
                        },
                },
                handle, lumen());
            m_screen->resize(900, 600);
            m_screen->show();
        }
        return *m_screen;
    }
    template<typename T = QWidget>
    T* child(const QString& name)
    {
        return screen().findChild<T*>(name);
    }

    InMemoryPreferenceStore preferences;
    SharedPreferencesNotepadModePreferencesStore store;
    NotepadModeController mode;
    NotepadModeScreenController handle;

private:
    std::unique_ptr<NotepadModeScreen> m_screen;
};

TEST_F(NotepadModeScreenViewTest, TheBottomBarFollowsThePlacementAndTheWayBack)
{
    editor->selectConversation(u"c1"_s);
    auto* toggle = child<QToolButton>(u"notepadToggleTaskBarButton"_s);
    EXPECT_EQ(toggle->toolTip(), u"Move task bar to the left (Ctrl+Alt+Shift+A)"_s);
    EXPECT_FALSE(child(u"notepadStatusFilterButton"_s)->isVisible());
    toggle->click();
    EXPECT_EQ(toggle->toolTip(), u"Move task bar to the top (Ctrl+Alt+Shift+A)"_s);
    EXPECT_TRUE(child(u"notepadStatusFilterButton"_s)->isVisible());
    EXPECT_EQ(preferences.string(u"workspace.notepad.taskBarPlacement"_s), u"left"_s);

    auto* exit = child<QPushButton>(u"notepadExitButton"_s);
    EXPECT_EQ(exit->text(), u"Default mode"_s);
    EXPECT_EQ(exit->toolTip(), u"Return to default mode"_s);
    screen().setReturnLabel(u"Kanban mode"_s);
    EXPECT_EQ(exit->text(), u"Kanban mode"_s);
    EXPECT_EQ(exit->toolTip(), u"Return to kanban mode"_s);

    // During a switch the controls rest and the editor only shows.
    auto* newPrompt = child<QPushButton>(u"notepadNewPromptButton"_s);
    EXPECT_TRUE(newPrompt->isEnabled());
    screen().setModeTransitioning(true);
    EXPECT_FALSE(exit->isEnabled());
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_TRUE(child<ComposerTextEditor>(u"notepadTextField"_s)->isReadOnly());
    screen().setModeTransitioning(false);
    EXPECT_FALSE(child<ComposerTextEditor>(u"notepadTextField"_s)->isReadOnly());
}

TEST_F(NotepadModeScreenViewTest, TheEmptyEditorOffersANewTaskAndTheModeShortcuts)
{
    editor->resetSelectedConversationView();
    EXPECT_TRUE(child(u"notepadEmptyEditor"_s)->isVisible());
    EXPECT_FALSE(child<QPushButton>(u"notepadNewPromptButton"_s)->isEnabled());
    const auto label = [this](const QString& id) {
        return child<WorkspaceShortcutGuideRow>(u"notepadEmptyShortcutHint-"_s + id)->label();
    };
    EXPECT_EQ(label(u"global.toggleNotepadMode"_s), u"Default mode"_s);
    EXPECT_EQ(label(u"global.toggleNotepadTaskBarPlacement"_s), u"Vertical bar"_s);
    mode.toggleTaskBarPlacement();
    EXPECT_EQ(label(u"global.toggleNotepadTaskBarPlacement"_s), u"Horizontal bar"_s);

    child<QPushButton>(u"notepadEmptyNewTaskButton"_s)->click();
    const std::optional<QString> created = editor->selectedConversationId();
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(mode.state().openConversationIds, QStringList{*created});
    EXPECT_TRUE(child(u"notepadConversationEditor"_s)->isVisible());
}

TEST_F(NotepadModeScreenViewTest, TypingInTheEditorReachesTheTask)
{
    editor->selectConversation(u"c1"_s);
    auto* field = child<ComposerTextEditor>(u"notepadTextField"_s);
    field->setFocus();
    QTest::keyClicks(field, u"hi"_s);
    EXPECT_EQ(editor->composer().text(), u"hi"_s);
}

} // namespace
} // namespace vellora
