/*
 * VelloraProgram owns the preferences, the main window, the app scope, the shell and the lifecycle
 * watcher. start() hands runStartup a set of steps: a pending new-install reset, the log, optional
 * error routing, a geometry coordinator for the window, and runRootView, which builds the app
 * scope and the shell and shows the window. Lifecycle state changes reach the shell and then flush
 * the app scope. runVellora creates the application, starts the program, and can watch the first
 * page other than loading.
 */
#include "vellora_program.h"

#include "app_error_routing.h"
#include "app_lifecycle.h"
#include "app_scope.h"
#include "app_startup.h"
#include "first_frame_report.h"
#include "main_window.h"
#include "termination_signals.h"
#include "vellora_app_shell.h"
#include "workspace_scope.h"

#include "application/services/local_new_install_reset_service.h"
#include "core/logging/app_logger.h"
#include "core/utils/app_support_directory.h"
#include "infrastructure/preferences/deadline_secure_value_store.h"
#include "infrastructure/preferences/settings_preference_store.h"
#include "infrastructure/windowing/window_manager_desktop_window_host.h"
#include "infrastructure/windowing/window_mode_geometry_coordinator.h"

#include <QDir>

#include <cstdio>
#include <optional>

namespace vellora {

VelloraProgramOptions VelloraProgramOptions::current()
{
    return VelloraProgramOptions{
        .applicationSupportPath = applicationSupportDirectoryPath(),
        .storageRoot = AppStorageRootSource::current(),
        .sync = SyncBuildSettings::fromBuild(),
    };
}

// The preferences file sits in the application support folder. The window exists from
// construction, so the geometry coordinator step can attach to it before it shows.
VelloraProgram::VelloraProgram(VelloraProgramOptions options)
    : m_options(std::move(options))
    , m_preferences(std::make_unique<SettingsPreferenceStore>(
          QDir(m_options.applicationSupportPath).filePath(QStringLiteral("preferences.ini"))))
    , m_window(std::make_unique<MainWindow>())
{}

VelloraProgram::~VelloraProgram()
{
    // The window (and the shell in it, with the storage scope) before the app scope it uses.
    m_lifecycle.reset();
    // Destroying the window destroys the shell it owns, and with it the storage scope, while the
    // app scope is still alive.
    m_window.reset();
    m_appScope.reset();
}

bool VelloraProgram::start()
{
    StartupSteps steps;
    // Before the log opens (its folder may go) and before any library is open.
    steps.applyPendingNewInstallReset = [this] {
        // A platform store is created only when the options inject none, and it lives just for
        // this step.
        std::unique_ptr<SecureValueStore> platformSecureValues;
        if (!m_options.secureValues)
            platformSecureValues = createPlatformSecureValueStore(clock());
        SecureValueStore& secureValues =
            m_options.secureValues ? *m_options.secureValues : *platformSecureValues;
        LocalNewInstallResetService(m_options.applicationSupportPath, *m_preferences, secureValues,
                                    m_options.sync.sessionKeyNamespace)
            .applyPendingResetIfPresent();
    };
    // Started, not waited for: what is logged meanwhile is held for the log file, and the
    // window shows without waiting for the disk.
    steps.openLog = [] {
        AppLogger::instance().initialize();
    };
    // Toolkit messages and uncaught errors go to the log only when the options ask for it.
    if (m_options.routeErrorsToLog) {
        steps.routeToolkitErrors = routeToolkitMessagesToLog;
        steps.routeUncaughtErrors = routeUncaughtErrorsToLog;
    }
    steps.createGeometryCoordinator = [this] {
        return createPlatformWindowModeGeometryCoordinator(m_window.get(), *m_preferences, clock());
    };
    steps.runRootView = [this](std::unique_ptr<WindowModeGeometryCoordinator> coordinator) {
        runRootView(std::move(coordinator));
    };
    // A false result makes runVellora print a notice and exit with 1 before the event loop starts.
    return runStartup(steps, AppLogger::instance());
}

void VelloraProgram::runRootView(std::unique_ptr<WindowModeGeometryCoordinator> coordinator)
{
    // The clock is passed by address. An injected secure value store, if any, goes along too.
    m_appScope = std::make_unique<AppScope>(*m_preferences, std::move(coordinator), &clock(),
                                            m_options.secureValues);
    // Looked up now: the frame reads theme and picture, and the coordinator, which is subscribed
    // to the window, gets its owner.
    m_appScope->themeController();
    m_appScope->backgroundImageController();
    m_appScope->presentationModeController();

    // Copied, so the loader keeps its own copy for as long as the shell holds it.
    const AppStorageRootSource storageRoot = m_options.storageRoot;
    m_shell = new VelloraAppShell(
        *m_appScope,
        [storageRoot](WorkerThread& thread) {
            return startLoadingConfiguredAppStorageLayout(thread, storageRoot);
        },
        SyncEndpointsConfiguration(m_options.sync));
    // The window takes ownership of the shell.
    m_window->setCentralWidget(m_shell);

    m_lifecycle = std::make_unique<AppLifecycle>(*m_window);
    QObject::connect(m_lifecycle.get(), &AppLifecycle::stateChanged, m_lifecycle.get(),
                     [this](AppLifecycleState state) {
                         m_shell->didChangeAppLifecycleState(state);
                         // Every state except resumed flushes the app scope. Only detached also
                         // waits for the log to finish writing, since nothing else may run after
                         // it.
                         if (state != AppLifecycleState::resumed)
                             flushForLifecycle(state == AppLifecycleState::detached);
                     });
    m_terminationSignals = std::make_unique<TerminationSignals>();
    m_window->show();
}

void VelloraProgram::flushForLifecycle(bool final)
{
    m_appScope->flush();
    if (final)
        AppLogger::instance().flush().waitForFinished();
}

namespace {

// The first frame that counts shows the library (or the storage error), not the loading page.
void reportFirstSettledFrame(VelloraAppShell& shell, FirstFrameReport& report)
{
    const auto watchIfSettled = [&shell, &report](AppShellPage page) {
        // Loading pages are not reported, so the frame watched is the library's or the error
        // page's.
        if (page != AppShellPage::loading)
            report.watch(shell.currentPageWidget());
    };
    QObject::connect(&shell, &VelloraAppShell::pageChanged, &report, watchIfSettled);
    // Checks the page already shown, in case it settled before the connection was made.
    watchIfSettled(shell.currentPage());
}

} // namespace

int runVellora(int argc, char* argv[])
{
    // Uses the build's default options.
    return runVellora(argc, argv, &VelloraProgramOptions::current);
}

int runVellora(int argc, char* argv[], const std::function<VelloraProgramOptions()>& options)
{
    GuardedApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vellora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vellora"));

    VelloraProgram program(options());
    // Startup failures are reported on stderr only; the details are in the log.
    if (!program.start()) {
        std::fputs("Vellora could not start; see the log for details.\n", stderr);
        return 1;
    }
    FirstFrameReport firstFrame;
    // The first frame is watched only when the environment asks for it.
    if (FirstFrameReport::requestedByEnvironment())
        reportFirstSettledFrame(*program.shell(), firstFrame);
    return QApplication::exec();
}

} // namespace vellora
