// The workspace screen of the real program across restarts: a project comes back as the user
// left it, whether the window was closed or the session ended the program, and the library on
// disk holds what was typed.

#include "e2e_test.h"
#include "program_names.h"
#include "stored_library.h"
#include "vellora_session.h"

#include "core/utils/clock.h"
#include "core/utils/id_generator.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/preferences/settings_preference_store.h"
#include "infrastructure/preferences/workspace_view_preferences_store.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/project_repository.h"
#include "infrastructure/storage/app_storage_layout.h"

#include <QRect>
#include <QRegularExpression>

#include <sqlite3.h>

#include <limits>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace vellora::e2e {
namespace {

constexpr int taskCount = 30;
constexpr int promptCount = 10;
const QString projectName = u"Alpha"_s;
const QString sidebarSearchName = u"Search tasks and snippets"_s;
const QString quickSearchName = u"Quick search"_s;
const QString quickSearchBarName = u"Quick search active"_s;
// The word both searches look for: it is in every prompt and in no task title.
const QString searchWord = u"lantern"_s;

QString numberedTaskTitle(int number)
{
    return u"Task %1"_s.arg(number, 2, 10, QChar(u'0'));
}

QString promptText(int number)
{
    return u"Prompt %1 about the harbour %2"_s.arg(number).arg(searchWord);
}

// The picker's label for the project: its name with its open and all tasks.
QString pickerLabel(int tasks)
{
    return u"%1 (%2/%2)"_s.arg(projectName).arg(tasks);
}

// What the user left, read from the screen before quitting.
struct LeftState
{
    QString openTask;
    QString composerText;
    double listOffset = 0;
    double timelineOffset = 0;
    // Where the open task's tile was on screen: the same place means the same offset and rows.
    QRect openTileExtents;
};

// The texts the library holds, read with the program ended.
struct StoredTexts
{
    QStringList projectNames;
    QStringList taskTitles;
    QStringList promptTexts;
};

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// Every row's first column of a query with one text parameter.
QStringList textColumn(sqlite3* db, const char* sql, const QString& parameter)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot read the library: " << sqlite3_errmsg(db);
        return {};
    }
    const Statement statement(raw, &sqlite3_finalize);
    const QByteArray bound = parameter.toUtf8();
    sqlite3_bind_text(statement.get(), 1, bound.constData(), int(bound.size()), SQLITE_TRANSIENT);
    QStringList values;
    while (sqlite3_step(statement.get()) == SQLITE_ROW)
        values << QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)));
    return values;
}

StoredTexts readLibrary(const QDir& home, const QString& openTask)
{
    const QString path = home.filePath(u"data/Vellora/data.sqlite"_s);
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const std::unique_ptr<sqlite3, SqliteCloser> db(raw);
    if (opened != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return {};
    }
    return {
        textColumn(db.get(), "SELECT name FROM projects WHERE name = ?1", projectName),
        textColumn(db.get(),
                   "SELECT c.title FROM conversations c JOIN projects p ON p.id = c.project_id "
                   "WHERE p.name = ?1 ORDER BY c.title",
                   projectName),
        textColumn(db.get(),
                   "SELECT d.draft_text FROM dialogs d JOIN conversations c "
                   "ON c.id = d.conversation_id WHERE c.title = ?1 ORDER BY d.sort_order",
                   openTask),
    };
}

class WorkspaceScreenE2eTest : public E2eTest
{
protected:
    // The handle between the sidebar and the pane: the task list's scroll bar is left of it,
    // the timeline's right of it.
    static std::optional<int> paneBorder(const VelloraSession& session)
    {
        const std::optional<AccessibleNode> handle =
            session.findAccessible(u"Hide left pane"_s, accessible_role::pushButton);
        if (!handle || !handle->extents())
            return std::nullopt;
        return handle->extents()->center().x();
    }

    static std::optional<AccessibleNode> scrollBar(const VelloraSession& session, bool inSidebar)
    {
        const std::optional<int> border = paneBorder(session);
        if (!border)
            return std::nullopt;
        for (const AccessibleNode& bar :
             session.accessibility().findAll({QString(), accessible_role::scrollBar})) {
            const std::optional<QRect> extents = bar.extents();
            if (extents && (extents->center().x() < *border) == inSidebar)
                return bar;
        }
        return std::nullopt;
    }

    static std::optional<AccessibleNode> waitForScrollBar(const VelloraSession& session,
                                                          bool inSidebar)
    {
        std::optional<AccessibleNode> bar;
        session.waitUntil([&] { return (bar = scrollBar(session, inSidebar)).has_value(); });
        EXPECT_TRUE(bar) << "no scroll bar in the " << (inSidebar ? "sidebar" : "pane");
        return bar;
    }

    // The task's hits in the sidebar's results: one per matching prompt, where the task list
    // has a single tile.
    static bool showsSearchHits(const VelloraSession& session, const QString& task)
    {
        return session.accessibility().findAll({task, accessible_role::listItem}).size() > 1;
    }

    // The name of the first showing object whose name matches.
    static std::optional<QString> nameMatching(const VelloraSession& session,
                                               const QRegularExpression& pattern)
    {
        std::optional<QString> matched;
        session.accessibility().findNamed([&](const QString& name) {
            if (pattern.match(name).hasMatch())
                matched = name;
            return matched.has_value();
        });
        return matched;
    }

    static double offsetOf(const AccessibleNode& bar)
    {
        return bar.value().value_or(AccessibleValue{-1, -1, -1}).current;
    }

    // Turns the wheel over the scroll bar's list one notch at a time, each one seen to move the
    // list and the list seen to come to rest, until `done` holds. The list glides to each new
    // offset over several frames: what `done` finds, and what is clicked next, must not move on.
    static bool scrollUntil(const VelloraSession& session, const AccessibleNode& bar, int notch,
                            const std::function<bool()>& done)
    {
        const QRect extents = bar.extents().value_or(QRect());
        const QPoint overList(extents.left() - extents.height() / 4, extents.center().y());
        while (!done()) {
            const double before = offsetOf(bar);
            session.turnWheel(overList, notch);
            if (!session.waitUntil([&] { return offsetOf(bar) != before; }))
                return false;
            // Compared a poll apart: no reading matches the first.
            double last = std::numeric_limits<double>::quiet_NaN();
            if (!session.waitUntil([&] {
                    const double now = offsetOf(bar);
                    return std::exchange(last, now) == now;
                }))
                return false;
        }
        return true;
    }

    static void createProjectWithTasks(const VelloraSession& session)
    {
        const std::optional<AccessibleNode> picker =
            session.waitForAccessible(u"[No project] (0/0)"_s, accessible_role::pushButton);
        ASSERT_TRUE(picker);
        ASSERT_TRUE(session.click(*picker));
        const std::optional<AccessibleNode> create =
            session.waitForAccessible(u"Create new project"_s, accessible_role::pushButton);
        ASSERT_TRUE(create);
        ASSERT_TRUE(session.click(*create));
        ASSERT_TRUE(session.waitForAccessible(u"Project name"_s, accessible_role::text));
        session.type(projectName);
        session.keys(u"Return"_s);
        ASSERT_TRUE(session.waitForAccessible(pickerLabel(0), accessible_role::pushButton));

        for (int number = 1; number <= taskCount; ++number) {
            session.keys(u"ctrl+n"_s);
            ASSERT_TRUE(session.waitForAccessible(u"Title"_s, accessible_role::text));
            session.type(numberedTaskTitle(number));
            session.keys(u"Return"_s);
            ASSERT_TRUE(
                session.waitForAccessible(pickerLabel(number), accessible_role::pushButton));
        }
    }

    // The library createProjectWithTasks leaves, written through the library's repositories
    // before the program's first start, with the project chosen in the sidebar. Creating the
    // tasks through their dialog is the first test's part; this one starts from its result.
    static SessionOptions withProjectOfTasks()
    {
        SessionOptions options;
        options.prepareHome = [](const QDir& home) {
            const AppStorageLayout layout(home.filePath(u"data/Vellora"_s));
            ASSERT_TRUE(QDir().mkpath(layout.appRootPath()));
            SystemClock clock;
            const IdGenerator ids;
            QString projectId;
            {
                AppDatabase database(layout.databaseFilePath(), clock);
                database.waitForOpen();
                projectId = ProjectRepository(database, ids, clock).createProject(projectName);
                const ConversationRepository tasks(database, ids, clock);
                for (int number = 1; number <= taskCount; ++number)
                    tasks.renameConversation(tasks.createConversation(projectId, 3),
                                             numberedTaskTitle(number));
                database.checkpoint();
            }
            SettingsPreferenceStore preferences(
                QDir(layout.appRootPath()).filePath(u"preferences.ini"_s));
            WorkspaceViewStateBundle view;
            view.selectedProjectId = projectId;
            SharedPreferencesWorkspaceViewPreferencesStore(preferences).write(view);
            preferences.sync();
        };
        return options;
    }

    // Scrolls the task list to its middle and opens the task whose tile is nearest the middle
    // of the list; gives its title.
    static QString openTaskInTheMiddle(const VelloraSession& session)
    {
        const std::optional<AccessibleNode> bar = waitForScrollBar(session, true);
        if (!bar)
            return {};
        EXPECT_TRUE(scrollUntil(session, *bar, 1, [&] {
            const AccessibleValue value = bar->value().value_or(AccessibleValue{});
            return value.maximum > 0 && value.current >= value.maximum / 2;
        })) << "the task list does not scroll to its middle";
        const int middle = bar->extents().value_or(QRect()).center().y();
        std::optional<AccessibleNode> nearest;
        int nearestDistance = std::numeric_limits<int>::max();
        for (const AccessibleNode& tile :
             session.accessibility().findAll({QString(), accessible_role::listItem})) {
            const std::optional<QRect> extents = tile.extents();
            if (!extents || extents->center().x() > bar->extents()->left())
                continue;
            const int distance = std::abs(extents->center().y() - middle);
            if (distance < nearestDistance) {
                nearest = tile;
                nearestDistance = distance;
            }
        }
        if (!nearest) {
            ADD_FAILURE() << "no task tile in the middle of the list";
            return {};
        }
        const QString title = nearest->name();
        EXPECT_TRUE(session.click(*nearest));
        EXPECT_TRUE(session.waitForAccessible(title, accessible_role::label))
            << "the pane did not open " << title.toStdString();
        return title;
    }

    // Writes the prompts into the open task, each one begun with Control+Shift+N after the
    // first.
    static void writePrompts(const VelloraSession& session)
    {
        const std::optional<AccessibleNode> composer =
            session.waitForAccessible(draftComposer, accessible_role::text);
        ASSERT_TRUE(composer);
        ASSERT_TRUE(session.click(*composer));
        ASSERT_TRUE(session.waitUntil([&] { return composer->isFocused(); }));
        for (int number = 1; number <= promptCount; ++number) {
            if (number > 1) {
                session.keys(u"ctrl+shift+n"_s);
                ASSERT_TRUE(session.waitUntil([&] { return composer->text() == QString(); }))
                    << "Control+Shift+N began no new prompt after prompt " << number - 1;
            }
            session.type(promptText(number));
            ASSERT_TRUE(session.waitUntil([&] { return composer->text() == promptText(number); }))
                << composer->text().value_or(u"(no text)"_s).toStdString();
        }
    }

    // Scrolls the timeline up until the prompt's card shows, and opens it.
    static void openPrompt(const VelloraSession& session, int number)
    {
        const std::optional<AccessibleNode> bar = waitForScrollBar(session, false);
        ASSERT_TRUE(bar);
        std::optional<AccessibleNode> card;
        ASSERT_TRUE(scrollUntil(session, *bar, -1,
                                [&] {
                                    card = session.findAccessible(promptText(number),
                                                                  accessible_role::listItem);
                                    return card && card->extents() && bar->extents() &&
                                           card->extents()->top() >= bar->extents()->top();
                                }))
            << "the card of prompt " << number << " does not come into view";
        ASSERT_TRUE(session.click(*card));
        const std::optional<AccessibleNode> composer =
            session.waitForAccessible(draftComposer, accessible_role::text);
        ASSERT_TRUE(composer);
        ASSERT_TRUE(session.waitUntil([&] { return composer->text() == promptText(number); }))
            << "the composer shows " << composer->text().value_or(u"(no text)"_s).toStdString();
    }

    static LeftState readLeftState(const VelloraSession& session, const QString& openTask)
    {
        LeftState state;
        state.openTask = openTask;
        if (const std::optional<AccessibleNode> composer =
                session.findAccessible(draftComposer, accessible_role::text))
            state.composerText = composer->text().value_or(QString());
        if (const std::optional<AccessibleNode> bar = scrollBar(session, true))
            state.listOffset = offsetOf(*bar);
        if (const std::optional<AccessibleNode> bar = scrollBar(session, false))
            state.timelineOffset = offsetOf(*bar);
        if (const std::optional<AccessibleNode> tile =
                session.findAccessible(openTask, accessible_role::listItem))
            state.openTileExtents = tile->extents().value_or(QRect());
        return state;
    }

    // The task list and the pane come back as they were left.
    static void expectRestored(const VelloraSession& session, const LeftState& left)
    {
        EXPECT_TRUE(session.waitForAccessible(pickerLabel(taskCount), accessible_role::pushButton));
        EXPECT_TRUE(session.waitForAccessible(left.openTask, accessible_role::label))
            << "the pane does not show " << left.openTask.toStdString();
        const std::optional<AccessibleNode> composer =
            session.waitForAccessible(draftComposer, accessible_role::text);
        ASSERT_TRUE(composer);
        EXPECT_TRUE(session.waitUntil([&] { return composer->text() == left.composerText; }))
            << "the composer shows " << composer->text().value_or(u"(no text)"_s).toStdString();
        const std::optional<AccessibleNode> list = waitForScrollBar(session, true);
        const std::optional<AccessibleNode> timeline = waitForScrollBar(session, false);
        ASSERT_TRUE(list && timeline);
        EXPECT_TRUE(session.waitUntil([&] { return offsetOf(*list) == left.listOffset; }))
            << "the task list is at " << offsetOf(*list) << ", was left at " << left.listOffset;
        EXPECT_TRUE(session.waitUntil([&] { return offsetOf(*timeline) == left.timelineOffset; }))
            << "the timeline is at " << offsetOf(*timeline) << ", was left at "
            << left.timelineOffset;
        const std::optional<AccessibleNode> tile =
            session.waitForAccessible(left.openTask, accessible_role::listItem);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->extents(), left.openTileExtents);
    }
};

TEST_F(WorkspaceScreenE2eTest,
       AProjectComesBackAsItWasLeftAfterTheWindowClosedAndTheLibraryHoldsItsTexts)
{
    VelloraSession session;

    // A day's work: a project with its tasks, one of them in the middle of the list with its
    // prompts, the second one open again.
    createProjectWithTasks(session);
    ASSERT_FALSE(HasFatalFailure());
    const QString openTask = openTaskInTheMiddle(session);
    ASSERT_FALSE(openTask.isEmpty());
    writePrompts(session);
    ASSERT_FALSE(HasFatalFailure());
    openPrompt(session, 2);
    ASSERT_FALSE(HasFatalFailure());
    // One notch down from wherever opening the card left the timeline, so that its offset is
    // never the top that a lost offset also gives.
    const std::optional<AccessibleNode> timeline = waitForScrollBar(session, false);
    ASSERT_TRUE(timeline);
    const double openedAt = offsetOf(*timeline);
    ASSERT_TRUE(scrollUntil(session, *timeline, 1, [&] { return offsetOf(*timeline) > openedAt; }));
    const LeftState left = readLeftState(session, openTask);
    EXPECT_GT(left.listOffset, 0);
    EXPECT_GT(left.timelineOffset, 0) << "the timeline does not overflow: its offset shows nothing";
    session.screenshot(u"1-before-closing-the-window"_s);

    session.closeWindow();
    ASSERT_TRUE(session.waitForProgramEnd());
    session.restartProgram();

    expectRestored(session, left);
    session.screenshot(u"2-after-the-first-restart"_s);

    session.closeWindow();
    ASSERT_TRUE(session.waitForProgramEnd());
    const StoredTexts stored = readLibrary(session.home(), left.openTask);
    EXPECT_EQ(stored.projectNames, QStringList{projectName});
    QStringList titles;
    for (int number = 1; number <= taskCount; ++number)
        titles << numberedTaskTitle(number);
    EXPECT_EQ(stored.taskTitles, titles);
    QStringList prompts;
    for (int number = 1; number <= promptCount; ++number)
        prompts << promptText(number);
    EXPECT_EQ(stored.promptTexts, prompts);
}

TEST_F(WorkspaceScreenE2eTest, BothSearchesComeBackAfterSigtermAndLeavingThemRestoresTheList)
{
    VelloraSession session(withProjectOfTasks());
    ASSERT_TRUE(session.waitForAccessible(pickerLabel(taskCount), accessible_role::pushButton));
    const QString openTask = openTaskInTheMiddle(session);
    ASSERT_FALSE(openTask.isEmpty());
    writePrompts(session);
    ASSERT_FALSE(HasFatalFailure());
    const LeftState left = readLeftState(session, openTask);

    // Both searches, then the session ends the program.
    const std::optional<AccessibleNode> searchField =
        session.waitForAccessible(sidebarSearchName, accessible_role::text);
    ASSERT_TRUE(searchField);
    ASSERT_TRUE(session.click(*searchField));
    session.type(searchWord);
    ASSERT_TRUE(session.waitUntil([&] { return showsSearchHits(session, left.openTask); }))
        << "the sidebar shows no hits for " << searchWord.toStdString();
    session.keys(u"ctrl+f"_s);
    const std::optional<AccessibleNode> quickField =
        session.waitForAccessible(quickSearchName, accessible_role::text);
    ASSERT_TRUE(quickField);
    session.type(searchWord);
    session.keys(u"Return"_s);
    // Every prompt card, the composer and every hit in the sidebar match: the second one is
    // active.
    std::optional<QString> counter;
    ASSERT_TRUE(session.waitUntil([&] {
        return (counter = nameMatching(session, QRegularExpression(u"^2 of \\d+$"_s))).has_value();
    })) << "the quick search counter does not show the second match";
    session.screenshot(u"3-before-sigterm"_s);

    session.terminateProgram();
    ASSERT_TRUE(session.waitForProgramEnd());
    session.restartProgram();

    const std::optional<AccessibleNode> restoredSearch =
        session.waitForAccessible(sidebarSearchName, accessible_role::text);
    ASSERT_TRUE(restoredSearch);
    EXPECT_TRUE(session.waitUntil([&] { return restoredSearch->text() == searchWord; }))
        << "the sidebar search holds "
        << restoredSearch->text().value_or(u"(no text)"_s).toStdString();
    EXPECT_TRUE(session.waitUntil([&] { return showsSearchHits(session, left.openTask); }))
        << "the sidebar shows no hits after the restart";
    EXPECT_TRUE(session.waitForAccessible(quickSearchBarName));
    const std::optional<AccessibleNode> restoredQuick =
        session.waitForAccessible(quickSearchName, accessible_role::text);
    ASSERT_TRUE(restoredQuick);
    EXPECT_EQ(restoredQuick->text(), searchWord);
    EXPECT_TRUE(session.waitForAccessible(*counter));
    session.screenshot(u"4-after-the-second-restart"_s);

    // Leaving the search brings the task list back at the offset it was left at.
    session.keys(u"ctrl+l"_s);
    ASSERT_TRUE(session.waitUntil([&] { return restoredSearch->isFocused(); }))
        << "Control+L does not focus the sidebar search";
    session.keys(u"Escape"_s);
    EXPECT_TRUE(session.waitUntil([&] { return restoredSearch->text() == QString(); }))
        << "Escape left " << restoredSearch->text().value_or(u"(no text)"_s).toStdString();
    const std::optional<AccessibleNode> list = waitForScrollBar(session, true);
    ASSERT_TRUE(list);
    EXPECT_TRUE(session.waitUntil([&] { return offsetOf(*list) == left.listOffset; }))
        << "the task list is at " << offsetOf(*list) << ", was left at " << left.listOffset;
    session.screenshot(u"5-search-cleared"_s);
}

} // namespace
} // namespace vellora::e2e
