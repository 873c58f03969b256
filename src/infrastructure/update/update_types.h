#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// GNU dialects and moc predefine `linux` as 1, which would turn the enumerator below into a
// number.
#ifdef linux
#undef linux
#endif

namespace vellora {

enum class UpdateHostPlatform
{
    macos,
    windows,
    linux,
    other,
};

enum class UpdateServiceStatus
{
    ready,
    unsupportedPlatform,
    unsupportedInstallType,
    notConfigured,
    disabledForBuild,
    invalidConfiguration,
};

enum class UpdateCheckOutcome
{
    started,
    upToDate,
    updateAvailable,
    unsupportedPlatform,
    unsupportedInstallType,
    notConfigured,
    disabledForBuild,
    invalidConfiguration,
    missingBundledUpdater,
    appImageDirectoryNotWritable,
    launchFailed,
    checkFailed,
    skippedNonUserInitiated,
};

// The kind of build the configuration was made for; no decision of the update path reads it.
enum class UpdateBuildMode
{
    debug,
    profile,
    release,
};

// A newer release and the page where the user downloads it.
struct UpdateOffer
{
    QString version;
    QUrl downloadUri;

    bool operator==(const UpdateOffer&) const = default;
};

struct UpdateCheckResult
{
    UpdateCheckOutcome outcome = UpdateCheckOutcome::checkFailed;
    std::optional<UpdateOffer> offer;

    bool operator==(const UpdateCheckResult&) const = default;
};

// The name in addresses: "macos", "windows", "linux"; `other` gives "unsupported".
QString updatePlatformName(UpdateHostPlatform platform);
// The suffix of the platform's installer files (".exe"); empty for `other`.
QString updateInstallerSuffix(UpdateHostPlatform platform);

// The outcome every check and start reports for a service in that status; `ready` maps to
// `started`.
UpdateCheckOutcome outcomeForStatus(UpdateServiceStatus status);

QString toStorageName(UpdateServiceStatus status);
QString toStorageName(UpdateCheckOutcome outcome);

} // namespace vellora
