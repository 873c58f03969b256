#include "infrastructure/database/app_database_connection.h"

namespace vellora {

void prepareAppDatabaseFile(const QString& path)
{
    (void)path;
}

} // namespace vellora
