#pragma once

#include <QString>

namespace vellora {

// The decimal digits of a non-negative value, left-filled with zeros to at least `width`
// (7 and 2 give "07"; a longer number is kept whole).
QString zeroPadded(qint64 value, int width);

} // namespace vellora
