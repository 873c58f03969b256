#pragma once

#include "core/target_platform.h"

#include <QString>

namespace vellora {

// How this device names its operating system: the word the account service is sent, which the
// service knows and keeps, and the word a person reads. They differ where the service has no
// word of its own for the system (it is told "WINDOWS" on Linux too).
struct DevicePlatformNaming
{
    QString wireName;
    QString label;

    bool operator==(const DevicePlatformNaming&) const = default;
};

DevicePlatformNaming devicePlatformNaming(TargetPlatform platform);

// This device's name as the account service reports it, with the system word the service made
// from our wire name ("Windows device-3") replaced by the label ("Linux device-3"). A name that
// holds no such word comes back unchanged.
QString ownDeviceDisplayName(const QString& serviceName, const DevicePlatformNaming& naming);

} // namespace vellora
