#include "infrastructure/database/legacy_database_key.h"

#include "build_config.h"

#include <algorithm>

namespace vellora {

QString LegacyDatabaseKey::currentHexKey()
{
    const QString key = QString::fromLatin1(build::legacyDatabaseHexKey).toLower();
    // The build refuses a malformed key at configure time; this guards a hand-edited header.
    return isValidHexKey(key) ? key : QString();
}

bool LegacyDatabaseKey::isValidHexKey(const QString& hexKey)
{
    return hexKey.size() == 64 && std::all_of(hexKey.cbegin(), hexKey.cend(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') ||
                      (c >= u'A' && c <= u'F');
           });
}

} // namespace vellora
