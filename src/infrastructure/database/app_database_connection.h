#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace vellora {

class LegacyDatabaseConverter;

// The library file is neither a database nor one that the legacy keys decrypt, or its folder
// cannot be made.
class AppDatabaseFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Runs on the opening worker before the library file is opened: creates the folder that holds
// it and turns a file that older versions wrote encrypted into a plaintext database, with the
// legacy key of this build.
void prepareAppDatabaseFile(const QString& path);

// The same with the given converter (its keys and program).
void prepareAppDatabaseFile(const QString& path, const LegacyDatabaseConverter& converter);

} // namespace vellora
