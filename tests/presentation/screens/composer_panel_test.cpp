#include "presentation/screens/workspace_pane/composer_panel.h"

#include "application/services/editor_test_support.h"
#include "presentation/screens/workspace_pane/composer_resize_handle.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/composer_text_editor.h"
#include "presentation/widgets/floating_count_badge.h"
#include "presentation/widgets/meta_badge.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Every test hands this theme to the panel and compares the badge colours against it.
const AppThemeData& lumen()
{
    return AppThemeCatalog::of(AppThemeId::lumen).theme;
}

// A panel over an editing service on a real library, its inputs built from the service and a
// composer size kept as the pane keeps it.
class ComposerPanelTest : public test::EditorTest
{
protected:
    // The stretch above the panel pushes it to the bottom of the host. Each request signal only
    // updates the size state and then rebuilds, so the panel never resizes itself.
    ComposerPanelTest()
    {
        makeEditor(false);
        editor->selectConversation(u"c1"_s);
        auto* column = new QVBoxLayout(host.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addStretch(1);
        panel = new ComposerPanel(editor->composer(), clock, host.get());
        column->addWidget(panel);
        // Save-state and tag changes in the editor reach the panel only through a fresh set of
        // inputs.
        QObject::connect(editor.get(), &ConversationEditorService::changed, panel,
                         [this] { rebuild(); });
        QObject::connect(panel, &ComposerPanel::toggleExpandedRequested, panel, [this] {
            size.toggleExpanded();
            rebuild();
        });
        QObject::connect(panel, &ComposerPanel::toggleMinimizedRequested, panel, [this] {
            size.toggleInputMinimized();
            rebuild();
        });
        QObject::connect(panel, &ComposerPanel::resizeRequested, panel,
                         [this](const ComposerResizeResult& result) {
                             size.applyResize(result);
                             rebuild();
                         });
        // The panel has full inputs before any test shows it.
        rebuild();
    }

    // Rebuilds the whole input set from availableHeight, the size state and the editor. A test
    // that changes either field directly must call this and settle before it reads any geometry.
    void rebuild()
    {
        ComposerPanelInputs inputs;
        inputs.conversationId = u"c1"_s;
        inputs.availableHeight = availableHeight;
        inputs.defaultBodyHeight = ComposerSizeState::defaultBodyHeight(availableHeight);
        inputs.isExpanded = size.isExpanded;
        inputs.isInputMinimized = size.isInputMinimized;
        inputs.bodyHeightOverride = size.bodyHeightOverride;
        inputs.saveState = editor->composerSaveState();
        inputs.tagNames = editor->currentTagNames();
        inputs.theme = lumen();
        panel->setInputs(inputs);
    }

    // Shown at the foot of a pane as tall as the available height.
    void show(int width = 720)
    {
        // The host is exactly availableHeight tall, so an expanded or room-filling panel ends up
        // as tall as availableHeight.
        host->resize(width, int(availableHeight));
        host->show();
        settle();
    }

    MetaBadge& saveBadge() const
    {
        // These accessors dereference findChild without a check, so they expect the child to exist
        // under that object name.
        return *panel->findChild<MetaBadge*>(u"composerAutosaveStatusBadge"_s);
    }
    QWidget& body() const { return *panel->findChild<QScrollArea*>(u"composerBody"_s); }
    ComposerResizeHandle& toolbar() const { return *panel->findChild<ComposerResizeHandle*>(); }
    QPushButton& button(const QString& key) const { return *panel->findChild<QPushButton*>(key); }

    // Presses the toolbar's empty space and moves the pointer by `deltas` from there in turn; the
    // toolbar moves under the pointer as the panel changes height.
    void dragToolbar(const std::vector<int>& deltas)
    {
        // The press lands two pixels above the toolbar's bottom edge, offset from its left side,
        // away from the buttons. Every delta is measured from this global press point, not from
        // the previous move, so {2000, -30} ends 30 px above the press.
        const QPoint start(toolbar().width() / 4 + 40, toolbar().height() - 2);
        const QPoint globalStart = toolbar().mapToGlobal(start);
        QTest::mousePress(&toolbar(), Qt::LeftButton, {}, start);
        QPoint global = globalStart;
        for (const int delta : deltas) {
            global = globalStart + QPoint(0, delta);
            // The point is mapped through the toolbar's current position, because the toolbar has
            // moved if the panel changed height. The left button is reported as held.
            QMouseEvent move(QEvent::MouseMove, toolbar().mapFromGlobal(global), global,
                             Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(&toolbar(), &move);
            settle();
        }
        // With an empty delta list the release lands on the press point, which makes a tap.
        QMouseEvent release(QEvent::MouseButtonRelease, toolbar().mapFromGlobal(global), global,
                            Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(&toolbar(), &release);
        settle();
    }

    // This is the same spot as the drag start, with no move in between, so the handle sees a tap
    // rather than a resize.
    void tapToolbar()
    {
        QTest::mouseClick(&toolbar(), Qt::LeftButton, {},
                          QPoint(toolbar().width() / 4 + 40, toolbar().height() - 2));
        settle();
    }

    // qreal because it feeds ComposerPanelInputs and ComposerSizeState::defaultBodyHeight.
    // Geometry checks cast it to int.
    qreal availableHeight = 600;
    ComposerSizeState size;
    // The host owns the panel through Qt parenting; panel is a non-owning pointer into it.
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    ComposerPanel* panel = nullptr;
};

// Keystrokes still waiting for the autosave are not called saved.
TEST_F(ComposerPanelTest, SavedShowsFourHundredMillisecondsAfterTheLastKeystroke)
{
    // Trace: a, +300 ms, b, +300 ms, c, +399 ms is still pending. The final +1 ms completes 400 ms
    // after the last keystroke, which is 1000 ms after the first.
    show();
    EXPECT_EQ(saveBadge().label(), u"Saved"_s);
    EXPECT_EQ(saveBadge().look().foreground, ComposerPanel::savedColor(lumen()));
    EXPECT_FALSE(saveBadge().look().filled);

    type(u"a"_s);
    clock.advance(300);
    type(u"b"_s);
    clock.advance(300);
    type(u"c"_s);
    EXPECT_EQ(saveBadge().label(), u"Saving..."_s);
    EXPECT_EQ(saveBadge().look().foreground, lumen().hintColor);
    clock.advance(399);
    EXPECT_EQ(saveBadge().label(), u"Saving..."_s) << "a burst keeps it pending";
    EXPECT_EQ(saveBadge().look().foreground, lumen().hintColor);
    clock.advance(1);
    EXPECT_EQ(saveBadge().label(), u"Saved"_s);
    EXPECT_EQ(saveBadge().look().foreground, ComposerPanel::savedColor(lumen()));
    EXPECT_EQ(dialog(activeId())->draftText, u"abc"_s);
}

TEST_F(ComposerPanelTest, AFailedSaveShowsNotSavedUntilASaveSucceeds)
{
    show();
    type(u"first"_s);
    clock.advance(400);

    // With query_only on, SQLite refuses writes, so the next autosave fails.
    db().executeScript(u"PRAGMA query_only = ON"_s);
    type(u" second"_s);
    clock.advance(400);
    EXPECT_EQ(saveBadge().label(), u"Not saved"_s);
    EXPECT_EQ(saveBadge().look().foreground, lumen().colorScheme.error);
    type(u" third"_s);
    clock.advance(400);
    // A failure stays shown while typing goes on; only a later successful save clears it.
    EXPECT_EQ(saveBadge().label(), u"Not saved"_s) << "typing on does not hide the failure";

    db().executeScript(u"PRAGMA query_only = OFF"_s);
    type(u"!"_s);
    clock.advance(400);
    EXPECT_EQ(saveBadge().label(), u"Saved"_s);
    EXPECT_EQ(saveBadge().look().foreground, ComposerPanel::savedColor(lumen()));
    // The successful save writes the whole current draft, including the text typed while saves
    // were failing.
    EXPECT_EQ(dialog(activeId())->draftText, u"first second third!"_s);
}

struct DragCase
{
    // Names the case in failure messages.
    const char* name;
    std::vector<int> deltas; // pointer moves from the press, downwards positive
    bool minimized;
    // The body height asked for, from the body laid out before the drag; none: unchanged.
    std::optional<int> bodyGrowth;
    // When set, the body must grow until the panel is exactly as tall as the host.
    bool fillsTheRoom = false;
};

TEST_F(ComposerPanelTest, DraggingTheToolbarResizesOrMinimizesTheBody)
{
    // Trace: "down" moves 20, then 40 from the press, so only the last move counts and the body
    // shrinks by 40. In "down and back up", the 2000 move minimizes, then -30 reopens with the
    // body 30 px above its pre-drag height.
    const std::vector<DragCase> cases = {
        {"up", {-60}, false, 60},
        {"down", {20, 40}, false, -40},
        {"up past the room", {-2000}, false, std::nullopt, true},
        {"down below the least body minimizes", {2000}, true, std::nullopt},
        {"down and back up in one drag opens again", {2000, -30}, false, 30},
    };
    for (const DragCase& c : cases) {
        // Resets to the default body before each case and rebuilds before showing, so every case
        // starts from the same layout.
        size = {};
        rebuild();
        show();
        const int bodyBefore = body().height();
        const int panelBefore = panel->height();
        // Chrome is the fixed part of the panel outside the body. It stays the same while the body
        // resizes, which lets the room-filling case expect availableHeight - chrome.
        const int chrome = panelBefore - bodyBefore;
        QSignalSpy resized(panel, &ComposerPanel::resizeRequested);
        dragToolbar(c.deltas);
        // One resizeRequested per pointer move; the press and the release emit none.
        ASSERT_EQ(resized.count(), qsizetype(c.deltas.size())) << c.name;
        EXPECT_EQ(size.isInputMinimized, c.minimized) << c.name;
        EXPECT_EQ(body().isVisible(), !c.minimized) << c.name;
        if (c.bodyGrowth) {
            EXPECT_EQ(size.bodyHeightOverride, bodyBefore + *c.bodyGrowth) << c.name;
            EXPECT_EQ(body().height(), bodyBefore + *c.bodyGrowth) << c.name;
            EXPECT_EQ(panel->height(), chrome + body().height()) << c.name;
        }
        if (c.fillsTheRoom) {
            EXPECT_EQ(size.bodyHeightOverride, availableHeight - chrome) << c.name;
            EXPECT_EQ(panel->height(), int(availableHeight)) << c.name;
        }
    }
}

TEST_F(ComposerPanelTest, AStoredBodyHeightLargerThanTheRoomShrinksToIt)
{
    show();
    const int chrome = panel->height() - body().height();
    size.bodyHeightOverride = 5000;
    rebuild();
    settle();
    // The 5000 override is clamped at layout to the room left after the chrome, so body plus
    // chrome equals availableHeight (600).
    EXPECT_EQ(body().height(), int(availableHeight) - chrome);
    EXPECT_EQ(panel->height(), int(availableHeight));

    size.bodyHeightOverride = 200;
    rebuild();
    settle();
    // Clamping happens at layout only: a smaller override afterwards is honoured exactly.
    EXPECT_EQ(body().height(), 200);
}

TEST_F(ComposerPanelTest, TheNaturalEditorGrowsWithItsTextUpToTheDefaultHeight)
{
    availableHeight = 500; // a default body height of 225
    rebuild();
    show();
    auto& textEditor = *panel->editor();
    // The empty editor already reserves at least 140 px, which is enough for eight lines without
    // growing.
    const int empty = textEditor.height();
    EXPECT_GE(empty, 140);
    replaceText(QStringList(8, u"line"_s).join(u'\n'));
    settle();
    EXPECT_EQ(textEditor.height(), empty) << "room for eight lines from the start";

    replaceText(QStringList(14, u"line"_s).join(u'\n'));
    settle();
    EXPECT_GT(textEditor.height(), empty);
    // Fourteen lines grow the editor but stay under the 225 px default.
    EXPECT_LT(textEditor.height(), 225);

    replaceText(QStringList(80, u"line"_s).join(u'\n'));
    settle();
    // Eighty lines stop at the default body height, not at the room.
    EXPECT_EQ(textEditor.height(), 225);
}

TEST_F(ComposerPanelTest, ToolbarTapsCollapseMinimizeAndRestoreInTurn)
{
    // Starts expanded; the first tap has to leave expanded mode.
    size.isExpanded = true;
    rebuild();
    show();
    EXPECT_EQ(button(u"composerExpandButton"_s).toolTip(), u"Collapse input"_s);
    EXPECT_EQ(panel->height(), int(availableHeight)) << "expanded, it takes all the room";

    // Field order is isExpanded, isInputMinimized, bodyHeightOverride, as the per-step checks of
    // body visibility below show.
    const std::vector<ComposerSizeState> expected = {
        {false, false, std::nullopt}, // expanded → normal
        {false, true, std::nullopt},  // normal → minimized
        {false, false, std::nullopt}, // minimized → restored
    };
    for (const ComposerSizeState& next : expected) {
        tapToolbar();
        EXPECT_EQ(size, next);
        EXPECT_EQ(body().isVisible(), !next.isInputMinimized);
        EXPECT_EQ(button(u"composerMinimizeButton"_s).toolTip(),
                  next.isInputMinimized ? u"Restore input"_s : u"Minimize input"_s);
        // After the first tap the panel is never expanded again, so the expand button keeps
        // offering to expand.
        EXPECT_EQ(button(u"composerExpandButton"_s).toolTip(), u"Expand input"_s);
    }

    // The buttons take their own clicks; the toolbar does not count them as taps.
    QSignalSpy minimizing(panel, &ComposerPanel::toggleMinimizedRequested);
    QSignalSpy expanding(panel, &ComposerPanel::toggleExpandedRequested);
    // A click on the expand button emits only toggleExpandedRequested, and the fixture's handler
    // expands again.
    QTest::mouseClick(&button(u"composerExpandButton"_s), Qt::LeftButton);
    settle();
    EXPECT_EQ(expanding.count(), 1);
    EXPECT_EQ(minimizing.count(), 0);
    EXPECT_TRUE(size.isExpanded);
}

TEST_F(ComposerPanelTest, TheTagCountFloatsOverTheTagButtonsCorner)
{
    show();
    auto& badge = *panel->findChild<FloatingCountBadge*>(u"composerTagCountBadge"_s);
    // With zero tags the badge is hidden rather than showing 0.
    EXPECT_FALSE(badge.isVisible()) << "no tags, no count";

    editor->replaceCurrentTags({u"ui"_s, u"review"_s, u"go"_s});
    settle();
    ASSERT_TRUE(badge.isVisible());
    EXPECT_EQ(badge.count(), 3);
    const QPushButton& tagsButton = button(u"composerTagsButton"_s);
    // The tag button's top-right corner, in the badge's parent coordinates, so it can be compared
    // with the pill rectangle.
    const QPoint corner = tagsButton.mapTo(badge.parentWidget(), QPoint(tagsButton.width(), 0));
    // QRect::right() is inclusive, so the +1 gives the pixel just past the pill. The pill reaches
    // overhang px right of the corner and overhang px above it.
    EXPECT_EQ(badge.pillGeometry().right() + 1, corner.x() + FloatingCountBadge::overhang);
    EXPECT_EQ(badge.pillGeometry().top(), corner.y() - FloatingCountBadge::overhang);
    EXPECT_EQ(badge.pillGeometry().height(), FloatingCountBadge::minDiameter);
}

// The tag editor of a panel whose saves go through `replaceTags`.
class ComposerTagEditorTest : public ComposerPanelTest
{
protected:
    // Shows the panel, clicks the tags button and returns the dialog the panel now holds. The
    // EXPECT records a failure, but the pointer is still dereferenced.
    ComposerTagEditorDialog& openEditor()
    {
        show();
        QTest::mouseClick(&button(u"composerTagsButton"_s), Qt::LeftButton);
        settle();
        ComposerTagEditorDialog* dialog = panel->tagEditor();
        EXPECT_TRUE(dialog && dialog->isVisible());
        return *dialog;
    }

    // Replaces the panel's tag-saving hooks. Error toasts are collected into toasts instead of
    // being shown.
    void useSaving(std::function<void(const QStringList&)> replaceTags)
    {
        panel->setTagSaving({.replaceTags = std::move(replaceTags),
                             .showErrorToast = [this](const QString& message) {
                                 toasts.append(message);
                             }});
    }

    QStringList toasts;
};

TEST_F(ComposerTagEditorTest, AFailedSaveIsToastedAndTheUserCanSaveAgain)
{
    useSaving([this](const QStringList& names) { editor->replaceCurrentTags(names); });
    editor->replaceCurrentTags({u"old"_s});
    ComposerTagEditorDialog& dialog = openEditor();
    EXPECT_EQ(dialog.windowTitle(), u"Edit tags"_s);
    EXPECT_EQ(dialog.field()->text(), u"old"_s);
    EXPECT_EQ(dialog.field()->placeholderText(), u"comma, separated, tags"_s);
    EXPECT_EQ(dialog.field()->contextMenuPolicy(), Qt::CustomContextMenu);

    // Spacing is uneven on purpose. The tags saved later are "baz" and "Foo Bar": names are
    // trimmed, runs of spaces are collapsed, and the order is not the typed one.
    dialog.field()->setText(u"  Foo  Bar ,baz"_s);
    db().executeScript(u"PRAGMA query_only = ON"_s);
    QTest::keyClick(dialog.field(), Qt::Key_Return);
    settle();
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_FALSE(toasts[0].isEmpty());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isSaving());
    // After a failure the dialog stays open, is no longer saving and keeps the typed text, so the
    // user can try again.
    EXPECT_EQ(dialog.field()->text(), u"  Foo  Bar ,baz"_s);
    EXPECT_EQ(editor->currentTagNames(), QStringList{u"old"_s});

    db().executeScript(u"PRAGMA query_only = OFF"_s);
    // Keypad Enter saves too, and this time the dialog closes.
    QTest::keyClick(dialog.field(), Qt::Key_Enter, Qt::KeypadModifier);
    settle();
    EXPECT_FALSE(panel->tagEditor()) << "closed after the save";
    EXPECT_EQ(editor->currentTagNames(), (QStringList{u"baz"_s, u"Foo Bar"_s}));
    // The successful save adds no toast.
    EXPECT_EQ(toasts.size(), 1);
}

TEST_F(ComposerTagEditorTest, EnterDuringASaveAndAfterItSavesNothingMore)
{
    int saves = 0;
    ComposerTagEditorDialog* shown = nullptr;
    // The hook runs during the first save. The keys it sends arrive while that save is still in
    // progress.
    useSaving([&](const QStringList&) {
        ++saves;
        // Keys that arrive while the save runs.
        QTest::keyClick(shown->field(), Qt::Key_Return);
        QTest::keyClick(shown->saveButton(), Qt::Key_Enter, Qt::ControlModifier);
    });
    shown = &openEditor();
    shown->field()->setText(u"a, b"_s);
    QTest::keyClick(shown->field(), Qt::Key_Return);
    EXPECT_EQ(saves, 1);
    // Calling save directly after the first save finished still does not call the hook again.
    shown->save();
    EXPECT_EQ(saves, 1) << "a dialog saves once";
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(ComposerTagEditorTest, CancelClosesWithoutSaving)
{
    int saves = 0;
    // The hook counts calls, so the test can show that Cancel never reaches it.
    useSaving([&](const QStringList&) { ++saves; });
    ComposerTagEditorDialog& dialog = openEditor();
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(panel->tagEditor());
    EXPECT_EQ(saves, 0);
}

} // namespace
} // namespace vellora
