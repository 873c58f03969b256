/*
 * Checks for and starts self-updates of a Linux AppImage through the AppImageUpdate tool it
 * carries under APPDIR. Both entry points first require a ready configuration, the Linux platform,
 * the APPIMAGE and APPDIR variables, an executable updater, and a writable folder holding the
 * AppImage. A check runs the updater; exit 0 means up to date. Exit 1 counts as an available
 * update only after the AppImage's update information names an https zsync document, the remote
 * probe reaches its target, and the AppImage prints a PGP signature. Starting an update repeats
 * the signature check, calls the restart guard, and launches the updater detached.
 */
#include "linux_appimage_update_service.h"

#include "core/logging/app_logger.h"
#include "core/utils/future_watch.h"

#include <QDir>
#include <QFileInfo>

namespace vellora {

namespace {

// These are log messages shared by several failure paths, plus the text whose presence in the
// signature output counts as a signature.
constexpr auto availabilityCheckFailed = "appimage update availability check failed";
constexpr auto targetUnavailable = "appimage update target unavailable after availability check";
constexpr auto signatureMarker = "-----BEGIN PGP SIGNATURE-----";

QFuture<UpdateCheckResult> readySelfUpdateResult(UpdateCheckOutcome outcome)
{
    return QtFuture::makeReadyFuture(UpdateCheckResult{outcome, std::nullopt});
}

// Puts every field of a process result into log details, including the truncation flags and the
// optional exit code.
LogDetails processDetails(const CheckProcessResult& result)
{
    return {{QStringLiteral("exitCode"), LogValue(result.exitCode)},
            {QStringLiteral("timedOut"), result.timedOut},
            {QStringLiteral("killed"), result.killed},
            {QStringLiteral("stdout"), result.standardOutput.text},
            {QStringLiteral("stdoutTruncated"), result.standardOutput.truncated},
            {QStringLiteral("stderr"), result.standardError.text},
            {QStringLiteral("stderrTruncated"), result.standardError.truncated}};
}

} // namespace

LinuxAppImageUpdateService::LinuxAppImageUpdateService(ResolvedUpdateConfiguration configuration,
                                                       Seams seams, RestartGuard restartGuard,
                                                       Clock& clock, ProcessWaitLimits limits,
                                                       QObject* parent)
    : QObject(parent)
    , m_configuration(std::move(configuration))
    , m_seams(seams)
    , m_restartGuard(std::move(restartGuard))
    , m_waiter(clock, this, limits)
{}

LinuxAppImageUpdateService::~LinuxAppImageUpdateService() = default;

UpdateServiceStatus LinuxAppImageUpdateService::status() const
{
    // A configuration that is not ready wins over the platform and install-type checks.
    if (m_configuration.status != UpdateServiceStatus::ready)
        return m_configuration.status;
    if (m_configuration.platform != UpdateHostPlatform::linux)
        return UpdateServiceStatus::unsupportedPlatform;
    // Both variables must be non-empty; if either is missing, the program is treated as another
    // install type.
    if (m_seams.environment.value(QStringLiteral("APPIMAGE")).isEmpty() ||
        m_seams.environment.value(QStringLiteral("APPDIR")).isEmpty())
        return UpdateServiceStatus::unsupportedInstallType;
    return UpdateServiceStatus::ready;
}

QFuture<void> LinuxAppImageUpdateService::prepare()
{
    // Nothing needs preparing, so the returned future is already finished.
    return QtFuture::makeReadyFuture();
}

void LinuxAppImageUpdateService::warn(const QString& message, LogDetails details,
                                      std::optional<LogValue> error) const
{
    // The channel goes first, so every warning from this service carries it.
    details.insert(details.begin(), {QStringLiteral("channel"), m_configuration.channel});
    AppLogger::instance().warning(message, LogCategory::updates, std::move(details),
                                  std::move(error));
}

LinuxAppImageUpdateService::ContextOrResult LinuxAppImageUpdateService::resolveContext()
{
    const QString appImage = m_seams.environment.value(QStringLiteral("APPIMAGE"));
    const QString appDir = m_seams.environment.value(QStringLiteral("APPDIR"));
    if (appImage.isEmpty() || appDir.isEmpty())
        return {std::nullopt, {UpdateCheckOutcome::unsupportedInstallType, std::nullopt}};
    // The updater is expected at usr/bin/AppImageUpdate under APPDIR. The working directory is the
    // folder holding the AppImage file; for example, /home/u/Apps/tool.AppImage gives
    // /home/u/Apps.
    Context context{appImage, QDir(appDir).filePath(QStringLiteral("usr/bin/AppImageUpdate")),
                    QFileInfo(appImage).absolutePath()};
    if (!m_seams.fileSystem.fileExists(context.updaterPath) ||
        !m_seams.fileSystem.isExecutable(context.updaterPath))
        return {std::nullopt, {UpdateCheckOutcome::missingBundledUpdater, std::nullopt}};
    // An unwritable folder is reported before any process is run.
    if (!m_seams.fileSystem.isDirectoryWritable(context.workingDirectory))
        return {std::nullopt, {UpdateCheckOutcome::appImageDirectoryNotWritable, std::nullopt}};
    return {context, {}};
}

QFuture<CheckProcessResult> LinuxAppImageUpdateService::run(const QString& executable,
                                                            const QStringList& arguments,
                                                            const QString& workingDirectory)
{
    // launcher.start may throw std::runtime_error before the waiter is involved, so every caller
    // wraps this in try.
    return m_waiter.wait(m_seams.launcher.start(executable, arguments, workingDirectory));
}

QFuture<UpdateCheckResult> LinuxAppImageUpdateService::checkForUpdates(bool)
{
    const UpdateServiceStatus current = status();
    if (current != UpdateServiceStatus::ready)
        return readySelfUpdateResult(outcomeForStatus(current));
    const ContextOrResult resolved = resolveContext();
    if (!resolved.context)
        return readySelfUpdateResult(resolved.result.outcome);
    const Context context = *resolved.context;

    QFuture<CheckProcessResult> availability;
    try {
        // The updater answers through its exit code: 0 and 1 are handled below, and any other code
        // is a failure.
        availability = run(context.updaterPath, {QStringLiteral("-j"), context.appImagePath},
                           context.workingDirectory);
    } catch (const std::exception& error) {
        // No process ran, so the warning logs an empty process result alongside the launch error.
        warn(QString::fromLatin1(availabilityCheckFailed), processDetails({}), LogValue(error));
        return readySelfUpdateResult(UpdateCheckOutcome::checkFailed);
    }

    const QFuture<UpdateCheckResult> checked = continueOn(
        this, availability,
        [this, context](const QFuture<CheckProcessResult>& finished) -> QFuture<UpdateCheckResult> {
            const std::optional<CheckProcessResult> result = resultOf(finished);
            // A wait that ended without a result gives checkFailed without a warning.
            if (!result)
                return readySelfUpdateResult(UpdateCheckOutcome::checkFailed);
            // timedOut is checked before the code, because a process killed on timeout may still
            // report an exit code within the kill grace.
            if (!result->timedOut && result->exitCode == 0)
                return readySelfUpdateResult(UpdateCheckOutcome::upToDate);
            // Exit 1 alone is not trusted. validateTarget must confirm the update, and a false or
            // missing answer becomes checkFailed.
            if (!result->timedOut && result->exitCode == 1) {
                return continueOn(
                    this, validateTarget(context, *result), [](const QFuture<bool>& valid) {
                        return UpdateCheckResult{resultOf(valid).value_or(false)
                                                     ? UpdateCheckOutcome::updateAvailable
                                                     : UpdateCheckOutcome::checkFailed,
                                                 std::nullopt};
                    });
            }
            // Timeouts, crashes and any other exit code are logged together with the captured
            // output.
            warn(QString::fromLatin1(availabilityCheckFailed), processDetails(*result));
            return readySelfUpdateResult(UpdateCheckOutcome::checkFailed);
        });
    // This last step catches exceptions from any earlier step as resultOf rethrows them, so the
    // caller gets checkFailed instead of an exception.
    return continueOn(this, checked, [this](const QFuture<UpdateCheckResult>& finished) {
        try {
            if (const std::optional<UpdateCheckResult> result = resultOf(finished))
                return *result;
        } catch (const std::exception& error) {
            warn(QStringLiteral("appimage update check failed"), {}, LogValue(error));
        } catch (...) {
            // Logged by nobody: nothing is known about it.
        }
        return UpdateCheckResult{UpdateCheckOutcome::checkFailed, std::nullopt};
    });
}

QFuture<bool> LinuxAppImageUpdateService::validateTarget(const Context& context,
                                                         const CheckProcessResult& availability)
{
    // The availability output is attached to every warning of this validation, so one log entry
    // shows both processes.
    LogDetails base{{QStringLiteral("availabilityExitCode"), LogValue(availability.exitCode)},
                    {QStringLiteral("availabilityStdout"), availability.standardOutput.text},
                    {QStringLiteral("availabilityStderr"), availability.standardError.text}};
    // Logs why the target is unavailable, with the reason first, then the step details, then the
    // availability output, and yields false.
    const auto unavailable = [this, base](const QString& reason, LogDetails more,
                                          std::optional<LogValue> error = std::nullopt) {
        LogDetails details{{QStringLiteral("reason"), reason}};
        details.insert(details.end(), more.begin(), more.end());
        details.insert(details.end(), base.begin(), base.end());
        warn(QString::fromLatin1(targetUnavailable), std::move(details), std::move(error));
        return false;
    };

    QFuture<CheckProcessResult> information;
    try {
        // --appimage-updateinformation makes the AppImage print its embedded update information,
        // which is parsed below.
        information = run(context.appImagePath, {QStringLiteral("--appimage-updateinformation")},
                          context.workingDirectory);
    } catch (const std::exception& error) {
        return QtFuture::makeReadyFuture(
            unavailable(QStringLiteral("failed to start AppImage update information probe"), {},
                        LogValue(error)));
    }

    return continueOn(
        this, information,
        [this, context, unavailable](const QFuture<CheckProcessResult>& finished) -> QFuture<bool> {
            const std::optional<CheckProcessResult> result = resultOf(finished);
            // A wait that ended without a result gives false without a warning.
            if (!result)
                return QtFuture::makeReadyFuture(false);
            const QString text = result->standardOutput.text.trimmed();
            LogDetails info{
                {QStringLiteral("updateInformation"), text},
                {QStringLiteral("updateInformationExitCode"), LogValue(result->exitCode)},
                {QStringLiteral("updateInformationStdout"), result->standardOutput.text},
                {QStringLiteral("updateInformationStderr"), result->standardError.text}};
            // A timeout, a non-zero or missing exit code, or blank output all count as no update
            // information. A missing exit code compares unequal to 0.
            if (result->timedOut || result->exitCode != 0 || text.isEmpty())
                return QtFuture::makeReadyFuture(unavailable(
                    QStringLiteral("failed to read AppImage update information"), info));
            const std::optional<QUrl> zsync = zsyncAddressFromUpdateInformation(text);
            if (!zsync)
                return QtFuture::makeReadyFuture(unavailable(
                    QStringLiteral("missing or unsupported zsync update information"), info));

            // probeTimeout is passed on as the timeout of each HTTP request the probe sends.
            return continueOn(
                this, m_seams.remoteProbe.validateZsyncTarget(*zsync, probeTimeout),
                [this, context, unavailable, info](
                    const QFuture<LinuxAppImageUpdateRemoteProbeResult>& probed) -> QFuture<bool> {
                    const std::optional<LinuxAppImageUpdateRemoteProbeResult> probe =
                        resultOf(probed);
                    if (!probe)
                        return QtFuture::makeReadyFuture(false);
                    // An unavailable probe logs its addresses and status codes, and uses its own
                    // reason when it gives one.
                    if (!probe->available) {
                        LogDetails details = info;
                        details.push_back({QStringLiteral("zsyncUri"), LogValue(probe->zsyncUri)});
                        details.push_back(
                            {QStringLiteral("targetUri"), LogValue(probe->targetUri)});
                        details.push_back(
                            {QStringLiteral("zsyncStatusCode"), LogValue(probe->zsyncStatusCode)});
                        details.push_back({QStringLiteral("targetStatusCode"),
                                           LogValue(probe->targetStatusCode)});
                        return QtFuture::makeReadyFuture(unavailable(
                            probe->reason.value_or(QStringLiteral("zsync target is not reachable")),
                            details));
                    }
                    // Only a reachable target moves on to the signature check, and that check's
                    // answer is the final one.
                    return verifySignature(context);
                });
        });
}

QFuture<bool> LinuxAppImageUpdateService::verifySignature(const Context& context)
{
    // The updater refuses a replacement whose signature does not match the running AppImage's
    // key; an unsigned AppImage gives it nothing to check against, so it is not updated.
    const auto unverifiable = [this](LogDetails details, std::optional<LogValue> error) {
        warn(QStringLiteral("appimage update cannot be verified"), std::move(details),
             std::move(error));
        return false;
    };
    QFuture<CheckProcessResult> signature;
    try {
        // --appimage-signature makes the AppImage print its embedded signature.
        signature = run(context.appImagePath, {QStringLiteral("--appimage-signature")},
                        context.workingDirectory);
    } catch (const std::exception& error) {
        return QtFuture::makeReadyFuture(unverifiable({}, LogValue(error)));
    }
    return continueOn(this, signature, [unverifiable](const QFuture<CheckProcessResult>& finished) {
        const std::optional<CheckProcessResult> result = resultOf(finished);
        // A wait that ended without a result gives false without a warning.
        if (!result)
            return false;
        // Exit 0 alone is not enough; the output must also contain the PGP signature header. For
        // example, exit 0 with empty output is logged as unverifiable.
        if (!result->timedOut && result->exitCode == 0 &&
            result->standardOutput.text.contains(QLatin1String(signatureMarker)))
            return true;
        return unverifiable({{QStringLiteral("exitCode"), LogValue(result->exitCode)},
                             {QStringLiteral("stderr"), result->standardError.text}},
                            std::nullopt);
    });
}

QFuture<UpdateCheckResult> LinuxAppImageUpdateService::startUpdate(bool)
{
    const UpdateServiceStatus current = status();
    if (current != UpdateServiceStatus::ready)
        return readySelfUpdateResult(outcomeForStatus(current));
    const ContextOrResult resolved = resolveContext();
    if (!resolved.context)
        return readySelfUpdateResult(resolved.result.outcome);
    const Context context = *resolved.context;

    return continueOn(
        this, verifySignature(context), [this, context](const QFuture<bool>& checked) {
            // Every refusal reports launchFailed, including an exception from the signature chain.
            const auto refused = UpdateCheckResult{UpdateCheckOutcome::launchFailed, std::nullopt};
            try {
                if (!resultOf(checked).value_or(false))
                    return refused;
            } catch (...) {
                return refused;
            }
            try {
                // An empty guard is skipped. A guard that throws a std::exception is only logged,
                // and the launch still goes ahead.
                if (m_restartGuard)
                    m_restartGuard();
            } catch (const std::exception& error) {
                warn(QStringLiteral("update restart guard failed"), {}, LogValue(error));
            }
            try {
                // The updater gets only the AppImage path and is not waited for.
                m_seams.launcher.startDetached(context.updaterPath, {context.appImagePath},
                                               context.workingDirectory);
            } catch (const std::exception& error) {
                warn(QStringLiteral("appimage updater launch failed"), {}, LogValue(error));
                return refused;
            }
            return UpdateCheckResult{UpdateCheckOutcome::started, std::nullopt};
        });
}

std::optional<QUrl>
LinuxAppImageUpdateService::zsyncAddressFromUpdateInformation(const QString& information)
{
    // Only the first non-blank line is used, trimmed; any later lines are ignored.
    QString line;
    for (const QString& candidate : information.split(u'\n')) {
        if (!candidate.trimmed().isEmpty()) {
            line = candidate.trimmed();
            break;
        }
    }
    const qsizetype bar = line.indexOf(u'|');
    // The line needs a bar with text on both sides. For example, "zsync|" followed by an address
    // passes, while "|x" and "zsync|" give nothing.
    if (bar <= 0 || bar == line.size() - 1)
        return std::nullopt;
    // Only the zsync method is accepted, compared case-insensitively; any other update method
    // gives nothing.
    if (line.left(bar).trimmed().toLower() != QLatin1String("zsync"))
        return std::nullopt;
    // StrictMode marks a malformed address invalid instead of repairing it, so it fails the check
    // below.
    const QUrl address(line.mid(bar + 1).trimmed(), QUrl::StrictMode);
    // https only: what this address names replaces the running program.
    if (!address.isValid() || address.scheme() != QLatin1String("https") ||
        address.host().isEmpty())
        return std::nullopt;
    return address;
}

} // namespace vellora
