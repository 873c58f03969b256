#pragma once

namespace vellora {

// A service of the storage scope that holds nothing and does nothing yet: the place where
// claiming an existing local library for an account will start.
class LocalLibraryClaimBootstrapService
{};

} // namespace vellora
