// Renders the program's wallpapers into JPEG files at build time, and on request a contact
// sheet of all of them for review:
//   vellora_wallpaper_generator <output-dir>
//   vellora_wallpaper_generator --contact-sheet <sheet.png> <wallpaper-dir>
#include "wallpaper_recipes.h"
#include "wallpaper_renderer.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace vellora::wallpapers;

namespace {

// Every wallpaper is rendered at this size, whatever its recipe.
constexpr QSize kWallpaperSize(1280, 800);
constexpr int kJpegQuality = 82;

QString fileNameOf(const Recipe& recipe)
{
    // A stem s becomes "s_wallpaper.jpg". contactSheet uses the same name to find the files that
    // renderAll wrote.
    return QString::fromLatin1(recipe.fileStem) + QStringLiteral("_wallpaper.jpg");
}

int renderAll(const QString& directory)
{
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(directory)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(directory));
        return 1;
    }
    // Workers claim recipe indices from a shared counter. The atomic post-increment hands each of
    // the 90 indices to exactly one thread, and once the counter passes 89 every worker stops.
    std::atomic<int> next{0};
    std::atomic<int> failures{0};
    const auto worker = [&] {
        for (int index = next++; index < 90; index = next++) {
            const Recipe& recipe = kRecipes[index];
            const QImage image = renderWallpaper(recipe, kWallpaperSize);
            QImageWriter writer(QDir(directory).filePath(fileNameOf(recipe)), "jpeg");
            writer.setQuality(kJpegQuality);
            // Baseline, not progressive: the same pixels, but decoded in about half the time,
            // and the chosen wallpaper is decoded before the program's first frame.
            writer.setOptimizedWrite(true);
            // A failed write is counted and reported, and the other wallpapers are still rendered.
            if (!writer.write(image)) {
                std::fprintf(stderr, "cannot write %s: %s\n", recipe.fileStem,
                             qPrintable(writer.errorString()));
                ++failures;
            }
        }
    };
    // From 1 to 8 threads: a machine reporting 16 cores gets 8. hardware_concurrency returns 0
    // when it cannot tell, which gives 1.
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i)
        pool.emplace_back(worker);
    // The workers hold `next` and `failures` by reference, so all of them are joined before those
    // go out of scope.
    for (std::thread& thread : pool)
        thread.join();
    return failures == 0 ? 0 : 1;
}

int contactSheet(const QString& sheetPath, const QString& directory)
{
    constexpr int columns = 10;
    constexpr QSize thumb(240, 150);
    constexpr int caption = 22;
    // 90 thumbnails in 10 columns need 9 rows. That makes the sheet 10 × 248 + 8 = 2488 pixels
    // wide and 9 × 180 + 8 = 1628 pixels tall.
    const int rows = (90 + columns - 1) / columns;
    QImage sheet(columns * (thumb.width() + 8) + 8, rows * (thumb.height() + caption + 8) + 8,
                 QImage::Format_RGB32);
    sheet.fill(QColor(0x20, 0x22, 0x28));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    for (int index = 0; index < 90; ++index) {
        const QImage image(QDir(directory).filePath(fileNameOf(kRecipes[index])));
        // Each cell is 248 × 180 including the margin: index 23 lands in column 3, row 2, at (752,
        // 368).
        const QPoint at(8 + (index % columns) * (thumb.width() + 8),
                        8 + (index / columns) * (thumb.height() + caption + 8));
        // A single missing wallpaper stops the run before anything is saved.
        if (image.isNull()) {
            std::fprintf(stderr, "missing %s\n", kRecipes[index].fileStem);
            return 1;
        }
        // The full-size image is scaled into the 240 × 150 cell, smoothed by the render hint set
        // above.
        painter.drawImage(QRect(at, thumb), image);
        painter.setPen(Qt::white);
        painter.drawText(QRect(at + QPoint(0, thumb.height()), QSize(thumb.width(), caption)),
                         Qt::AlignCenter, QString::fromLatin1(kRecipes[index].fileStem));
    }
    // Painting is ended before the image is saved, so every draw call is in the saved file.
    painter.end();
    return sheet.save(sheetPath) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Only exactly four arguments with this flag select the contact sheet. Anything else falls
    // through to render mode.
    if (argc == 4 && QByteArray(argv[1]) == "--contact-sheet") {
        // Defaults to the offscreen platform so the sheet can be made without a display, unless
        // the caller has already chosen a platform.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication application(argc, argv); // fonts for the captions
        return contactSheet(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output-dir> | --contact-sheet <sheet.png> <dir>\n",
                     argv[0]);
        // A usage error exits with 2, while render or sheet failures exit with 1.
        return 2;
    }
    return renderAll(QString::fromLocal8Bit(argv[1]));
}
