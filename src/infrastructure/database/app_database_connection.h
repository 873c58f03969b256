#pragma once

#include <QString>

namespace vellora {

// Runs on the opening worker before the library file is opened: creates the folder that holds
// it and turns a file that older versions wrote encrypted into a plaintext database.
void prepareAppDatabaseFile(const QString& path);

} // namespace vellora
