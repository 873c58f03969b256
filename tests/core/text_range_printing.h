#pragma once

#include "core/utils/text_range.h"

#include <QList>

#include <ostream>

namespace vellora {

// Readable failure messages for ranges in GoogleTest output.
inline void PrintTo(const TextRange& range, std::ostream* os)
{
    *os << '[' << range.start << ", " << range.end << ')';
}

} // namespace vellora
