/*
 * Checks the project picker at three levels: the pure label and menu-choice functions, the
 * controller that opens and closes the menu for whichever picker is attached, and the picker
 * widget in a shown window. RecordingMenuHost lets controller cases count show and dismiss calls
 * without a widget. The widget fixture inserts pickers above a stretch in one window, records
 * selectProjectRequested and createProjectRequested, and finds menu rows by object name. Sample
 * data includes a name with "&" and markup to prove names are shown as typed.
 */
#include "presentation/screens/workspace_sidebar/sidebar_project_picker.h"
#include "presentation/screens/workspace_sidebar/sidebar_project_picker_controller.h"
#include "presentation/screens/workspace_sidebar/sidebar_project_picker_model.h"
#include "presentation/theme/app_theme_catalog.h"

#include "support/future_wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace vellora {
namespace {

using project_picker::allProjectsValue;

Project project(const QString& id, const QString& name)
{
    Project made;
    made.id = id;
    made.name = name;
    // The normalized name is a lowercased copy of the name.
    made.normalizedName = name.toLower();
    return made;
}

std::vector<Project> sampleProjects()
{
    return {project(QStringLiteral("alpha"), QStringLiteral("Alpha")),
            project(QStringLiteral("empty"), QStringLiteral("Empty")),
            project(QStringLiteral("rnd"), QStringLiteral("R&D <b>notes</b>"))};
}

ProjectConversationCountsById sampleCounts()
{
    // Counts read as (first/second) in labels; "empty" has no entry, so it shows (0/0).
    return {{QStringLiteral("alpha"), {12, 3}}, {QStringLiteral("rnd"), {1, 0}}};
}

TEST(ProjectPickerModelTest, PickerLabel)
{
    struct Case
    {
        const char* name;
        QString selected;
        QString expected;
    };
    // A selection that is all projects, an unknown id or the reserved create value labels the
    // picker "All projects"; a listed project shows its name as typed with its counts.
    const Case cases[] = {
        {"all projects", allProjectsValue, QStringLiteral("All projects")},
        {"a project with its counts", QStringLiteral("alpha"), QStringLiteral("Alpha (12/3)")},
        {"a project without tasks", QStringLiteral("empty"), QStringLiteral("Empty (0/0)")},
        {"a name shown as typed", QStringLiteral("rnd"), QStringLiteral("R&D <b>notes</b> (1/0)")},
        {"an id missing from the list", QStringLiteral("gone"), QStringLiteral("All projects")},
        {"the reserved create value", project_picker::createProjectValue,
         QStringLiteral("All projects")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(project_picker::pickerLabel(sampleProjects(), c.selected, sampleCounts()),
                  c.expected);
    }
}

TEST(ProjectPickerModelTest, MenuChoices)
{
    using namespace project_picker;
    // The create value maps to CreateProject, all projects to a selection of no project, and any
    // other value to a selection of that id.
    EXPECT_EQ(menuChoiceOf(createProjectValue), MenuChoice(CreateProject{}));
    EXPECT_EQ(menuChoiceOf(allProjectsValue), MenuChoice(SelectProject{std::nullopt}));
    EXPECT_EQ(menuChoiceOf(QStringLiteral("alpha")),
              MenuChoice(SelectProject{QStringLiteral("alpha")}));
}

// A picker stand-in that records what the controller asks of it.
class RecordingMenuHost final : public ProjectPickerMenuHost
{
public:
    bool isMenuOpen() const override { return open; }
    // Each call is counted and the open state kept as a picker would keep it.
    void showMenu() override
    {
        ++shows;
        open = true;
    }
    void dismissMenu() override
    {
        ++dismissals;
        open = false;
    }

    bool open = false;
    int shows = 0;
    int dismissals = 0;
};

TEST(ProjectPickerControllerTest, TogglesWhileAttachedAndDetached)
{
    struct Case
    {
        const char* name;
        // Toggles before a picker attaches, then whether one attaches, then toggles after.
        int togglesBefore;
        bool attach;
        int togglesAfter;
        int shows;
        int dismissals;
        bool pending;
    };
    // Toggles before attaching only flip a pending open: an odd count leaves one pending, which
    // attaching turns into a single show, so 1 and 3 open and 2 does not. Once attached, each
    // toggle shows or dismisses according to the host's open state, including right after a
    // pending open has opened it.
    const Case cases[] = {
        {"once while detached waits", 1, false, 0, 0, 0, true},
        {"twice while detached leaves nothing pending", 2, false, 0, 0, 0, false},
        {"once, then attaching opens", 1, true, 0, 1, 0, false},
        {"twice, then attaching opens nothing", 2, true, 0, 0, 0, false},
        {"three times, then attaching opens", 3, true, 0, 1, 0, false},
        {"attached: opens", 0, true, 1, 1, 0, false},
        {"attached: a second toggle closes", 0, true, 2, 1, 1, false},
        {"attached: a third toggle opens again", 0, true, 3, 2, 1, false},
        {"a waiting open, then a toggle once open closes it", 1, true, 1, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SidebarProjectPickerController controller;
        RecordingMenuHost host;
        for (int i = 0; i < c.togglesBefore; ++i)
            controller.toggleMenu();
        if (c.attach)
            controller.attach(host);
        for (int i = 0; i < c.togglesAfter; ++i)
            controller.toggleMenu();
        EXPECT_EQ(host.shows, c.shows);
        EXPECT_EQ(host.dismissals, c.dismissals);
        EXPECT_EQ(controller.hasPendingOpen(), c.pending);
    }
}

TEST(ProjectPickerControllerTest, DetachForgetsOnlyTheAttachedPicker)
{
    SidebarProjectPickerController controller;
    RecordingMenuHost old;
    RecordingMenuHost current;
    controller.attach(old);
    controller.attach(current);
    // The old picker going away after the new one attached leaves the new one in place.
    controller.detach(old);
    controller.toggleMenu();
    EXPECT_EQ(current.shows, 1);
    EXPECT_EQ(old.shows, 0);

    // With the attached host gone, a toggle is held as pending instead of reaching any host.
    controller.detach(current);
    controller.toggleMenu();
    EXPECT_TRUE(controller.hasPendingOpen());
    EXPECT_EQ(current.shows, 1);
}

// A picker in a window, with the sample projects and a theme.
class SidebarProjectPickerTest : public ::testing::Test
{
public:
    SidebarProjectPickerTest()
        : m_theme(AppThemeCatalog::of(AppThemeId::vibing).theme)
    {
        // A 420-wide window with 12-pixel side margins leaves 396 for a picker.
        m_window.resize(420, 520);
        m_layout = new QVBoxLayout(&m_window);
        m_layout->setContentsMargins(12, 10, 12, 10);
        // Pickers are inserted at index 0, above this stretch, so they sit at the top.
        m_layout->addStretch();
        m_window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    SidebarProjectPicker* addPicker(const QString& selected,
                                    SidebarProjectPickerController* controller = nullptr)
    {
        auto* picker = new SidebarProjectPicker;
        picker->setTheme(m_theme);
        picker->setProjects(sampleProjects());
        picker->setConversationCounts(sampleCounts());
        picker->setSelectedMenuValue(selected);
        picker->setController(controller);
        QObject::connect(picker, &SidebarProjectPicker::selectProjectRequested, &m_window,
                         [this](const std::optional<QString>& id) {
                             // A choice of all projects arrives as no id and is recorded as
                             // "<all>".
                             selections.push_back(id.value_or(QStringLiteral("<all>")));
                         });
        QObject::connect(picker, &SidebarProjectPicker::createProjectRequested, &m_window,
                         [this] { ++creates; });
        m_layout->insertWidget(0, picker);
        picker->show();
        test::drainEvents();
        return picker;
    }

    // Looked up by object name among the window's descendants; after a close the tests expect
    // none.
    QWidget* menu() { return m_window.findChild<QWidget*>(project_picker::menuKey); }
    QPushButton* row(const QString& key) { return m_window.findChild<QPushButton*>(key); }
    void clickRow(const QString& key)
    {
        // ASSERT inside a helper returns only from the helper, so the click is skipped when the
        // row is missing.
        ASSERT_TRUE(row(key)) << key.toStdString();
        QTest::mouseClick(row(key), Qt::LeftButton);
        test::drainEvents();
    }

    AppThemeData m_theme;
    QWidget m_window;
    QVBoxLayout* m_layout = nullptr;
    std::vector<QString> selections;
    int creates = 0;
};

TEST_F(SidebarProjectPickerTest, ShowsItsKeysAndTheSelection)
{
    SidebarProjectPicker* picker = addPicker(QStringLiteral("alpha"));
    EXPECT_EQ(picker->objectName(), "workspaceProjectPicker");
    EXPECT_EQ(picker->toolTip(), "Select a project");
    EXPECT_EQ(picker->primaryButton()->objectName(), "workspaceProjectPickerPrimaryButton");
    EXPECT_EQ(picker->menuButton()->objectName(), "workspaceProjectPickerMenuButton");
    // The label follows the selected id, with its counts.
    EXPECT_EQ(picker->label(), "Alpha (12/3)");
    EXPECT_EQ(picker->primaryButton()->accessibleName(), "Alpha (12/3)");
    // The picker takes the full width it is given.
    EXPECT_EQ(picker->width(), m_window.width() - 24);

    // A project with "&" and markup in its name reads as typed, never as a mnemonic or markup.
    picker->setSelectedMenuValue(QStringLiteral("rnd"));
    EXPECT_EQ(picker->primaryButton()->accessibleName(), "R&D <b>notes</b> (1/0)");
    // The primary button shows no text of its own, so a "&" cannot become a mnemonic; the label
    // reaches readers through accessibleName.
    EXPECT_TRUE(picker->primaryButton()->text().isEmpty());
}

TEST_F(SidebarProjectPickerTest, MenuListsCreateAllAndEveryProject)
{
    SidebarProjectPicker* picker = addPicker(QStringLiteral("alpha"));
    QTest::mouseClick(picker->primaryButton(), Qt::LeftButton);
    test::drainEvents();
    ASSERT_TRUE(menu());
    // The menu has a fixed width of 280.
    EXPECT_EQ(menu()->width(), 280);
    EXPECT_EQ(picker->menuSurface()->accessibleName(), "Project menu");

    // Rows are create, all projects, then the projects in the order given; only alpha, the
    // selection, is checked.
    const QStringList keys = {"workspaceProjectMenuItem-create", "workspaceProjectMenuItem-all",
                              "workspaceProjectMenuItem-alpha", "workspaceProjectMenuItem-empty",
                              "workspaceProjectMenuItem-rnd"};
    const QStringList names = {"Create new project", "All projects", "Alpha (12/3)", "Empty (0/0)",
                               "R&D <b>notes</b> (1/0)"};
    int previousY = -1;
    for (int index = 0; index < keys.size(); ++index) {
        SCOPED_TRACE(keys[index].toStdString());
        QPushButton* item = row(keys[index]);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->accessibleName(), names[index]);
        EXPECT_TRUE(item->text().isEmpty()); // no mnemonic can eat a "&"
        EXPECT_EQ(item->height(), 36);
        EXPECT_TRUE(item->isEnabled());
        // Rising y proves the rows are stacked in this order.
        EXPECT_GT(item->y(), previousY); // in this order
        previousY = item->y();
        EXPECT_EQ(item->isChecked(), keys[index] == "workspaceProjectMenuItem-alpha");
    }
    // The selected project has the focus, so Enter keeps it.
    EXPECT_EQ(QApplication::focusWidget(), row(keys[2]));
}

TEST_F(SidebarProjectPickerTest, TheMenuMarksOnlyTheSelection)
{
    struct Case
    {
        const char* name;
        QString selected;
        QString checkedKey; // empty: none
    };
    // Built straight from projectMenuEntries without opening a menu; an unknown selection checks
    // no row.
    const Case cases[] = {
        {"all projects", allProjectsValue, QStringLiteral("workspaceProjectMenuItem-all")},
        {"a project", QStringLiteral("empty"), QStringLiteral("workspaceProjectMenuItem-empty")},
        {"a missing project marks nothing", QStringLiteral("gone"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> checked;
        for (const AnchoredDropdownMenuEntry<QString>& entry :
             projectMenuEntries(sampleProjects(), c.selected, sampleCounts(), m_theme)) {
            if (entry.content->selected)
                checked.push_back(entry.key);
        }
        EXPECT_EQ(checked, c.checkedKey.isEmpty() ? std::vector<QString>{}
                                                  : std::vector<QString>{c.checkedKey});
    }
}

TEST_F(SidebarProjectPickerTest, ChoicesAreReportedOnlyWhenMade)
{
    struct Case
    {
        const char* name;
        QString rowKey; // empty: dismissed with Escape
        std::vector<QString> selections;
        int creates;
    };
    // A project row reports its id, all projects reports "<all>", the create row reports only a
    // create, and Escape reports nothing; each path closes and removes the menu.
    const Case cases[] = {
        {"a project",
         QStringLiteral("workspaceProjectMenuItem-empty"),
         {QStringLiteral("empty")},
         0},
        {"all projects",
         QStringLiteral("workspaceProjectMenuItem-all"),
         {QStringLiteral("<all>")},
         0},
        {"create: the new-project action alone",
         QStringLiteral("workspaceProjectMenuItem-create"),
         {},
         1},
        {"dismissed", QString(), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SidebarProjectPicker* picker = addPicker(QStringLiteral("alpha"));
        selections.clear();
        creates = 0;
        // The chevron button opens the same menu as the primary button.
        QTest::mouseClick(picker->menuButton(), Qt::LeftButton);
        test::drainEvents();
        ASSERT_TRUE(picker->isMenuOpen());
        // Escape goes to whatever has the focus once the menu is open.
        if (c.rowKey.isEmpty())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            clickRow(c.rowKey);
        test::drainEvents();
        EXPECT_FALSE(picker->isMenuOpen());
        EXPECT_FALSE(menu());
        EXPECT_EQ(selections, c.selections);
        EXPECT_EQ(creates, c.creates);
        // The picker shows what it is given, not what was chosen.
        EXPECT_EQ(picker->label(), "Alpha (12/3)");
        // Each case deletes its picker so the next case's row lookups find only its own menu.
        delete picker;
    }
}

TEST_F(SidebarProjectPickerTest, TheOpeningChordClosesTheMenu)
{
    // Both Control and Meta with P close an open menu without choosing anything.
    for (const Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::MetaModifier}) {
        SidebarProjectPicker* picker = addPicker(allProjectsValue);
        picker->showMenu();
        test::drainEvents();
        ASSERT_TRUE(picker->isMenuOpen());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, modifier);
        test::drainEvents();
        EXPECT_FALSE(picker->isMenuOpen());
        EXPECT_TRUE(selections.empty());
        delete picker;
    }
}

TEST_F(SidebarProjectPickerTest, TheControllerOpensAndClosesTheMenu)
{
    SidebarProjectPickerController controller;
    // Toggled while no picker is shown: the menu opens once one is.
    controller.toggleMenu();
    // Handing the controller over attaches the picker, which then carries out the pending open;
    // waitUntil allows for it to happen after the add returns.
    SidebarProjectPicker* picker = addPicker(allProjectsValue, &controller);
    ASSERT_TRUE(test::waitUntil([&] { return picker->isMenuOpen(); }));
    EXPECT_FALSE(controller.hasPendingOpen());

    // Toggled while open: closed, nothing chosen.
    controller.toggleMenu();
    test::drainEvents();
    EXPECT_FALSE(picker->isMenuOpen());
    EXPECT_TRUE(selections.empty());
    EXPECT_EQ(creates, 0);

    // Gone: the next toggle waits again, and a second cancels it.
    delete picker;
    // Deleting the picker detaches it from the controller.
    EXPECT_FALSE(controller.isAttached());
    controller.toggleMenu();
    // The second toggle cancels the first, so the new picker attaches with its menu closed.
    controller.toggleMenu();
    SidebarProjectPicker* again = addPicker(allProjectsValue, &controller);
    test::drainEvents();
    EXPECT_TRUE(controller.isAttached());
    EXPECT_FALSE(again->isMenuOpen());
}

TEST_F(SidebarProjectPickerTest, TheChevronPointsUpWhileTheMenuIsOpen)
{
    SidebarProjectPicker* picker = addPicker(allProjectsValue);
    const QImage closed = picker->menuButton()->grab().toImage();
    picker->showMenu();
    test::drainEvents();
    const QImage open = picker->menuButton()->grab().toImage();
    picker->dismissMenu();
    test::drainEvents();
    // The open chevron looks different, and closing restores the exact closed image.
    EXPECT_NE(open, closed);
    EXPECT_EQ(picker->menuButton()->grab().toImage(), closed);
}

// How many pixels of `image` inside `area` are close to `color`.
int pixelsNear(const QImage& image, const QRect& area, const QColor& color)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // A pixel counts when its summed red, green and blue differences are under 40; both
            // rectangle edges are inclusive.
            if (std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
                    std::abs(pixel.blue() - color.blue()) <
                40)
                ++count;
        }
    }
    return count;
}

TEST_F(SidebarProjectPickerTest, RowsDrawTheSlotAndTheSelectedLabelInThePrimaryColour)
{
    SidebarProjectPicker* picker = addPicker(QStringLiteral("alpha"));
    picker->showMenu();
    test::drainEvents();
    const QColor primary = QColor::fromRgba(m_theme.colorScheme.primary);
    struct Case
    {
        const char* key;
        bool slotInPrimary;
        bool labelInPrimary;
    };
    // Create draws its icon in the primary colour, and alpha its check mark and bold label; all
    // projects and empty have neither.
    const Case cases[] = {
        {"workspaceProjectMenuItem-create", true, false}, // its icon
        {"workspaceProjectMenuItem-all", false, false},
        {"workspaceProjectMenuItem-alpha", true, true}, // check mark and bold label
        {"workspaceProjectMenuItem-empty", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QPushButton* item = row(QString::fromLatin1(c.key));
        ASSERT_TRUE(item);
        item->clearFocus(); // the focus tint must not hide the colours
        const QImage image = item->grab().toImage();
        // Slot and label are fixed rectangles in row coordinates; more than 4 near-primary pixels
        // count as drawn in the primary colour.
        const QRect slot(12, 10, 16, 16);
        const QRect label(36, 6, 120, 24);
        EXPECT_EQ(pixelsNear(image, slot, primary) > 4, c.slotInPrimary);
        EXPECT_EQ(pixelsNear(image, label, primary) > 4, c.labelInPrimary);
    }
}

} // namespace
} // namespace vellora
