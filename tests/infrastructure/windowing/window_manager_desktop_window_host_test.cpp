/*
 * Runs WindowManagerDesktopWindowHost against a real QWidget: snapshots of a maximised window,
 * event forwarding until dispose, work areas, and refusal of bad input. Each change is followed by
 * processEvents, because the widget receives geometry and state changes as events.
 */
#include "infrastructure/windowing/window_manager_desktop_window_host.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace vellora {
namespace {

// Appends a tag for each callback so the tests can check which kinds arrived.
class RecordingListener final : public DesktopWindowHostListener
{
public:
    void onWindowGeometryChanged() override { events.append(QStringLiteral("changed")); }
    void onWindowGeometryChangeEnded() override { events.append(QStringLiteral("ended")); }
    void onWindowBlurred() override { events.append(QStringLiteral("blurred")); }
    void onWindowMaximized() override { events.append(QStringLiteral("maximized")); }
    void onWindowUnmaximized() override { events.append(QStringLiteral("unmaximized")); }

    QStringList events;
};

TEST(WindowManagerDesktopWindowHostTest, MaximisedWindowReportsItsNormalBounds)
{
    QWidget window;
    window.setGeometry(120, 90, 640, 480);
    window.show();
    WindowManagerDesktopWindowHost host(&window);
    host.maximize();
    QApplication::processEvents();

    const WindowSnapshot snapshot = host.snapshot();
    EXPECT_TRUE(snapshot.maximized);
    // The snapshot reports the bounds the window had before it was maximised, not the maximised
    // geometry.
    EXPECT_EQ(snapshot.bounds, WindowBounds::fromSize(120, 90, 640, 480));

    host.unmaximize();
    QApplication::processEvents();
    EXPECT_FALSE(host.snapshot().maximized);
    // Unmaximising gives back the original 640×480 size.
    EXPECT_EQ(window.geometry().size(), QSize(640, 480));
}

TEST(WindowManagerDesktopWindowHostTest, ForwardsWindowEventsToListenersUntilDisposed)
{
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    window.show();
    QApplication::processEvents();
    WindowManagerDesktopWindowHost host(&window);
    RecordingListener listener;
    // The host is initialised before the listener is added, the same order the coordinator uses on
    // startup.
    host.ensureInitialized();
    host.addListener(&listener);

    host.setBounds(WindowBounds::fromSize(150, 120, 500, 300));
    QApplication::processEvents();
    EXPECT_TRUE(listener.events.contains(u"changed"));
    host.maximize();
    QApplication::processEvents();
    EXPECT_TRUE(listener.events.contains(u"maximized"));
    host.unmaximize();
    QApplication::processEvents();
    EXPECT_TRUE(listener.events.contains(u"unmaximized"));

    host.dispose();
    listener.events.clear();
    // A resize after dispose must reach no listener, so the host has stopped listening to the
    // widget.
    window.resize(300, 200);
    QApplication::processEvents();
    EXPECT_TRUE(listener.events.isEmpty());
}

TEST(WindowManagerDesktopWindowHostTest, WorkAreasNameOnePrimaryDisplay)
{
    QWidget window;
    WindowManagerDesktopWindowHost host(&window);
    const auto areas = host.workAreas();
    ASSERT_FALSE(areas.empty());
    // Exactly one area is marked primary, and the first one has valid bounds.
    EXPECT_EQ(std::ranges::count_if(areas, &WindowWorkArea::primary), 1);
    EXPECT_TRUE(isValidWindowBounds(areas.front().visibleBounds));
}

TEST(WindowManagerDesktopWindowHostTest, RefusesInvalidBoundsAndAWindowThatIsGone)
{
    auto window = std::make_unique<QWidget>();
    WindowManagerDesktopWindowHost host(window.get());
    // A zero width is rejected with invalid_argument before the window is touched.
    EXPECT_THROW(host.setBounds(WindowBounds::fromSize(0, 0, 0, 10)), std::invalid_argument);
    window.reset();
    // After the widget is deleted, the host reports the loss with runtime_error instead of reading
    // a dead window.
    EXPECT_THROW(host.snapshot(), std::runtime_error);
}

} // namespace
} // namespace vellora
