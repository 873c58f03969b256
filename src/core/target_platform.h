#pragma once

namespace vellora {

// The operating system the program presents itself for; key caps and modifier names follow it.
enum class TargetPlatform
{
    android,
    iOS,
    linuxDesktop,
    macOS,
    windows,
};

// The platform this build runs on.
TargetPlatform currentTargetPlatform();

// macOS and iOS name their modifier keys with symbols and put Command where others put Control.
bool isApplePlatform(TargetPlatform platform);

} // namespace vellora
