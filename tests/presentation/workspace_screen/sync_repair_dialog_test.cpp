/*
 * Checks the sync repair dialog as a widget: its object name, title, introduction and four keyed
 * choice buttons, whether the optional context block appears and where it sits, which answer each
 * way of closing gives through the future from showSyncRepairDialog, and how the choices are laid
 * out and filled under two themes. The helpers give a theme lookup, a table of actions paired with
 * button object names, a context with both a local and a cloud summary, and a reader for the
 * painted lines of a block. Each test builds its own parent window and dialog. The only state
 * shared between tests is the application palette and style sheet, which the layout test saves and
 * restores.
 */
#include "presentation/screens/workspace_screen/sync_repair_choice_button.h"
#include "presentation/screens/workspace_screen/sync_repair_dialog.h"

#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/app_theme_style.h"
#include "presentation/widgets/painted_text.h"
#include "support/future_wait.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora::sync_repair_dialog_test {

using Action = SyncRepairDialogAction;
using Reason = LibraryResolutionReason;

// Returns the catalog's theme data by reference for the dialog constructors and the palette
// helpers.
const AppThemeData& themeOf(AppThemeId id)
{
    return AppThemeCatalog::of(id).theme;
}

// Actions in the order the buttons are expected, each paired with its button's object name; the
// first test indexes syncRepairChoices(Reason::syncRecovery) by the same position, so this order
// must match that list.
const std::vector<std::pair<Action, const char*>> keyedChoices{
    {Action::useLocalLibraryAsCloud, "syncRepairUseLocalAsCloudButton"},
    {Action::replaceLibraryFromCloud, "syncRepairReplaceFromCloudButton"},
    {Action::createBackup, "syncRepairCreateBackupButton"},
    {Action::keepWorkingOffline, "syncRepairKeepWorkingOfflineButton"},
};

// A context with every field set, so the dialog shows all four context lines; the local and cloud
// counts differ and mix singular and plural values (1 project, 2 conversations), which pins the
// wording the second test expects.
LibraryResolutionContext fullContext()
{
    SyncStateBootstrapResponse cloud;
    // This id appears in the expected cloud history line as "latest commit 42".
    cloud.latestCommitId = 42;
    cloud.visibleCounts = {.projects = 1, .conversations = 3, .dialogs = 9, .snippets = 2};
    return {.userEmail = u"ada@example.com"_s,
            .localContent =
                LocalLibrarySyncContentSummary{
                    .projects = 1, .conversations = 2, .dialogs = 0, .snippets = 1},
            .serverState = cloud};
}

// Collects the text of every PaintedText below the block in findChildren order; the second test
// compares this list with the lines in display order.
QStringList shownLines(const QWidget* block)
{
    QStringList lines;
    for (const PaintedText* text : block->findChildren<PaintedText*>())
        lines << text->text();
    return lines;
}

TEST(SyncRepairDialogTest, RecoveryWithoutContextShowsTheFourKeyedChoicesAndNoContextBlock)
{
    QWidget window;
    // An email of only spaces counts as no context: the dialog builds no context block, found
    // neither through the accessor nor by its object name, yet it still shows the note.
    SyncRepairDialog dialog(Reason::syncRecovery, {.userEmail = u"  "_s}, themeOf(AppThemeId::neon),
                            &window);
    EXPECT_EQ(dialog.objectName(), u"syncRepairDialog"_s);
    EXPECT_EQ(dialog.windowTitle(), u"Sync needs recovery"_s);
    EXPECT_EQ(dialog.accessibleName(), u"Sync needs recovery"_s);
    EXPECT_EQ(dialog.introductionText()->text(),
              u"This device belongs to your account, but sync cannot safely continue "
              "automatically."_s);
    EXPECT_EQ(dialog.contextBlock(), nullptr);
    EXPECT_EQ(dialog.findChild<QWidget*>(u"syncRepairContext"_s), nullptr);
    EXPECT_TRUE(dialog.findChild<PaintedText*>(u"syncRepairNote"_s));

    const auto choices = syncRepairChoices(Reason::syncRecovery);
    // Position i links each keyed button to the i-th entry of syncRepairChoices, so titles and
    // descriptions are checked against that list rather than against restated strings.
    for (size_t i = 0; i < keyedChoices.size(); ++i) {
        const auto& [action, key] = keyedChoices[i];
        auto* button = dialog.findChild<SyncRepairChoiceButton*>(QString::fromLatin1(key));
        // ASSERT stops before a missing button is dereferenced, and the key in the message names
        // which one was missing.
        ASSERT_TRUE(button) << key;
        EXPECT_EQ(button, dialog.choiceButton(action));
        EXPECT_EQ(button->accessibleName(), choices[i].title);
        EXPECT_EQ(button->titleText()->text(), choices[i].title);
        EXPECT_EQ(button->descriptionText()->text(), choices[i].description);
    }
    EXPECT_EQ(dialog.cancelButton()->accessibleName(), u"Cancel"_s);
}

TEST(SyncRepairDialogTest, AKnownContextShowsItsLinesBetweenIntroductionAndChoices)
{
    QWidget window;
    SyncRepairDialog dialog(Reason::sourceChoice, fullContext(), themeOf(AppThemeId::neon),
                            &window);
    ASSERT_TRUE(dialog.contextBlock());
    EXPECT_EQ(shownLines(dialog.contextBlock()),
              (QStringList{u"Account: ada@example.com"_s,
                           u"Local library: 1 project, 2 conversations, 0 dialogs, 1 snippet."_s,
                           u"Cloud library: 1 project, 3 conversations, 9 dialogs, 2 snippets."_s,
                           u"Cloud history: established, latest commit 42."_s}));
    // Positions mean something only after layout, so the order check waits until the window is
    // exposed.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Compares top edges in dialog coordinates: the context block must start below the
    // introduction and above the first choice.
    const int contextTop = dialog.contextBlock()->mapTo(&dialog, QPoint()).y();
    EXPECT_GT(contextTop, dialog.introductionText()->mapTo(&dialog, QPoint()).y());
    EXPECT_LT(contextTop,
              dialog.choiceButton(Action::useLocalLibraryAsCloud)->mapTo(&dialog, QPoint()).y());
}

// One way of closing the dialog, paired with the answer the returned future must deliver.
struct AnswerCase
{
    const char* name;
    std::function<void(SyncRepairDialog&)> close;
    std::optional<Action> answer;
};

TEST(SyncRepairDialogTest, AChoiceGivesItsActionAndEveryOtherWayOfClosingGivesNone)
{
    std::vector<AnswerCase> cases;
    // Each keyed action, clicked with the mouse, must come back as itself.
    for (const auto& [action, key] : keyedChoices)
        cases.push_back({key,
                         [action](SyncRepairDialog& d) {
                             QTest::mouseClick(d.choiceButton(action), Qt::LeftButton);
                         },
                         action});
    // Cancel, Escape and a plain close each give no action.
    cases.push_back(
        {"cancel", [](SyncRepairDialog& d) { d.cancelButton()->click(); }, std::nullopt});
    cases.push_back(
        {"escape", [](SyncRepairDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, std::nullopt});
    cases.push_back({"closed", [](SyncRepairDialog& d) { d.close(); }, std::nullopt});

    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        // Each case gets a fresh, shown parent, so findChild below can only find the dialog opened
        // in this case.
        window.resize(900, 700);
        window.show();
        // The dialog is found under the window, so showSyncRepairDialog parents it there; the
        // context is empty because only the answer matters here.
        const QFuture<std::optional<Action>> answer =
            showSyncRepairDialog(&window, Reason::sourceChoice, {}, themeOf(AppThemeId::neon));
        auto* dialog = window.findChild<SyncRepairDialog*>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        c.close(*dialog);
        // awaitResult waits on the future; for the three closing cases the expected value is
        // std::nullopt.
        EXPECT_EQ(test::awaitResult(answer), c.answer);
    }
}

// Set VELLORA_SYNC_REPAIR_GRAB_DIR to keep the pictures for a look.
TEST(SyncRepairDialogTest, ChoicesFillTheContentWidthWithOnlyTheFirstFilled)
{
    const QString grabDir = qEnvironmentVariable("VELLORA_SYNC_REPAIR_GRAB_DIR");
    // The application style sheet and palette are global, so they are saved here and put back
    // after both themes have run.
    const QString previousSheet = qApp->styleSheet();
    const QPalette previousPalette = qApp->palette();
    // Runs once per theme; the trace label and the saved picture's name both come from isDark().
    for (const AppThemeId id : {AppThemeId::neon, AppThemeId::lumen}) {
        const AppThemeData& theme = themeOf(id);
        SCOPED_TRACE(theme.isDark() ? "dark" : "light");
        qApp->setPalette(appPalette(theme));
        qApp->setStyleSheet(appStyleSheet(theme));
        SyncRepairDialog dialog(Reason::sourceChoice, fullContext(), theme);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // grab() renders the shown dialog into a pixmap, whose pixels are sampled below.
        const QImage image = dialog.grab().toImage();
        if (!grabDir.isEmpty())
            image.save(QDir(grabDir).filePath((theme.isDark() ? u"dark"_s : u"light"_s) +
                                              u"-sync-repair-dialog.png"_s));
        int previousBottom = -1;
        for (const auto& [action, key] : keyedChoices) {
            SyncRepairChoiceButton* button = dialog.choiceButton(action);
            const QRect area(button->mapTo(&dialog, QPoint()), button->size());
            // Every choice spans exactly contentWidth and is at least minimumChoiceHeight tall.
            EXPECT_EQ(area.width(), SyncRepairDialog::contentWidth) << key;
            EXPECT_GE(area.height(), SyncRepairChoiceButton::minimumChoiceHeight) << key;
            // Both texts inside the button, none cut off by the next choice.
            const QRect description(button->descriptionText()->mapTo(&dialog, QPoint()),
                                    button->descriptionText()->size());
            EXPECT_TRUE(area.contains(description)) << key;
            // previousBottom starts at -1, so the first button passes with any top of 0 or more;
            // each later button must start below the previous one's bottom.
            EXPECT_GT(area.top(), previousBottom) << key;
            previousBottom = area.bottom();
            // Samples 6 px in from the button's left edge at mid height; only the first action's
            // button must show the theme's primary colour at that point.
            const QColor fill = image.pixelColor(area.left() + 6, area.center().y());
            // Comparing rgb() ignores alpha, so only the colour channels have to match.
            const bool filled = fill.rgb() == QColor::fromRgba(theme.colorScheme.primary).rgb();
            EXPECT_EQ(filled, action == Action::useLocalLibraryAsCloud) << key;
        }
    }
    qApp->setStyleSheet(previousSheet);
    qApp->setPalette(previousPalette);
}

} // namespace vellora::sync_repair_dialog_test
