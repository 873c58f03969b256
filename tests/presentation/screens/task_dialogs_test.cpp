/*
 * Tests the workspace's small dialogs shown on their own: the validator that refuses blank titles,
 * the rename and task-notes dialogs that hand their text to a store callback and toast a thrown
 * error, and the delete confirmation that reports one yes or no answer. The rename and notes tests
 * use a fixture whose callbacks append to `saved` and `toasts`, so each check reads those lists
 * after simulated keys or clicks. Dialogs are opened first, and then `settleEvents` runs queued
 * events before a test reads geometry or visibility. The confirmation fixture keeps a QPointer, so
 * a test can see that the dialog was destroyed after it answered.
 */
#include "presentation/screens/workspace_pane/conversation_task_notes_dialog.h"
#include "presentation/screens/workspace_pane/delete_confirmation_dialog.h"
#include "presentation/screens/workspace_pane/rename_conversation_dialog.h"

#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/painted_text.h"
#include "presentation/widgets/required_trimmed_text_validator.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Looks the theme up in the catalog and returns only its data, which is the part the confirmation
// dialog and the message builder take.
const AppThemeData& themeOf(AppThemeId id)
{
    return AppThemeCatalog::of(id).theme;
}

// Sends posted events and processes the loop four times in a row, so that events posted while
// handling earlier ones also run before a test reads widget state.
void settleEvents()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Only blank text with errors shown yields the message; with errors hidden, even blank text
// passes, so an untouched form shows nothing.
TEST(RequiredTrimmedTextValidatorTest, RefusesBlankTextOnlyOnceErrorsAreShown)
{
    const RequiredTrimmedTextValidator validator(u"Title is required"_s);
    struct Case
    {
        QString text;
        bool showErrors;
        std::optional<QString> expected;
    };
    // Spaces, tab and newline all count as blank, while one visible character among spaces passes.
    const Case cases[] = {
        {u"  "_s, true, u"Title is required"_s},
        {u""_s, true, u"Title is required"_s},
        {u"\t\n"_s, true, u"Title is required"_s},
        // Blank as the stored forms trim it: a zero-width no-break space is no title.
        {u" \uFEFF\u3000"_s, true, u"Title is required"_s},
        {u" a "_s, true, std::nullopt},
        {u""_s, false, std::nullopt},
        {u"  "_s, false, std::nullopt},
    };
    for (const Case& c : cases) {
        // Compares optionals, so a message where none was expected (or the reverse) fails, and the
        // streamed text names the failing case.
        EXPECT_EQ(validator.validate(c.text, c.showErrors), c.expected)
            << '"' << c.text.toStdString() << "\" errors " << c.showErrors;
    }
}

// A dialog shown on its own, recording what it stores and what it toasts.
class TaskDialogTest : public ::testing::Test
{
protected:
    // Every text a store callback received, in call order; a repeated entry means a save ran
    // twice.
    QStringList saved;
    QStringList toasts;
    // Store for the rename dialog, which passes only the title.
    std::function<void(const QString&)> record = [this](const QString& text) {
        saved.append(text);
    };
    // The notes store ignores its optional number argument, so only the text is checked.
    ConversationTaskNotesDialog::Store recordNotes = [this](const QString& text,
                                                            std::optional<qint64>) {
        saved.append(text);
    };
    // Collects each error message the dialog toasts, so a test can also count them.
    SavingDialog::ErrorToast toast = [this](const QString& message) {
        toasts.append(message);
    };
};

TEST_F(TaskDialogTest, RenameShowsTheTitleAndEnterTwiceRenamesOnce)
{
    RenameConversationDialog dialog(u"Old title"_s, record, toast);
    dialog.open();
    settleEvents();
    EXPECT_EQ(dialog.windowTitle(), u"Rename task"_s);
    EXPECT_EQ(dialog.field()->text(), u"Old title"_s);
    EXPECT_EQ(dialog.field()->placeholderText(), u"Task title"_s);
    EXPECT_EQ(dialog.field()->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(dialog.saveButton()->text(), u"Save"_s);
    EXPECT_EQ(dialog.cancelButton()->text(), u"Cancel"_s);

    // Padded text checks that trimming is left to the store; the second Return reaches a dialog
    // that has already closed and must not save again.
    dialog.field()->setText(u"  New  "_s);
    QTest::keyClick(dialog.field(), Qt::Key_Return);
    QTest::keyClick(dialog.field(), Qt::Key_Return);
    EXPECT_EQ(saved, QStringList{u"  New  "_s}) << "passed on untrimmed, once";
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

// Each case builds a fresh dialog, because a successful save closes the previous one.
TEST_F(TaskDialogTest, RenameSavesOnEveryEnterKeyWhateverTheModifiers)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {Qt::Key_Enter, Qt::KeypadModifier},
        {Qt::Key_Return, Qt::ShiftModifier},
        {Qt::Key_Return, Qt::ControlModifier},
    };
    for (const Case& c : cases) {
        saved.clear();
        RenameConversationDialog dialog(u"t"_s, record, toast);
        dialog.open();
        // The key goes to the save button rather than the field, and any Enter key with any of
        // these modifiers must still save.
        QTest::keyClick(dialog.saveButton(), c.key, c.modifiers);
        EXPECT_EQ(saved, QStringList{u"t"_s}) << c.key << ' ' << c.modifiers.toInt();
    }
}

TEST_F(TaskDialogTest, AFailedSaveIsToastedKeepsTheTextAndCanBeTriedAgain)
{
    bool fail = true;
    // The store throws while `fail` is set, and the exception's text is what the dialog must
    // toast.
    RenameConversationDialog dialog(
        u"t"_s,
        [&](const QString& title) {
            if (fail)
                throw std::runtime_error("The library is read-only.");
            saved.append(title);
        },
        toast);
    dialog.open();
    dialog.field()->setText(u"typed"_s);
    QTest::keyClick(dialog.field(), Qt::Key_Return);
    EXPECT_EQ(toasts, QStringList{u"The library is read-only."_s});
    // After a failure the dialog stays open, leaves its saving state and keeps the typed text, so
    // a retry can succeed.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isSaving());
    EXPECT_EQ(dialog.field()->text(), u"typed"_s);

    // The retry uses the mouse on the save button; the toast count staying at one shows that
    // success adds no toast.
    fail = false;
    QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
    EXPECT_EQ(saved, QStringList{u"typed"_s});
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(toasts.size(), 1);
}

TEST_F(TaskDialogTest, CancelClosesWithoutSaving)
{
    RenameConversationDialog dialog(u"t"_s, record, toast);
    dialog.open();
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // Cancel closes the dialog with a Rejected result and leaves the store uncalled.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(TaskDialogTest, NotesBreakLinesOnEnterAndSaveOnControlOrMetaEnter)
{
    ConversationTaskNotesDialog dialog(u"first"_s, recordNotes, toast);
    dialog.open();
    settleEvents();
    EXPECT_EQ(dialog.windowTitle(), u"Task notes"_s);
    EXPECT_EQ(dialog.field()->placeholderText(),
              u"Add task details, links, dependencies, and reminders\u2026"_s);
    EXPECT_EQ(dialog.field()->width(), 560);
    EXPECT_EQ(dialog.field()->contextMenuPolicy(), Qt::CustomContextMenu);

    QPlainTextEdit& field = *dialog.field();
    field.moveCursor(QTextCursor::End);
    // Shift+Return, plain Return and keypad Enter all insert a line break in the notes field; none
    // of them saves.
    QTest::keyClick(&field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&field, u"second"_s);
    QTest::keyClick(&field, Qt::Key_Return);
    QTest::keyClick(&field, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClicks(&field, u"third"_s);
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(field.toPlainText(), u"first\nsecond\n\nthird"_s);

    // The second Control+Return arrives after the dialog closed, so it must not store a second
    // time.
    QTest::keyClick(&field, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(saved, QStringList{u"first\nsecond\n\nthird"_s});
    EXPECT_FALSE(dialog.isVisible());

    saved.clear();
    ConversationTaskNotesDialog meta(u"m"_s, recordNotes, toast);
    meta.open();
    // Meta together with the keypad modifier still counts as a save key.
    QTest::keyClick(meta.field(), Qt::Key_Enter, Qt::MetaModifier | Qt::KeypadModifier);
    EXPECT_EQ(saved, QStringList{u"m"_s});
}

// With no text the field is six lines tall; eight lines grow it by two line heights, and forty
// lines stop at twelve, six above the empty height.
TEST_F(TaskDialogTest, TheNotesFieldShowsSixToTwelveLines)
{
    ConversationTaskNotesDialog dialog(u""_s, recordNotes, toast);
    dialog.show();
    settleEvents();
    const int six = dialog.field()->height();
    dialog.field()->setPlainText(u"1\n2\n3\n4\n5\n6\n7\n8"_s);
    settleEvents();
    const int eight = dialog.field()->height();
    dialog.field()->setPlainText(u"line\n"_s.repeated(40));
    settleEvents();
    const int many = dialog.field()->height();
    // Line spacing comes from the field's own font, so the expected growth follows whatever font
    // the dialog uses.
    const int line = dialog.field()->fontMetrics().lineSpacing();
    EXPECT_EQ(eight - six, 2 * line);
    EXPECT_EQ(many - six, 6 * line);
}

// A confirmation over nothing, its answers recorded.
class DeleteConfirmationTest : public ::testing::Test
{
protected:
    // Shows the dialog without a parent, under the prompt title and the lumen theme; the callback
    // appends each answer, and `dialog` becomes null once the dialog object is destroyed.
    DeleteConfirmationDialog& show(const DeleteConfirmationMessage& message)
    {
        dialog = showDeleteConfirmationDialog(
            nullptr, DeleteConfirmationDialog::promptTitle, message, themeOf(AppThemeId::lumen),
            [this](bool confirmed) { answers.append(confirmed); });
        settleEvents();
        return *dialog;
    }

    QPointer<DeleteConfirmationDialog> dialog;
    QList<bool> answers;
};

TEST_F(DeleteConfirmationTest, EveryWayOfClosingAnswersOnce)
{
    struct Case
    {
        const char* name;
        std::function<void(DeleteConfirmationDialog&)> close;
        bool expected;
    };
    // Four ways out: the delete button confirms, while cancel, Escape and closing the window each
    // decline.
    const Case cases[] = {
        {"delete",
         [](DeleteConfirmationDialog& d) { QTest::mouseClick(d.deleteButton(), Qt::LeftButton); },
         true},
        {"cancel",
         [](DeleteConfirmationDialog& d) { QTest::mouseClick(d.cancelButton(), Qt::LeftButton); },
         false},
        {"escape", [](DeleteConfirmationDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
        {"window closed", [](DeleteConfirmationDialog& d) { d.close(); }, false},
    };
    for (const Case& c : cases) {
        answers.clear();
        // Each round shows a new dialog, because the previous one is gone after answering.
        DeleteConfirmationDialog& shown = show(promptDeleteConfirmationMessage());
        EXPECT_TRUE(shown.isModal()) << c.name;
        c.close(shown);
        settleEvents();
        EXPECT_EQ(answers, QList<bool>{c.expected}) << c.name;
        // `dialog` is a QPointer, so it is null only once the dialog object has been destroyed.
        EXPECT_TRUE(dialog.isNull()) << c.name << ": deleted once closed";
    }
}

TEST_F(DeleteConfirmationTest, ThePromptMessageIsSelectablePlainText)
{
    DeleteConfirmationDialog& shown = show(promptDeleteConfirmationMessage());
    EXPECT_EQ(shown.windowTitle(), u"Delete prompt?"_s);
    EXPECT_EQ(shown.messageText()->text(),
              u"Are you sure you want to delete this prompt? Its saved versions and attachments "
              "will be removed."_s);
    EXPECT_TRUE(shown.messageText()->isSelectable());
    EXPECT_EQ(shown.deleteButton()->text(), u"Delete"_s);
    // Closes the dialog through reject, the same path the cancel case takes.
    shown.reject();
}

TEST_F(DeleteConfirmationTest, TheTaskTitleStandsInBoldInTheThemesAccent)
{
    struct Case
    {
        AppThemeId theme;
        quint32 color;
    };
    // The title holds markup and an ampersand; it must appear literally in the text and not be
    // read as rich text.
    const QString title = u"<b>Ship & test</b>"_s;
    // Each theme is paired with the accent its bold run must carry, written as ARGB and compared
    // with rgba().
    for (const Case c : {Case{AppThemeId::neon, 0xFFFFC857}, Case{AppThemeId::lumen, 0xFFB26A00}}) {
        const DeleteConfirmationMessage message =
            taskDeleteConfirmationMessage(title, themeOf(c.theme));
        EXPECT_EQ(message.text, u"Are you sure you want to delete task <b>Ship & test</b>? All "
                                "prompts and attachments in it will be removed."_s);
        // Exactly one format run exists, so only the title is styled and the rest of the message
        // stays plain.
        ASSERT_EQ(message.formats.size(), 1);
        const QTextLayout::FormatRange& run = message.formats[0];
        // Cutting the run's start and length out of the text gives back the title exactly, so the
        // bold covers it and nothing more.
        EXPECT_EQ(message.text.mid(run.start, run.length), title);
        EXPECT_EQ(run.format.fontWeight(), QFont::Bold);
        EXPECT_EQ(run.format.foreground().color().rgba(), c.color);
    }
}

} // namespace
} // namespace vellora
