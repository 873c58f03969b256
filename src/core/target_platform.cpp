/*
 * Picks the platform at compile time from Qt's OS macros. iOS is tested before macOS, and any
 * system that matches none of them counts as a Linux desktop.
 */
#include "core/target_platform.h"

#include <QtGlobal>

namespace vellora {

TargetPlatform currentTargetPlatform()
{
#if defined(Q_OS_IOS)
    return TargetPlatform::iOS;
#elif defined(Q_OS_MACOS)
    return TargetPlatform::macOS;
#elif defined(Q_OS_ANDROID)
    return TargetPlatform::android;
#elif defined(Q_OS_WIN)
    return TargetPlatform::windows;
#else
    return TargetPlatform::linuxDesktop;
#endif
}

bool isApplePlatform(TargetPlatform platform)
{
    return platform == TargetPlatform::macOS || platform == TargetPlatform::iOS;
}

} // namespace vellora
