/*
 * Renders one generated wallpaper into an RGB image from a Recipe. renderWallpaper seeds a
 * deterministic generator from the recipe's file stem and dispatches on the motif to one paint
 * function. That function lays down a base fill and layers shapes over it. Shared helpers build
 * colours, radial glows, gradient bases, ridge lines and star fields, all drawing through the same
 * QPainter and taking every random value from the one generator. Each value comes from that single
 * stream in call order, so adding, removing or reordering any random draw changes everything drawn
 * after it. Helpers such as glow overwrite the painter's shared pen and brush, so callers set
 * those again afterwards.
 */
#include "wallpaper_renderer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>
#include <vector>

namespace vellora::wallpapers {
namespace {

constexpr double kPi = std::numbers::pi;

// A small deterministic generator (SplitMix64) seeded from the picture's name, so every
// build renders the same picture.
class Random
{
public:
    // Folds each byte of the seed text into the state by xor then multiply, so different names
    // start the generator in different states. The loop stops at the first null byte.
    explicit Random(const char* seedText)
    {
        for (const char* c = seedText; *c; ++c)
            m_state = (m_state ^ quint64(quint8(*c))) * 0x100000001B3ull;
    }
    // Each call advances the state by a fixed odd increment and scrambles a copy of it with two
    // xor-shift-multiply rounds and a final xor-shift. Each output therefore depends only on the
    // seed and the number of earlier calls.
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits and divides by 2^53, giving a value in [0, 1) that exactly fills a
    // double's mantissa; 1.0 itself never comes out.
    double uniform() { return double(next() >> 11) / double(1ull << 53); }
    // Maps uniform() linearly onto [low, high). For example, range(-30, 30) with a uniform value
    // of 0.25 yields -15.
    double range(double low, double high) { return low + (high - low) * uniform(); }

private:
    quint64 m_state = 0xCBF29CE484222325ull;
};

// Keeps the RGB of an ARGB value and replaces its alpha with `alpha`, so the alpha byte inside
// `argb` never affects the result.
QColor color(quint32 argb, double alpha = 1.0)
{
    QColor c = QColor::fromRgba(argb);
    c.setAlphaF(float(alpha));
    return c;
}

QColor mix(quint32 a, quint32 b, double t, double alpha = 1.0)
{
    const QColor ca = QColor::fromRgba(a);
    const QColor cb = QColor::fromRgba(b);
    // Blends the red, green and blue channels linearly in floating point. Both inputs' alpha bytes
    // are ignored and `alpha` is used instead. With t = 0 the result is a, with t = 1 it is b, and
    // t = 0.25 lands a quarter of the way from a to b.
    return QColor::fromRgbF(float(ca.redF() + (cb.redF() - ca.redF()) * t),
                            float(ca.greenF() + (cb.greenF() - ca.greenF()) * t),
                            float(ca.blueF() + (cb.blueF() - ca.blueF()) * t), float(alpha));
}

// Paints a soft disc that fades from `inner` at the centre to the same colour at zero alpha at
// `radius`. It leaves the pen as NoPen and the brush as the gradient, so any caller that strokes
// or fills after a glow must set both again.
void glow(QPainter& p, QPointF centre, double radius, const QColor& inner)
{
    QRadialGradient gradient(centre, radius);
    QColor outer = inner;
    outer.setAlpha(0);
    gradient.setColorAt(0, inner);
    gradient.setColorAt(1, outer);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(centre, radius, radius);
}

// Fills the whole canvas with a top-to-bottom gradient between the two colours.
void verticalBase(QPainter& p, QSizeF s, quint32 top, quint32 bottom)
{
    QLinearGradient gradient(0, 0, 0, s.height());
    gradient.setColorAt(0, color(top));
    gradient.setColorAt(1, color(bottom));
    p.fillRect(QRectF(QPointF(), s), gradient);
}

// Works like verticalBase, but the gradient runs from the top-left corner to the bottom-right one.
void diagonalBase(QPainter& p, QSizeF s, quint32 from, quint32 to)
{
    QLinearGradient gradient(0, 0, s.width(), s.height());
    gradient.setColorAt(0, color(from));
    gradient.setColorAt(1, color(to));
    p.fillRect(QRectF(QPointF(), s), gradient);
}

// A ridge line across the width by midpoint displacement; `roughness` scales the jaggedness.
std::vector<double> ridge(Random& random, int points, double base, double amplitude,
                          double roughness)
{
    // Every entry starts at `base`, the two ends get half-strength offsets, and the interior is
    // filled by repeated halving. A full fill needs points = 2^k + 1. With the 129 used here the
    // step goes 64, 32, ..., 1: index 64 is set from 0 and 128, then 32 and 96, and so on. Other
    // counts leave some entries at `base`.
    std::vector<double> heights(size_t(points), base);
    heights.front() = base + random.range(-amplitude, amplitude) * 0.5;
    heights.back() = base + random.range(-amplitude, amplitude) * 0.5;
    for (int step = (points - 1) / 2; step >= 1; step /= 2) {
        for (int i = step; i < points - 1; i += 2 * step) {
            const double middle = (heights[size_t(i - step)] + heights[size_t(i + step)]) / 2.0;
            heights[size_t(i)] = middle + random.range(-amplitude, amplitude);
        }
        // Each finer level gets a smaller offset. Roughness 0.5 halves the range per level, while
        // 0.7 keeps more jaggedness at small scales.
        amplitude *= roughness;
    }
    return heights;
}

QPainterPath areaBelow(const std::vector<double>& heights, QSizeF s)
{
    // Starts at the bottom-left corner, runs along the heights and returns via the bottom-right
    // corner. The closed shape therefore covers everything beneath the ridge down to s.height().
    QPainterPath path(QPointF(0, s.height()));
    // Spaces the samples evenly so the first sits at x = 0 and the last at the full width; 129
    // heights on a 1920-wide canvas give dx = 15. At least two heights are needed, or the divisor
    // is zero.
    const double dx = s.width() / double(heights.size() - 1);
    for (size_t i = 0; i < heights.size(); ++i)
        path.lineTo(i * dx, heights[i]);
    path.lineTo(s.width(), s.height());
    path.closeSubpath();
    return path;
}

// Scatters `count` dots across the full width, in the band from the top down to maxY. Each dot
// consumes exactly four random draws in a fixed order.
void stars(QPainter& p, QSizeF s, Random& random, int count, double maxY, quint32 tint)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF at(random.range(0, s.width()), random.range(0, maxY));
        // Cubing a uniform value skews most stars dim: half fall below 0.125 brightness. Radius
        // then spans 0.5 to 2.1 pixels and alpha 0.35 to 1.
        const double brightness = std::pow(random.uniform(), 3.0);
        const double radius = 0.5 + brightness * 1.6;
        p.setBrush(mix(0xFFFFFFFF, tint, random.uniform() * 0.5, 0.35 + 0.65 * brightness));
        p.drawEllipse(at, radius, radius);
        // Only stars brighter than 0.8 get a halo six times their radius. That needs a uniform
        // draw above about 0.928, so roughly 7% of stars qualify.
        if (brightness > 0.8)
            glow(p, at, radius * 6, mix(0xFFFFFFFF, tint, 0.5, 0.25));
    }
}

// ---- Abstract motifs -------------------------------------------------------------------------

void paintWaves(QPainter& p, QSizeF s, const Recipe& r, Random& random)
{
    verticalBase(p, s, r.colors[0], r.colors[1]);
    // Seven translucent bands are drawn back to front. Each later layer sits 0.1 of the height
    // lower, from 0.28 to 0.88, and covers part of the ones before it.
    const int layers = 7;
    for (int layer = 0; layer < layers; ++layer) {
        // t runs from 0 on the first layer to 1 on the last and slides the fill and outline
        // colours between palette entries.
        const double t = double(layer) / (layers - 1);
        const double base = s.height() * (0.28 + 0.1 * layer);
        const double amplitude = s.height() * random.range(0.03, 0.08);
        const double frequency = random.range(0.8, 1.8);
        const double phase = random.range(0, 2 * kPi);
        QPainterPath path(QPointF(0, s.height()));
        // Samples 65 points across the width. The second sine has 2.55 times the first one's
        // frequency and 35% of its amplitude, which breaks up the plain wave shape.
        for (int x = 0; x <= 64; ++x) {
            const double u = x / 64.0;
            path.lineTo(u * s.width(),
                        base + amplitude * std::sin(u * frequency * 2 * kPi + phase) +
                            amplitude * 0.35 * std::sin(u * frequency * 5.1 * kPi + phase * 1.7));
        }
        path.lineTo(s.width(), s.height());
        path.closeSubpath();
        // The fill gradient begins near the band's crest and ends at the bottom, so the band fades
        // from its top colour toward the lower one.
        QLinearGradient fill(0, base - amplitude, 0, s.height());
        fill.setColorAt(0, mix(r.colors[2], r.colors[3], t, 0.55));
        fill.setColorAt(1, mix(r.colors[1], r.colors[0], t, 0.35));
        p.setPen(QPen(mix(r.colors[3], r.colors[2], t, 0.45), 1.5));
        p.setBrush(fill);
        p.drawPath(path);
    }
    glow(p, QPointF(s.width() * 0.75, s.height() * 0.15), s.width() * 0.45,
         color(r.colors[3], 0.25));
}

void paintFlow(QPainter& p, QSizeF s, const Recipe& r, Random& random)
{
    diagonalBase(p, s, r.colors[0], r.colors[1]);
    glow(p, QPointF(s.width() * 0.85, s.height() * 0.1), s.width() * 0.6, color(r.colors[3], 0.45));
    // Nine ribbons; t = ribbon / 8 runs from 0 to 1 and slides each ribbon's colour from colors[2]
    // toward colors[3].
    for (int ribbon = 0; ribbon < 9; ++ribbon) {
        const double t = ribbon / 8.0;
        const double y0 = s.height() * random.range(0.1, 0.9);
        // Starting 50 px left of the canvas and ending 50 px right of it keeps the round caps of
        // the wide stroke off-screen.
        QPainterPath path(QPointF(-50, y0));
        path.cubicTo(s.width() * 0.3, y0 + random.range(-0.5, 0.5) * s.height(), s.width() * 0.65,
                     y0 + random.range(-0.5, 0.5) * s.height(), s.width() + 50,
                     y0 + random.range(-0.3, 0.3) * s.height());
        // The stroke gradient is horizontal. Each ribbon fades in from fully transparent at the
        // left edge, peaks at 0.55 alpha mid-canvas and ends at 0.15.
        QLinearGradient pen(0, 0, s.width(), 0);
        pen.setColorAt(0, mix(r.colors[2], r.colors[3], t, 0.0));
        pen.setColorAt(0.5, mix(r.colors[2], r.colors[3], t, 0.55));
        pen.setColorAt(1, mix(r.colors[3], r.colors[2], t, 0.15));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QBrush(pen), random.range(20, 90), Qt::SolidLine, Qt::RoundCap));
        p.drawPath(path);
        // A thin, faint second stroke along the same path draws a highlight line over the wide
        // band.
        p.setPen(QPen(color(0xFFFFFFFF, 0.18), 2));
        p.drawPath(path);
    }
}

void paintHaze(QPainter& p, QSizeF s, const Recipe& r, Random& random)
{
    verticalBase(p, s, r.colors[0], r.colors[1]);
    // Draws fourteen overlapping glows at random spots, alternating colors[2] and colors[3] by
    // blob parity. Each glow's radius is 15 to 45% of the width.
    for (int blob = 0; blob < 14; ++blob) {
        const quint32 c = r.colors[2 + (blob % 2)];
        glow(p, QPointF(random.range(0, s.width()), random.range(0, s.height())),
             s.width() * random.range(0.15, 0.45), color(c, random.range(0.25, 0.55)));
    }
}

void paintStreaks(QPainter& p, QSizeF s, const Recipe& r, Random& random)
{
    diagonalBase(p, s, r.colors[0], r.colors[1]);
    p.save();
    // The rotation is about the canvas centre, so the streak coordinates below are relative to the
    // centre and every streak slants by the same -28 degrees. restore() undoes the transform.
    p.translate(s.width() / 2, s.height() / 2);
    p.rotate(-28);
    for (int streak = 0; streak < 60; ++streak) {
        const double y = random.range(-0.8, 0.8) * s.height();
        const double x = random.range(-0.9, 0.3) * s.width();
        const double length = random.range(0.3, 0.9) * s.width();
        // Each streak is transparent at both ends with its peak at 60% of its length, so it fades
        // in over more of its length than it fades out.
        QLinearGradient gradient(x, 0, x + length, 0);
        const QColor c = mix(r.colors[2], r.colors[3], random.uniform(), random.range(0.2, 0.7));
        QColor clear = c;
        clear.setAlpha(0);
        gradient.setColorAt(0, clear);
        gradient.setColorAt(0.6, c);
        gradient.setColorAt(1, clear);
        p.setPen(QPen(QBrush(gradient), random.range(3, 26), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, y), QPointF(x + length, y + random.range(-20, 20)));
    }
    p.restore();
}

void paintFacets(QPainter& p, QSizeF s, const Recipe& r, Random& random)
{
    // A 12 by 8 cell grid needs 13 by 9 = 117 corner points, stored row-major with columns + 1
    // points per row.
    const int columns = 12, rows = 8;
    std::vector<QPointF> grid;
    for (int row = 0; row <= rows; ++row) {
        for (int column = 0; column <= columns; ++column) {
            // Border points stay exactly on the grid lines so the triangles reach the canvas
            // edges. Inner points move up to 30 px each way.
            const bool edge = row == 0 || row == rows || column == 0 || column == columns;
            grid.emplace_back(column * s.width() / columns + (edge ? 0 : random.range(-30, 30)),
                              row * s.height() / rows + (edge ? 0 : random.range(-30, 30)));
        }
    }
    // One faint outline pen is set once for every triangle; the closing glow is the only call here
    // that replaces it.
    p.setPen(QPen(color(0xFFFFFFFF, 0.25), 1));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // a and b are the cell's top corners, c and d its bottom ones. For row 2, column 3, a
            // is at index 2 * 13 + 3 = 29.
            const QPointF a = grid[size_t(row * (columns + 1) + column)];
            const QPointF b = grid[size_t(row * (columns + 1) + column + 1)];
            const QPointF c = grid[size_t((row + 1) * (columns + 1) + column)];
            const QPointF d = grid[size_t((row + 1) * (columns + 1) + column + 1)];
            // t rises along the diagonal from 0 at the top-left cell to about 0.9 at the
            // bottom-right cell, where 11/12 and 7/8 are averaged.
            const double t = (double(column) / columns + double(row) / rows) / 2.0;
            // Splitting each cell along the a–d diagonal gives two triangles, and each triangle
            // draws its own shade jitter.
            for (const auto& triangle : {std::array{a, b, d}, std::array{a, d, c}}) {
                const double shade = std::clamp(t + random.range(-0.15, 0.15), 0.0, 1.0);
                // Maps shade onto a three-colour ramp colors[3] → colors[1] → colors[2]. A shade
                // of 0.7 gives mix(colors[1], colors[2], 0.4).
                p.setBrush(shade < 0.5 ? mix(r.colors[3], r.colors[1], shade * 2)
                                       : mix(r.colors[1], r.colors[2], shade * 2 - 1));
                p.drawPolygon(triangle.data(), 3);
            }
        }
    }
    glow(p, QPointF(s.width() * 0.2, s.height() * 0.2), s.width() * 0.5, color(0xFFFFFFFF, 0.35));
}

void paintMosaic(QPainter& p, QSizeF s, const Recipe& r, Random& random)
{
    // The solid colors[0] fill shows through the gaps between tiles.
    p.fillRect(QRectF(QPointF(), s), color(r.colors[0]));
    const double tile = 40;
    p.setPen(Qt::NoPen);
    // Steps by 40 px; the last row and column may overhang the canvas and are clipped. Each tile
    // is inset 2 px on every side, leaving 4 px gaps.
    for (double y = 0; y < s.height(); y += tile) {
        for (double x = 0; x < s.width(); x += tile) {
            // Weights horizontal position by 0.6 and height above the bottom by 0.4, then adds
            // jitter. The canvas centre gives 0.3 + 0.2 = 0.5 ± 0.15, and tiles near the top-right
            // tend toward 1.
            const double t = std::clamp((x / s.width()) * 0.6 + (1 - y / s.height()) * 0.4 +
                                            random.range(-0.15, 0.15),
                                        0.0, 1.0);
            // Uses the same style of three-colour ramp, here colors[1] → colors[3] → colors[2].
            const QColor c = t < 0.5 ? mix(r.colors[1], r.colors[3], t * 2)
                                     : mix(r.colors[3], r.colors[2], t * 2 - 1);
            p.setBrush(c);
            p.drawRoundedRect(QRectF(x + 2, y + 2, tile - 4, tile - 4), 5, 5);
        }
    }
    glow(p, QPointF(s.width() * 0.8, s.height() * 0.2), s.width() * 0.4, color(r.colors[2], 0.35));
}

void paintRipple(QPainter& p, QSizeF s, const Recipe& r, Random& random)
{
    verticalBase(p, s, r.colors[0], r.colors[1]);
    // Places two ring centres, one left of middle and slightly low, one right of middle and
    // slightly high. Only their x positions are random.
    const QPointF centres[] = {QPointF(s.width() * random.range(0.2, 0.4), s.height() * 0.55),
                               QPointF(s.width() * random.range(0.6, 0.8), s.height() * 0.4)};
    p.setBrush(Qt::NoBrush);
    for (int c = 0; c < 2; ++c) {
        glow(p, centres[c], 160, color(r.colors[2 + c], 0.35));
        // Draws 21 ellipses per centre, 34 px apart horizontally and squashed to 0.55 of that
        // height. Alpha falls from about 0.525 at ring 1 to about 0.025 at ring 21. These sizes
        // are in pixels, not fractions of the canvas.
        for (int ring = 1; ring < 22; ++ring) {
            const double radius = ring * 34.0;
            p.setPen(QPen(color(r.colors[2 + c], 0.55 * (1 - ring / 22.0)), 2.2));
            p.drawEllipse(centres[c], radius, radius * 0.55);
        }
    }
}

void paintFolds(QPainter& p, QSizeF s, const Recipe& r, Random& random)
{
    verticalBase(p, s, r.colors[0], r.colors[1]);
    for (int fold = 0; fold < 6; ++fold) {
        // Six folds start 1/6 of the width apart, beginning at about -0.2 of the width, so the
        // first fold begins off the left edge.
        const double x0 = s.width() * (fold / 6.0 - 0.2 + random.range(-0.05, 0.05));
        const double width = s.width() * random.range(0.25, 0.4);
        // The outline runs down one S-curve from 20 px above the canvas to 20 px below it, crosses
        // the bottom, and climbs a second S-curve back up. No fold edge therefore shows at the top
        // or bottom.
        QPainterPath path(QPointF(x0, -20));
        path.cubicTo(x0 + width * 0.8, s.height() * 0.3, x0 - width * 0.3, s.height() * 0.7,
                     x0 + width * 0.6, s.height() + 20);
        path.lineTo(x0 + width * 1.4, s.height() + 20);
        path.cubicTo(x0 + width * 0.5, s.height() * 0.7, x0 + width * 1.6, s.height() * 0.3,
                     x0 + width, -20);
        path.closeSubpath();
        // A horizontal gradient spans the fold's nominal width. It is transparent at both sides,
        // with a narrow bright band between 45% and 55%.
        QLinearGradient gradient(x0, 0, x0 + width, 0);
        gradient.setColorAt(0, color(r.colors[2], 0.0));
        gradient.setColorAt(0.45, color(r.colors[3], 0.55));
        gradient.setColorAt(0.55, color(r.colors[2], 0.6));
        gradient.setColorAt(1, color(r.colors[2], 0.0));
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawPath(path);
    }
}

void paintLines(QPainter& p, QSizeF s, const Recipe& r, Random& random)
{
    verticalBase(p, s, r.colors[0], r.colors[1]);
    glow(p, QPointF(s.width() * 0.5, s.height() * 0.05), s.width() * 0.6, color(r.colors[2], 0.4));
    p.setBrush(Qt::NoBrush);
    // Draws 70 curves spaced 0.9 / 70 of the height apart, starting at 0.15. Each curve bends up
    // then down by the same random amount, and its colour moves from colors[2] to colors[3] with
    // the index.
    for (int line = 0; line < 70; ++line) {
        const double y = s.height() * (0.15 + line / 70.0 * 0.9);
        const double bend = random.range(20, 60);
        QPainterPath path(QPointF(-10, y));
        path.cubicTo(s.width() * 0.3, y - bend, s.width() * 0.7, y + bend, s.width() + 10, y);
        p.setPen(QPen(mix(r.colors[2], r.colors[3], line / 70.0, 0.55), 1.6));
        p.drawPath(path);
    }
}

void paintCircles(QPainter& p, QSizeF s, const Recipe& r, Random& random)
{
    diagonalBase(p, s, r.colors[0], r.colors[1]);
    for (int circle = 0; circle < 11; ++circle) {
        const QPointF centre(random.range(0, s.width()), random.range(0, s.height()));
        const double radius = random.range(60, 260);
        // Shifting the gradient centre up and left by 0.3 of the radius, and widening it to 1.4
        // radii, makes each disc brightest toward its upper left.
        QRadialGradient gradient(centre - QPointF(radius * 0.3, radius * 0.3), radius * 1.4);
        gradient.setColorAt(0, color(r.colors[3], 0.75));
        gradient.setColorAt(1, color(r.colors[2], 0.35));
        p.setPen(QPen(color(0xFFFFFFFF, 0.18), 2));
        p.setBrush(gradient);
        p.drawEllipse(centre, radius, radius);
    }
}

// Draws no random values, so the result depends only on the colours and the size.
void paintRing(QPainter& p, QSizeF s, const Recipe& r, Random&)
{
    verticalBase(p, s, r.colors[0], r.colors[1]);
    const QPointF centre(s.width() * 0.6, s.height() * 0.45);
    const double radius = s.height() * 0.28;
    glow(p, centre, radius * 2.4, color(r.colors[2], 0.45));
    p.setPen(QPen(color(r.colors[3], 0.9), 5));
    p.setBrush(mix(r.colors[0], r.colors[2], 0.12));
    p.drawEllipse(centre, radius, radius);
    // The highlight sits at (0.7r, -0.7r) from the centre, about 0.99r away, so it lands on the
    // upper right of the rim.
    glow(p, centre + QPointF(radius * 0.7, -radius * 0.7), radius * 0.5, color(0xFFFFFFFF, 0.6));
}

// ---- Landscapes ------------------------------------------------------------------------------

void paintSky(QPainter& p, QSizeF s, const Recipe& r, double horizon, Random& random)
{
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, color(r.colors[0]));
    sky.setColorAt(1, color(r.colors[1]));
    // Fills the sky gradient 2 px past the horizon so no seam shows where the flat ground colour
    // below begins.
    p.fillRect(QRectF(0, 0, s.width(), horizon + 2), sky);
    p.fillRect(QRectF(0, horizon, s.width(), s.height() - horizon), color(r.colors[1]));
    // Stars appear only when the top sky colour has lightness under 0.3, and they fill the top 80%
    // of the sky. They draw random values only in that case, so a dark sky shifts every later
    // random value.
    const bool dark = QColor::fromRgba(r.colors[0]).lightnessF() < 0.3;
    if (dark)
        stars(p, s, random, 220, horizon * 0.8, r.colors[3]);
    if (r.features & Feature::aurora) {
        // Four wide, faint, round-capped strokes sweep across the sky, with start heights stepping
        // from 0.2 to 0.5 of the horizon.
        for (int band = 0; band < 4; ++band) {
            QPainterPath path(QPointF(-20, horizon * (0.2 + band * 0.1)));
            path.cubicTo(s.width() * 0.3, horizon * random.range(0.0, 0.4), s.width() * 0.6,
                         horizon * random.range(0.3, 0.6), s.width() + 20, horizon * 0.25);
            p.setBrush(Qt::NoBrush);
            p.setPen(
                QPen(color(r.colors[3], 0.22), random.range(30, 70), Qt::SolidLine, Qt::RoundCap));
            p.drawPath(path);
        }
    }
    if (r.features & (Feature::sun | Feature::moon)) {
        const QPointF at(s.width() * random.range(0.55, 0.8), horizon * random.range(0.35, 0.6));
        // When both sun and moon are set the moon wins, because `moon` is tested on its own.
        const bool moon = r.features & Feature::moon;
        glow(p, at, moon ? 120 : 260, color(r.colors[3], moon ? 0.35 : 0.55));
        p.setPen(Qt::NoPen);
        p.setBrush(color(moon ? 0xFFF4F2EA : r.colors[3], 0.95));
        p.drawEllipse(at, moon ? 34 : 56, moon ? 34 : 56);
    }
}

void paintTree(QPainter& p, QPointF foot, double height, quint32 features, const QColor& c,
               Random& random)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Only the first matching kind is drawn, in the order pines, acacia, canopy. With none of them
    // set, nothing is painted and no random value is used.
    if (features & Feature::pines) {
        QPolygonF tree;
        // Draws an isosceles triangle whose base is 0.44 of its height.
        tree << QPointF(foot.x(), foot.y() - height) << QPointF(foot.x() - height * 0.22, foot.y())
             << QPointF(foot.x() + height * 0.22, foot.y());
        p.drawPolygon(tree);
    } else if (features & Feature::acacia) {
        // Draws a 6 px trunk topped by a flat crown 1.4 heights wide and 0.32 heights tall.
        p.drawRect(QRectF(foot.x() - 3, foot.y() - height, 6, height));
        p.drawEllipse(QPointF(foot.x(), foot.y() - height), height * 0.7, height * 0.16);
    } else if (features & Feature::canopy) {
        p.drawEllipse(QPointF(foot.x(), foot.y() - height * 0.6), height * 0.45,
                      height * random.range(0.4, 0.6));
    }
}

void paintLandscape(QPainter& p, QSizeF s, const Recipe& r, Random& random)
{
    const quint32 f = r.features;
    // Open water with no hills, peaks or cliffs drops the horizon to 0.55 of the height instead of
    // 0.5.
    const bool flatWater =
        (f & Feature::water) && !(f & (Feature::hills | Feature::peaks | Feature::cliffs));
    const double horizon = s.height() * (flatWater ? 0.55 : 0.5);
    paintSky(p, s, r, horizon, random);

    // Four ridge layers are drawn only when some terrain feature is set; otherwise the land loop
    // does nothing.
    const int layers =
        (f & (Feature::peaks | Feature::hills | Feature::dunes | Feature::mesa | Feature::cliffs))
            ? 4
            : 0;
    // With water, the land stops at 0.68 of the height so the water band can sit below it.
    const double landBottom = (f & Feature::water) ? s.height() * 0.68 : s.height();
    for (int layer = 0; layer < layers; ++layer) {
        const double t = (layer + 1.0) / layers; // far to near
        // Layers run from far to near. With the horizon at 0.5h, bases step from 0.38h to 0.59h,
        // 0.07h apart, while t goes 0.25, 0.5, 0.75 and 1.
        const double base = horizon - s.height() * 0.12 + layer * s.height() * 0.07;
        double amplitude = s.height() * 0.05;
        double roughness = 0.5;
        // The tests run in order, so a later feature overrides an earlier one: cliffs beat dunes,
        // which beat peaks. Hills and mesa keep the defaults.
        if (f & Feature::peaks)
            amplitude = s.height() * 0.16, roughness = 0.62;
        if (f & Feature::dunes)
            amplitude = s.height() * 0.05, roughness = 0.3;
        if (f & Feature::cliffs)
            amplitude = s.height() * 0.12, roughness = 0.7;
        std::vector<double> heights = ridge(random, 129, base, amplitude, roughness);
        // Rounds each height's offset from base to whole steps of 0.05h, making flat terraces. An
        // offset of 0.07h rounds to 0.05h, and 0.08h rounds to 0.1h.
        if (f & Feature::mesa) {
            for (double& h : heights)
                h = base - std::round((base - h) / (s.height() * 0.05)) * s.height() * 0.05;
        }
        // Nearer layers lean further toward colors[2]: the factor is 0.5125 for the farthest layer
        // and 1 for the nearest.
        const QColor fill = mix(r.colors[1], r.colors[2], 0.35 + 0.65 * t);
        QPainterPath area = areaBelow(heights, QSizeF(s.width(), landBottom));
        QLinearGradient shade(0, base - amplitude, 0, landBottom);
        shade.setColorAt(0, fill.lighter(f & Feature::dunes ? 125 : 108));
        shade.setColorAt(1, fill.darker(112));
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawPath(area);
        if (f & (Feature::pines | Feature::canopy | Feature::acacia)) {
            // Places four acacias per layer, or 70 trees of either other kind.
            const int trees = (f & Feature::acacia) ? 4 : 70;
            for (int i = 0; i < trees; ++i) {
                // Truncation gives indices 0 to 127, so the last height sample is never a tree
                // site.
                const size_t at = size_t(random.range(0, 128));
                const double x = at * s.width() / 128.0;
                // The foot sits 6 px below the ridge so trunks sink into the ground. Height grows
                // with nearness, from 25.5 px on the far layer to 48 px on the nearest, times 2.5
                // for acacias. The darker() factor rises by 10 per layer.
                paintTree(p, QPointF(x, heights[at] + 6),
                          (18 + 30 * t) * ((f & Feature::acacia) ? 2.5 : 1.0), f,
                          fill.darker(120 + int(layer * 10)), random);
            }
        }
        // Mist goes between layers but not in front of the nearest one. It is a band that fades in
        // and out around each layer's base.
        if ((f & Feature::mist) && layer < layers - 1) {
            QLinearGradient mist(0, base - 20, 0, base + s.height() * 0.1);
            mist.setColorAt(0, color(r.colors[3], 0.0));
            mist.setColorAt(0.6, color(r.colors[3], 0.45));
            mist.setColorAt(1, color(r.colors[3], 0.0));
            p.fillRect(QRectF(0, base - 20, s.width(), s.height() * 0.12), mist);
        }
    }

    if (f & Feature::water) {
        // With terrain, the water starts 0.04h above where the land stops and covers the land's
        // bottom edge. Without terrain, it starts at the horizon.
        const double top = (layers > 0) ? landBottom - s.height() * 0.04 : horizon;
        QLinearGradient water(0, top, 0, s.height());
        const quint32 waterColor =
            (f & (Feature::palms | Feature::peaks)) ? r.colors[3] : r.colors[2];
        water.setColorAt(0, mix(r.colors[1], waterColor, 0.5));
        water.setColorAt(1, mix(waterColor, 0xFF000000, 0.35));
        p.fillRect(QRectF(0, top, s.width(), s.height() - top), water);
        p.setPen(QPen(color(0xFFFFFFFF, 0.22), 1.5));
        for (int line = 0; line < 40; ++line) {
            // pow(u, 1.6) is below u for u in (0, 1), which packs the 40 ripple lines toward the
            // top of the water.
            const double y = top + std::pow(random.uniform(), 1.6) * (s.height() - top);
            const double x = random.range(0, s.width());
            p.drawLine(QPointF(x, y), QPointF(x + random.range(30, 160), y));
        }
    }
    if (f & Feature::river) {
        QPainterPath river(QPointF(s.width() * 0.45, horizon));
        river.cubicTo(s.width() * 0.2, s.height() * 0.7, s.width() * 0.8, s.height() * 0.8,
                      s.width() * 0.4, s.height() + 10);
        p.setBrush(Qt::NoBrush);
        // Draws three strokes 20, 60 and 100 px wide with alpha 0.5, 0.38 and 0.26, each over the
        // previous one.
        for (int width = 0; width < 3; ++width) {
            p.setPen(QPen(color(r.colors[(f & Feature::mist) ? 3 : 3], 0.5 - width * 0.12),
                          20 + width * 40, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(river);
        }
    }
    if (f & Feature::blossoms) {
        p.setPen(Qt::NoPen);
        // Scatters 260 dots in the lower 45%, with every third dot (petal % 3 == 0) taking the
        // first colour. Size grows downward, from radii of about 4.2 by 3.65 at 0.55h to 6 by 5 at
        // the bottom.
        for (int petal = 0; petal < 260; ++petal) {
            const double y = s.height() * random.range(0.55, 1.0);
            p.setBrush(petal % 3 == 0 ? color(0xFFFFE066, 0.9) : color(0xFFFF8FB0, 0.85));
            p.drawEllipse(QPointF(random.range(0, s.width()), y), 2 + y / s.height() * 4,
                          2 + y / s.height() * 3);
        }
    }
    // Draws full-height vertical bars, each with its colour pulled up to 60% toward colors[1].
    // With `bands`, each bar also gets 3 px darker stripes at random 60 to 130 px spacing.
    const auto stalks = [&](int count, double width, quint32 colorValue, bool bands) {
        for (int i = 0; i < count; ++i) {
            const double x = random.range(0, s.width());
            const double w = width * random.range(0.6, 1.4);
            const QColor c = mix(colorValue, r.colors[1], random.range(0.0, 0.6));
            p.fillRect(QRectF(x, 0, w, s.height()), c);
            if (bands) {
                for (double y = random.range(0, 80); y < s.height(); y += random.range(60, 130))
                    p.fillRect(QRectF(x, y, w, 3), c.darker(140));
            }
        }
    };
    if (f & Feature::birch)
        stalks(16, 26, 0xFFF2F2F0, true);
    if (f & Feature::bamboo)
        stalks(22, 18, r.colors[2], true);
    if (f & Feature::ferns) {
        p.setBrush(Qt::NoBrush);
        for (int frond = 0; frond < 40; ++frond) {
            // Each fern roots 10 px below the canvas. The control point straight above the root
            // makes the stem rise vertically before it curves to its tip.
            const QPointF root(random.range(0, s.width()), s.height() + 10);
            const QPointF tip(root.x() + random.range(-260, 260),
                              s.height() * random.range(0.3, 0.7));
            QPainterPath stem(root);
            stem.quadTo(QPointF(root.x(), tip.y()), tip);
            p.setPen(
                QPen(mix(r.colors[2], r.colors[3], random.uniform(), 0.8), random.range(3, 7)));
            p.drawPath(stem);
            // Places leaflets at t = 0.1, 0.18, ..., 0.98, twelve per stem, each shorter the
            // nearer it is to the tip.
            for (double t = 0.1; t < 1.0; t += 0.08) {
                const QPointF on = stem.pointAtPercent(t);
                p.drawLine(on, on + QPointF(random.range(-40, 40) * (1 - t), -25 * (1 - t)));
            }
        }
    }
    if (f & Feature::palms) {
        for (int palm = 0; palm < 3; ++palm) {
            // Roots are fixed at 0.08, 0.9 and 0.78 of the width. The first trunk leans right by
            // 120 px and the others lean left by 110 px.
            const QPointF root(s.width() * (palm == 0   ? 0.08
                                            : palm == 1 ? 0.9
                                                        : 0.78),
                               s.height() + 10);
            const QPointF top(root.x() + (palm == 0 ? 120 : -110),
                              s.height() * random.range(0.2, 0.35));
            QPainterPath trunk(root);
            trunk.quadTo(QPointF(root.x(), (root.y() + top.y()) / 2), top);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(color(r.colors[2]), 16, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(trunk);
            p.setPen(QPen(color(r.colors[2]), 9, Qt::SolidLine, Qt::RoundCap));
            for (int leaf = 0; leaf < 8; ++leaf) {
                // Eight fronds sit 45 degrees apart. Each end point gets +50 px on y, so every
                // frond droops below the crown, and the control point 40 px above the crown gives
                // the fronds an arch.
                const double angle = leaf / 8.0 * 2 * kPi;
                QPainterPath frond(top);
                const QPointF end = top + QPointF(std::cos(angle) * 170, std::sin(angle) * 60 + 50);
                frond.quadTo(top + QPointF(std::cos(angle) * 100, -40), end);
                p.drawPath(frond);
            }
        }
    }
}

// ---- Space -----------------------------------------------------------------------------------

void paintPlanet(QPainter& p, QPointF centre, double radius, quint32 body, quint32 light)
{
    // The gradient's centre sits up and left at 0.45r with a 1.6r spread. The colour starts
    // halfway toward `light` there, passes through `body` at 55% of the spread, and reaches the
    // last stop's mix toward the lower right.
    QRadialGradient shade(centre - QPointF(radius * 0.45, radius * 0.45), radius * 1.6);
    shade.setColorAt(0, mix(body, light, 0.45));
    shade.setColorAt(0.55, color(body));
    shade.setColorAt(1, mix(body, 0xFF000000, 0.85));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawEllipse(centre, radius, radius);
}

void paintSpace(QPainter& p, QSizeF s, const Recipe& r, Random& random)
{
    const quint32 f = r.features;
    diagonalBase(p, s, r.colors[0], r.colors[1]);
    // Features are drawn in a fixed order, each over the ones before, and several can combine in
    // one picture.
    if (f & Feature::nebula) {
        for (int cloud = 0; cloud < 40; ++cloud) {
            const double t = random.uniform();
            // t places each of the 40 clouds along a diagonal from (0.1w, 0.7h) to (0.9w, 0.3h),
            // scattered up to 120 px sideways and 140 px vertically.
            const QPointF at(s.width() * (0.1 + 0.8 * t) + random.range(-120, 120),
                             s.height() * (0.7 - 0.4 * t) + random.range(-140, 140));
            glow(p, at, random.range(80, 260),
                 color(r.colors[2 + (cloud % 2)], random.range(0.08, 0.22)));
        }
    }
    // The star field is always drawn over the full height; a cluster raises it from 500 to 900
    // stars.
    stars(p, s, random, (f & Feature::cluster) ? 900 : 500, s.height(), r.colors[3]);
    if (f & Feature::cluster) {
        const QPointF centre(s.width() * 0.62, s.height() * 0.42);
        glow(p, centre, 260, color(r.colors[2], 0.3));
        p.setPen(Qt::NoPen);
        for (int star = 0; star < 260; ++star) {
            const double angle = random.range(0, 2 * kPi);
            // Squaring a uniform value packs stars toward the centre, so half lie within 60 px of
            // it (0.5² × 240).
            const double distance = std::pow(random.uniform(), 2.0) * 240;
            const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * distance;
            p.setBrush(color(0xFFFFFFFF, random.range(0.5, 1.0)));
            p.drawEllipse(at, 1.3, 1.3);
            // Every 20th star, 13 of the 260, gets a tinted halo.
            if (star % 20 == 0)
                glow(p, at, 10, color(r.colors[3], 0.6));
        }
    }
    if (f & Feature::spiral) {
        const QPointF centre(s.width() * 0.5, s.height() * 0.5);
        glow(p, centre, 140, color(0xFFFFF4E0, 0.6));
        p.setPen(Qt::NoPen);
        // 2600 stars alternate between two arms half a turn apart. t sweeps each arm through 1.7
        // turns while distance grows from 20 to 380 px, and both values are jittered.
        for (int star = 0; star < 2600; ++star) {
            const int arm = star % 2;
            const double t = random.uniform();
            const double angle = arm * kPi + t * 3.4 * kPi + random.range(-0.25, 0.25);
            const double distance = 20 + t * 360 + random.range(-18, 18);
            const QPointF at =
                centre + QPointF(std::cos(angle) * distance, std::sin(angle) * distance * 0.55);
            p.setBrush(mix(r.colors[2], r.colors[3], t, random.range(0.25, 0.8)));
            p.drawEllipse(at, 1.4, 1.4);
        }
    }
    if (f & Feature::arc) {
        QPainterPath arc(QPointF(-40, s.height() * 0.9));
        // The control point above the top edge bows the curve upward between its ends at the lower
        // left and lower right.
        arc.quadTo(QPointF(s.width() * 0.5, s.height() * -0.2),
                   QPointF(s.width() + 40, s.height() * 0.8));
        p.setBrush(Qt::NoBrush);
        // Four overlapping bands 60 to 240 px wide, at 0.08 alpha, alternate between two colours.
        for (int w = 0; w < 4; ++w) {
            p.setPen(QPen(color(w % 2 ? r.colors[3] : r.colors[2], 0.08), 60 + w * 60));
            p.drawPath(arc);
        }
        p.setPen(Qt::NoPen);
        for (int star = 0; star < 1400; ++star) {
            // Stars land at random points along the curve. Multiplying the vertical offset by
            // another uniform value keeps the scatter thinner across the band than along it.
            const QPointF at =
                arc.pointAtPercent(random.uniform()) +
                QPointF(random.range(-60, 60), random.range(-60, 60) * random.uniform());
            p.setBrush(color(0xFFFFFFFF, random.range(0.3, 0.9)));
            p.drawEllipse(at, 1.1, 1.1);
        }
    }
    if (f & Feature::comet) {
        const QPointF head(s.width() * 0.7, s.height() * 0.3);
        QLinearGradient tail(head, head + QPointF(-560, 300));
        tail.setColorAt(0, color(r.colors[2], 0.7));
        tail.setColorAt(1, color(r.colors[2], 0.0));
        QPolygonF shape;
        // The four-corner tail is 12 px wide at the head and spreads to about 80 px some 560 px
        // left and 300 px down. It lies along the gradient's axis, so it fades to transparent at
        // its end.
        shape << head + QPointF(0, -6) << head + QPointF(-560, 260) << head + QPointF(-540, 340)
              << head + QPointF(0, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(tail);
        p.drawPolygon(shape);
        glow(p, head, 40, color(0xFFFFFFFF, 0.9));
    }
    if (f & Feature::moon) {
        const QPointF centre(s.width() * 0.65, s.height() * 0.38);
        glow(p, centre, 300, color(r.colors[2], 0.25));
        paintPlanet(p, centre, 140, r.colors[2], r.colors[3]);
        p.setBrush(mix(r.colors[2], 0xFF000000, 0.25, 0.35));
        // Craters lie within 110 px of the centre and have radii of at most 20 px, so every crater
        // stays inside the 140 px disc.
        for (int crater = 0; crater < 14; ++crater) {
            const double angle = random.range(0, 2 * kPi);
            const double distance = random.range(0, 110);
            p.drawEllipse(centre + QPointF(std::cos(angle), std::sin(angle)) * distance,
                          random.range(6, 20), random.range(6, 18));
        }
    }
    if (f & Feature::planet) {
        const bool giant = f & Feature::giant;
        // A giant planet is centred at 0.95h with radius 0.6h, so only its upper part shows.
        const QPointF centre = giant ? QPointF(s.width() * 0.68, s.height() * 0.95)
                                     : QPointF(s.width() * 0.62, s.height() * 0.48);
        const double radius = giant ? s.height() * 0.6 : s.height() * 0.2;
        glow(p, centre, radius * 1.5, color(r.colors[3], 0.25));
        // The ring is drawn in two halves around the planet. Qt arc angles are in 1/16 degree
        // counter-clockwise from three o'clock, so the upper half, 0 to 180 degrees, is drawn
        // first and the body covers it. The lower half is drawn over the body afterwards.
        const bool rings = f & (Feature::rings | Feature::orbit);
        if (rings) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(mix(r.colors[2], r.colors[3], 0.5, 0.6), (f & Feature::orbit) ? 2 : 14));
            p.drawArc(
                QRectF(centre.x() - radius * 2.1, centre.y() - radius * 0.5, radius * 4.2, radius),
                0, 180 * 16);
        }
        paintPlanet(p, centre, radius, r.colors[2], r.colors[3]);
        if (rings) {
            p.setBrush(Qt::NoBrush);
            // Rings get three bands, each 12% larger than the last and 10, 8 and 6 px thick. An
            // orbit gets a single 2 px line.
            for (int band = 0; band < ((f & Feature::orbit) ? 1 : 3); ++band) {
                p.setPen(QPen(mix(r.colors[2], r.colors[3], band / 3.0, 0.75),
                              (f & Feature::orbit) ? 2 : 10 - band * 2));
                const double grow = 1.0 + band * 0.12;
                p.drawArc(QRectF(centre.x() - radius * 2.1 * grow, centre.y() - radius * 0.5 * grow,
                                 radius * 4.2 * grow, radius * grow),
                          180 * 16, 180 * 16);
            }
        }
        if (f & Feature::aurora) {
            p.setBrush(Qt::NoBrush);
            for (int band = 0; band < 3; ++band) {
                p.setPen(QPen(color(r.colors[3], 0.35 - band * 0.08), 10 + band * 8));
                // Aurora ellipses are stacked at 0.82 radius above the planet's centre and widen
                // with each band.
                p.drawEllipse(QPointF(centre.x(), centre.y() - radius * 0.82),
                              radius * 0.55 + band * 10, radius * 0.16 + band * 4);
            }
        }
    }
    if (f & Feature::eclipse) {
        const QPointF centre(s.width() * 0.5, s.height() * 0.45);
        glow(p, centre, 330, color(r.colors[3], 0.45));
        // A wide faint glow lies under a brighter inner one. An opaque 120 px disc then covers the
        // centre, leaving a bright rim from 120 to 190 px.
        glow(p, centre, 190, color(r.colors[2], 0.9));
        p.setPen(Qt::NoPen);
        p.setBrush(color(0xFF050505));
        p.drawEllipse(centre, 120, 120);
    }
    if (f & Feature::singularity) {
        const QPointF centre(s.width() * 0.5, s.height() * 0.5);
        glow(p, centre, 360, color(r.colors[2], 0.45));
        p.setBrush(Qt::NoBrush);
        // Six flattened rings widen from 150 by 44 px to 260 by 84 px, while alpha drops from 0.7
        // to 0.2 and the pen thins from 10 to 5.
        for (int ring = 0; ring < 6; ++ring) {
            p.setPen(QPen(mix(r.colors[3], r.colors[2], ring / 6.0, 0.7 - ring * 0.1), 10 - ring));
            p.drawEllipse(centre, 150 + ring * 22, 44 + ring * 8);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(color(0xFF000000));
        // A 92 px disc covers the middle of the rings, then a 4 px outline at 96 px rims it.
        p.drawEllipse(centre, 92, 92);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(color(r.colors[3], 0.9), 4));
        p.drawEllipse(centre, 96, 96);
    }
    if (f & Feature::twinSuns) {
        for (int sun = 0; sun < 2; ++sun) {
            // The second sun sits 0.2w further right and 0.08h lower, with a 180 px glow and a 45
            // px core against the first sun's 240 and 60.
            const QPointF at(s.width() * (0.42 + sun * 0.2), s.height() * (0.35 + sun * 0.08));
            glow(p, at, 240 - sun * 60, color(r.colors[2 + sun], 0.5));
            glow(p, at, 60 - sun * 15, color(0xFFFFFFFF, 0.95));
        }
    }
    if (f & Feature::horizon) {
        // The planet's centre is 2.2h down with radius 1.55h, so only its top, at 0.65h, rises
        // into view as a curved horizon. The glow centred at 0.67h lights that edge.
        const QPointF centre(s.width() * 0.5, s.height() * 2.2);
        const double radius = s.height() * 1.55;
        glow(p, QPointF(s.width() * 0.5, s.height() * 0.67), s.width() * 0.55,
             color(r.colors[3], 0.5));
        paintPlanet(p, centre, radius, r.colors[2], r.colors[3]);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(color(r.colors[3], 0.8), 3));
        p.drawEllipse(centre, radius, radius);
    }
}

} // namespace

QImage renderWallpaper(const Recipe& recipe, QSize size)
{
    // The image is filled first so anything a motif leaves unpainted stays at the fill colour.
    // RGB32 keeps no alpha, so translucent layers simply composite onto what lies below.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Seeding from the file stem ties each picture to its name: the same recipe at the same size
    // gives the same image on every run.
    Random random(recipe.fileStem);
    const QSizeF s(size);
    switch (recipe.motif) {
    case Motif::waves:
        paintWaves(painter, s, recipe, random);
        break;
    case Motif::flow:
        paintFlow(painter, s, recipe, random);
        break;
    case Motif::haze:
        paintHaze(painter, s, recipe, random);
        break;
    case Motif::streaks:
        paintStreaks(painter, s, recipe, random);
        break;
    case Motif::facets:
        paintFacets(painter, s, recipe, random);
        break;
    case Motif::mosaic:
        paintMosaic(painter, s, recipe, random);
        break;
    case Motif::ripple:
        paintRipple(painter, s, recipe, random);
        break;
    case Motif::folds:
        paintFolds(painter, s, recipe, random);
        break;
    case Motif::lines:
        paintLines(painter, s, recipe, random);
        break;
    case Motif::circles:
        paintCircles(painter, s, recipe, random);
        break;
    case Motif::ring:
        paintRing(painter, s, recipe, random);
        break;
    case Motif::landscape:
        paintLandscape(painter, s, recipe, random);
        break;
    case Motif::space:
        paintSpace(painter, s, recipe, random);
        break;
    }
    // Ends painting before the image is returned, so the image no longer has an active painter.
    painter.end();
    return image;
}

} // namespace vellora::wallpapers
