// Notepad mode's task bars in the real program over the demo library: tasks of three projects
// opened from the left bar show as tabs grouped by project on top, and a tab dragged with the
// mouse onto another project's group moves its task there in the library.

#include "e2e_test.h"
#include "stored_library.h"
#include "vellora_session.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace vellora::e2e {
namespace {

const QString blogTask = u"Migrate the blog to static pages"_s;

// How many tasks of `title` the project named `project` holds in the library now.
std::optional<int> tasksIn(const QDir& home, const QString& project, const QString& title)
{
    const QString path = home.filePath(u"data/Vellora/data.sqlite"_s);
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const std::unique_ptr<sqlite3, SqliteCloser> db(raw);
    if (opened != SQLITE_OK)
        return std::nullopt;
    sqlite3_busy_timeout(db.get(), 1000);
    sqlite3_stmt* rawStatement = nullptr;
    if (sqlite3_prepare_v2(db.get(),
                           "SELECT count(*) FROM conversations c JOIN projects p ON p.id = "
                           "c.project_id WHERE c.title = ?1 AND p.name = ?2",
                           -1, &rawStatement, nullptr) != SQLITE_OK)
        return std::nullopt;
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(rawStatement,
                                                                               &sqlite3_finalize);
    const QByteArray boundTitle = title.toUtf8();
    const QByteArray boundProject = project.toUtf8();
    sqlite3_bind_text(statement.get(), 1, boundTitle.constData(), int(boundTitle.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_text(statement.get(), 2, boundProject.constData(), int(boundProject.size()),
                      SQLITE_TRANSIENT);
    if (sqlite3_step(statement.get()) != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int(statement.get(), 0);
}

// The project header of the left bar nearest the top among `projects`, as shown now.
std::optional<AccessibleNode> topmostHeader(const VelloraSession& session,
                                            const QStringList& projects)
{
    std::optional<AccessibleNode> best;
    for (const QString& project : projects) {
        const std::optional<AccessibleNode> header = session.findAccessible(project);
        if (header && header->extents() &&
            (!best || header->extents()->top() < best->extents()->top()))
            best = header;
    }
    return best;
}

// The first task row right below a header of the left bar.
std::optional<AccessibleNode> firstTaskUnder(const VelloraSession& session,
                                             const AccessibleNode& header)
{
    const std::optional<QRect> head = header.extents();
    if (!head)
        return std::nullopt;
    for (const AccessibleNode& item :
         session.accessibility().findAll({QString(), accessible_role::listItem})) {
        const std::optional<QRect> box = item.extents();
        if (box && box->top() > head->bottom() && box->top() <= head->bottom() + 12)
            return item;
    }
    return std::nullopt;
}

class NotepadTaskBarsE2eTest : public E2eTest
{};

TEST_F(NotepadTaskBarsE2eTest, TabsOfThreeProjectsAndADraggedTabMovesItsTask)
{
    VelloraSession session({.library = SessionOptions::Library::demo});
    ASSERT_TRUE(session.waitForAccessible(u"Enter Notepad mode"_s, accessible_role::pushButton));
    session.keys(u"ctrl+shift+a"_s);
    ASSERT_TRUE(session.waitForAccessible(blogTask, accessible_role::pageTab));

    // The left bar lists every task under its project. With Website collapsed the next project
    // comes up: its first task opens; then the same for one more project.
    session.keys(u"ctrl+alt+shift+a"_s);
    std::optional<AccessibleNode> website = session.waitForAccessible(u"Website"_s);
    ASSERT_TRUE(website);
    ASSERT_TRUE(session.click(*website));
    QStringList others{u"Parser"_s, u"Mobile app"_s, u"Research"_s};
    QStringList opened{blogTask};
    QStringList projects{u"Website"_s};
    for (int i = 0; i < 2; ++i) {
        std::optional<AccessibleNode> header;
        std::optional<AccessibleNode> row;
        ASSERT_TRUE(session.waitUntil([&] {
            header = topmostHeader(session, others);
            row = header ? firstTaskUnder(session, *header) : std::nullopt;
            return row.has_value();
        })) << "no task under a project header";
        const QString project = header->name();
        opened.append(row->name());
        projects.append(project);
        others.removeAll(project);
        ASSERT_TRUE(session.click(*row));
        EXPECT_TRUE(session.waitUntil([&] { return row->isSelected(); }))
            << opened.last().toStdString();
        ASSERT_TRUE(session.click(*header));
    }
    session.screenshot(u"left-bar-collapsed"_s);
    // The collapsed groups are the top bar's too: open them again, the lowest first, so that
    // the headers above stay in view.
    std::reverse(projects.begin(), projects.end());
    for (const QString& project : projects) {
        const std::optional<AccessibleNode> header = session.waitForAccessible(project);
        ASSERT_TRUE(header);
        ASSERT_TRUE(session.click(*header));
    }
    session.screenshot(u"left-bar"_s);

    session.keys(u"ctrl+alt+shift+a"_s);
    for (const QString& title : opened)
        ASSERT_TRUE(session.waitForAccessible(title, accessible_role::pageTab))
            << title.toStdString();
    std::optional<AccessibleNode> moving =
        session.findAccessible(opened.last(), accessible_role::pageTab);
    ASSERT_TRUE(moving);
    EXPECT_TRUE(moving->isSelected());
    session.screenshot(u"three-projects"_s);

    // The blog task's title is cut in its tab: resting the pointer on it shows it whole below.
    const std::optional<AccessibleNode> blogTab =
        session.findAccessible(blogTask, accessible_role::pageTab);
    ASSERT_TRUE(blogTab && blogTab->extents());
    session.moveMouse(blogTab->extents()->center());
    const std::optional<AccessibleNode> bubble =
        session.waitForAccessible(blogTask, accessible_role::label);
    ASSERT_TRUE(bubble && bubble->extents());
    EXPECT_GE(bubble->extents()->top(), blogTab->extents()->bottom());
    session.screenshot(u"hover-hint"_s);

    // The last task's tab, dragged onto the Website group's chip.
    website = session.waitForAccessible(u"Website"_s);
    ASSERT_TRUE(website);
    const std::optional<QRect> from = moving->extents();
    const std::optional<QRect> to = website->extents();
    ASSERT_TRUE(from && to);
    const std::optional<int> before = tasksIn(session.home(), u"Website"_s, opened.last());
    ASSERT_TRUE(before);
    session.drag(from->center() - QPoint(from->width() / 4, 0), to->center());
    EXPECT_TRUE(session.waitUntil([&] {
        return tasksIn(session.home(), u"Website"_s, opened.last()) == *before + 1;
    })) << opened.last().toStdString()
        << " did not move to Website";
    // It stays selected, now in the Website group: left of the other project's tab.
    EXPECT_TRUE(session.waitUntil([&] {
        moving = session.findAccessible(opened.last(), accessible_role::pageTab);
        const std::optional<AccessibleNode> other =
            session.findAccessible(opened.at(1), accessible_role::pageTab);
        return moving && other && moving->isSelected() && moving->extents() && other->extents() &&
               moving->extents()->left() < other->extents()->left();
    }));
    session.screenshot(u"after-drag"_s);
}

} // namespace
} // namespace vellora::e2e
