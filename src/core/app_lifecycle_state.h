#pragma once

namespace vellora {

// The application's lifecycle as its services see it: flushes run on every state but resumed.
enum class AppLifecycleState
{
    resumed,
    inactive,
    hidden,
    paused,
    detached,
};

} // namespace vellora
