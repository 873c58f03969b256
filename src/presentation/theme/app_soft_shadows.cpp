/*
 * Draws soft shadows under rounded rectangles as stacks of translucent rounded rectangles, and
 * keeps finished drawings as images in one process-wide cache. paintKeptSoftShadows first asks
 * gridScaleOf whether the painter maps onto whole device pixels at one uniform scale; if not, it
 * draws directly. Otherwise it builds a key from box, shape, scale and shadows, then either draws
 * the cached image or renders a new one through paintSoftShadows, draws it and hands it to the
 * cache. The margin functions use the same reachOf as the drawing, so the room they report matches
 * what is painted.
 */
#include "presentation/theme/app_soft_shadows.h"

#include "presentation/theme/argb_color.h"

#include <QCache>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>

namespace vellora {
namespace {

// Each layer gets a sixth of the shadow's alpha: with alpha 0.6 every layer has 0.1, and where all
// six overlap under default source-over blending the result is 1 - 0.9^6, about 0.47.
constexpr int shadowSteps = 6;

std::atomic<quint64> shadowRenders{0};

// Compared exactly: a key that differs in the last bit draws anew rather than reuses.
struct KeptShadowKey
{
    // Box width and height, rect x, y, width and height, radius and scale, then five values per
    // shadow, so one shadow gives 13 values and keys with different shadow counts never match.
    std::vector<double> values;
    bool operator==(const KeptShadowKey&) const = default;
};

size_t qHash(const KeptShadowKey& key, size_t seed)
{
    return qHashRange(key.values.begin(), key.values.end(), seed);
}

// About the columns, cards and bars of a window at twice the pixels.
constexpr qsizetype keptShadowBytes = 32 * 1024 * 1024;

// Created on first use and shared by every caller; its limit counts bytes because each insert
// passes the image's sizeInBytes, and QCache drops least recently used images past
// keptShadowBytes.
QCache<KeptShadowKey, QImage>& keptShadows()
{
    static QCache<KeptShadowKey, QImage> cache(keptShadowBytes);
    return cache;
}

KeptShadowKey keyOf(const QSize& box, const QRectF& rect, double radius, double scale,
                    const std::vector<AppShadow>& shadows)
{
    KeptShadowKey key{{double(box.width()), double(box.height()), rect.x(), rect.y(), rect.width(),
                       rect.height(), radius, scale}};
    for (const AppShadow& shadow : shadows) {
        key.values.insert(key.values.end(),
                          {double(shadow.color), shadow.blurRadius, shadow.spreadRadius,
                           shadow.offset.x(), shadow.offset.y()});
    }
    return key;
}

// The scale from the painter's coordinates to whole device pixels, when it is only that.
std::optional<double> gridScaleOf(const QPainter& painter)
{
    const QTransform transform = painter.deviceTransform();
    // deviceTransform includes the pixel ratio: on a 2x screen a painter translated by (10.5, 20)
    // has m11 = m22 = 2 and dx = 21, dy = 40, so it passes, while at 1x the same 10.5 fails.
    const bool aligned = transform.type() <= QTransform::TxScale &&
                         transform.m11() == transform.m22() && transform.m11() > 0 &&
                         transform.dx() == std::round(transform.dx()) &&
                         transform.dy() == std::round(transform.dy());
    return aligned ? std::optional(transform.m11()) : std::nullopt;
}

// How far beyond the spread shape the `step`-th of the outlines reaches.
double reachOf(const AppShadow& shadow, int step = shadowSteps)
{
    // Steps run evenly from spread + blur/12 out to spread + blur/2: with blur 12 and spread 2,
    // step 1 reaches 3 and step 6 reaches 8.
    return shadow.spreadRadius + shadow.blurRadius * step / (2.0 * shadowSteps);
}

} // namespace

void paintSoftShadows(QPainter& painter, const QRectF& rect, double radius,
                      const std::vector<AppShadow>& shadows)
{
    shadowRenders.fetch_add(1, std::memory_order_relaxed);
    painter.save();
    painter.setPen(Qt::NoPen);
    for (const AppShadow& shadow : shadows) {
        const QColor base = QColor::fromRgba(shadow.color);
        // Widest outline first; a pixel inside the step-1 outline is covered by all six layers,
        // one between steps 5 and 6 by only one.
        for (int i = shadowSteps; i >= 1; --i) {
            QColor layer = base;
            layer.setAlphaF(base.alphaF() / shadowSteps);
            const double grow = reachOf(shadow, i);
            painter.setBrush(layer);
            painter.drawRoundedRect(
                rect.translated(shadow.offset).adjusted(-grow, -grow, grow, grow), radius + grow,
                radius + grow);
        }
    }
    painter.restore();
}

void paintKeptSoftShadows(QPainter& painter, const QSize& box, const QRectF& rect, double radius,
                          const std::vector<AppShadow>& shadows)
{
    const std::optional<double> scale = gridScaleOf(painter);
    if (!scale) {
        paintSoftShadows(painter, rect, radius, shadows);
        return;
    }
    const KeptShadowKey key = keyOf(box, rect, radius, *scale, shadows);
    if (const QImage* kept = keptShadows().object(key)) {
        painter.drawImage(QPointF(0, 0), *kept);
        return;
    }
    // Rounded up so the image still covers the box: 101 by 50 at scale 1.5 gives 152 by 75 pixels.
    auto image = std::make_unique<QImage>(int(std::ceil(box.width() * *scale)),
                                          int(std::ceil(box.height() * *scale)),
                                          QImage::Format_ARGB32_Premultiplied);
    image->setDevicePixelRatio(*scale);
    image->fill(Qt::transparent);
    {
        QPainter imagePainter(image.get());
        imagePainter.setRenderHints(painter.renderHints());
        paintSoftShadows(imagePainter, rect, radius, shadows);
    }
    // Drawn before the insert because QCache::insert deletes an image costing more than the whole
    // limit instead of keeping it; that frame still shows its shadows.
    painter.drawImage(QPointF(0, 0), *image);
    const qsizetype bytes = image->sizeInBytes();
    keptShadows().insert(key, image.release(), bytes);
}

quint64 softShadowRenderCount()
{
    return shadowRenders.load(std::memory_order_relaxed);
}

// Reach 8 with offset (0, 4) needs 8 left, 4 top, 8 right and 12 bottom; each side keeps the
// largest over all shadows and starts at zero, so an empty list gives no margins.
QMarginsF appSoftShadowMargins(const std::vector<AppShadow>& shadows)
{
    QMarginsF margins;
    for (const AppShadow& shadow : shadows) {
        const double reach = reachOf(shadow);
        margins.setLeft(std::max(margins.left(), reach - shadow.offset.x()));
        margins.setTop(std::max(margins.top(), reach - shadow.offset.y()));
        margins.setRight(std::max(margins.right(), reach + shadow.offset.x()));
        margins.setBottom(std::max(margins.bottom(), reach + shadow.offset.y()));
    }
    return margins;
}

QMargins appSoftShadowPixelMargins(const std::vector<AppShadow>& shadows)
{
    const QMarginsF margins = appSoftShadowMargins(shadows);
    return {int(std::ceil(margins.left())), int(std::ceil(margins.top())),
            int(std::ceil(margins.right())), int(std::ceil(margins.bottom()))};
}

std::vector<AppShadow> lerpSoftShadows(const std::vector<AppShadow>& a,
                                       const std::vector<AppShadow>& b, double t)
{
    const auto transparent = [](AppShadow shadow) {
        shadow.color = argb::withAlpha(shadow.color, 0);
        return shadow;
    };
    std::vector<AppShadow> result;
    const size_t count = std::max(a.size(), b.size());
    result.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // Because count is the larger size, b[i] exists whenever a is shorter; a with one shadow
        // and b with two gives result[1] running from a transparent copy of b[1] to b[1].
        const AppShadow from = i < a.size() ? a[i] : transparent(b[i]);
        const AppShadow to = i < b.size() ? b[i] : transparent(a[i]);
        result.push_back({argb::lerp(from.color, to.color, t),
                          argb::lerp(from.blurRadius, to.blurRadius, t),
                          argb::lerp(from.spreadRadius, to.spreadRadius, t),
                          from.offset + (to.offset - from.offset) * t});
    }
    return result;
}

} // namespace vellora
