#pragma once

#include <QHashFunctions>

#include <optional>

namespace vellora::record_hash {

// Hashes a record field by field in declared order, so that the hash agrees with the record's
// field-wise equality; an absent optional hashes differently from any present value.
template<typename T>
size_t fieldHash(const T& value)
{
    // Qt's overloads live in the global namespace; a record's own qHash must not hide them.
    using ::qHash;
    return qHash(value);
}

inline size_t fieldHash(bool value)
{
    return ::qHash(int(value));
}

template<typename T>
size_t fieldHash(const std::optional<T>& value)
{
    return value ? fieldHash(*value) * 31u + 1u : 0u;
}

template<typename... Fields>
size_t combine(size_t seed, const Fields&... fields)
{
    size_t hash = seed;
    ((hash ^= fieldHash(fields) + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2)), ...);
    return hash;
}

} // namespace vellora::record_hash
