/*
 * Tests the split copy button in its labelled and compact forms, along with the target menu its
 * arrow opens. Each button is made inside a shown window, themed, given a current target and an
 * object name for its arrow, then sized to its hint. The menu and its rows are looked up by object
 * name anywhere under the window, so a null lookup is how a test knows the menu has closed. Tests
 * check the two signals: copyRequested from the main part and copyToTargetRequested from a menu
 * row. They also cover sizes and names, the checked and focused row, and that a dismissed menu
 * emits nothing.
 */
#include "presentation/widgets/prompt_copy_split_button.h"

#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/prompt_target_menu.h"
#include "presentation/widgets/text_measurement.h"

#include "support/future_wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

class PromptCopySplitButtonTest : public ::testing::Test
{
protected:
    PromptCopySplitButtonTest()
    {
        // The window has room for the button at (400, 40) and for the menu that opens below it.
        m_window.resize(700, 500);
        m_window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    PromptCopySplitButton* makeButton(PromptCopySplitButton::Form form, PromptTarget target)
    {
        // The button is a child of the window, so any not deleted by the test go with it.
        auto* button = new PromptCopySplitButton(form, &m_window);
        button->setTheme(theme);
        button->setPromptTarget(target);
        // The key given here becomes the arrow's object name, which the labelled-form test reads
        // back.
        button->setTargetMenuKey(u"copyTargetMenuButton"_s);
        button->move(400, 40);
        button->resize(button->sizeHint());
        button->show();
        return button;
    }

    QWidget* menu() { return m_window.findChild<QWidget*>(u"promptTargetMenu"_s); }
    QAbstractButton* row(PromptTarget target)
    {
        // Row names are the fixed prefix plus the target's storage name, so each target has one
        // findable row.
        return m_window.findChild<QAbstractButton*>(u"promptTargetMenuItem-"_s +
                                                    toStorageName(target));
    }
    void openMenu(PromptCopySplitButton& button)
    {
        QTest::mouseClick(button.targetMenuButton(), Qt::LeftButton);
        // The menu appears only once queued events are processed, so the lookup waits for the
        // drain.
        test::drainEvents();
        ASSERT_NE(menu(), nullptr);
    }

    const AppThemeData& theme = AppThemeCatalog::of(AppThemeId::neon).theme;
    QWidget m_window;
};

TEST_F(PromptCopySplitButtonTest, TheLabelledFormIsTheCopyLabelAndTheArrowSideBySide)
{
    AppTextStyle style;
    style.size = 12;
    style.weight = 600;
    for (const qreal scale : {1.0, 1.5, 3.0}) {
        SCOPED_TRACE(scale);
        const QSizeF size = PromptCopySplitButton::labelledSize(style, scale);
        const qreal line = text_measurement::height(style, u"Copy"_s, scale, TextLayoutLimits{1});
        // The labelled width is the "Copy" text width plus a fixed 51 that does not grow with the
        // scale.
        EXPECT_DOUBLE_EQ(size.width(), text_measurement::width(style, u"Copy"_s, scale) + 51);
        EXPECT_DOUBLE_EQ(size.height(), std::max(line + 12, 30.0)) << "never below the arrow's box";
    }

    PromptCopySplitButton* button =
        makeButton(PromptCopySplitButton::Form::labelled, PromptTarget::codexCli);
    test::drainEvents();
    const QWidget* arrow = button->targetMenuButton();
    EXPECT_EQ(arrow->objectName(), u"copyTargetMenuButton"_s);
    EXPECT_EQ(arrow->toolTip(), u"Choose prompt target"_s);
    EXPECT_EQ(arrow->width(), 30);
    // The arrow is 30 wide and ends on the button's last column.
    EXPECT_EQ(arrow->geometry().right(), button->width() - 1) << "the arrow ends the button";
    EXPECT_EQ(button->primaryButton()->geometry().left(), 0);
    // The main part starts at 0 and is width − 31 wide, so it ends at width − 32. That leaves
    // column width − 31 between it and the arrow.
    EXPECT_EQ(button->primaryButton()->width(), button->width() - 31);
    EXPECT_EQ(button->primaryButton()->text(), u"Copy"_s);
}

TEST_F(PromptCopySplitButtonTest, TheMainPartCopiesAndTheArrowOpensTheMenu)
{
    for (const auto form :
         {PromptCopySplitButton::Form::labelled, PromptCopySplitButton::Form::compact}) {
        PromptCopySplitButton* button = makeButton(form, PromptTarget::codexCli);
        QSignalSpy copy(button, &PromptCopySplitButton::copyRequested);
        QSignalSpy copyTo(button, &PromptCopySplitButton::copyToTargetRequested);
        QTest::mouseClick(button->primaryButton(), Qt::LeftButton);
        EXPECT_EQ(copy.size(), 1);
        // The main part copies at once and opens no menu.
        EXPECT_EQ(menu(), nullptr);

        openMenu(*button);
        QTest::mouseClick(row(PromptTarget::claudeCodeCli), Qt::LeftButton);
        test::drainEvents();
        ASSERT_EQ(copyTo.size(), 1);
        EXPECT_EQ(copyTo[0][0].value<PromptTarget>(), PromptTarget::claudeCodeCli);
        // A row choice emits only copyToTargetRequested, with the chosen target; copyRequested
        // stays at its single earlier emission.
        EXPECT_EQ(copy.size(), 1) << "a menu choice is not a copy to the remembered target";
        EXPECT_EQ(menu(), nullptr);
        // The button is deleted inside the loop, so the next form's button is the only one under
        // the window.
        delete button;
    }
}

TEST_F(PromptCopySplitButtonTest, TheCompactFormCarriesTheComposerKeys)
{
    PromptCopySplitButton* button =
        makeButton(PromptCopySplitButton::Form::compact, PromptTarget::codexCli);
    EXPECT_EQ(button->primaryButton()->objectName(), u"composerCopyPrimaryButton"_s);
    EXPECT_EQ(button->primaryButton()->toolTip(), u"Copy"_s);
    EXPECT_EQ(button->targetMenuButton()->objectName(), u"copyTargetMenuButton"_s);
    for (const QAbstractButton* part : {button->primaryButton(), button->targetMenuButton()}) {
        EXPECT_GE(part->width(), 30);
        EXPECT_GE(part->height(), 30);
    }
    // The two parts use different icon sizes: 16 for the main part and 18 for the arrow.
    EXPECT_EQ(button->primaryButton()->iconSize(), QSize(16, 16));
    EXPECT_EQ(button->targetMenuButton()->iconSize(), QSize(18, 18));
}

TEST_F(PromptCopySplitButtonTest, TheMenuChecksAndFocusesTheCurrentTargetOnlyWhenItIsListed)
{
    struct Case
    {
        PromptTarget current;
        std::optional<PromptTarget> checked;
    };
    // In the third case the current target has no row of its own, so no row may be checked.
    for (const Case& c : {Case{PromptTarget::codexWeb, PromptTarget::codexWeb},
                          Case{PromptTarget::claudeCodeCli, PromptTarget::claudeCodeCli},
                          Case{PromptTarget::chatGptWeb, std::nullopt}}) {
        SCOPED_TRACE(toStorageName(c.current).toStdString());
        PromptCopySplitButton* button =
            makeButton(PromptCopySplitButton::Form::labelled, c.current);
        openMenu(*button);
        // The accessible name sits on the menu's parent widget, not on the menu found by name.
        EXPECT_EQ(menu()->parentWidget()->accessibleName(), u"Copy target menu"_s);
        EXPECT_EQ(row(PromptTarget::codexCli)->text(), u"to Codex CLI"_s);
        EXPECT_EQ(row(PromptTarget::claudeCodeCli)->text(), u"to Claude CLI"_s);
        EXPECT_EQ(row(PromptTarget::codexWeb)->text(), u"others"_s);
        for (const PromptTarget target :
             {PromptTarget::codexCli, PromptTarget::claudeCodeCli, PromptTarget::codexWeb}) {
            EXPECT_EQ(row(target)->isChecked(), c.checked == target)
                << toStorageName(target).toStdString();
        }
        // When no row is checked, focus falls back to the codexCli row.
        const QAbstractButton* focused = row(c.checked.value_or(PromptTarget::codexCli));
        EXPECT_EQ(QApplication::focusWidget(), focused);
        // Escape closes this menu before the next case opens another.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        test::drainEvents();
        delete button;
    }
}

TEST_F(PromptCopySplitButtonTest, ADismissedMenuChoosesNothing)
{
    PromptCopySplitButton* button =
        makeButton(PromptCopySplitButton::Form::labelled, PromptTarget::codexCli);
    QSignalSpy copy(button, &PromptCopySplitButton::copyRequested);
    QSignalSpy copyTo(button, &PromptCopySplitButton::copyToTargetRequested);

    openMenu(*button);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    test::drainEvents();
    EXPECT_EQ(menu(), nullptr);

    openMenu(*button);
    // The click lands on the menu's parent at (20, 450), far from the button and the menu rows,
    // and closes the menu.
    QTest::mouseClick(menu()->parentWidget(), Qt::LeftButton, {}, QPoint(20, 450));
    test::drainEvents();
    EXPECT_EQ(menu(), nullptr);

    // Rebound to another prompt while its menu is open: the menu closes without a choice.
    openMenu(*button);
    // Closing the menu through the button itself also ends it with no choice.
    button->dismissTargetMenu();
    test::drainEvents();
    EXPECT_EQ(menu(), nullptr);

    // None of the three dismissals emits either signal.
    EXPECT_EQ(copy.size(), 0);
    EXPECT_EQ(copyTo.size(), 0);
}

TEST_F(PromptCopySplitButtonTest, AChoiceReachesNobodyOnceTheAnchorIsGone)
{
    auto anchor = std::make_unique<QWidget>(&m_window);
    anchor->setGeometry(400, 40, 30, 30);
    anchor->show();
    int chosen = 0;
    // The menu is opened directly on a bare widget, with a callback that counts choices.
    showPromptTargetMenu(*anchor, PromptTarget::codexCli, theme, [&](PromptTarget) { ++chosen; });
    test::drainEvents();
    // The row is fetched while the anchor exists, so it can still be clicked after the anchor is
    // destroyed.
    QAbstractButton* others = row(PromptTarget::codexWeb);
    ASSERT_NE(others, nullptr);
    anchor.reset();
    QTest::mouseClick(others, Qt::LeftButton);
    test::drainEvents();
    // After the anchor is gone, a click on a row neither calls the callback nor leaves the menu
    // open.
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(menu(), nullptr);
}

} // namespace
} // namespace vellora
