/*
 * Exercises ComposerTextEditor bound to a ComposerTextController. Stored text keeps its own line
 * breaks (CR LF, lone CR, NUL, U+2028) while the document shows one block per break. Typed, pasted
 * and input-method text is written back to the controller with one textEdited per edit. A long
 * value waits unfilled until after the window's first frame, and input that may read or move the
 * caret fills it first. Further suites cover highlights drawn as extra selections, undo chords
 * turned into signals instead of the field's own history, key routing to the parent, and the
 * geometry queries of ComposerTextEditorViewController; most tests run in the fixture's host
 * window, which holds the editor above a line edit.
 */
#include "presentation/widgets/composer_text_editor.h"

#include "application/services/composer_text_controller.h"
#include "core/utils/composer_display_text.h"
#include "presentation/theme/app_theme_catalog.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// QTest::keyClick with modifiers also presses the modifier keys on their own; dropping those
// presses leaves only whole chords in the recorded lists.
bool isModifierKey(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Control || event.key() == Qt::Key_Shift ||
           event.key() == Qt::Key_Meta || event.key() == Qt::Key_Alt;
}

// The composer's parent: keeps every key that reaches it.
class KeyRecordingHost : public QWidget
{
public:
    // Chords the editor let through to its parent; tests that expect the editor to consume a key
    // check that this stays empty.
    QList<QKeyCombination> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!isModifierKey(*event))
            keys.append(event->keyCombination());
    }
};

class ComposerTextEditorTest : public ::testing::Test
{
protected:
    // The editor is built without a parent and the layout reparents it into m_host. m_controller
    // and m_viewController are declared before m_host, so the host and the editor it owns are
    // destroyed first. m_elsewhere is a second widget that receives input not meant for the
    // editor.
    ComposerTextEditorTest()
    {
        auto* layout = new QVBoxLayout(&m_host);
        m_editor = new ComposerTextEditor(m_controller);
        m_editor->setTextStyle(AppThemeCatalog::of(AppThemeId::lumen).theme);
        m_editor->setViewController(&m_viewController);
        layout->addWidget(m_editor);
        m_elsewhere = new QLineEdit;
        layout->addWidget(m_elsewhere);
        m_host.resize(360, 220);
    }

    void show()
    {
        // Exposure is awaited before focusing, because grabs and focus need a shown window. Tests
        // that check the start-up order set the value before calling this.
        m_host.show();
        m_host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_host));
        m_editor->setFocus();
    }

    void setValue(const QString& text, qsizetype caret)
    {
        // Collapsed caret and no composing range, both in stored offsets.
        m_controller.setValue({text, TextSelection::collapsed(caret), TextRange::none()});
    }

    // The document's characters, a block separator as a line feed.
    QString shownText() const
    {
        // toRawText keeps QChar::ParagraphSeparator between blocks; mapping it to '\n' lets tests
        // compare with display text.
        return m_editor->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
    }

    void sendKey(int key, Qt::KeyboardModifiers modifiers, const QString& text = {},
                 bool autoRepeat = false)
    {
        // A single press with no release, so autoRepeat can be set, which QTest::keyClick does not
        // offer.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text, autoRepeat);
        QApplication::sendEvent(m_editor, &press);
    }

    ComposerTextController m_controller;
    ComposerTextEditorViewController m_viewController;
    KeyRecordingHost m_host;
    ComposerTextEditor* m_editor = nullptr;
    QLineEdit* m_elsewhere = nullptr;
};

// --- stored text ----------------------------------------------------------------------------

struct TypingCase
{
    // Label printed by PrintTo.
    const char* name;
    QString stored;
    // Caret in stored-text offsets, where a CR LF counts as two characters.
    qsizetype caret;
    // Input applied to the shown, focused editor.
    std::function<void(ComposerTextEditor*)> type;
    // Stored text expected afterwards, compared character for character.
    QString result;
};

// Lets gtest name each parameter by its label instead of dumping its bytes.
void PrintTo(const TypingCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class ComposerTypingTest : public ComposerTextEditorTest,
                           public ::testing::WithParamInterface<TypingCase>
{};

TEST_P(ComposerTypingTest, StoresExactlyWhatWasThereAndWhatWasTyped)
{
    const TypingCase& testCase = GetParam();
    show();
    setValue(testCase.stored, testCase.caret);
    QSignalSpy edited(m_editor, &ComposerTextEditor::textEdited);

    testCase.type(m_editor);

    EXPECT_EQ(m_controller.text(), testCase.result);
    // Exactly one edit per action, even for a paste, or for a backspace that removes two stored
    // characters.
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited.at(0).at(0).toString(), testCase.result);
    // The document shows the stored text, one block per line break.
    EXPECT_EQ(shownText(), ComposerDisplayText::displayOf(testCase.result));
}

// Stored text holding a NUL and a U+2028 line separator; typing after them must keep both
// unchanged.
const QString nulText = u"p"_s + QChar(u'\0') + u"q\u2028r"_s;

// Carets are stored offsets: 6 is the end of "a\r\nb\rc", 1 is before a CR LF, and 3 in "a\r\nb"
// is after the LF, where one backspace removes CR and LF together. Return inserts a lone LF, so
// after "a\r" it forms "a\r\n".
INSTANTIATE_TEST_SUITE_P(
    Cases, ComposerTypingTest,
    ::testing::Values(
        TypingCase{"afterMixedBreaks", u"a\r\nb\rc"_s, 6,
                   [](ComposerTextEditor* editor) { QTest::keyClicks(editor, u"x"_s); },
                   u"a\r\nb\rcx"_s},
        TypingCase{"beforeACrLf", u"a\r\nb"_s, 1,
                   [](ComposerTextEditor* editor) { QTest::keyClicks(editor, u"y"_s); },
                   u"ay\r\nb"_s},
        TypingCase{"besideNulAndLineSeparator", nulText, nulText.size(),
                   [](ComposerTextEditor* editor) { QTest::keyClicks(editor, u"s"_s); },
                   nulText + u"s"_s},
        TypingCase{"backspaceTakesAWholeCrLf", u"a\r\nb"_s, 3,
                   [](ComposerTextEditor* editor) { QTest::keyClick(editor, Qt::Key_Backspace); },
                   u"ab"_s},
        TypingCase{"enterIsALineFeed", u"a\rb"_s, 3,
                   [](ComposerTextEditor* editor) { QTest::keyClick(editor, Qt::Key_Return); },
                   u"a\rb\n"_s},
        TypingCase{"shiftEnterIsALineFeedToo", u"ab"_s, 1,
                   [](ComposerTextEditor* editor) {
                       // Shift+Return inserts the same single LF as Return.
                       QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
                   },
                   u"a\nb"_s},
        TypingCase{"enterAfterALoneCrJoinsIt", u"a\r"_s, 2,
                   [](ComposerTextEditor* editor) { QTest::keyClick(editor, Qt::Key_Return); },
                   u"a\r\n"_s},
        TypingCase{"pasteKeepsItsLineBreaks", u"ab"_s, 1,
                   [](ComposerTextEditor* editor) {
                       // The pasted text carries a CR LF and a lone CR; both reach the stored text
                       // unchanged.
                       QGuiApplication::clipboard()->setText(u"x\r\ny\rz"_s);
                       QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
                   },
                   u"ax\r\ny\rzb"_s}));

TEST_F(ComposerTextEditorTest, ShowsProgrammaticValuesWithoutCallingThemEdits)
{
    show();
    QSignalSpy edited(m_editor, &ComposerTextEditor::textEdited);
    // Selection 2..9 in stored offsets: the CR LF at 5..6 shows as one character, so stored 9 is
    // display 8, while 2 stays 2.
    m_controller.setValue({u"first\r\nsecond"_s, {2, 9}, TextRange::none()});
    EXPECT_EQ(m_editor->toPlainText(), u"first\nsecond"_s);
    EXPECT_EQ(m_editor->textCursor().anchor(), 2);
    EXPECT_EQ(m_editor->textCursor().position(), 8);

    setValue(u"other"_s, 5);
    EXPECT_EQ(m_editor->toPlainText(), u"other"_s);
    // Two programmatic sets, and no textEdited from either.
    EXPECT_TRUE(edited.isEmpty());

    // Moving the caret is no edit either, and reaches the controller.
    QTest::keyClick(m_editor, Qt::Key_Left);
    // Left from the caret at 5 moves it to 4, and the controller sees the move.
    EXPECT_EQ(m_controller.selection(), TextSelection::collapsed(4));
    EXPECT_TRUE(edited.isEmpty());
}

// The workspace's composer stays in the window, hidden, under notepad mode while the same
// controller follows every key typed there: its document is left alone until it is shown, and
// then shows the latest value, caret and highlights as if it had followed all along.
TEST_F(ComposerTextEditorTest, AHiddenEditorInAShownWindowCatchesUpWhenShown)
{
    show();
    // While the editor is hidden, its document must see none of the per-key sets below.
    setValue(u"start"_s, 5);
    m_editor->hide();
    QSignalSpy documentChanges(m_editor->document(), &QTextDocument::contentsChange);

    QString typed = u"start"_s;
    for (const QChar key : u" typed elsewhere"_s) {
        typed += key;
        setValue(typed, typed.size());
    }
    // Selection 6..11 covers "typed"; no CR LF comes before 11, so stored and display offsets
    // match here.
    m_controller.setValue({typed + u"\r\nnext"_s, {6, 11}, TextRange::none()});
    m_editor->setHighlights({{{0, 5}, true, false}});

    EXPECT_TRUE(documentChanges.isEmpty()) << "one change per key of a hidden editor";
    QSignalSpy edited(m_editor, &ComposerTextEditor::textEdited);
    m_editor->show();
    EXPECT_EQ(shownText(), u"start typed elsewhere\nnext"_s);
    EXPECT_EQ(m_editor->textCursor().anchor(), 6);
    EXPECT_EQ(m_editor->textCursor().position(), 11);
    ASSERT_EQ(m_editor->extraSelections().size(), 1);
    EXPECT_EQ(m_editor->extraSelections().at(0).cursor.selectedText(), u"start"_s);
    EXPECT_TRUE(edited.isEmpty()) << "catching up is no edit";
    EXPECT_EQ(m_controller.selection(), (TextSelection{6, 11, TextAffinity::downstream, false}));

    // Typing goes on from there.
    m_editor->setFocus();
    // The X replaces the selected "typed", which gives "start X elsewhere".
    QTest::keyClicks(m_editor, u"X"_s);
    EXPECT_EQ(m_controller.text(), u"start X elsewhere\r\nnext"_s);
}

// Qt's accessibility reads no placeholder: the hint is what names the field to a screen reader,
// and it follows the hint from a new prompt to a reopened one.
TEST_F(ComposerTextEditorTest, HintNamesTheFieldForAccessibility)
{
    for (const QString& hint :
         {u"Write the next prompt fragment…"_s, u"Refine the reopened prompt…"_s}) {
        // A later hint must rename the accessible interface too, not only the first hint set.
        m_editor->setHintText(hint);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(m_editor);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), hint);
    }
}

// --- a long text at start-up ----------------------------------------------------------------

// Records, in order, each paint of the editor's viewport (with the characters the document held
// then) and each change of the document; it can post a key to the editor at the first paint.
class FirstFrameRecorder : public QObject
{
public:
    explicit FirstFrameRecorder(ComposerTextEditor& editor)
        : m_editor(editor)
    {
        // Paint events go to the scroll area's viewport, not the editor, so the filter sits there.
        editor.viewport()->installEventFilter(this);
        // Each contentsChange is logged as a fill, so tests can count document changes among the
        // paints.
        connect(editor.document(), &QTextDocument::contentsChange, this,
                [this] { steps.append(u"fill"_s); });
    }

    // Paint and fill entries in arrival order.
    QStringList steps;
    // Characters in the document at each paint.
    QList<int> paintedLengths;
    // Posted at the first paint: it waits in the queue beside the fill.
    QString keyAtFirstPaint;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // Only at the first paint. The key is posted rather than sent, so it waits in the
            // queue and is handled after this paint returns.
            if (paintedLengths.isEmpty() && !keyAtFirstPaint.isEmpty())
                QCoreApplication::postEvent(
                    &m_editor,
                    new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, keyAtFirstPaint));
            steps.append(u"paint"_s);
            // characterCount includes the final paragraph separator, so an empty document gives 0
            // here.
            paintedLengths.append(m_editor.document()->characterCount() - 1);
        }
        // The paint still goes on as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    ComposerTextEditor& m_editor;
};

// A prompt of this many lines is past the length that waits for the first frame.
QString longPromptOfLines(int lines)
{
    // Every line ends in a lone LF, so stored and display lengths match and painted lengths
    // compare directly with text.size().
    QString text;
    for (int line = 0; line < lines; ++line)
        text += u"line %1 of a long prompt with words to wrap around\n"_s.arg(line);
    return text;
}

// The window's first frame goes out before the long prompt is laid out, and then the editor
// holds the whole text with the caret where it was, without calling that an edit.
TEST_F(ComposerTextEditorTest, ALongTextAtStartUpFillsRightAfterTheFirstFrame)
{
    const QString text = longPromptOfLines(2'000);
    // The prompt must be at least as long as the threshold, or it would fill before the first
    // frame.
    ASSERT_GE(text.size(), ComposerTextEditor::fillAfterFirstFrameLength);
    const qsizetype caret = text.size() / 2;
    setValue(text, caret);
    FirstFrameRecorder recorder(*m_editor);
    QSignalSpy edited(m_editor, &ComposerTextEditor::textEdited);

    show();
    // The fill comes only after the window's first frame has gone out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_editor->isFillPending(); }));

    ASSERT_FALSE(recorder.paintedLengths.isEmpty());
    EXPECT_EQ(recorder.paintedLengths.first(), 0) << "the first frame waits for no layout";
    EXPECT_EQ(recorder.steps.first(), u"paint"_s);
    EXPECT_EQ(recorder.steps.count(u"fill"_s), 1) << "filled once";
    EXPECT_EQ(shownText(), text);
    EXPECT_EQ(m_editor->textCursor().position(), caret);
    EXPECT_EQ(m_controller.text(), text);
    EXPECT_EQ(m_controller.selection(), TextSelection::collapsed(caret));
    // Filling is not an edit.
    EXPECT_TRUE(edited.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.paintedLengths.last() == text.size(); }))
        << "painted again once filled";
}

// A short prompt is there in the first frame already.
TEST_F(ComposerTextEditorTest, AShortTextAtStartUpIsInTheFirstFrame)
{
    // Twelve characters, below the length that defers the fill.
    setValue(u"short prompt"_s, 5);
    FirstFrameRecorder recorder(*m_editor);
    show();
    ASSERT_FALSE(recorder.paintedLengths.isEmpty());
    EXPECT_EQ(recorder.paintedLengths.first(), 12);
    EXPECT_FALSE(m_editor->isFillPending());
}

// A key that reaches the editor while the text still waits lands in the whole text, at the
// caret, and the whole text stays: before the first frame, or queued beside the fill after it.
TEST_F(ComposerTextEditorTest, KeysBeforeTheFillLandInTheWholeText)
{
    const QString text = longPromptOfLines(2'000);
    const qsizetype caret = 10;
    QString expected = text;
    expected.insert(caret, u"xy"_s);

    // Each run builds a fresh controller, host and editor, so neither run sees the other's fill.
    for (const bool beforeTheFrame : {true, false}) {
        SCOPED_TRACE(beforeTheFrame ? "before the first frame" : "between frame and fill");
        ComposerTextController controller;
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* editor = new ComposerTextEditor(controller);
        layout->addWidget(editor);
        host.resize(360, 220);
        controller.setValue({text, TextSelection::collapsed(caret), TextRange::none()});
        FirstFrameRecorder recorder(*editor);
        QSignalSpy edited(editor, &ComposerTextEditor::textEdited);
        // Sent before show: the document is still empty and no frame has been painted yet.
        if (beforeTheFrame) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, u"x"_s);
            QApplication::sendEvent(editor, &press);
        } else {
            // Posted from the first paint, so it lands in the queue beside the pending fill.
            recorder.keyAtFirstPaint = u"x"_s;
        }
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        // Waits until the x is stored, one character more than text.
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.text().size() == text.size() + 1; }));
        EXPECT_FALSE(editor->isFillPending());
        QKeyEvent next(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, u"y"_s);
        QApplication::sendEvent(editor, &next);

        // x at 10 and y at 11 put "xy" at the old caret and move the caret to 12.
        EXPECT_EQ(controller.text(), expected);
        EXPECT_EQ(controller.selection(), TextSelection::collapsed(caret + 2));
        EXPECT_EQ(editor->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n'),
                  expected);
        EXPECT_EQ(edited.size(), 2);
        // Both routes must end with the same count: one fill plus one change for each of the two
        // keys.
        EXPECT_EQ(recorder.steps.count(u"fill"_s), 3) << "one fill, then one change per key";
    }
}

// Input that reaches any other widget (a minimap dragged, a shortcut of the screen, a find
// field) may read or move the composer's caret: the whole text is there before it arrives.
struct InputElsewhereCase
{
    const char* name;
    std::function<std::unique_ptr<QEvent>()> make;
};

void PrintTo(const InputElsewhereCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class ComposerInputElsewhereTest : public ComposerTextEditorTest,
                                   public ::testing::WithParamInterface<InputElsewhereCase>
{};

TEST_P(ComposerInputElsewhereTest, ShowsTheWholeTextBeforeTheInputArrives)
{
    const QString text = longPromptOfLines(2'000);
    // The editor is never shown, so the value stays pending, with the caret at the end.
    setValue(text, text.size());
    ASSERT_TRUE(m_editor->isFillPending());
    std::optional<qsizetype> shownWhenArrived;
    // Sees each event at m_elsewhere before that widget handles it. It records the document length
    // at the first event that is neither a paint nor an update request, and it lets every event
    // through.
    class ArrivalProbe : public QObject
    {
    public:
        std::function<void()> onInput;

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() != QEvent::Paint && event->type() != QEvent::UpdateRequest)
                onInput();
            return false;
        }
    } probe;
    probe.onInput = [&] {
        if (!shownWhenArrived)
            shownWhenArrived = m_editor->document()->characterCount() - 1;
    };
    m_elsewhere->installEventFilter(&probe);

    const std::unique_ptr<QEvent> input = GetParam().make();
    QApplication::sendEvent(m_elsewhere, input.get());

    EXPECT_FALSE(m_editor->isFillPending());
    // The whole text was already in the document when the other widget got the event.
    EXPECT_EQ(shownWhenArrived, text.size());
    EXPECT_EQ(m_editor->textCursor().position(), text.size());
    EXPECT_EQ(m_controller.text(), text);
}

// Ctrl+Home, the ShortcutOverride sent ahead of a shortcut, a mouse press and a wheel step are
// each input that may reach the caret.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComposerInputElsewhereTest,
    ::testing::Values(
        InputElsewhereCase{"key",
                           [] {
                               return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Home,
                                                                  Qt::ControlModifier);
                           }},
        InputElsewhereCase{"shortcutOverride",
                           [] {
                               return std::make_unique<QKeyEvent>(QEvent::ShortcutOverride,
                                                                  Qt::Key_F, Qt::ControlModifier);
                           }},
        InputElsewhereCase{"mousePress",
                           [] {
                               return std::make_unique<QMouseEvent>(
                                   QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2),
                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                           }},
        InputElsewhereCase{"wheel", [] {
                               // angleDelta (0, -120) is one standard wheel notch downward, with
                               // no pixel delta.
                               return std::make_unique<QWheelEvent>(
                                   QPointF(2, 2), QPointF(2, 2), QPoint(), QPoint(0, -120),
                                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                           }}));

// Events that neither read nor move anything leave the text waiting for the first frame.
TEST_F(ComposerTextEditorTest, PassiveEventsLeaveTheLongTextWaiting)
{
    const QString text = longPromptOfLines(2'000);
    setValue(text, 0);
    // Entering a widget, and an input method asking only whether input is enabled and for hints,
    // read no text.
    QEvent hover(QEvent::Enter);
    QApplication::sendEvent(m_elsewhere, &hover);
    QInputMethodQueryEvent enabled(Qt::ImEnabled | Qt::ImHints);
    QApplication::sendEvent(m_editor, &enabled);
    EXPECT_TRUE(m_editor->isFillPending());
    // 1 means an empty document: the final paragraph separator alone.
    EXPECT_EQ(m_editor->document()->characterCount(), 1);
}

// An input method asking for the text around the caret is told about the whole text.
TEST_F(ComposerTextEditorTest, AnInputMethodReadsTheWholeTextWhileItWaits)
{
    const QString text = longPromptOfLines(2'000);
    setValue(text, 7);
    ASSERT_TRUE(m_editor->isFillPending());
    // This query asks for the text itself, so the document must fill first; the cursor it reports
    // is the stored caret 7.
    QInputMethodQueryEvent query(Qt::ImCursorPosition | Qt::ImSurroundingText);
    QApplication::sendEvent(m_editor, &query);
    EXPECT_FALSE(m_editor->isFillPending());
    EXPECT_EQ(query.value(Qt::ImCursorPosition).toInt(), 7);
    EXPECT_TRUE(query.value(Qt::ImSurroundingText).toString().startsWith(u"line 0 of a long"_s));
}

// A screen reader reads the field straight from its document: once one starts listening the
// whole text is there.
TEST_F(ComposerTextEditorTest, AnAssistiveTechnologyStartingShowsTheWholeText)
{
    const QString text = longPromptOfLines(2'000);
    setValue(text, 3);
    ASSERT_TRUE(m_editor->isFillPending());
    // Turning accessibility on must fill the document. The state is read before turning it off, so
    // global state is restored for later tests.
    QAccessible::setActive(true);
    const bool pendingAfterwards = m_editor->isFillPending();
    QAccessible::setActive(false);
    EXPECT_FALSE(pendingAfterwards);
    EXPECT_EQ(shownText(), text);
    EXPECT_EQ(m_editor->textCursor().position(), 3);
}

// A caret set or characters written straight into the editor while its document waits never
// replace the prompt: the caret stays, the characters go in at it.
TEST_F(ComposerTextEditorTest, WritesIntoTheWaitingEditorKeepTheWholeText)
{
    const QString text = longPromptOfLines(2'000);
    setValue(text, 12);
    ASSERT_TRUE(m_editor->isFillPending());
    QSignalSpy edited(m_editor, &ComposerTextEditor::textEdited);

    // Moving to End in the waiting, empty document must not move the stored caret away from 12.
    m_editor->moveCursor(QTextCursor::End);
    EXPECT_EQ(m_controller.selection(), TextSelection::collapsed(12));
    // Goes in at the stored caret 12; afterwards the caret is 14 and the fill is done.
    m_editor->insertPlainText(u"xy"_s);

    QString expected = text;
    expected.insert(12, u"xy"_s);
    EXPECT_EQ(m_controller.text(), expected);
    EXPECT_EQ(m_controller.selection(), TextSelection::collapsed(14));
    EXPECT_FALSE(m_editor->isFillPending());
    EXPECT_EQ(shownText(), expected);
    EXPECT_EQ(m_editor->textCursor().position(), 14);
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited.at(0).at(0).toString(), expected);
}

// --- highlights -----------------------------------------------------------------------------

TEST_F(ComposerTextEditorTest, PaintsAHighlightOverItsCharactersAfterCrLf)
{
    show();
    setValue(u"a\r\nb\rc"_s, 0);
    // Stored range 5..6 is the "c" after "a\r\nb\r".
    const TextMatchHighlight onC{{5, 6}, true, false};
    m_editor->setHighlights({onC});

    const QList<QTextEdit::ExtraSelection> selections = m_editor->extraSelections();
    ASSERT_EQ(selections.size(), 1);
    EXPECT_EQ(selections.at(0).cursor.selectedText(), u"c"_s);
    EXPECT_EQ(selections.at(0).format.background().color(),
              QColor::fromRgba(textMatchHighlightColor(onC)));
    // The controller mirrors the ranges and the active index.
    EXPECT_EQ(m_controller.highlightRanges(), QList<TextRange>{onC.range});
    EXPECT_EQ(m_controller.activeHighlightIndex(), std::optional<int>(0));

    // On screen: the cell of "c" is yellow, the cell of "b" is not.
    const QImage shot = m_editor->viewport()->grab().toImage();
    // Maps a stored offset to display, takes the caret rectangle there and samples one pixel right
    // of it and one below its top, inside the cell of the character that follows.
    const auto cellColour = [&](qsizetype offset) {
        const QRect caret = m_editor->cursorRect([&] {
            QTextCursor cursor(m_editor->document());
            cursor.setPosition(int(ComposerDisplayText(m_controller.text()).toDisplay(offset)));
            return cursor;
        }());
        return shot.pixelColor(caret.right() + 1, caret.top() + 1);
    };
    const QColor c = cellColour(5);
    const QColor b = cellColour(3);
    // Yellow has far more red than blue; the unhighlighted b stays neutral, so its red and blue
    // are close.
    EXPECT_GT(c.red() - c.blue(), 60) << c.name().toStdString();
    EXPECT_LT(std::abs(b.red() - b.blue()), 30) << b.name().toStdString();
}

TEST_F(ComposerTextEditorTest, TellsTheControllerOfChangedHighlightsOnly)
{
    QSignalSpy changed(&m_controller, &ComposerTextController::highlightsChanged);
    setValue(u"one two"_s, 0);
    // By this expectation, the first list leaves highlightsChanged silent.
    m_editor->setHighlights({{{0, 3}, false, false}});
    EXPECT_TRUE(changed.isEmpty());
    // Adding a second range emits exactly once, and the editor then draws both as extra
    // selections.
    m_editor->setHighlights({{{0, 3}, false, false}, {{4, 7}, true, true}});
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(m_controller.highlightFlags(), (QList<bool>{false, true}));
    EXPECT_EQ(m_editor->extraSelections().size(), 2);
}

// --- keys -----------------------------------------------------------------------------------

struct ChordCase
{
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool redo;
};

void PrintTo(const ChordCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class ComposerUndoChordTest : public ComposerTextEditorTest,
                              public ::testing::WithParamInterface<ChordCase>
{};

TEST_P(ComposerUndoChordTest, ReachesTheServiceNeverTheFieldHistory)
{
    show();
    QSignalSpy undo(m_editor, &ComposerTextEditor::undoRequested);
    QSignalSpy redo(m_editor, &ComposerTextEditor::redoRequested);
    // "ab" is the text the chord must leave untouched.
    QTest::keyClicks(m_editor, u"ab"_s);

    QTest::keyClick(m_editor, GetParam().key, GetParam().modifiers);

    // The field's own undo would have removed typed text; instead the text stays and only the
    // signal fires.
    EXPECT_EQ(m_controller.text(), u"ab"_s);
    EXPECT_EQ(undo.size(), GetParam().redo ? 0 : 1);
    EXPECT_EQ(redo.size(), GetParam().redo ? 1 : 0);
    // The chord is consumed, not passed up to the host.
    EXPECT_TRUE(m_host.keys.isEmpty());
}

// Ctrl and Meta forms of each chord are covered; Shift+Z and Y ask for redo.
INSTANTIATE_TEST_SUITE_P(Chords, ComposerUndoChordTest,
                         ::testing::Values(ChordCase{"ctrlZ", Qt::Key_Z, Qt::ControlModifier,
                                                     false},
                                           ChordCase{"metaZ", Qt::Key_Z, Qt::MetaModifier, false},
                                           ChordCase{"ctrlShiftZ", Qt::Key_Z,
                                                     Qt::ControlModifier | Qt::ShiftModifier, true},
                                           ChordCase{"metaShiftZ", Qt::Key_Z,
                                                     Qt::MetaModifier | Qt::ShiftModifier, true},
                                           ChordCase{"ctrlY", Qt::Key_Y, Qt::ControlModifier, true},
                                           ChordCase{"metaY", Qt::Key_Y, Qt::MetaModifier, true}));

TEST_F(ComposerTextEditorTest, ContextMenuUndoAndRedoAskTheService)
{
    show();
    QSignalSpy undo(m_editor, &ComposerTextEditor::undoRequested);
    QSignalSpy redo(m_editor, &ComposerTextEditor::redoRequested);
    QTest::keyClicks(m_editor, u"ab"_s);
    // Sent to the viewport, where the editor opens its menu; the menu is then the active popup.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            m_editor->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(m_editor->viewport(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // Found by object name, not by label text.
    QAction* undoAction = menu->findChild<QAction*>(u"edit-undo"_s);
    QAction* redoAction = menu->findChild<QAction*>(u"edit-redo"_s);
    ASSERT_NE(undoAction, nullptr);
    ASSERT_NE(redoAction, nullptr);
    EXPECT_TRUE(undoAction->isEnabled());
    undoAction->trigger();
    redoAction->trigger();
    // Closed so no popup outlives the test.
    menu->close();
    EXPECT_EQ(undo.size(), 1);
    EXPECT_EQ(redo.size(), 1);
    EXPECT_EQ(m_controller.text(), u"ab"_s);
}

TEST_F(ComposerTextEditorTest, HeldTabIndentsOnEveryRepeatAndKeepsTheFocus)
{
    show();
    // Four spaces then "ab", with the caret at the end (6).
    setValue(u"    ab"_s, 6);
    sendKey(Qt::Key_Tab, Qt::NoModifier, u"\t"_s);
    // Each repeat of a held Tab inserts one more tab, and none of them moves focus.
    sendKey(Qt::Key_Tab, Qt::NoModifier, u"\t"_s, true);
    sendKey(Qt::Key_Tab, Qt::NoModifier, u"\t"_s, true);
    EXPECT_EQ(m_controller.text(), u"    ab\t\t\t"_s);
    EXPECT_EQ(m_editor->toPlainText(), u"    ab\t\t\t"_s);
    EXPECT_TRUE(m_editor->hasFocus());

    // Backtab removes the four leading spaces, so the caret goes from 9 to 5.
    sendKey(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(m_controller.text(), u"ab\t\t\t"_s);
    EXPECT_EQ(m_controller.selection(), TextSelection::collapsed(5));
    EXPECT_TRUE(m_editor->hasFocus());
    EXPECT_TRUE(m_host.keys.isEmpty());
}

TEST_F(ComposerTextEditorTest, TabInAReadOnlyEditorChangesNothingAndStays)
{
    show();
    setValue(u"ab"_s, 1);
    // Read-only: Tab and Backtab change no text, yet still must not move focus.
    m_editor->setReadOnly(true);
    m_editor->setFocus();
    QTest::keyClick(m_editor, Qt::Key_Tab);
    QTest::keyClick(m_editor, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(m_controller.text(), u"ab"_s);
    EXPECT_TRUE(m_editor->hasFocus());
}

TEST_F(ComposerTextEditorTest, OverrideHandlerGoesFirstAndUntakenChordsReachTheParent)
{
    show();
    QList<QKeyCombination> offered;
    // Sees every key before the editor does; returning true takes it, and here only Ctrl+Z is
    // taken.
    m_editor->setOverrideKeyHandler([&offered](QKeyEvent* event) {
        if (!isModifierKey(*event))
            offered.append(event->keyCombination());
        return event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Z);
    });
    QSignalSpy undo(m_editor, &ComposerTextEditor::undoRequested);

    QTest::keyClick(m_editor, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(m_editor, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);

    EXPECT_EQ(offered, (QList<QKeyCombination>{
                           QKeyCombination(Qt::ControlModifier, Qt::Key_Z),
                           QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_B)}));
    // The handler took Ctrl+Z, so the editor never emits undo.
    EXPECT_TRUE(undo.isEmpty());
    // Ctrl+Shift+B is neither taken by the handler nor handled by the editor, so it reaches the
    // host.
    EXPECT_EQ(m_host.keys, (QList<QKeyCombination>{QKeyCombination(
                               Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_B)}));
    EXPECT_TRUE(m_controller.text().isEmpty());
}

// --- input methods --------------------------------------------------------------------------

TEST_F(ComposerTextEditorTest, PreeditIsTheUnderlinedComposingRangeUntilCommitted)
{
    show();
    // Caret at the end of "a\r\nb", stored offset 4.
    setValue(u"a\r\nb"_s, 4);
    QSignalSpy edited(m_editor, &ComposerTextEditor::textEdited);

    // A preedit with no attributes; its text is stored at once as the composing range 4..6.
    QInputMethodEvent preedit(u"ni"_s, {});
    QApplication::sendEvent(m_editor, &preedit);
    EXPECT_EQ(m_controller.text(), u"a\r\nbni"_s);
    EXPECT_EQ(m_controller.value().composing, (TextRange{4, 6}));
    const QList<QTextEdit::ExtraSelection> selections = m_editor->extraSelections();
    ASSERT_EQ(selections.size(), 1);
    EXPECT_EQ(selections.at(0).cursor.selectedText(), u"ni"_s);
    // The composing range is drawn underlined.
    EXPECT_TRUE(selections.at(0).format.fontUnderline());

    QInputMethodEvent commit;
    // Committing one character replaces the preedit: the caret is then 5, with no composing range
    // and no underline.
    commit.setCommitString(u"\u4f60"_s);
    QApplication::sendEvent(m_editor, &commit);
    EXPECT_EQ(m_controller.text(), u"a\r\nb\u4f60"_s);
    EXPECT_EQ(m_controller.value().composing, TextRange::none());
    EXPECT_EQ(m_controller.selection(), TextSelection::collapsed(5));
    EXPECT_TRUE(m_editor->extraSelections().isEmpty());
    // One edit for the preedit and one for the commit.
    EXPECT_EQ(edited.size(), 2);
}

// --- view controller ------------------------------------------------------------------------

QString numberedLines(int count)
{
    // Lines joined by CR LF with no break after the last, so each line passed adds one to stored
    // offsets over display offsets.
    QStringList lines;
    for (int line = 0; line < count; ++line)
        lines.append(u"line %1"_s.arg(line));
    return lines.join(u"\r\n"_s);
}

TEST_F(ComposerTextEditorTest, RevealBeforeLayoutWaitsForIt)
{
    const QString text = numberedLines(300);
    setValue(text, 0);
    const qsizetype target = text.indexOf(u"line 250"_s);
    // Before the editor has a layout the scroll bar stays put; the request waits for the layout.
    m_viewController.revealRange({target, target + 8});
    EXPECT_EQ(m_editor->verticalScrollBar()->value(), 0);

    show();
    // Lets the waiting reveal run once the editor is shown.
    QCoreApplication::processEvents();

    const std::optional<QRect> caret = m_viewController.globalCaretRectForPosition(target);
    const std::optional<QRect> editable = m_viewController.editableGlobalRect();
    ASSERT_TRUE(caret && editable);
    EXPECT_GT(m_editor->verticalScrollBar()->value(), 200);
    EXPECT_TRUE(editable->contains(*caret)) << caret->top() << " in " << editable->top();
    // The caret is where the user sees it: not moved by the reveal.
    EXPECT_EQ(m_controller.selection(), TextSelection::collapsed(0));

    // With the layout in place, revealing the first character scrolls back to the top at once.
    m_viewController.revealRange({0, 1});
    EXPECT_EQ(m_editor->verticalScrollBar()->value(), 0);
}

TEST_F(ComposerTextEditorTest, RevealIsDroppedWhenTheEditorIsStillHidden)
{
    setValue(numberedLines(300), 0);
    // Asked, and events processed, while never shown: the request is dropped, so showing later
    // leaves the top in view.
    m_viewController.revealRange({3000, 3001});
    QCoreApplication::processEvents();
    show();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_editor->verticalScrollBar()->value(), 0);
}

TEST_F(ComposerTextEditorTest, DetachedViewControllerDoesNothing)
{
    // Never attached: revealing does nothing and every query comes back empty.
    ComposerTextEditorViewController detached;
    detached.revealRange({0, 4});
    EXPECT_FALSE(detached.isAttached());
    EXPECT_FALSE(detached.editableGlobalRect());
    EXPECT_FALSE(detached.globalCaretRectForPosition(0));

    show();
    EXPECT_TRUE(m_viewController.isAttached());
    // A newer editor takes the handle; the older one going away leaves it attached.
    ComposerTextController other;
    // A newer editor in the same host takes the handle over.
    auto* newer = new ComposerTextEditor(other, &m_host);
    newer->setViewController(&m_viewController);
    delete m_editor;
    // Cleared after the delete so the pointer does not dangle.
    m_editor = nullptr;
    EXPECT_TRUE(m_viewController.isAttached());
    delete newer;
    EXPECT_FALSE(m_viewController.isAttached());
    // Revealing after the last editor is gone must do nothing.
    m_viewController.revealRange({0, 1});
}

TEST_F(ComposerTextEditorTest, CaretRectPastTheEndIsTheCaretAtTheEnd)
{
    show();
    setValue(u"ab\r\ncd"_s, 0);
    // 6 is the end of "ab\r\ncd"; 600 lies far past it and must give the same rectangle as the
    // end.
    const std::optional<QRect> atEnd = m_viewController.globalCaretRectForPosition(6);
    const std::optional<QRect> pastEnd = m_viewController.globalCaretRectForPosition(600);
    ASSERT_TRUE(atEnd && pastEnd);
    EXPECT_EQ(*pastEnd, *atEnd);
    // The end is on the second line, below offset 0.
    EXPECT_GT(atEnd->top(), m_viewController.globalCaretRectForPosition(0)->top());
    // Mapping the end caret's centre back gives stored offset 6, not display offset 5.
    EXPECT_EQ(m_viewController.textPositionForGlobalOffset(atEnd->center()),
              std::optional<qsizetype>(6));
}

TEST_F(ComposerTextEditorTest, RowsAreWhereTheCaretIsWithoutShapingTheText)
{
    // CR LF breaks, a line that wraps into several rows and an empty line, scrolled into view.
    const QString wrapped = QStringList(12, u"wrapping words"_s).join(u' ');
    const QString text =
        numberedLines(150) + u"\r\n"_s + wrapped + u"\r\n\r\n"_s + numberedLines(150);
    setValue(text, 0);
    show();
    QCoreApplication::processEvents();
    const qsizetype wrapStart = text.indexOf(wrapped);
    const qsizetype below = text.indexOf(u"line 1\r"_s, wrapStart);
    m_viewController.revealRange({below, below});
    QCoreApplication::processEvents();
    ASSERT_GT(m_editor->verticalScrollBar()->value(), 0);

    // Offset of the last "words", which sits on a later row of the wrapped line.
    const qsizetype laterRow = wrapStart + wrapped.lastIndexOf(u"words"_s);
    // The last two lines before the wrapped one, its start, its later row, the empty line after
    // its CR LF (+2), and the next block's first line (+4).
    const QList<qsizetype> offsets{
        text.indexOf(u"line 148"_s),    text.indexOf(u"line 149"_s),   wrapStart, laterRow,
        wrapStart + wrapped.size() + 2, wrapStart + wrapped.size() + 4};
    // One rectangle per position, in the same order.
    const QList<QRect> rows = m_viewController.globalRowRectsForPositions(offsets);
    const QRect editable = *m_viewController.editableGlobalRect();
    ASSERT_EQ(rows.size(), offsets.size());
    for (qsizetype i = 0; i < offsets.size(); ++i) {
        SCOPED_TRACE(i);
        const QRect caret = *m_viewController.globalCaretRectForPosition(offsets[i]);
        ASSERT_TRUE(editable.contains(caret.center()));
        EXPECT_EQ(rows[i].top(), caret.top());
        EXPECT_EQ(rows[i].height(), caret.height());
        // Each row starts at the editable area's left edge, at the caret's height.
        EXPECT_EQ(rows[i].left(), editable.left());

        // The row start under that height: the start of the row the caret shows there.
        const std::optional<qsizetype> start =
            m_viewController.rowStartForGlobalOffset(caret.center());
        ASSERT_TRUE(start);
        EXPECT_LE(*start, offsets[i]);
        EXPECT_EQ(m_viewController.globalCaretRectForPosition(*start)->top(), caret.top());
    }
    EXPECT_GT(rows[3].top(), rows[2].top()) << "a later row of the wrapped line";
    EXPECT_GT(*m_viewController.rowStartForGlobalOffset(
                  m_viewController.globalCaretRectForPosition(laterRow)->center()),
              wrapStart)
        << "a row of a wrapped line starts inside it";

    // An empty list gives no rows; a detached controller gives no rows and no row start.
    EXPECT_TRUE(m_viewController.globalRowRectsForPositions({}).isEmpty());
    ComposerTextEditorViewController detached;
    EXPECT_TRUE(detached.globalRowRectsForPositions({0}).isEmpty());
    EXPECT_FALSE(detached.rowStartForGlobalOffset(editable.center()));
}

} // namespace
} // namespace vellora
