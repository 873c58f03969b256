#pragma once

#include "wallpaper_recipes.h"

#include <QImage>

namespace vellora::wallpapers {

// Paints one picture. The same recipe and size always give the same pixels.
QImage renderWallpaper(const Recipe& recipe, QSize size);

} // namespace vellora::wallpapers
