/*
 * Tests the two account-deletion dialogs. Each show function opens a dialog under the given parent
 * and returns a future. A test finds the dialog as a child of that parent, presses a button or
 * rejects the dialog, and awaits the future's answer.
 */
#include "presentation/screens/workspace_screen/account_deletion_dialogs.h"

#include "presentation/screens/workspace_pane/delete_confirmation_dialog.h"
#include "presentation/theme/app_theme_catalog.h"
#include "support/future_wait.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace vellora::account_deletion_dialogs_test {

using Choice = AccountDeletionIntroChoice;

// Returns the first child of the given dialog type. It uses EXPECT because gtest's ASSERT only
// works in void functions, so callers ASSERT on the result themselves.
template<typename Dialog>
Dialog* openDialog(QWidget& parent)
{
    Dialog* dialog = parent.findChild<Dialog*>();
    EXPECT_NE(dialog, nullptr);
    return dialog;
}

TEST(AccountDeletionDialogsTest, TheIntroAnswersWithTheButtonPressedAndCancelOtherwise)
{
    const struct
    {
        const char* name;
        std::function<void(AccountDeletionIntroDialog&)> act;
        Choice choice;
    } cases[] = {
        {"Continue", [](auto& d) { d.continueButton()->click(); }, Choice::continueRequest},
        {"Back up first", [](auto& d) { d.backupFirstButton()->click(); }, Choice::backupFirst},
        {"Cancel", [](auto& d) { d.cancelButton()->click(); }, Choice::cancel},
        {"closed another way", [](auto& d) { d.reject(); }, Choice::cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh parent for each case, so findChild sees only this case's dialog.
        QWidget screen;
        screen.show();
        const QFuture<Choice> answer = showAccountDeletionIntroDialog(&screen);
        auto* dialog = openDialog<AccountDeletionIntroDialog>(screen);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        // The dialog is window-modal, blocking only the parent's window.
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        c.act(*dialog);
        EXPECT_EQ(test::awaitResult(answer), c.choice);
    }
}

TEST(AccountDeletionDialogsTest, TheIntroSaysWhatADeletionMeansWithItsButtonsInOrder)
{
    QWidget screen;
    screen.show();
    showAccountDeletionIntroDialog(&screen);
    auto* dialog = openDialog<AccountDeletionIntroDialog>(screen);
    ASSERT_NE(dialog, nullptr);
    // The labels come in findChildren order; the x checks below fix the on-screen order from left
    // to right.
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    QStringList labels;
    for (QPushButton* button : buttons)
        labels << button->text();
    EXPECT_EQ(labels, (QStringList{u"Cancel"_s, u"Back up first"_s, u"Continue"_s}));
    EXPECT_LT(dialog->backupFirstButton()->x(), dialog->continueButton()->x());
    EXPECT_LT(dialog->cancelButton()->x(), dialog->backupFirstButton()->x());
    dialog->reject();
}

// The final confirmation reuses DeleteConfirmationDialog with its own title and button text. Only
// its delete button answers true.
TEST(AccountDeletionDialogsTest, OnlyTheConfirmButtonConfirmsTheRequest)
{
    const AppThemeData& theme = AppThemeCatalog::of(AppThemeId::neon).theme;
    for (const bool confirm : {true, false}) {
        QWidget screen;
        screen.show();
        const QFuture<bool> answer = showAccountDeletionFinalConfirmationDialog(&screen, theme);
        auto* dialog = openDialog<DeleteConfirmationDialog>(screen);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), u"Confirm deletion request"_s);
        EXPECT_EQ(dialog->deleteButton()->text(), u"Confirm Deletion Request"_s);
        (confirm ? dialog->deleteButton() : dialog->cancelButton())->click();
        EXPECT_EQ(test::awaitResult(answer), confirm);
    }
}

} // namespace vellora::account_deletion_dialogs_test
