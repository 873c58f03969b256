/*
 * Tests DialogEditHistory, an undo and redo store for an editor value made of text, selection and
 * composing range, together with TextEditDelta. recordEdit takes a value, a forced-boundary flag
 * and a time in milliseconds, and merges edits into undo groups. A group ends 500 ms after its
 * first edit, after a 500 ms pause, on a forced boundary, or after an undo. undo and redo return
 * the value to apply, and syncSelection, syncFromAppliedHistory, markStored and rebaseOnStored
 * keep the history in step with the editor and the store.
 */
#include "application/services/dialog_edit_history.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

// The caret sits at the end with no composing range, as plain typing leaves it.
TextEditingValue typed(const QString& text)
{
    return {text, TextSelection::collapsed(text.size()), TextRange::none()};
}

// Types `text` one character at a time, `stepMs` apart, starting at `at`; returns the time
// after the last character.
qint64 typeChars(DialogEditHistory& history, const QString& text, qint64 at, qint64 stepMs)
{
    // Starting from the history's own text lets calls chain onto earlier typing.
    QString current = history.currentValue().text;
    for (const QChar ch : text) {
        current += ch;
        history.recordEdit(typed(current), false, at);
        at += stepMs;
    }
    // For "abc" from 1000 with steps of 100 this returns 1200, the time of the "c".
    return at - stepMs;
}

// The common prefix and suffix must not overlap. "aaa" to "aaaa" shares a prefix of 3, so only one
// suffix character remains available and the delta inserts "a" at 3. "the cat sat" to "the dog
// sat" shares "the " and " sat", so "cat" becomes "dog" at 4.
TEST(TextEditDeltaTest, KeepsOnlyTheChangedMiddleWithoutOverlappingPrefixAndSuffix)
{
    const auto delta = TextEditDelta::between(typed(QStringLiteral("aaa")), typed("aaaa"));
    ASSERT_TRUE(delta);
    EXPECT_EQ(delta->start, 3);
    EXPECT_EQ(delta->removedText, QString());
    EXPECT_EQ(delta->insertedText, QStringLiteral("a"));

    const auto replace =
        TextEditDelta::between(typed(QStringLiteral("the cat sat")), typed("the dog sat"));
    ASSERT_TRUE(replace);
    EXPECT_EQ(replace->start, 4);
    EXPECT_EQ(replace->removedText, QStringLiteral("cat"));
    EXPECT_EQ(replace->insertedText, QStringLiteral("dog"));

    EXPECT_FALSE(TextEditDelta::between(typed("same"), typed("same")));
}

TEST(DialogEditHistoryTest, FirstTypingIntoAFreshDraftCannotBeUndoneWhileItIsTheOnlyStep)
{
    DialogEditHistory history(true, typed(QString()));
    const qint64 t = typeChars(history, QStringLiteral("abc"), 1000, 100);
    EXPECT_EQ(history.undoGroupCount(), 1);
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.undo());

    // The "d" comes at 1800, 600 ms after the "c", so it opens a second group; undoing that group
    // returns to "abc", and the first group still cannot be undone.
    typeChars(history, QStringLiteral("d"), t + 600, 0);
    ASSERT_TRUE(history.canUndo());
    const auto undone = history.undo();
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->text, QStringLiteral("abc"));
    EXPECT_EQ(undone->selection, TextSelection::collapsed(3));
    EXPECT_FALSE(history.canUndo());
}

TEST(DialogEditHistoryTest, AStoredPromptsFirstStepCanBeUndoneToItsLoadedText)
{
    // With false and loaded text, the very first step can be undone back to that text.
    DialogEditHistory history(false, typed(QStringLiteral("stored")));
    typeChars(history, QStringLiteral("!"), 0, 0);
    EXPECT_EQ(history.undo()->text, QStringLiteral("stored"));
}

// A draft seeded with text has a first step that can be undone, unlike the empty draft above.
TEST(DialogEditHistoryTest, ASeededDraftDoesNotStartAtTheEmptyValueSoItsFirstStepCanBeUndone)
{
    DialogEditHistory history(
        true, {QStringLiteral("\n\nsnippet"), TextSelection::collapsed(0), TextRange::none()});
    history.recordEdit(
        {QStringLiteral("x\n\nsnippet"), TextSelection::collapsed(1), TextRange::none()}, false, 0);
    ASSERT_TRUE(history.canUndo());
    EXPECT_EQ(history.undo()->text, QStringLiteral("\n\nsnippet"));
}

TEST(DialogEditHistoryTest, GroupsSpanAtMostHalfASecondFromTheirFirstEdit)
{
    struct Case
    {
        qint64 durationMs;
        qint64 stepMs;
        int groups;
    };
    // Continuous typing every 100 ms: 0..1200 ms starts groups at 0, 500 and 1000.
    const Case cases[] = {{1200, 100, 3}, {300, 100, 1}, {499, 1, 1}, {500, 1, 2}};
    // One more character than duration over step puts the last keystroke exactly at durationMs.
    // 500/1 gives 501 characters, and the one at 500 ms begins a second group.
    for (const Case& c : cases) {
        DialogEditHistory history(false, typed(QString()));
        const QString text(static_cast<qsizetype>(c.durationMs / c.stepMs + 1), u'x');
        typeChars(history, text, 0, c.stepMs);
        EXPECT_EQ(history.undoGroupCount(), c.groups) << c.durationMs << "/" << c.stepMs;
    }
}

TEST(DialogEditHistoryTest, APauseOrAGroupOfHalfASecondStartsANewStep)
{
    struct Case
    {
        std::vector<qint64> times;
        int groups;
    };
    // Either limit alone ends a group: the pause since the last edit or the span since the group's
    // first edit.
    const Case cases[] = {
        {{0, 499}, 1},
        {{0, 400, 900}, 2},       // 500 ms after the last edit
        {{0, 300, 600}, 2},       // 300 ms after the last edit, 600 ms after the group began
        {{0, 499, 999, 1100}, 2}, // the third starts a group, the fourth joins it
    };
    for (const Case& c : cases) {
        DialogEditHistory history(false, typed(QString()));
        for (const qint64 at : c.times)
            typeChars(history, QStringLiteral("x"), at, 0);
        EXPECT_EQ(history.undoGroupCount(), c.groups) << c.times.size();
    }
}

// The snippet comes 20 ms after the last keystroke, well inside a group, yet the forced flag still
// separates it.
TEST(DialogEditHistoryTest, AForcedBoundaryMakesASnippetInsertionItsOwnStep)
{
    DialogEditHistory history(false, typed(QString()));
    typeChars(history, QStringLiteral("word"), 0, 10);
    history.recordEdit(typed(QStringLiteral("word\n\nsnippet")), true, 50);
    EXPECT_EQ(history.undoGroupCount(), 2);
    EXPECT_EQ(history.undo()->text, QStringLiteral("word"));
    EXPECT_EQ(history.undo()->text, QString());
}

TEST(DialogEditHistoryTest, RedoReappliesAndANewEditClearsTheRedoSteps)
{
    DialogEditHistory history(false, typed(QString()));
    // Keystrokes 1000 ms apart make each character its own group.
    typeChars(history, QStringLiteral("ab"), 0, 1000);
    EXPECT_EQ(history.undo()->text, QStringLiteral("a"));
    ASSERT_TRUE(history.canRedo());
    EXPECT_EQ(history.redo()->text, QStringLiteral("ab"));
    EXPECT_EQ(history.undo()->text, QStringLiteral("a"));

    history.recordEdit(typed(QStringLiteral("az")), false, 5000);
    EXPECT_FALSE(history.canRedo());
    EXPECT_FALSE(history.redo());
}

TEST(DialogEditHistoryTest, KeepsTheNewestTwoHundredStepsAndAllOfThemUndo)
{
    DialogEditHistory history(false, typed(QString()));
    // 201 characters 1000 ms apart make 201 groups; the oldest is dropped, so undoing stops at "x"
    // rather than the empty text.
    typeChars(history, QString(201, u'x'), 0, 1000);
    EXPECT_EQ(history.undoGroupCount(), 200);
    int undone = 0;
    while (history.undo())
        ++undone;
    EXPECT_EQ(undone, 200);
    EXPECT_EQ(history.currentValue().text, QStringLiteral("x"));
}

TEST(DialogEditHistoryTest, ACaretMovedAfterTheLastEditComesBackOnRedo)
{
    DialogEditHistory history(false, typed(QString()));
    typeChars(history, QStringLiteral("hello"), 0, 10);
    TextEditingValue moved = history.currentValue();
    moved.selection = TextSelection::collapsed(2);
    // A caret move alone is not a text change, so it is passed to syncSelection instead of
    // recordEdit.
    EXPECT_FALSE(history.hasTextOrComposingChange(moved));
    history.syncSelection(moved);

    history.undo();
    const auto redone = history.redo();
    ASSERT_TRUE(redone);
    EXPECT_EQ(redone->selection, TextSelection::collapsed(2));
}

TEST(DialogEditHistoryTest, AComposingChangeAloneIsAStepThatCanBeUndone)
{
    DialogEditHistory history(false, typed(QStringLiteral("ni")));
    // Only the composing range differs from the loaded value, and that alone counts as a change.
    const TextEditingValue composing{QStringLiteral("ni"), TextSelection::collapsed(2), {0, 2}};
    EXPECT_TRUE(history.hasTextOrComposingChange(composing));
    history.recordEdit(composing, false, 0);
    ASSERT_TRUE(history.canUndo());
    const auto undone = history.undo();
    EXPECT_EQ(undone->text, QStringLiteral("ni"));
    EXPECT_EQ(undone->composing, TextRange::none());
}

TEST(DialogEditHistoryTest, UndoWorksOnTheHistorysOwnValueAndClampsOutOfRangeSelections)
{
    DialogEditHistory history(false, typed(QStringLiteral("abcdef")));
    // Both edits fall within one group, so a single undo returns to "abcdef". Redo gives back the
    // stored value with the composing end of 30 cut to the text length 9, while the selection of
    // -1 is returned unchanged.
    history.recordEdit({QStringLiteral("abcdefXY"), {8, 20}, TextRange::none()}, false, 0);
    history.recordEdit({QStringLiteral("abcdefXYZ"), {-1, -1}, {7, 30}}, false, 10);
    const auto undone = history.undo();
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->text, QStringLiteral("abcdef"));
    const auto redone = history.redo();
    ASSERT_TRUE(redone);
    EXPECT_EQ(redone->text, QStringLiteral("abcdefXYZ"));
    EXPECT_EQ(redone->selection, (TextSelection{-1, -1}));
    EXPECT_EQ(redone->composing, (TextRange{7, 9}));
}

TEST(DialogEditHistoryTest, AfterUndoTheNextEditStartsANewStep)
{
    DialogEditHistory history(false, typed(QString()));
    typeChars(history, QStringLiteral("ab"), 0, 1000);
    const auto undone = history.undo();
    // After syncing with the undone value, an edit only 1 ms later still opens a new group. The
    // redo group for "ab" is dropped, leaving "a" and "ac".
    history.syncFromAppliedHistory(*undone);
    history.recordEdit(typed(QStringLiteral("ac")), false, 1001);
    EXPECT_EQ(history.undoGroupCount(), 2);
}

TEST(DialogEditHistoryTest, TextFromTheStoreBecomesAStepOfItsOwnAndDropsTheRedoSteps)
{
    DialogEditHistory history(false, typed(QStringLiteral("one")));
    EXPECT_FALSE(history.hasUnstoredText());
    typeChars(history, QStringLiteral("xy"), 0, 1000);
    EXPECT_TRUE(history.hasUnstoredText());
    history.markStored(QStringLiteral("onexy"));
    EXPECT_FALSE(history.hasUnstoredText());
    history.undo(); // "onex", with "y" to redo

    // The stored text replaces "onex" as a step of its own, and the pending redo of "y" is
    // dropped.
    history.rebaseOnStored(typed(QStringLiteral("theirs")), 3000);
    EXPECT_FALSE(history.hasUnstoredText());
    EXPECT_FALSE(history.canRedo());
    // A keystroke right after it still starts a step of its own.
    history.recordEdit(typed(QStringLiteral("theirs!")), false, 3100);
    EXPECT_EQ(history.undo()->text, QStringLiteral("theirs"));
    EXPECT_EQ(history.undo()->text, QStringLiteral("onex"));
}

} // namespace
} // namespace vellora
