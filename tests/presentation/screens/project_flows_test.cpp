/*
 * Exercises the project rename and project deletion flows. Each flow is shown as an in-window
 * dialog over a host widget and answers through a QFuture that stays unfinished until the person
 * confirms or leaves. The fixture gives the window two line edits and puts the focus on the
 * second, so a test can tell that closing a dialog gave the focus back rather than leaving it on
 * the first one in the chain. Each test opens a flow, drains events so the dialog exists, drives
 * its children by object name with QTest, then awaits the future. Deletion passes through a
 * selection dialog and then a confirmation, whose message is also checked on its own.
 */
#include "presentation/screens/workspace_pane/delete_confirmation_dialog.h"
#include "presentation/screens/workspace_pane/project_choice_list.h"
#include "presentation/screens/workspace_pane/project_flows.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/in_window_dialog_layer.h"
#include "presentation/widgets/painted_text.h"

#include "support/future_wait.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Builds a project whose third field is the lowercased name; the remaining fields are fixed, since
// these tests vary only id and name.
Project projectNamed(const QString& id, const QString& name)
{
    return Project{id, name, name.toLower(), false, 1, 1, std::nullopt};
}

class ProjectFlowsTest : public ::testing::Test
{
public:
    ProjectFlowsTest()
    {
        // A fixed size gives the dialog layer a known area; pressOutside relies on the layer's
        // top-left corner lying beside the dialog.
        window.resize(900, 700);
        // First in the focus chain: where the focus would fall if nobody put it back.
        new QLineEdit(&window);
        // Moved below the first field so the two do not overlap; focus found here later can only
        // mean it was kept or given back.
        focusBefore = new QLineEdit(&window);
        focusBefore->move(0, 40);
        window.show();
        // Widgets must be exposed before focus and simulated mouse presses reach them.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        focusBefore->setFocus();
    }

    template<typename T>
    T* find(const QString& key) const
    {
        // Looks through all descendants of the window, so dialogs parented anywhere under it are
        // found; a null result is how tests check that a dialog is gone.
        return window.findChild<T*>(key);
    }
    QDialog* dialog(const QString& key) const { return find<QDialog>(key); }
    // Matches the visible button text exactly; the dialog must be open, since its pointer is used
    // unchecked.
    QPushButton* buttonOf(const QString& dialogKey, const QString& text) const
    {
        for (QPushButton* button : dialog(dialogKey)->findChildren<QPushButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
    // A press on the dimmed window beside the dialog.
    void pressOutside() const
    {
        // The dimming layer exists only while a dialog is open, hence the assertion.
        auto* layer = window.findChild<InWindowDialogLayer*>();
        ASSERT_NE(layer, nullptr);
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(10, 10));
        test::drainEvents();
    }
    QLineEdit* nameField() const { return find<QLineEdit>(u"renameProjectNameField"_s); }
    QLabel* nameError() const { return find<QLabel>(u"renameProjectNameError"_s); }
    QString shownError() const
    {
        // A hidden label may still hold an old message, so only a visible one counts as an error
        // shown.
        return nameError()->isVisible() ? nameError()->text() : QString();
    }
    void rename() const
    {
        QTest::mouseClick(find<QPushButton>(u"renameProjectConfirmButton"_s), Qt::LeftButton);
        test::drainEvents();
    }

    QFuture<std::optional<ProjectRenameRequest>> openRename(const std::optional<QString>& initial)
    {
        // Draining events before returning lets the dialog be built and focused, so callers can
        // find its children at once.
        auto answer = showProjectRenameFlow(window, initial, projects);
        test::drainEvents();
        return answer;
    }
    QFuture<std::optional<Project>> openDeletion(AppThemeId theme = AppThemeId::lumen)
    {
        // The theme matters to the confirmation's accent colour; lumen is the default so most
        // tests need not pick one.
        auto answer = showProjectDeletionFlow(window, projects, AppThemeCatalog::of(theme).theme);
        test::drainEvents();
        return answer;
    }

    // The second name carries an ampersand and markup-like text so tests can check that it stays
    // literal wherever it is shown.
    std::vector<Project> projects{projectNamed(u"p1"_s, u"Alpha"_s),
                                  projectNamed(u"p2"_s, u"R&D <b>lab</b>"_s),
                                  projectNamed(u"p3"_s, u"Gamma"_s)};
    QWidget window;
    QLineEdit* focusBefore = nullptr;
};

TEST_F(ProjectFlowsTest, WithNoProjectsANoticeClosesWithNone)
{
    struct Case
    {
        const char* name;
        std::function<QFuture<bool>(ProjectFlowsTest&)> open;
        QString key;
        QString title;
        QString line;
    };
    // Each opener maps its flow's answer to true when there is none, so one bool future serves
    // both the rename and the delete case.
    const Case cases[] = {
        {"rename",
         [&](ProjectFlowsTest& t) {
             // An empty project list makes the flow show its notice instead of a choice, even
             // though an initial id is given.
             return showProjectRenameFlow(t.window, u"p1"_s, {})
                 .then([](const std::optional<ProjectRenameRequest>& a) { return !a; });
         },
         u"renameProjectEmptyDialog"_s, u"Rename project"_s,
         u"No custom projects are available to rename."_s},
        {"delete",
         [&](ProjectFlowsTest& t) {
             return showProjectDeletionFlow(t.window, {},
                                            AppThemeCatalog::of(AppThemeId::lumen).theme)
                 .then([](const std::optional<Project>& a) { return !a; });
         },
         u"deleteProjectEmptyDialog"_s, u"Delete project"_s,
         u"No custom projects are available to delete."_s},
    };
    for (const Case& c : cases) {
        QFuture<bool> emptyAnswer = c.open(*this);
        test::drainEvents();
        ASSERT_NE(dialog(c.key), nullptr) << c.name;
        QStringList texts;
        // The labels are expected in order: the title first, then the explanation.
        for (QLabel* label : dialog(c.key)->findChildren<QLabel*>())
            texts.append(label->text());
        EXPECT_EQ(texts, (QStringList{c.title, c.line})) << c.name;
        // The notice does not answer on its own; only closing it finishes the future.
        EXPECT_FALSE(emptyAnswer.isFinished()) << c.name << ": waits for the notice";
        QTest::mouseClick(buttonOf(c.key, u"Close"_s), Qt::LeftButton);
        test::drainEvents();
        EXPECT_TRUE(test::awaitResult(emptyAnswer)) << c.name;
        EXPECT_EQ(dialog(c.key), nullptr) << c.name;
        EXPECT_TRUE(focusBefore->hasFocus()) << c.name << ": the focus is back";
    }
}

TEST_F(ProjectFlowsTest, RenameStartsOnTheInitialProjectOrTheFirst)
{
    struct Case
    {
        std::optional<QString> initial;
        QString selected;
        QString name;
    };
    // An id in the list picks its row; an unknown id or none falls back to the first project, p1.
    const Case cases[] = {
        {u"p2"_s, u"p2"_s, u"R&D <b>lab</b>"_s},
        {u"unknown"_s, u"p1"_s, u"Alpha"_s},
        {std::nullopt, u"p1"_s, u"Alpha"_s},
    };
    for (const Case& c : cases) {
        auto answer = openRename(c.initial);
        auto* shown = find<ProjectRenameDialog>(u"renameProjectDialog"_s);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->selectedProjectId(), c.selected);
        EXPECT_TRUE(
            find<QRadioButton>(u"renameProjectSelectionOption-"_s + c.selected)->isChecked());
        EXPECT_EQ(nameField()->text(), c.name);
        EXPECT_TRUE(nameField()->hasFocus());
        EXPECT_EQ(shownError(), QString());
        // Escape in the field cancels, so the future ends with no request.
        QTest::keyClick(nameField(), Qt::Key_Escape);
        test::drainEvents();
        EXPECT_EQ(test::awaitResult(answer), std::nullopt);
    }
}

TEST_F(ProjectFlowsTest, RenameShowsEveryProjectNameAsPlainText)
{
    auto answer = openRename(std::nullopt);
    QStringList names;
    for (const Project& project : projects) {
        QRadioButton* option = find<QRadioButton>(u"renameProjectSelectionOption-"_s + project.id);
        ASSERT_NE(option, nullptr);
        names.append(option->accessibleName());
        // A lone & would be read as a mnemonic marker, so the row text doubles it, for example
        // "R&D <b>lab</b>" becomes "R&&D <b>lab</b>", while accessibleName keeps the raw name.
        EXPECT_EQ(option->text(), QString(project.name).replace(u"&"_s, u"&&"_s))
            << "an & is shown, not taken as a mnemonic";
    }
    EXPECT_EQ(names, (QStringList{u"Alpha"_s, u"R&D <b>lab</b>"_s, u"Gamma"_s}));
    EXPECT_EQ(nameField()->placeholderText(), u"Project name"_s);
    QTest::mouseClick(buttonOf(u"renameProjectDialog"_s, u"Cancel"_s), Qt::LeftButton);
    test::drainEvents();
    EXPECT_EQ(test::awaitResult(answer), std::nullopt);
}

TEST_F(ProjectFlowsTest, AVeryLongNameIsCutWithAnEllipsisInBothChoiceLists)
{
    // Nineteen characters repeated 160 times give 3040, cut to 3010, far wider than any row.
    const QString longName = QString(u"Quarterly planning "_s).repeated(160).left(3010);
    projects.push_back(projectNamed(u"p4"_s, longName));
    const struct
    {
        const char* flow;
        QString key;
    } cases[] = {
        {"rename", u"renameProjectSelectionOption-p4"_s},
        {"deletion", u"deleteProjectSelectionOption-p4"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flow);
        // The key's prefix chooses which flow to open; the returned future is not needed here.
        if (c.key.startsWith(u"rename"_s))
            openRename(std::nullopt);
        else
            openDeletion();
        auto* option = find<QRadioButton>(c.key);
        ASSERT_NE(option, nullptr);
        QStyleOptionButton style;
        style.initFrom(option);
        const QRect label =
            option->style()->subElementRect(QStyle::SE_RadioButtonContents, &style, option);
        // The shown text must end in U+2026 and fit the radio button's content rectangle, measured
        // with the button's own style and font.
        EXPECT_TRUE(option->text().endsWith(u"\u2026"_s)) << option->text().left(40).toStdString();
        EXPECT_LE(option->fontMetrics().horizontalAdvance(option->text()), label.width());
        // The row stands on the list's column of rows, inside the list's viewport.
        const QWidget* viewport = option->parentWidget()->parentWidget();
        EXPECT_LE(option->mapTo(viewport, QPoint(option->width(), 0)).x(), viewport->width())
            << "the row stays inside the list";
        // Accessible name and tooltip keep the whole name that the row text cuts short.
        EXPECT_EQ(option->accessibleName(), longName);
        EXPECT_TRUE(option->toolTip().contains(u"Quarterly planning Quarterly"_s));
        // Escape on whatever holds the focus closes the open dialog, so the next case starts with
        // none.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        test::drainEvents();
    }
}

TEST_F(ProjectFlowsTest, RenameHandsBackTheSelectedProjectWithTheComparableName)
{
    struct Case
    {
        const char* name;
        QString typed;
        std::function<void(ProjectFlowsTest&)> submit;
        QString expected;
    };
    const auto button = [](ProjectFlowsTest& t) {
        t.rename();
    };
    const auto enterInField = [](ProjectFlowsTest& t) {
        QTest::keyClick(t.nameField(), Qt::Key_Return);
    };
    const auto commandEnterOnARow = [](ProjectFlowsTest& t) {
        QTest::keyClick(t.find<QRadioButton>(u"renameProjectSelectionOption-p3"_s), Qt::Key_Enter,
                        Qt::ControlModifier | Qt::KeypadModifier);
    };
    const auto metaEnterOnARow = [](ProjectFlowsTest& t) {
        QTest::keyClick(t.find<QRadioButton>(u"renameProjectSelectionOption-p3"_s), Qt::Key_Return,
                        Qt::MetaModifier);
    };
    const Case cases[] = {
        {"spaces around and between", u"  a   b "_s, button, u"a b"_s},
        {"tabs and line breaks", u"\tNew\u00a0\u3000name\r\n"_s, enterInField, u"New name"_s},
        {"unchanged", u"Beta"_s, commandEnterOnARow, u"Beta"_s},
        {"meta", u"x"_s, metaEnterOnARow, u"x"_s},
    };
    for (const Case& c : cases) {
        // p2 is preselected; the modified Enter on row p3 submits without selecting it, so the
        // request still names projects[1].
        auto answer = openRename(u"p2"_s);
        nameField()->setText(c.typed);
        c.submit(*this);
        test::drainEvents();
        const std::optional<ProjectRenameRequest> request = test::awaitResult(answer);
        ASSERT_TRUE(request.has_value()) << c.name;
        EXPECT_EQ(request->project, projects[1]) << c.name;
        EXPECT_EQ(request->newName, c.expected) << c.name;
        EXPECT_EQ(dialog(u"renameProjectDialog"_s), nullptr) << c.name;
    }
}

TEST_F(ProjectFlowsTest, PlainEnterAwayFromTheFieldDoesNotRename)
{
    auto answer = openRename(std::nullopt);
    // Plain Return on a row does not submit; the dialog stays and the future stays open until the
    // press outside cancels it.
    QTest::keyClick(find<QRadioButton>(u"renameProjectSelectionOption-p1"_s), Qt::Key_Return);
    test::drainEvents();
    EXPECT_FALSE(answer.isFinished());
    EXPECT_NE(dialog(u"renameProjectDialog"_s), nullptr);
    pressOutside();
    EXPECT_EQ(test::awaitResult(answer), std::nullopt);
}

TEST_F(ProjectFlowsTest, ABlankNameIsRefusedUntilTheFieldHoldsText)
{
    auto answer = openRename(u"p1"_s);
    // Empty, spaces only, and a tab with an ideographic space and U+FEFF are all treated as blank;
    // the size streamed after a failure tells which one failed.
    for (const QString& blank : {u""_s, u"   "_s, u"\t\u3000\uFEFF"_s}) {
        nameField()->setText(blank);
        rename();
        EXPECT_EQ(shownError(), u"Project name is required"_s) << blank.size();
        // A refused rename keeps the focus in the field.
        EXPECT_TRUE(nameField()->hasFocus());
        EXPECT_FALSE(answer.isFinished());
    }

    // The error follows the text: a character clears it, removing it brings it back.
    QTest::keyClick(nameField(), Qt::Key_A);
    EXPECT_EQ(shownError(), QString());
    QTest::keyClick(nameField(), Qt::Key_Backspace);
    EXPECT_EQ(shownError(), u"Project name is required"_s);

    // Another project: its name, all of it selected, no error, the field focused.
    QTest::mouseClick(find<QRadioButton>(u"renameProjectSelectionOption-p3"_s), Qt::LeftButton);
    EXPECT_EQ(nameField()->text(), u"Gamma"_s);
    EXPECT_EQ(nameField()->selectedText(), u"Gamma"_s);
    EXPECT_EQ(shownError(), QString());
    EXPECT_TRUE(nameField()->hasFocus());
    // Emptied again, the error waits for the next refused rename.
    nameField()->clear();
    EXPECT_EQ(shownError(), QString());

    // The selected row again changes nothing.
    nameField()->setText(u"typed"_s);
    QTest::mouseClick(find<QRadioButton>(u"renameProjectSelectionOption-p3"_s), Qt::LeftButton);
    EXPECT_EQ(nameField()->text(), u"typed"_s);

    // Return in the field submits p3, the last row clicked, with the typed text unchanged.
    QTest::keyClick(nameField(), Qt::Key_Return);
    test::drainEvents();
    const auto request = test::awaitResult(answer);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->project.id, u"p3"_s);
    EXPECT_EQ(request->newName, u"typed"_s);
}

TEST_F(ProjectFlowsTest, DeletionAsksAgainAndAnswersOnlyAYesToBoth)
{
    const QString selectionKey = u"deleteProjectSelectionDialog"_s;
    const QString confirmationKey = u"deleteProjectConfirmationDialog"_s;
    struct Case
    {
        const char* name;
        QString chosenRow;
        std::function<void(ProjectFlowsTest&)> confirm;
        std::optional<QString> expected;
    };
    const auto clickDelete = [](ProjectFlowsTest& t) {
        QTest::mouseClick(t.find<QPushButton>(u"deleteProjectConfirmationButton"_s),
                          Qt::LeftButton);
    };
    const auto clickCancel = [confirmationKey](ProjectFlowsTest& t) {
        QTest::mouseClick(t.buttonOf(confirmationKey, u"Cancel"_s), Qt::LeftButton);
    };
    const auto escape = [confirmationKey](ProjectFlowsTest& t) {
        QTest::keyClick(t.dialog(confirmationKey), Qt::Key_Escape);
    };
    // Only Delete on the second dialog answers with a project; each other way out of the
    // confirmation answers with none. In all five cases the layer must be gone and the focus
    // restored. An empty chosenRow leaves the preselected first row, p1.
    const Case cases[] = {
        {"first row, deleted", QString(), clickDelete, u"p1"_s},
        {"another row, deleted", u"p3"_s, clickDelete, u"p3"_s},
        {"cancelled at the question", u"p2"_s, clickCancel, std::nullopt},
        {"escape at the question", u"p2"_s, escape, std::nullopt},
        {"press outside the question", u"p2"_s, [](ProjectFlowsTest& t) { t.pressOutside(); },
         std::nullopt},
    };
    for (const Case& c : cases) {
        auto answer = openDeletion();
        ASSERT_NE(dialog(selectionKey), nullptr) << c.name;
        EXPECT_TRUE(find<QRadioButton>(u"deleteProjectSelectionOption-p1"_s)->isChecked());
        if (!c.chosenRow.isEmpty()) {
            QTest::mouseClick(find<QRadioButton>(u"deleteProjectSelectionOption-"_s + c.chosenRow),
                              Qt::LeftButton);
        }
        // Continue closes the selection before the question appears, so the two are never open
        // together.
        QTest::mouseClick(find<QPushButton>(u"deleteProjectSelectionContinueButton"_s),
                          Qt::LeftButton);
        test::drainEvents();
        EXPECT_EQ(dialog(selectionKey), nullptr) << c.name;
        ASSERT_NE(dialog(confirmationKey), nullptr) << c.name;
        EXPECT_FALSE(answer.isFinished()) << c.name;
        c.confirm(*this);
        test::drainEvents();
        const std::optional<Project> deleted = test::awaitResult(answer);
        // The answer is reduced to its id, or none, to compare with the expected id.
        EXPECT_EQ(deleted ? std::optional(deleted->id) : std::nullopt, c.expected) << c.name;
        EXPECT_EQ(window.findChild<InWindowDialogLayer*>(), nullptr) << c.name;
        EXPECT_TRUE(focusBefore->hasFocus()) << c.name << ": the focus is back";
    }
}

TEST_F(ProjectFlowsTest, LeavingTheSelectionEndsTheFlowWithoutAQuestion)
{
    const QString selectionKey = u"deleteProjectSelectionDialog"_s;
    struct Case
    {
        const char* name;
        std::function<void(ProjectFlowsTest&)> leave;
    };
    // Each way out of the selection, including Continue pressed after the host window was hidden,
    // ends the flow with no answer and no confirmation dialog.
    const Case cases[] = {
        {"cancel",
         [selectionKey](ProjectFlowsTest& t) {
             QTest::mouseClick(t.buttonOf(selectionKey, u"Cancel"_s), Qt::LeftButton);
         }},
        {"escape",
         [](ProjectFlowsTest&) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         }},
        {"press outside",
         [](ProjectFlowsTest& t) {
             t.pressOutside();
         }},
        {"the view went away",
         [](ProjectFlowsTest& t) {
             // Continue pressed while the view that asked is no longer shown.
             QPushButton* next = t.find<QPushButton>(u"deleteProjectSelectionContinueButton"_s);
             t.window.hide();
             // click() triggers the button without a mouse press, which a hidden window could not
             // receive.
             next->click();
         }},
    };
    for (const Case& c : cases) {
        // The last case hides the window, so each case shows it again before opening the flow.
        window.show();
        auto answer = openDeletion();
        c.leave(*this);
        test::drainEvents();
        EXPECT_EQ(test::awaitResult(answer), std::nullopt) << c.name;
        EXPECT_EQ(dialog(u"deleteProjectConfirmationDialog"_s), nullptr) << c.name;
    }
}

TEST(ProjectDeleteConfirmationMessageTest, TheNameStandsInBoldInTheThemesAccent)
{
    struct Case
    {
        AppThemeId theme;
        quint32 color;
    };
    const QString name = u"R&D <b>lab</b>"_s;
    // Each theme's accent is compared as an ARGB value.
    for (const Case c : {Case{AppThemeId::neon, 0xFFFFC857}, Case{AppThemeId::lumen, 0xFFB26A00}}) {
        const DeleteConfirmationMessage message =
            projectDeleteConfirmationMessage(name, AppThemeCatalog::of(c.theme).theme);
        // The name appears verbatim, markup and all, and one format range covers exactly it, in
        // bold with the accent colour.
        EXPECT_EQ(message.text, u"Delete R&D <b>lab</b>?\n\nIts tasks will be deleted."_s);
        ASSERT_EQ(message.formats.size(), 1);
        const QTextLayout::FormatRange& run = message.formats[0];
        EXPECT_EQ(message.text.mid(run.start, run.length), name);
        EXPECT_EQ(run.format.fontWeight(), QFont::Bold);
        EXPECT_EQ(run.format.foreground().color().rgba(), c.color);
    }
}

TEST(ProjectDeleteConfirmationMessageTest, AVeryLongNameIsCutSoTheSentenceStaysInView)
{
    const AppThemeData& theme = AppThemeCatalog::of(AppThemeId::neon).theme;
    // 3,010 UTF-16 units, surrogate pairs all through: no cut may split one.
    const QString name = u"\U0001F600"_s.repeated(1505);
    const DeleteConfirmationMessage message = projectDeleteConfirmationMessage(name, theme);
    EXPECT_TRUE(message.text.startsWith(u"Delete \U0001F600"_s));
    // The ellipsis replaces the rest of the name inside the sentence, before the question mark, so
    // the closing line is still shown.
    EXPECT_TRUE(message.text.endsWith(u"\u2026?\n\nIts tasks will be deleted."_s));
    ASSERT_EQ(message.formats.size(), 1);
    const QString shownName = message.text.mid(message.formats[0].start, message.formats[0].length);
    // The shown part stays below 200 UTF-16 units and is valid UTF-16, meaning no surrogate pair
    // was split.
    EXPECT_LT(shownName.size(), 200);
    EXPECT_TRUE(shownName.isValidUtf16());
    // A short name is left whole.
    EXPECT_EQ(projectDeleteConfirmationMessage(u"Short"_s, theme).text,
              u"Delete Short?\n\nIts tasks will be deleted."_s);

    // The dialog as a person sees it: the whole sentence fits a window of ordinary height.
    DeleteConfirmationDialog dialog(u"Delete project"_s, message, theme, nullptr);
    EXPECT_LT(dialog.sizeHint().height(), 500);
}

TEST_F(ProjectFlowsTest, TheQuestionIsTheDeleteConfirmationOfTheChosenProject)
{
    auto answer = openDeletion(AppThemeId::neon);
    QTest::mouseClick(find<QRadioButton>(u"deleteProjectSelectionOption-p2"_s), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>(u"deleteProjectSelectionContinueButton"_s), Qt::LeftButton);
    test::drainEvents();
    auto* question = find<DeleteConfirmationDialog>(u"deleteProjectConfirmationDialog"_s);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->windowTitle(), u"Delete project"_s);
    // The message is plain text, so the markup in the name shows literally.
    EXPECT_EQ(question->messageText()->text(),
              u"Delete R&D <b>lab</b>?\n\nIts tasks will be deleted."_s);
    EXPECT_TRUE(question->messageText()->isSelectable());
    EXPECT_EQ(question->deleteButton()->objectName(), u"deleteProjectConfirmationButton"_s);
    EXPECT_EQ(question->deleteButton()->text(), u"Delete"_s);
    // Cancel, not Delete, starts with the focus.
    EXPECT_TRUE(question->cancelButton()->hasFocus());
    // Rejecting the dialog directly answers with none, as the Cancel button does.
    question->reject();
    test::drainEvents();
    EXPECT_EQ(test::awaitResult(answer), std::nullopt);
}

} // namespace
} // namespace vellora
