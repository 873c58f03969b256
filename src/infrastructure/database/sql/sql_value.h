#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace vellora::sql {

// One SQLite value, for code that binds or reads columns without knowing their types up front
// (generated inserts and updates, generic row dumps).
using SqlValue = std::variant<std::monostate, std::int64_t, double, QString, QByteArray>;

inline bool isNull(const SqlValue& value)
{
    return std::holds_alternative<std::monostate>(value);
}

} // namespace vellora::sql
