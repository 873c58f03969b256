// A 6000 x 4000 JPEG (generated here) made into a 54 px attachment tile through the strip's
// decoder, beside the cheapest honest baseline in the same run: a bare QImageReader told to
// decode at the tile's covering size (`setScaledSize`), then cropped to the tile. Goal: at most
// 1.2 times the baseline. Also printed: the full decode (`QImageReader::read()` and
// `QImage::scaled` to the tile), which the strip avoids.
#include "presentation/screens/workspace_pane/attachment_thumbnail_loader.h"
#include "run_benchmarks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

const QSize photoSize(6000, 4000);
const QSize tile(54, 54);

// A photo-like picture: smooth gradients with fine grain, so the JPEG is neither trivially small
// nor pure noise.
QString writePhoto(const QTemporaryDir& dir)
{
    QImage image(photoSize, QImage::Format_RGB32);
    quint32 grain = 0x9e3779b9u;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            grain = grain * 1664525u + 1013904223u;
            const int noise = int(grain >> 28);
            line[x] =
                qRgb((x * 255 / photoSize.width() + noise) & 0xff,
                     (y * 255 / photoSize.height() + noise) & 0xff, ((x + y) / 40 + noise) & 0xff);
        }
    }
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    image.save(path, "JPEG", 90);
    return path;
}

const QString& photoPath()
{
    static const auto dir = std::make_unique<QTemporaryDir>();
    static const QString path = writePhoto(*dir);
    return path;
}

// The middle of a picture that covers the tile.
QImage cropToTile(const QImage& image)
{
    const QPoint offset((image.width() - tile.width()) / 2, (image.height() - tile.height()) / 2);
    return image.copy(QRect(offset, tile));
}

QImage bareScaledRead(const QString& path)
{
    QImageReader reader(path);
    reader.setScaledSize(reader.size().scaled(tile, Qt::KeepAspectRatioByExpanding));
    return cropToTile(reader.read());
}

QImage fullDecode(const QString& path)
{
    QImageReader reader(path);
    // The whole picture takes about 96 MB, beyond the reader's default limit.
    reader.setAllocationLimit(0);
    return cropToTile(
        reader.read().scaled(tile, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
}

// A decode that fails would be timed as a fast one: it stops the run instead.
double timedMs(benchmark::State& state, const std::function<QImage()>& decode)
{
    QElapsedTimer timer;
    timer.start();
    const QImage image = decode();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (image.size() != tile)
        state.SkipWithError("the picture did not decode to a tile");
    benchmark::DoNotOptimize(image.constBits());
    return ms;
}

struct Figures
{
    double stripMs = 0;
    double bareMs = 0;
    double fullMs = 0;
};
Figures figures;

// The strip's decoder and the bare reader alternate within each iteration, so load on the
// machine touches both alike.
void BM_TileFromLargeJpeg(benchmark::State& state)
{
    const QString& path = photoPath();
    double stripTotal = 0;
    double bareTotal = 0;
    for (auto _ : state) {
        const double stripMs =
            timedMs(state, [&] { return vellora::decodeAttachmentThumbnail(path, tile); });
        bareTotal += timedMs(state, [&] { return bareScaledRead(path); });
        stripTotal += stripMs;
        state.SetIterationTime(stripMs / 1e3);
    }
    const double iterations = double(state.iterations());
    figures.stripMs = stripTotal / iterations;
    figures.bareMs = bareTotal / iterations;
    state.counters["bare_scaled_read_ms"] = figures.bareMs;
    state.counters["vs_bare"] = figures.stripMs / figures.bareMs;
}
BENCHMARK(BM_TileFromLargeJpeg)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_FullDecodeThenScale(benchmark::State& state)
{
    const QString& path = photoPath();
    double total = 0;
    for (auto _ : state) {
        const double ms = timedMs(state, [&] { return fullDecode(path); });
        total += ms;
        state.SetIterationTime(ms / 1e3);
    }
    figures.fullMs = total / double(state.iterations());
}
BENCHMARK(BM_FullDecodeThenScale)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Image format plugins are found through the application's library paths.
    return vellora::bench::runBenchmarks<QCoreApplication>(argc, argv, [] {
        if (figures.bareMs > 0) {
            const double ratio = figures.stripMs / figures.bareMs;
            std::printf("tile from a 6000x4000 JPEG: strip %.2f ms, bare scaled read %.2f ms, "
                        "ratio %.2fx: goal (<= 1.2x) %s\n",
                        figures.stripMs, figures.bareMs, ratio, ratio <= 1.2 ? "holds" : "missed");
        }
        if (figures.fullMs > 0)
            std::printf("full decode then scale: %.2f ms (%.1fx the strip)\n", figures.fullMs,
                        figures.stripMs > 0 ? figures.fullMs / figures.stripMs : 0.0);
    });
}
