#include "presentation/screens/notepad_mode/notepad_conversation_editor.h"

#include "application/services/editor_test_support.h"
#include "presentation/screens/notepad_mode/notepad_timeline_rows.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/composer_text_editor.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

void settleTurns()
{
    for (int i = 0; i < 6; ++i)
        QApplication::processEvents();
}

QString manyLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << u"line %1"_s.arg(i + 1);
    return lines.join(u'\n');
}

// Task c1 with prompts d1 … d5 in that order, d3 open in the editing service.
class NotepadConversationEditorTest : public test::EditorTest
{
protected:
    NotepadConversationEditorTest()
    {
        for (int i = 1; i <= 5; ++i) {
            DialogsCompanion extra;
            extra.sortOrder = i;
            extra.draftText = i == 1 || i == 3 ? manyLines(300) : u"prompt %1"_s.arg(i);
            addDialog(u"d%1"_s.arg(i), u"c1"_s, extra);
        }
        makeEditor(false);
        editor->initialize();
        editor->selectConversation(u"c1"_s, u"d3"_s);
    }

    NotepadConversationEditor& view(bool readOnly = false)
    {
        if (!m_view) {
            m_view = std::make_unique<NotepadConversationEditor>(*editor, dialogs, clock);
            m_view->setTheme(AppThemeCatalog::of(AppThemeId::lumen).theme);
            m_view->setStatusMenu([this](QWidget&, const QPoint&, const QString& current,
                                         std::function<void(const QString&)> onChosen) {
                menusOpened << current;
                if (chooseStatus)
                    onChosen(*chooseStatus);
            });
            m_view->setFailureReporter([this](const QString& what) { failures << what; });
            NotepadConversationEditorInputs inputs;
            inputs.conversationId = u"c1"_s;
            inputs.composer = &editor->composer();
            inputs.readOnly = readOnly;
            if (readOnly)
                inputs.readOnlyDialogId = u"d3"_s;
            m_view->setInputs(inputs);
            m_view->resize(700, 400);
            m_view->show();
            settleTurns();
        }
        return *m_view;
    }

    NotepadCollapsedDialogRow* row(const QString& id)
    {
        return view().findChild<NotepadCollapsedDialogRow*>(u"notepadCollapsedDialog-"_s + id);
    }

    QScrollBar& fieldScroll() { return *view().activeEntry()->textField()->verticalScrollBar(); }

    std::unique_ptr<NotepadConversationEditor> m_view;
    QStringList menusOpened;
    std::optional<QString> chooseStatus;
    QStringList failures;
};

TEST_F(NotepadConversationEditorTest, TheActivePromptIsAtTheTopInTheFirstFrame)
{
    NotepadConversationEditor& editorView = view();
    EXPECT_EQ(editorView.activeDialogId(), u"d3"_s);
    EXPECT_EQ(editorView.timelineView()->scrollOffset(), 34);
    NotepadActiveDialogEntry* active = editorView.activeEntry();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->mapTo(editorView.timelineView()->viewport(), QPoint()).y(), 0);
    EXPECT_EQ(active->header()->objectName(), u"notepadActiveDialogHeader-d3"_s);
    EXPECT_EQ(active->header()->accessibleName(), u"Prompt 3"_s);
    EXPECT_EQ(active->height(), editorView.timelineView()->viewport()->height());

    editorView.timelineView()->jumpTo(0);
    settleTurns();
    ASSERT_NE(row(u"d1"_s), nullptr);
    EXPECT_TRUE(row(u"d1"_s)->isVisible());
    EXPECT_EQ(row(u"d2"_s)->height(), 17);
}

TEST_F(NotepadConversationEditorTest, ClickingARowOpensItsPromptAndEachKeepsItsOffset)
{
    view();
    fieldScroll().setValue(120);
    view().timelineView()->jumpTo(0);
    settleTurns();
    QTest::mouseClick(row(u"d1"_s), Qt::LeftButton);
    settleTurns();
    EXPECT_EQ(activeId(), u"d1"_s);
    EXPECT_EQ(view().activeDialogId(), u"d1"_s);
    EXPECT_EQ(view().timelineView()->scrollOffset(), 0);
    EXPECT_EQ(fieldScroll().value(), fieldScroll().maximum())
        << "opened for the first time: its caret (at the end) shows";

    fieldScroll().setValue(40);
    view().openDialog(u"d3"_s);
    settleTurns();
    EXPECT_EQ(fieldScroll().value(), 120);
    view().openDialog(u"d1"_s);
    settleTurns();
    EXPECT_EQ(fieldScroll().value(), 40);
}

TEST_F(NotepadConversationEditorTest, AnOpeningRowSpinsAndIgnoresClicks)
{
    NotepadCollapsedDialogRow openingRow(clock);
    DialogListItem item;
    item.dialog.id = u"d9"_s;
    item.dialog.status = u"OPEN"_s;
    openingRow.show(item, true, true, Qt::blue, AppThemeCatalog::of(AppThemeId::lumen).theme);
    openingRow.resize(300, 17);
    QSignalSpy opens(&openingRow, &NotepadCollapsedDialogRow::openRequested);
    QSignalSpy menus(&openingRow, &NotepadCollapsedDialogRow::statusMenuRequested);
    QTest::mouseClick(&openingRow, Qt::LeftButton);
    QTest::mouseClick(&openingRow, Qt::RightButton);
    EXPECT_EQ(opens.size(), 0);
    EXPECT_EQ(menus.size(), 0);
    EXPECT_EQ(openingRow.previewText(), u"Empty prompt"_s);
}

TEST_F(NotepadConversationEditorTest, AReadOnlyEditorChangesNothing)
{
    view(true);
    chooseStatus = u"DONE"_s;
    EXPECT_TRUE(view().activeEntry()->textField()->isReadOnly());
    view().timelineView()->jumpTo(0);
    settleTurns();
    QTest::mouseClick(row(u"d1"_s), Qt::LeftButton);
    QTest::mouseClick(row(u"d1"_s), Qt::RightButton);
    QTest::mouseClick(view().activeEntry()->header(), Qt::RightButton);
    settleTurns();
    EXPECT_EQ(view().activeDialogId(), u"d3"_s);
    EXPECT_EQ(activeId(), u"d3"_s);
    EXPECT_TRUE(menusOpened.isEmpty());
    EXPECT_EQ(dialog(u"d1"_s)->status, u"OPEN"_s);
}

TEST_F(NotepadConversationEditorTest, TheHeaderStatusMenuSavesTheTextThenSetsTheStatus)
{
    view();
    type(u"\nunsaved"_s);
    chooseStatus = u"REJECTED"_s;
    QTest::mouseClick(view().activeEntry()->header(), Qt::RightButton);
    settleTurns();
    EXPECT_EQ(menusOpened, QStringList{u"OPEN"_s});
    EXPECT_EQ(dialog(u"d3"_s)->status, u"REJECTED"_s);
    EXPECT_TRUE(dialog(u"d3"_s)->draftText.endsWith(u"unsaved"_s));
}

TEST_F(NotepadConversationEditorTest, ARowStatusMenuSetsThatPromptsStatus)
{
    view();
    view().timelineView()->jumpTo(0);
    settleTurns();
    chooseStatus = u"DONE"_s;
    QTest::mouseClick(row(u"d2"_s), Qt::RightButton);
    settleTurns();
    EXPECT_EQ(dialog(u"d2"_s)->status, u"DONE"_s);
    EXPECT_EQ(activeId(), u"d3"_s);
}

TEST_F(NotepadConversationEditorTest, FailuresAreReportedAndShown)
{
    view();
    // Without the prompts table neither opening a prompt nor reading the list can work.
    db().executeScript(u"DROP TABLE dialogs"_s, {sql::wroteTo(DialogsTable::tableId)});
    view().openDialog(u"d1"_s);
    settleTurns();
    EXPECT_EQ(failures, QStringList{u"Unable to open the prompt."_s});
    EXPECT_FALSE(view().openingDialogId());
    EXPECT_EQ(view().activeDialogId(), u"d3"_s);
    EXPECT_TRUE(view().showsLoadFailure());
    EXPECT_TRUE(view().findChild<QLabel*>()->isVisible());
}

TEST_F(NotepadConversationEditorTest, ANewPromptGetsItsEntryAtTheEnd)
{
    view();
    editor->startNewDialogInSelectedConversation();
    settleTurns();
    ASSERT_EQ(view().timeline().entries.size(), 6u);
    EXPECT_EQ(view().timeline().activeIndex, 5);
    EXPECT_EQ(view().activeEntry()->header()->accessibleName(), u"Prompt 6"_s);
    EXPECT_EQ(view().timeline().statusOf(5), u"OPEN"_s);
}

TEST_F(NotepadConversationEditorTest, TheCaretIsReportedAfterTheTurn)
{
    QSignalSpy carets(&view(), &NotepadConversationEditor::caretPositionChanged);
    editor->composer().moveCaretTo(editor->composer().text().indexOf(u"line 12"_s) + 4);
    ASSERT_FALSE(carets.isEmpty());
    EXPECT_EQ(carets.last().at(0).value<NotepadCaretPosition>().text(), u"Line 12, Column 5"_s);
}

} // namespace
} // namespace vellora
