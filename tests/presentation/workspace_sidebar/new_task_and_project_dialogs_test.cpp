/*
 * Drives the new-task and new-project dialogs through real key and mouse events inside a shown
 * window, along with the resolver that decides where focus goes after a task is created. The
 * new-task dialog answers through a QFuture of an optional result, which is read with
 * test::awaitResult after test::drainEvents; Cancel, Escape, a press outside and reject each yield
 * nullopt. The new-project dialog instead calls a create callback that returns QFuture<void>, plus
 * a toast callback. It stays open while that future runs or after it fails, and closes once the
 * future succeeds. Each table case reopens a dialog and checks that focus returns to the field
 * that held it before.
 */
#include "presentation/screens/workspace_sidebar/new_project_dialog.h"
#include "presentation/screens/workspace_sidebar/new_task_dialog.h"
#include "presentation/screens/workspace_sidebar/new_task_dialog_creation_behavior.h"
#include "presentation/widgets/in_window_dialog_layer.h"

#include "support/future_wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Collects the text of every label that is not explicitly hidden, in findChildren order, so a test
// can compare the dialog's visible wording as one list.
QStringList labelTextsOf(const QWidget& widget)
{
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>()) {
        if (!label->isHidden())
            texts.append(label->text());
    }
    return texts;
}

// A shown window with a field that holds the focus before a dialog opens.
class SidebarDialogTest : public ::testing::Test
{
public:
    // The window must be exposed before setFocus is called, so the field really holds focus and
    // each dialog's restoring of focus can be checked against it.
    SidebarDialogTest()
    {
        window.resize(900, 700);
        focusBefore = new QLineEdit(&window);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        focusBefore->setFocus();
    }

    void pressOutside() const
    {
        // The click lands at (5, 5) of the layer, a point these tests treat as outside the dialog;
        // ASSERT_NE only returns from this helper, so a missing layer fails the test without
        // stopping its caller.
        auto* layer = window.findChild<InWindowDialogLayer*>();
        ASSERT_NE(layer, nullptr);
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5));
        test::drainEvents();
    }

    QWidget window;
    // The window is its parent and owns it, so it lives as long as the fixture.
    QLineEdit* focusBefore = nullptr;
};

class NewTaskDialogTest : public SidebarDialogTest
{
public:
    QFuture<std::optional<NewTaskDialogResult>> open()
    {
        // Events are drained before the lookup so that the dialog shown by the call is in place
        // when it is found by its object name newTaskDialog.
        auto answer = showNewTaskDialog(window);
        test::drainEvents();
        dialog = window.findChild<NewTaskDialog*>(u"newTaskDialog"_s);
        EXPECT_NE(dialog, nullptr);
        return answer;
    }
    // Moves the focus to the priority field as Tab does, and lets its text be selected.
    void focusPriority() const
    {
        QTest::keyClick(dialog->titleField(), Qt::Key_Tab);
        test::drainEvents();
        EXPECT_TRUE(dialog->priorityField()->hasFocus());
    }

    NewTaskDialog* dialog = nullptr;
};

TEST_F(NewTaskDialogTest, ShowsItsFieldsWithTheTitleFocusedAndPriorityThree)
{
    auto answer = open();
    EXPECT_EQ(dialog->windowTitle(), u"Task title"_s);
    // Only labels that are not hidden count, so this list is the full visible wording: the header,
    // both field labels and the 1-5 hint.
    EXPECT_EQ(labelTextsOf(*dialog),
              (QStringList{u"Task title"_s, u"Title"_s, u"Priority"_s, u"1-5"_s}));
    EXPECT_EQ(dialog->titleField()->accessibleName(), u"Title"_s);
    EXPECT_EQ(dialog->priorityField()->accessibleName(), u"Priority"_s);
    EXPECT_EQ(dialog->cancelButton()->text(), u"Cancel"_s);
    EXPECT_EQ(dialog->confirmButton()->text(), u"Confirm"_s);
    EXPECT_EQ(dialog->titleField()->text(), QString());
    EXPECT_EQ(dialog->priorityField()->text(), u"3"_s);
    EXPECT_TRUE(dialog->titleField()->hasFocus());
    // Escape cancels, so the future resolves to nullopt.
    QTest::keyClick(dialog->titleField(), Qt::Key_Escape);
    test::drainEvents();
    EXPECT_EQ(test::awaitResult(answer), std::nullopt);
}

TEST_F(NewTaskDialogTest, PriorityTakesOneDigitFromOneToFiveOrNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(QLineEdit&)> before;
        QString typed;
        QString expected;
    };
    // Focusing by Tab leaves the 3 selected, so a typed key replaces it.
    const auto keepSelection = [](QLineEdit&) {
    };
    // end(false) moves the cursor after the 3 without selecting it, so a typed digit would make
    // two digits and is refused.
    const auto cursorAtEnd = [](QLineEdit& field) {
        field.end(false);
    };
    // Backspace deletes the selected 3 and leaves the field empty.
    const auto cleared = [](QLineEdit& field) {
        QTest::keyClick(&field, Qt::Key_Backspace);
    };
    // Only a single digit from 1 to 5 replaces the 3; 0, 6, 9, a letter and a minus leave it as it
    // was, and an emptied field may stay empty while it keeps focus.
    const Case cases[] = {
        {"4 over the selected 3", keepSelection, u"4"_s, u"4"_s},
        {"0 over the selected 3", keepSelection, u"0"_s, u"3"_s},
        {"6 over the selected 3", keepSelection, u"6"_s, u"3"_s},
        {"9 over the selected 3", keepSelection, u"9"_s, u"3"_s},
        {"a letter", keepSelection, u"x"_s, u"3"_s},
        {"a minus sign", keepSelection, u"-"_s, u"3"_s},
        {"a second digit", cursorAtEnd, u"2"_s, u"3"_s},
        {"5 into the emptied field", cleared, u"5"_s, u"5"_s},
        {"nothing into the emptied field", cleared, QString(), QString()},
    };
    for (const Case& c : cases) {
        auto answer = open();
        focusPriority();
        QLineEdit& field = *dialog->priorityField();
        EXPECT_EQ(field.selectedText(), u"3"_s) << c.name << ": the focus selects the priority";
        c.before(field);
        QTest::keyClicks(&field, c.typed);
        EXPECT_EQ(field.text(), c.expected) << c.name;
        // Each case closes its dialog before the next open, so findChild never sees two dialogs.
        dialog->reject();
        test::drainEvents();
        EXPECT_EQ(test::awaitResult(answer), std::nullopt) << c.name;
    }
}

TEST_F(NewTaskDialogTest, ConfirmHandsBackTheTitleAsTypedAndTheResolvedPriority)
{
    struct Case
    {
        const char* name;
        QString title;
        std::function<void(NewTaskDialogTest&)> editPriority;
        std::function<void(NewTaskDialogTest&)> confirm;
        NewTaskDialogResult expected;
    };
    const auto untouched = [](NewTaskDialogTest&) {
    };
    const auto typeFour = [](NewTaskDialogTest& t) {
        t.focusPriority();
        QTest::keyClick(t.dialog->priorityField(), Qt::Key_4);
    };
    const auto clear = [](NewTaskDialogTest& t) {
        t.focusPriority();
        QTest::keyClick(t.dialog->priorityField(), Qt::Key_Backspace);
    };
    const auto enterInTitle = [](NewTaskDialogTest& t) {
        QTest::keyClick(t.dialog->titleField(), Qt::Key_Return);
    };
    const auto keypadEnterInPriority = [](NewTaskDialogTest& t) {
        QTest::keyClick(t.dialog->priorityField(), Qt::Key_Enter, Qt::KeypadModifier);
    };
    const auto confirmButton = [](NewTaskDialogTest& t) {
        QTest::mouseClick(t.dialog->confirmButton(), Qt::LeftButton);
    };
    const auto enterOnCancelButton = [](NewTaskDialogTest& t) {
        t.dialog->cancelButton()->setFocus();
        QTest::keyClick(t.dialog->cancelButton(), Qt::Key_Return);
    };
    // The result holds the title exactly as typed, spaces included, and a priority that falls back
    // to 3 when the field was cleared; Enter confirms even when the focused button is Cancel.
    const Case cases[] = {
        {"Enter in the title", u"Write docs"_s, untouched, enterInTitle, {u"Write docs"_s, 3}},
        {"4 over the selected 3", u"Ship"_s, typeFour, keypadEnterInPriority, {u"Ship"_s, 4}},
        {"a cleared priority", u"Plan"_s, clear, confirmButton, {u"Plan"_s, 3}},
        {"a title of spaces, unchanged", u"   "_s, untouched, confirmButton, {u"   "_s, 3}},
        {"untrimmed title", u"  Fix bug "_s, untouched, enterInTitle, {u"  Fix bug "_s, 3}},
        {"Enter on a focused button", u"Keys"_s, typeFour, enterOnCancelButton, {u"Keys"_s, 4}},
    };
    for (const Case& c : cases) {
        auto answer = open();
        QTest::keyClicks(dialog->titleField(), c.title);
        c.editPriority(*this);
        c.confirm(*this);
        test::drainEvents();
        EXPECT_EQ(test::awaitResult(answer), c.expected) << c.name;
        // findChild without a name checks that no NewTaskDialog of any name is left in the window.
        EXPECT_EQ(window.findChild<NewTaskDialog*>(), nullptr) << c.name << ": closed";
        EXPECT_TRUE(focusBefore->hasFocus()) << c.name << ": the focus is back";
    }
}

TEST_F(NewTaskDialogTest, OneEnterConfirmsOnce)
{
    auto answer = open();
    QSignalSpy answers(dialog, &NewTaskDialog::answered);
    QTest::keyClicks(dialog->titleField(), u"Once"_s);
    // The key press of one Enter reaches the field and, passed on, the dialog.
    QTest::keyPress(dialog->titleField(), Qt::Key_Return);
    // A direct confirm after the Enter's press must not answer a second time: the answered spy
    // must count exactly one.
    dialog->confirm();
    test::drainEvents();
    EXPECT_EQ(answers.count(), 1);
    EXPECT_EQ(test::awaitResult(answer), (NewTaskDialogResult{u"Once"_s, 3}));
}

TEST_F(NewTaskDialogTest, AnEmptiedPriorityIsThreeAgainOnceTheFieldLosesTheFocus)
{
    auto answer = open();
    focusPriority();
    QTest::keyClick(dialog->priorityField(), Qt::Key_Backspace);
    EXPECT_EQ(dialog->priorityField()->text(), QString());
    // Moving the focus to the title field is what puts the default 3 back into the emptied field.
    dialog->titleField()->setFocus();
    test::drainEvents();
    EXPECT_EQ(dialog->priorityField()->text(), u"3"_s);
    dialog->reject();
    test::drainEvents();
    EXPECT_EQ(test::awaitResult(answer), std::nullopt);
}

TEST_F(NewTaskDialogTest, EveryOtherWayOfClosingHandsBackNone)
{
    // Each way closes the dialog after a title was typed, and none of them may hand that title
    // back.
    const std::pair<const char*, std::function<void(NewTaskDialogTest&)>> ways[] = {
        {"Cancel",
         [](NewTaskDialogTest& t) {
             QTest::mouseClick(t.dialog->cancelButton(), Qt::LeftButton);
         }},
        {"Escape",
         [](NewTaskDialogTest& t) {
             QTest::keyClick(t.dialog->titleField(), Qt::Key_Escape);
         }},
        {"a press outside",
         [](NewTaskDialogTest& t) {
             t.pressOutside();
         }},
    };
    for (const auto& [name, close] : ways) {
        auto answer = open();
        QTest::keyClicks(dialog->titleField(), u"Kept?"_s);
        close(*this);
        test::drainEvents();
        EXPECT_EQ(test::awaitResult(answer), std::nullopt) << name;
        EXPECT_TRUE(focusBefore->hasFocus()) << name;
    }
}

TEST(NewTaskCreationBehaviorTest, TypingInTheComposerKeepsTheUserThereAfterTheDialog)
{
    struct Case
    {
        const char* name;
        bool composerHasFocus;
        NewTaskCreationBehavior expected;
        // Records which focus callback restoreFocus ended up calling.
        QStringList focusCalls;
    };
    const Case cases[] = {
        {"typing in the composer", true, {false, false, true}, {u"composer"_s}},
        {"anywhere else", false, {true, true, false}, {u"main"_s}},
    };
    for (const Case& c : cases) {
        QStringList calls;
        bool composerFocused = c.composerHasFocus;
        // The first callback reports whether the composer has focus at capture time; the second is
        // the one restoreFocus calls to focus the composer.
        const NewTaskCreationBehaviorResolver resolver(
            [&composerFocused] { return composerFocused; },
            [&calls] { calls.append(u"composer"_s); });
        const NewTaskCreationBehavior behavior = resolver.capture();
        EXPECT_EQ(behavior, c.expected) << c.name;
        // The focus moved into the dialog meanwhile: what was captured still decides.
        composerFocused = !composerFocused;
        // The main-focus callback is passed only at restore time; each case expects exactly one of
        // the two callbacks to run.
        resolver.restoreFocus(behavior, [&calls] { calls.append(u"main"_s); });
        EXPECT_EQ(calls, c.focusCalls) << c.name;
    }
}

class NewProjectDialogTest : public SidebarDialogTest
{
public:
    NewProjectDialog* open(NewProjectDialog::CreateProject onCreate)
    {
        // showNewProjectDialog returns the dialog itself; the toast callback records each message
        // so the failure tests can read them.
        dialog = showNewProjectDialog(window, std::move(onCreate),
                                      [this](const QString& message) { toasts.append(message); });
        test::drainEvents();
        return dialog;
    }
    // A create that succeeds at once and records the names it was given.
    NewProjectDialog::CreateProject recordingCreate()
    {
        // Records the name and returns an already finished future, so the dialog sees success
        // within the same event drain.
        return [this](const QString& name) {
            created.append(name);
            return QtFuture::makeReadyFuture();
        };
    }
    QString shownError() const
    {
        // Returns empty when the error label is not visible, so text left in a hidden label does
        // not count as shown.
        return dialog->errorText()->isVisible() ? dialog->errorText()->text() : QString();
    }
    bool isOpen() const { return window.findChild<NewProjectDialog*>() != nullptr; }

    // A QPointer turns null when the dialog is deleted on close, which the create-key loop checks
    // before calling reject.
    QPointer<NewProjectDialog> dialog;
    QStringList created;
    QStringList toasts;
};

TEST_F(NewProjectDialogTest, ShowsTheNameFieldFocusedAndBothActions)
{
    open(recordingCreate());
    EXPECT_EQ(dialog->windowTitle(), u"New project"_s);
    EXPECT_EQ(labelTextsOf(*dialog), QStringList{u"New project"_s});
    EXPECT_EQ(dialog->nameField()->placeholderText(), u"Project name"_s);
    EXPECT_EQ(dialog->cancelButton()->text(), u"Cancel"_s);
    EXPECT_EQ(dialog->createButton()->text(), u"Create"_s);
    EXPECT_TRUE(dialog->nameField()->hasFocus());
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    test::drainEvents();
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(created.isEmpty());
    EXPECT_TRUE(focusBefore->hasFocus());
}

TEST_F(NewProjectDialogTest, ABlankNameShowsTheMessageWhichThenFollowsTheText)
{
    open(recordingCreate());
    QTest::keyClicks(dialog->nameField(), u"  "_s);
    EXPECT_EQ(shownError(), QString()) << "nothing is marked before the user tried";
    // The focus is moved to the button first, so the test can see the failed create send it back
    // to the name field.
    dialog->createButton()->setFocus();
    QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    EXPECT_EQ(shownError(), u"Project name is required"_s);
    EXPECT_TRUE(dialog->nameField()->hasFocus()) << "the focus is back in the field";
    QTest::keyClick(dialog->nameField(), Qt::Key_A);
    EXPECT_EQ(shownError(), QString()) << "a typed character removes it";
    QTest::keyClick(dialog->nameField(), Qt::Key_Backspace);
    EXPECT_EQ(shownError(), u"Project name is required"_s) << "deleting it shows it at once";
    EXPECT_TRUE(created.isEmpty());
    EXPECT_TRUE(isOpen());
}

TEST_F(NewProjectDialogTest, CreatesWithTheTrimmedNameFromEveryCreateKey)
{
    struct Case
    {
        const char* name;
        std::function<void(NewProjectDialog&)> create;
        bool creates;
    };
    // Presses Return on the focused Cancel button with the given modifiers; Control or Meta must
    // make this a create from anywhere, while plain Enter there must not create.
    const auto onCancelButton = [](NewProjectDialog& d, Qt::KeyboardModifiers modifiers) {
        d.cancelButton()->setFocus();
        QTest::keyClick(d.cancelButton(), Qt::Key_Return, modifiers);
    };
    const Case cases[] = {
        {"Enter in the field",
         [](NewProjectDialog& d) { QTest::keyClick(d.nameField(), Qt::Key_Return); }, true},
        {"keypad Enter in the field",
         [](NewProjectDialog& d) {
             QTest::keyClick(d.nameField(), Qt::Key_Enter, Qt::KeypadModifier);
         },
         true},
        {"the Create button",
         [](NewProjectDialog& d) { QTest::mouseClick(d.createButton(), Qt::LeftButton); }, true},
        {"Control+Enter anywhere",
         [&](NewProjectDialog& d) { onCancelButton(d, Qt::ControlModifier); }, true},
        {"Meta+Enter anywhere", [&](NewProjectDialog& d) { onCancelButton(d, Qt::MetaModifier); },
         true},
        {"plain Enter on a button", [&](NewProjectDialog& d) { onCancelButton(d, {}); }, false},
    };
    for (const Case& c : cases) {
        created.clear();
        open(recordingCreate());
        // Surrounding spaces are trimmed before the create: the callback must receive Roadmap.
        QTest::keyClicks(dialog->nameField(), u"  Roadmap  "_s);
        c.create(*dialog);
        test::drainEvents();
        EXPECT_EQ(created, c.creates ? QStringList{u"Roadmap"_s} : QStringList()) << c.name;
        EXPECT_EQ(isOpen(), !c.creates) << c.name << ": closes once created";
        // A case that did not create leaves the dialog open; rejecting it keeps the next open from
        // finding two dialogs.
        if (dialog)
            dialog->reject();
        test::drainEvents();
    }
}

TEST_F(NewProjectDialogTest, ASecondCreateWhileOneRunsIsIgnoredAndTheDialogWaitsForIt)
{
    // The future keeps running until finish is called below, so the create is still in flight
    // during the repeated presses.
    QPromise<void> slow;
    open([&](const QString& name) {
        created.append(name);
        slow.start();
        return slow.future();
    });
    QTest::keyClicks(dialog->nameField(), u"Alpha"_s);
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    // The button click and Control+Enter arrive while the first create runs, and they must not
    // call the callback again.
    QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    QTest::keyClick(dialog->nameField(), Qt::Key_Return, Qt::ControlModifier);
    test::drainEvents();
    EXPECT_EQ(created, QStringList{u"Alpha"_s});
    EXPECT_TRUE(dialog->isCreating());
    EXPECT_TRUE(isOpen()) << "open until the project exists and is selected";
    // Finishing the promise completes the future; the dialog then closes with no toast.
    slow.finish();
    test::drainEvents();
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(NewProjectDialogTest, AFailedCreateIsToastedAndTheDialogStaysForAnotherTry)
{
    struct Case
    {
        const char* name;
        std::function<QFuture<void>()> fail;
    };
    // One callback throws before returning a future, and the other returns a future that already
    // holds the exception; both must be toasted with the exception's message.
    const Case cases[] = {
        {"throws at once",
         []() -> QFuture<void> {
             throw std::runtime_error("Project name already exists.");
         }},
        {"fails later",
         [] {
             return QtFuture::makeExceptionalFuture(
                 std::make_exception_ptr(std::runtime_error("Project name already exists.")));
         }},
    };
    for (const Case& c : cases) {
        toasts.clear();
        created.clear();
        // Captured by reference, so setting it to false below makes the next create return a ready
        // future.
        bool failing = true;
        open([&](const QString& name) {
            created.append(name);
            return failing ? c.fail() : QtFuture::makeReadyFuture();
        });
        QTest::keyClicks(dialog->nameField(), u"Beta"_s);
        QTest::keyClick(dialog->nameField(), Qt::Key_Return);
        test::drainEvents();
        EXPECT_EQ(toasts, QStringList{u"Project name already exists."_s}) << c.name;
        ASSERT_TRUE(isOpen()) << c.name;
        EXPECT_FALSE(dialog->isCreating()) << c.name;
        // The name is kept after the failure, so pressing Enter again retries with Beta.
        EXPECT_EQ(dialog->nameField()->text(), u"Beta"_s) << c.name;
        failing = false;
        QTest::keyClick(dialog->nameField(), Qt::Key_Return);
        test::drainEvents();
        EXPECT_EQ(created, (QStringList{u"Beta"_s, u"Beta"_s})) << c.name;
        EXPECT_FALSE(isOpen()) << c.name;
    }
}

} // namespace
} // namespace vellora
