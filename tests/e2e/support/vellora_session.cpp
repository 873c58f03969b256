/*
 * Builds one end-to-end session and drives the program in it. The constructor brings up the parts
 * in the header's member order: the output folder, the display, the per-user environment, the
 * session bus, the accessibility bus and the input helpers. It then starts the program and waits
 * for its focused window. Every wait goes through waitUntil's polling loop. Each start counts up
 * m_programStarts, which names the log that programLogPath and the error excerpts read. The
 * destructor saves evidence while the program still runs.
 */
#include "vellora_session.h"

#include "demo_library.h"
#include "demo_library_copy.h"
#include "e2e_tools.h"
#include "screen_capture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora::e2e {

namespace {

// Gap between checks; the default 15 s timeout allows roughly 300 checks.
constexpr auto pollInterval = std::chrono::milliseconds(50);
// Only guards against a hung start; the sanitizer build starts in a few seconds.
constexpr auto startGuard = std::chrono::seconds(60);

// Helpers throw, so a session that cannot come up stops the test through the constructor.
[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

QString folderNameOfRunningTest()
{
    // Null when no test is running, as during a global setup; that case uses the fixed name.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test)
        return u"session"_s;
    // A test "Saves" in the suite "Prompts/Editor" gives "Prompts_Editor.Saves", so the folder
    // stays a single level deep.
    return QString::fromStdString(test->test_suite_name() + std::string(".") + test->name())
        .replace(u'/', u'_');
}

// VELLORA_E2E_OUTPUT_DIR, else the build's e2e output folder.
QDir outputRoot()
{
    // Unset and empty both fall back to the build's folder.
    QString root = qEnvironmentVariable("VELLORA_E2E_OUTPUT_DIR");
    if (root.isEmpty())
        root = QString::fromUtf8(VELLORA_E2E_DEFAULT_OUTPUT_DIR);
    return QDir(root);
}

// A fresh folder per test below the output folder.
QDir freshOutputFolder()
{
    QDir folder(outputRoot().filePath(folderNameOfRunningTest()));
    // Clears what an earlier run of the same test left, so the folder holds only this run's
    // screenshots and logs.
    folder.removeRecursively();
    if (!folder.mkpath(u"."_s))
        fail(u"cannot create the output folder "_s + folder.path());
    return folder;
}

// The per-user folders of a new machine, all below `home`, on `display`. Nothing of the
// desktop session running the tests is passed on.
QProcessEnvironment userEnvironment(const QTemporaryDir& home, const QString& display)
{
    // `home` is the m_home member, constructed first; it is invalid when the temporary folder
    // could not be made.
    if (!home.isValid())
        fail(u"cannot create a home folder: "_s + home.errorString());
    const QDir root(home.path());
    // The XDG base directory rules require the runtime folder to be owned by the user with mode
    // 0700.
    if (!root.mkpath(u"runtime"_s) ||
        !QFile::setPermissions(root.filePath(u"runtime"_s),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        fail(u"cannot create the runtime folder in "_s + root.path());
    // Starts from the system environment, then drops the names that would point the program at the
    // running desktop's buses, display or session; a value of these set in the caller's shell
    // never reaches the program.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name :
         {u"DBUS_SESSION_BUS_ADDRESS"_s, u"AT_SPI_BUS_ADDRESS"_s, u"WAYLAND_DISPLAY"_s,
          u"XAUTHORITY"_s, u"SESSION_MANAGER"_s, u"VELLORA_EXIT_AFTER_FIRST_FRAME"_s})
        environment.remove(name);
    environment.insert(u"HOME"_s, root.path());
    environment.insert(u"XDG_DATA_HOME"_s, root.filePath(u"data"_s));
    environment.insert(u"XDG_CONFIG_HOME"_s, root.filePath(u"config"_s));
    environment.insert(u"XDG_CACHE_HOME"_s, root.filePath(u"cache"_s));
    environment.insert(u"XDG_RUNTIME_DIR"_s, root.filePath(u"runtime"_s));
    environment.insert(u"DISPLAY"_s, display);
    return environment;
}

// Takes a copy, so the caller's environment is unchanged.
QProcessEnvironment onSessionBus(QProcessEnvironment environment, const QString& address)
{
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, address);
    return environment;
}

// The start and the end of a log: a sanitizer's report starts at the top, a late failure ends
// it.
QString excerptOf(const QString& path)
{
    constexpr qsizetype headLines = 30;
    constexpr qsizetype tailLines = 20;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (lines.size() <= headLines + tailLines)
        return lines.join(u'\n');
    return lines.first(headLines).join(u'\n') + u"\n...\n"_s + lines.last(tailLines).join(u'\n');
}

// The sanitizer build's options for the program. Strict string checks stay off for it:
// libxkbcommon-x11, which the xcb platform loads, copies a bounded name that has no NUL with
// strndup, which is sound and which those checks report.
QString programSanitizerOptions()
{
    // "detect_leaks=1:strict_string_checks=1" becomes "detect_leaks=1:strict_string_checks=0", and
    // an unset variable gives just "strict_string_checks=0"; every other option the caller set is
    // kept.
    QStringList options = qEnvironmentVariable("ASAN_OPTIONS").split(u':', Qt::SkipEmptyParts);
    options.removeIf(
        [](const QString& option) { return option.startsWith(u"strict_string_checks="_s); });
    options << u"strict_string_checks=0"_s;
    return options.join(u':');
}

} // namespace

// Members initialise in declaration order. m_home exists before userEnvironment reads it, and the
// accessibility bus gets a copy already carrying the session bus address.
VelloraSession::VelloraSession(const SessionOptions& options)
    : m_output(freshOutputFolder())
    , m_display(options.screen, m_output)
    , m_environment(userEnvironment(m_home, m_display.name()))
    , m_sessionBus(m_environment, m_output)
    , m_accessibilityBus(onSessionBus(m_environment, m_sessionBus.address()), m_output)
    , m_accessibility(m_accessibilityBus.address())
    , m_input(m_display.name())
    , m_windowManager(m_display.name())
{
    // m_environment was built before the session bus ran, so the address joins it only here. The
    // test's own variables are inserted after it and replace any of the same name.
    m_environment = onSessionBus(m_environment, m_sessionBus.address());
    m_programPath =
        options.program.isEmpty() ? QString::fromUtf8(VELLORA_PROGRAM_PATH) : options.program;
    for (const auto& [name, value] : options.environment)
        m_environment.insert(name, value);
    // The library is copied before prepareHome runs, so prepareHome can also change the copied
    // files.
    if (options.library != SessionOptions::Library::none) {
        const QString library = copyDemoLibraryIntoHome(m_home.path(), outputRoot());
        if (options.library == SessionOptions::Library::demoWithHugePrompt)
            demo::makeFirstPromptHuge(library);
    }
    if (options.prepareHome)
        options.prepareHome(home());
    startProgram();
    waitForFocusedWindow();
}

VelloraSession::~VelloraSession()
{
    // Runs before the program is reset, so the screenshot and the outline show the program as it
    // was at the failure.
    if (::testing::Test::HasFailure())
        saveFailureEvidence();
    // Ends the program object first, while the display and buses it uses still exist.
    m_program.reset();
}

bool VelloraSession::click(const AccessibleNode& node, int button) const
{
    // A missing or empty rectangle, as for an object not on screen, gives false with no click.
    // QRect(100, 200, 40, 20) is clicked at (119, 209).
    const std::optional<QRect> extents = node.extents();
    if (!extents || extents->isEmpty())
        return false;
    m_input.click(extents->center(), button);
    return true;
}

std::optional<AccessibleNode> VelloraSession::findAccessible(const QString& name,
                                                             const QString& role) const
{
    // One lookup with no waiting; nothing when no such object shows right now.
    return m_accessibility.find({name, role});
}

std::optional<AccessibleNode>
VelloraSession::waitForAccessible(const QString& name, const QString& role,
                                  std::chrono::milliseconds timeout) const
{
    const AccessibleQuery query{name, role};
    std::optional<AccessibleNode> found;
    // The lambda stores each lookup, so the match that ended the wait is the one returned.
    if (waitUntil([&] { return (found = m_accessibility.find(query)).has_value(); }, timeout))
        return found;
    // A non-fatal failure: the test goes on and must handle the empty result.
    ADD_FAILURE() << "no showing " << query.describe().toStdString() << " within "
                  << timeout.count() << " ms; the program shows:\n"
                  << m_accessibility.outline().toStdString();
    return std::nullopt;
}

bool VelloraSession::waitUntil(const std::function<bool()>& condition,
                               std::chrono::milliseconds timeout) const
{
    const QDeadlineTimer deadline(timeout);
    // The condition is checked before the deadline, so even a zero timeout checks it once; a wait
    // can overshoot by one poll interval plus the time of one check.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(pollInterval.count());
    }
    return true;
}

QString VelloraSession::screenshot(const QString& name) const
{
    const QString path = m_output.filePath(name + u".png"_s);
    // Each capture opens its own connection to the display.
    ScreenCapture(m_display.name()).saveAs(path);
    return path;
}

void VelloraSession::closeWindow() const
{
    // Throws when no vellora window is visible.
    const std::optional<QString> window = m_input.visibleWindowOfClass(u"vellora"_s);
    if (!window)
        fail(u"vellora shows no window to close"_s);
    m_windowManager.requestClose(*window);
}

void VelloraSession::terminateProgram() const
{
    // m_program is set by the constructor's start, so it is present here.
    m_program->sendSignal(SIGTERM);
}

::testing::AssertionResult VelloraSession::waitForProgramEnd(std::chrono::milliseconds timeout)
{
    // No ending means the program still ran at the deadline.
    const std::optional<ChildProcess::Ending> ending =
        m_program->waitForEnd(QDeadlineTimer(timeout));
    if (!ending)
        return ::testing::AssertionFailure()
               << "vellora still runs after " << timeout.count() << " ms";
    if (!ending->isClean())
        return ::testing::AssertionFailure()
               << "vellora ended with " << ending->describe().toStdString() << ":\n"
               << excerptOf(programLogPath()).toStdString();
    return ::testing::AssertionSuccess();
}

void VelloraSession::restartProgram()
{
    // A second instance would run on the same per-user folders and library.
    if (m_program->isRunning())
        fail(u"vellora still runs; end it before starting it again"_s);
    startProgram();
    waitForFocusedWindow();
}

QString VelloraSession::programLogPath() const
{
    // The count is raised before each start, so this names the current start's log: the first
    // start gives vellora.log, the third vellora-3.log.
    return m_output.filePath(m_programStarts <= 1 ? u"vellora.log"_s
                                                  : u"vellora-%1.log"_s.arg(m_programStarts));
}

void VelloraSession::startProgram()
{
    ++m_programStarts;
    // Works on a copy so the per-start settings never pile up in m_environment. They are inserted
    // last, so they override the same names from the test's options.
    QProcessEnvironment environment = m_environment;
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    // Qt's bridge to the accessibility bus starts only when a screen reader asks for it, or
    // when told to.
    environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
    environment.insert(u"ASAN_OPTIONS"_s, programSanitizerOptions());
    m_program =
        std::make_unique<ChildProcess>(m_programPath, QStringList{}, environment, programLogPath());
}

void VelloraSession::waitForFocusedWindow()
{
    std::optional<QString> window;
    // The condition also holds once the program has ended, so a crash at start ends the wait at
    // once instead of running to the 60 s guard.
    const bool shown = waitUntil(
        [&] {
            if (!m_program->isRunning())
                return true;
            window = m_input.visibleWindowOfClass(u"vellora"_s);
            return window.has_value();
        },
        startGuard);
    // This check tells an early end apart from a window that appeared.
    if (!m_program->isRunning())
        fail(u"vellora ended during its start:\n"_s + excerptOf(programLogPath()));
    if (!shown)
        fail(u"vellora showed no window"_s);
    // Without a window manager nothing hands the window the focus; a person clicks it.
    m_input.focusWindow(*window);
    // Waits until the X server reports the vellora window as focused.
    if (!waitUntil([&] { return m_input.focusedWindow() == window; }, startGuard))
        fail(u"the window of vellora did not take the keyboard focus"_s);
}

void VelloraSession::saveFailureEvidence() const
{
    // A destructor must not let an exception out, so any failure while saving evidence is only
    // reported.
    try {
        screenshot(u"failure"_s);
        // This step is skipped when the screenshot threw, since both share one try block.
        QFile outline(m_output.filePath(u"accessibility.txt"_s));
        if (outline.open(QIODevice::WriteOnly))
            outline.write(m_accessibility.outline().toUtf8());
        std::fprintf(stderr, "end-to-end evidence in %s\n", qPrintable(m_output.path()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot save the end-to-end evidence: %s\n", error.what());
    }
}

} // namespace vellora::e2e
