/*
 * Maps the update enums to their address names, installer suffixes, check outcomes and storage
 * names, each through a plain switch over the enumerators.
 */
#include "update_types.h"

namespace vellora {

QString updatePlatformName(UpdateHostPlatform platform)
{
    // No default label is used; the return after the switch handles `other` and any value outside
    // the enumerators.
    switch (platform) {
    case UpdateHostPlatform::macos:
        return QStringLiteral("macos");
    case UpdateHostPlatform::windows:
        return QStringLiteral("windows");
    case UpdateHostPlatform::linux:
        return QStringLiteral("linux");
    case UpdateHostPlatform::other:
        break;
    }
    // For `other` this name still enters the website addresses, as in
    // "/php/unsupported_downloads.php", but resolve then stops at unsupportedPlatform before the
    // feed is used.
    return QStringLiteral("unsupported");
}

QString updateInstallerSuffix(UpdateHostPlatform platform)
{
    switch (platform) {
    case UpdateHostPlatform::macos:
        return QStringLiteral(".dmg");
    case UpdateHostPlatform::windows:
        return QStringLiteral(".exe");
    case UpdateHostPlatform::linux:
        return QStringLiteral(".AppImage");
    case UpdateHostPlatform::other:
        break;
    }
    // With this empty suffix any file name passes an endsWith test, since every string ends with
    // the empty string.
    return {};
}

UpdateCheckOutcome outcomeForStatus(UpdateServiceStatus status)
{
    switch (status) {
    case UpdateServiceStatus::ready:
        // ready is the only status without a same-named outcome; it maps to started.
        return UpdateCheckOutcome::started;
    case UpdateServiceStatus::unsupportedPlatform:
        return UpdateCheckOutcome::unsupportedPlatform;
    case UpdateServiceStatus::unsupportedInstallType:
        return UpdateCheckOutcome::unsupportedInstallType;
    case UpdateServiceStatus::notConfigured:
        return UpdateCheckOutcome::notConfigured;
    case UpdateServiceStatus::disabledForBuild:
        return UpdateCheckOutcome::disabledForBuild;
    case UpdateServiceStatus::invalidConfiguration:
        // invalidConfiguration shares the final return with any value outside the enumerators.
        break;
    }
    return UpdateCheckOutcome::invalidConfiguration;
}

QString toStorageName(UpdateServiceStatus status)
{
    // Each stored name spells its enumerator exactly, so renaming an enumerator does not change
    // its stored text unless this string changes too.
    switch (status) {
    case UpdateServiceStatus::ready:
        return QStringLiteral("ready");
    case UpdateServiceStatus::unsupportedPlatform:
        return QStringLiteral("unsupportedPlatform");
    case UpdateServiceStatus::unsupportedInstallType:
        return QStringLiteral("unsupportedInstallType");
    case UpdateServiceStatus::notConfigured:
        return QStringLiteral("notConfigured");
    case UpdateServiceStatus::disabledForBuild:
        return QStringLiteral("disabledForBuild");
    case UpdateServiceStatus::invalidConfiguration:
        break;
    }
    return QStringLiteral("invalidConfiguration");
}

QString toStorageName(UpdateCheckOutcome outcome)
{
    // Outcomes follow the same rule; skippedNonUserInitiated shares the final return with any
    // unknown value.
    switch (outcome) {
    case UpdateCheckOutcome::started:
        return QStringLiteral("started");
    case UpdateCheckOutcome::upToDate:
        return QStringLiteral("upToDate");
    case UpdateCheckOutcome::updateAvailable:
        return QStringLiteral("updateAvailable");
    case UpdateCheckOutcome::unsupportedPlatform:
        return QStringLiteral("unsupportedPlatform");
    case UpdateCheckOutcome::unsupportedInstallType:
        return QStringLiteral("unsupportedInstallType");
    case UpdateCheckOutcome::notConfigured:
        return QStringLiteral("notConfigured");
    case UpdateCheckOutcome::disabledForBuild:
        return QStringLiteral("disabledForBuild");
    case UpdateCheckOutcome::invalidConfiguration:
        return QStringLiteral("invalidConfiguration");
    case UpdateCheckOutcome::missingBundledUpdater:
        return QStringLiteral("missingBundledUpdater");
    case UpdateCheckOutcome::appImageDirectoryNotWritable:
        return QStringLiteral("appImageDirectoryNotWritable");
    case UpdateCheckOutcome::launchFailed:
        return QStringLiteral("launchFailed");
    case UpdateCheckOutcome::checkFailed:
        return QStringLiteral("checkFailed");
    case UpdateCheckOutcome::skippedNonUserInitiated:
        break;
    }
    return QStringLiteral("skippedNonUserInitiated");
}

} // namespace vellora
