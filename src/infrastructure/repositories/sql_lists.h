#pragma once

#include "infrastructure/database/table/table_sql.h"

#include <QString>
#include <QStringList>

namespace vellora::sql_lists {

// "?, ?, ?": one placeholder per element of an IN list.
using table::placeholders;

// The ids trimmed, empty ones dropped, repeats removed (the first kept), order kept.
QStringList normalizedIds(const QStringList& ids);

} // namespace vellora::sql_lists
