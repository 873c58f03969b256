#include "presentation/widgets/exact_extent_table.h"

#include <algorithm>
#include <cmath>

namespace vellora {

void ExactExtentTable::truncate(int count)
{
    if (count < this->count())
        m_ends.resize(size_t(std::max(count, 0)));
}

void ExactExtentTable::fill(int count, const std::function<qreal(int)>& extentOf, qreal stopBeyond)
{
    m_ends.reserve(size_t(std::max(count, 0)));
    qreal running = total();
    for (int index = this->count(); index < count && running <= stopBeyond; ++index) {
        const qreal extent = extentOf(index);
        running += std::isfinite(extent) && extent > 0 ? extent : 0.0;
        m_ends.push_back(running);
    }
}

int ExactExtentTable::indexAt(qreal offset) const
{
    if (offset < 0 || offset >= total())
        return -1;
    return int(std::upper_bound(m_ends.begin(), m_ends.end(), offset) - m_ends.begin());
}

int ExactExtentTable::indexAtPixel(int pixel) const
{
    if (pixel < 0)
        return -1;
    // round(end) > pixel exactly when end >= pixel + 0.5; the first such child starts before it.
    const auto found = std::lower_bound(m_ends.begin(), m_ends.end(), pixel + 0.5);
    return found == m_ends.end() ? -1 : int(found - m_ends.begin());
}

std::pair<int, int> ExactExtentTable::overlapping(qreal from, qreal to) const
{
    if (to <= from || to <= 0 || from >= total())
        return {0, 0};
    const int first = int(std::upper_bound(m_ends.begin(), m_ends.end(), from) - m_ends.begin());
    // The first child that starts at or beyond `to`: its start is the end of the one before.
    const int last = int(std::lower_bound(m_ends.begin(), m_ends.end(), to) - m_ends.begin()) + 1;
    return {first, std::min(last, count())};
}

} // namespace vellora
