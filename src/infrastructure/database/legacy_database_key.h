#pragma once

#include <QString>

namespace vellora {

// The key with which older versions of the program encrypted the library file. Its value is a
// setting of the build, never part of the sources; a build without it cannot convert such files.
class LegacyDatabaseKey
{
public:
    // The key as 64 lower-case hexadecimal digits, or an empty text when the build sets none.
    static QString currentHexKey();

    // Exactly 64 hexadecimal digits: the only text that may go into a key pragma.
    static bool isValidHexKey(const QString& hexKey);
};

} // namespace vellora
