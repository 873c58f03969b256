#pragma once

#include <QtGlobal>

#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace vellora {

// The running ends of a run of children laid end to end: child i spans [start(i), end(i)).
// Filled from the front and cut back from any index, so that a change far down a list keeps the
// sums in front of it.
class ExactExtentTable
{
public:
    int count() const { return int(m_ends.size()); }
    qreal start(int index) const { return index == 0 ? 0.0 : m_ends[size_t(index) - 1]; }
    qreal end(int index) const { return m_ends[size_t(index)]; }
    qreal extent(int index) const { return end(index) - start(index); }
    qreal total() const { return m_ends.empty() ? 0.0 : m_ends.back(); }

    // Keeps the first `count` children (all when there are fewer).
    void truncate(int count);
    // Appends children until there are `count`, or until the total passes `stopBeyond`, asking
    // `extentOf` for each new index. A negative or non-finite extent counts as 0.
    void fill(int count, const std::function<qreal(int)>& extentOf,
              qreal stopBeyond = std::numeric_limits<qreal>::infinity());

    // The child covering `offset` (the first whose end lies beyond it; children of no extent
    // cover nothing), or -1 outside [0, total).
    int indexAt(qreal offset) const;
    // The child painted on pixel row `pixel` when child i fills the rows from round(start(i)) up
    // to round(end(i)); -1 outside them.
    int indexAtPixel(int pixel) const;
    // The children that overlap (from, to), as [first, last); empty when none does.
    std::pair<int, int> overlapping(qreal from, qreal to) const;

private:
    std::vector<qreal> m_ends;
};

} // namespace vellora
