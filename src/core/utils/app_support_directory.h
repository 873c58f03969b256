#pragma once

#include <QString>

namespace vellora {

// The name of the program's own per-user folder.
inline constexpr char16_t applicationFolderName[] = u"Vellora";

// The per-user application-support folder: one folder named for the program inside the
// platform's per-user data location (~/.local/share/Vellora on Linux). Built from the generic
// location rather than Qt's application location, which nests organisation and program names
// and so gave Vellora/Vellora. Empty when the platform has no such location.
QString applicationSupportDirectoryPath();

} // namespace vellora
