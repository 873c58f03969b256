#include "infrastructure/database/app_database_migrations.h"

#include "infrastructure/database/sql/connection.h"

namespace vellora {

void upgradeAppDatabase(sql::Connection& connection, int from, int to)
{
    (void)connection;
    (void)from;
    (void)to;
}

} // namespace vellora
