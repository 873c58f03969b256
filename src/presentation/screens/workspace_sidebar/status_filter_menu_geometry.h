#pragma once

#include <QRect>
#include <QSize>

#include <vector>

namespace vellora {

// The status filter menu's sizes and where it stands, in logical pixels: a card 220 wide with
// 6 px above and below its content, the wrapping row of quick-choice chips, then five status
// rows of 36 px.
namespace StatusFilterMenuGeometry {

inline constexpr int width = 220;
inline constexpr int rowHeight = 36;
inline constexpr int statusRowCount = 5;
inline constexpr int verticalPadding = 6;
inline constexpr int sectionSideInset = 12;
inline constexpr int sectionVerticalInset = 8;
inline constexpr int chipSpacing = 6;
inline constexpr int chipSideInset = 8;
inline constexpr int chipVerticalInset = 4;

// How many rows chips of these widths take: a chip starts a new row when the row already
// holds one and the chip would take it past 196 px (the card less the section's side insets).
int chipRowCount(const std::vector<int>& chipWidths);
// The quick-choice section's height for chips of these widths, all `chipHeight` tall.
int shortcutSectionHeight(const std::vector<int>& chipWidths, int chipHeight);
// The whole card's height over a section `sectionHeight` tall.
int menuHeight(int sectionHeight);
// The card's place in a window of `window`: its right edge on the anchor's right edge, 4 px
// below the anchor, else 4 px above it, else as low as keeps 8 px free; at least 8 px from
// the window's left and top edges.
QRect place(const QSize& window, const QRect& anchor, int menuHeight);

} // namespace StatusFilterMenuGeometry

} // namespace vellora
