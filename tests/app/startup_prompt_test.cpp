// The workspace's first frame shows the task the program starts on without reading its prompt,
// which may be megabytes; the prompt fills the composer right after that frame.

#include "offscreen_program.h"

#include "application/services/composer_text_controller.h"
#include "presentation/widgets/composer_text_editor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

constexpr qsizetype largePromptCharacters = 200'000;

// The latest task of the project a first start shows, holding one large prompt.
const QString largePromptTask =
    u"INSERT INTO conversations (id, project_id, title, created_at, updated_at,"
    u" last_activity_at) VALUES ('big', 'project_no_project', 'Large prompt', 1, 1, 50);"
    u"INSERT INTO dialogs (id, conversation_id, draft_text, sort_order, created_at, updated_at)"
    u" VALUES ('dbig', 'big', replace(hex(zeroblob(100000)), '0', 'a'), 0, 1, 1);"_s;

// What the editor held when the workspace screen painted for the first time.
class FirstWorkspacePaint : public QObject
{
public:
    explicit FirstWorkspacePaint(const test::OffscreenProgram& program)
        : m_program(program)
    {}

    bool seen = false;
    std::optional<QString> selectedTask;
    bool promptOpen = false;
    qsizetype composerCharacters = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        WorkspaceScreen* screen = m_program.screen();
        if (!seen && event->type() == QEvent::Paint && screen && watched->isWidgetType() &&
            (watched == screen || screen->isAncestorOf(static_cast<QWidget*>(watched)))) {
            seen = true;
            const ConversationEditorService& editor = m_program.workspace().editor();
            selectedTask = editor.selectedConversationId();
            promptOpen = editor.editorContext().has_value();
            composerCharacters = editor.composer().text().size();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const test::OffscreenProgram& m_program;
};

ComposerTextEditor* shownComposer(const QWidget& within)
{
    for (ComposerTextEditor* editor : within.findChildren<ComposerTextEditor*>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

TEST(StartupPromptTest, TheFirstFrameShowsTheTaskAndItsPromptFillsTheComposerAfter)
{
    test::OffscreenProgram program(largePromptTask);
    FirstWorkspacePaint firstPaint(program);
    qApp->installEventFilter(&firstPaint);
    ASSERT_TRUE(program.startOnItsOwnChoice());
    ASSERT_TRUE(program.waitFor([&] { return firstPaint.seen; }));
    qApp->removeEventFilter(&firstPaint);

    EXPECT_EQ(firstPaint.selectedTask, u"big"_s);
    EXPECT_FALSE(firstPaint.promptOpen);
    EXPECT_EQ(firstPaint.composerCharacters, 0) << "the prompt was read before the first frame";

    ConversationEditorService& editor = program.workspace().editor();
    ComposerTextEditor* composer = nullptr;
    const bool filled = program.waitFor([&] {
        composer = shownComposer(program.window());
        return composer && !composer->isFillPending() &&
               composer->document()->characterCount() - 1 == largePromptCharacters;
    });
    ASSERT_TRUE(filled) << "context " << editor.editorContext().has_value() << " text "
                        << editor.composer().text().size() << " composer " << (composer != nullptr)
                        << " pending " << (composer && composer->isFillPending()) << " shown "
                        << (composer ? composer->document()->characterCount() : -1);
    ASSERT_TRUE(editor.editorContext());
    EXPECT_EQ(editor.editorContext()->dialogId, u"dbig"_s);

    // Typing goes on from the whole prompt (the caret at its end), and the whole prompt is what
    // gets saved.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, u"x"_s);
    QApplication::sendEvent(composer, &typed);
    const QString expected = QString(largePromptCharacters, u'a') + u'x';
    EXPECT_EQ(editor.composer().text(), expected);
    program.clock().advance(400);
    ASSERT_TRUE(program.waitFor([&] {
        return program.storage().database().connection().selectValue<QString>(
                   u"SELECT draft_text FROM dialogs WHERE id = 'dbig'"_s) == expected;
    }));
}

} // namespace
} // namespace vellora
