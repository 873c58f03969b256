#pragma once

#include "core/utils/captured_failure.h"

#include <QString>

#include <optional>

namespace vellora {

enum class LibraryAccessStatus
{
    loading,
    unboundAvailable,
    boundAvailable,
    lockedSignedOut,        // bound, and nobody is signed in
    blockedAccountMismatch, // bound, and another account is signed in
    blockedLegacyConflict,  // the sync history names several accounts
    unavailable,            // the session or the binding could not be read
};

// Whether this device may open the local library, with the accounts behind the decision. The
// texts are trimmed; an empty one is absent.
struct LibraryAccessState
{
    LibraryAccessStatus status = LibraryAccessStatus::loading;
    std::optional<QString> boundAccountId{};
    // The user e-mail stored with the binding.
    std::optional<QString> boundAccountEmail{};
    std::optional<QString> currentAccountId{};
    std::optional<QString> currentUserEmail{};
    // Only with `unavailable`.
    std::optional<CapturedFailure> error{};

    bool operator==(const LibraryAccessState&) const = default;
};

} // namespace vellora
