#pragma once

#include "accessibility_bus.h"
#include "accessibility_client.h"
#include "child_process.h"
#include "private_session_bus.h"
#include "virtual_display.h"
#include "window_manager_requests.h"
#include "x_input.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vellora::e2e {

struct SessionOptions
{
    enum class Library
    {
        // A first start: the program creates an empty library.
        none,
        // The demo library: four projects, twelve tasks with prompts and 190 for the task list;
        // "Migrate the blog to static pages", with 50 prompts, opens at start.
        demo,
        // The demo library whose first prompt holds about 5 MB in 100,000 numbered lines.
        demoWithHugePrompt,
    };

    Library library = Library::none;
    QSize screen{1440, 900};
    // Another program that runs the real one (a test program around it); the program built here
    // when empty.
    QString program{};
    // Added to the program's environment.
    std::vector<std::pair<QString, QString>> environment{};
    // Writes into the per-user folder (HOME) before the program's first start: preferences.
    std::function<void(const QDir& home)> prepareHome{};
};

// The real program on a desktop of its own: an Xvfb display, a private D-Bus session bus with
// the accessibility bus, and fresh per-user folders. The constructor returns once the program's
// window is shown and holds the keyboard focus; it throws std::runtime_error when a part does
// not come up. Destroying the session ends every process it started; when the running test
// failed it first saves a screenshot ("failure.png") and the accessibility outline
// ("accessibility.txt") in the output folder.
//
// Input goes to the display through xdotool. Reading goes over the accessibility bus: waits
// poll until their condition holds and give up at a deadline that only guards against a hang.
class VelloraSession
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout{15'000};

    explicit VelloraSession(const SessionOptions& options = {});
    ~VelloraSession();
    VelloraSession(const VelloraSession&) = delete;
    VelloraSession& operator=(const VelloraSession&) = delete;

    void keys(const QString& chords) const { m_input.keys(chords); }
    void type(const QString& text) const { m_input.type(text); }
    void keyDown(const QString& key) const { m_input.keyDown(key); }
    void tapAndHold(const QString& key) const { m_input.tapAndHold(key); }
    void keyUp(const QString& key) const { m_input.keyUp(key); }
    void moveMouse(QPoint screenPoint) const { m_input.moveMouse(screenPoint); }
    void click(QPoint screenPoint, int button = 1) const { m_input.click(screenPoint, button); }
    void drag(QPoint from, QPoint to) const { m_input.drag(from, to); }
    void turnWheel(QPoint screenPoint, int notches) const
    {
        m_input.turnWheel(screenPoint, notches);
    }
    // Clicks the middle of the object; false when it has no extents on screen.
    bool click(const AccessibleNode& node, int button = 1) const;

    std::optional<AccessibleNode> findAccessible(const QString& name,
                                                 const QString& role = {}) const;
    // The first showing object with that name and role once there is one. At the deadline it
    // records a test failure that holds the accessibility outline, and gives nothing.
    std::optional<AccessibleNode>
    waitForAccessible(const QString& name, const QString& role = {},
                      std::chrono::milliseconds timeout = defaultTimeout) const;
    // Polls `condition` until it holds; false at the deadline (no failure recorded).
    bool waitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = defaultTimeout) const;

    // Saves the whole screen as `name`.png in the output folder and gives its path.
    QString screenshot(const QString& name) const;

    // --- ending and starting the program again -----------------------------------------
    // Closes the window as a window manager's close button does (WM_DELETE_WINDOW).
    void closeWindow() const;
    // Sends SIGTERM to the program, as the session does at a logout.
    void terminateProgram() const;
    // Success once the program has ended with exit code 0; a failure naming how it ended (with
    // the end of its log) or that it still runs at the deadline.
    ::testing::AssertionResult
    waitForProgramEnd(std::chrono::milliseconds timeout = defaultTimeout);
    // Starts the program again, after it ended, on the same per-user folders, display and
    // buses, as a person starts it the next day; returns as the constructor does. Each start
    // logs into a file of its own: vellora.log, vellora-2.log, ...
    void restartProgram();

    const AccessibilityClient& accessibility() const { return m_accessibility; }
    // The per-user folder the program runs with (HOME).
    QDir home() const { return QDir(m_home.path()); }
    // This test's folder for screenshots and the logs of the program and its helpers.
    QDir outputFolder() const { return m_output; }
    bool isProgramRunning() { return m_program && m_program->isRunning(); }
    // Hands the program's window the keyboard focus, as a window manager does when a dialog
    // closes (without one the focus stays with the closed dialog).
    void waitForFocusedWindow();

private:
    void startProgram();
    QString programLogPath() const;
    void saveFailureEvidence() const;

    QTemporaryDir m_home;
    QDir m_output;
    VirtualDisplay m_display;
    // The per-user folders and the display; the session bus's address joins them once it runs.
    QProcessEnvironment m_environment;
    PrivateSessionBus m_sessionBus;
    AccessibilityBus m_accessibilityBus;
    AccessibilityClient m_accessibility;
    XInput m_input;
    WindowManagerRequests m_windowManager;
    QString m_programPath;
    std::unique_ptr<ChildProcess> m_program;
    int m_programStarts = 0;
};

} // namespace vellora::e2e
