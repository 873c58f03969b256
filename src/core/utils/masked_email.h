#pragma once

#include <QString>

#include <optional>

namespace vellora {

// An e-mail address as the account screens show it without giving it away whole:
// "jane.doe@example.com" reads "ja***@e***.com". None when the trimmed text is blank or has no
// "@" with something on both sides of it.
std::optional<QString> maskedEmail(const std::optional<QString>& email);

} // namespace vellora
