#pragma once

#include <QString>
#include <QStringList>

namespace vellora::sql_lists {

// "?, ?, ?": one placeholder per element of an IN list.
QString placeholders(qsizetype count);

// The ids trimmed, empty ones dropped, repeats removed (the first kept), order kept.
QStringList normalizedIds(const QStringList& ids);

} // namespace vellora::sql_lists
