/*
 * A connection passed in wins; otherwise the database's own connection is asked for on each call.
 */
#include "infrastructure/repositories/store_context.h"

#include "core/utils/clock.h"
#include "infrastructure/database/app_database.h"

namespace vellora {

sql::Connection& StoreContext::connection() const
{
    return m_connection ? *m_connection : m_database->connection();
}

qint64 StoreContext::nowMs() const
{
    return m_clock->nowMs();
}

} // namespace vellora
