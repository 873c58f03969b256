// One frame of the animated theme change on a window of a few hundred styled widgets over the
// wallpaper backdrop, beside a plain repaint of the same window in the same run. A change puts
// the new theme on the application once and fades the previous look out above the window; a
// frame of that fade is the window painted as it then is (the fade's two pictures over the
// widgets, which the opaque fade spares). Goal: a frame under 8 ms and at most twice the plain
// repaint. The one-off start of a change (the pictures of the old and the new look, the new
// palette and style sheet) is measured on its own.
#include "app/background/app_themed_background.h"
#include "app/theme/app_theme_cross_fade.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/app_theme_style.h"
#include "run_benchmarks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace vellora;

constexpr int widgetRows = 60; // five widgets a row
constexpr double goalFrameMs = 8.0;
constexpr double goalRatio = 2.0;

const QString kFramePicture =
    QStringLiteral("assets/images/theme_backgrounds/coral_flow_wallpaper.jpg");

AppThemeData frameTheme(AppThemeId id)
{
    return withAppBackgroundImageSelection(AppThemeCatalog::of(id).theme, kFramePicture);
}

// A window like a busy page: rows of cards with a label, a field and three kinds of button, on
// the backdrop, with the fade above it as the application frame lays them out.
struct BusyWindow
{
    BusyWindow()
    {
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        for (int row = 0; row < widgetRows; ++row) {
            auto* card = new QFrame(page);
            setAppStyleClass(card, AppStyleClass::surfaceProperty, AppStyleClass::card);
            card->setMinimumSize(40, 20);
            grid->addWidget(card, row, 0);
            auto* label = new QLabel(QStringLiteral("Row %1").arg(row), page);
            setAppStyleClass(label, AppStyleClass::textStyleProperty, "titleSmall");
            grid->addWidget(label, row, 1);
            grid->addWidget(new QLineEdit(page), row, 2);
            auto* filled = new QPushButton(QStringLiteral("Save"), page);
            setAppStyleClass(filled, AppStyleClass::buttonProperty, AppStyleClass::filledButton);
            grid->addWidget(filled, row, 3);
            grid->addWidget(new QPushButton(QStringLiteral("Cancel"), page), row, 4);
        }
        backdrop = new AppThemedBackground(page, frameTheme(AppThemeId::neon), &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(backdrop);
        fade = new AppThemeCrossFade(window);
        window.resize(1200, 800);
        applyAppTheme(*qApp, frameTheme(AppThemeId::neon));
        window.show();
        QCoreApplication::processEvents();
    }

    // What a change does once: the shown look kept above, the new theme put on below.
    void startChangeTo(const AppThemeData& theme)
    {
        fade->coverWithShownLook();
        applyAppTheme(*qApp, theme);
        backdrop->setTheme(theme);
        fade->takeNewLook();
    }

    static double paintMs(QWidget& widget)
    {
        QElapsedTimer timer;
        timer.start();
        const QPixmap frame = widget.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        return double(timer.nsecsElapsed()) / 1e6;
    }

    QWidget window;
    AppThemedBackground* backdrop = nullptr;
    AppThemeCrossFade* fade = nullptr;
};

struct FrameFigures
{
    double blendMs = 0;
    double plainMs = 0;
};
FrameFigures figures;

void BM_ThemeBlendFrame(benchmark::State& state)
{
    BusyWindow window;
    window.startChangeTo(frameTheme(AppThemeId::vibing));
    double blendTotal = 0;
    double plainTotal = 0;
    int frame = 0;
    for (auto _ : state) {
        // The fade's opacities of one change, over and over; it never reaches 0 here, which
        // would end it.
        const double opacity = 1.0 - (frame++ % 10 + 1) / 11.0;
        QElapsedTimer timer;
        timer.start();
        window.fade->setOpacity(opacity);
        const double blendMs =
            double(timer.nsecsElapsed()) / 1e6 + BusyWindow::paintMs(window.window);
        state.SetIterationTime(blendMs / 1e3);
        blendTotal += blendMs;
        // The same window without the fade: everything the frame shows below it.
        plainTotal += BusyWindow::paintMs(*window.backdrop);
    }
    const double iterations = double(state.iterations());
    figures = {blendTotal / iterations, plainTotal / iterations};
    state.counters["plain_ms"] = figures.plainMs;
    state.counters["vs_plain"] = figures.blendMs / figures.plainMs;
}
BENCHMARK(BM_ThemeBlendFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// The start of a change, once per change: the picture of the shown look, the new palette and
// style sheet on the application (every widget restyled), and the first frame.
void BM_ThemeChangeStart(benchmark::State& state)
{
    BusyWindow window;
    const AppThemeData themes[] = {frameTheme(AppThemeId::vibing), frameTheme(AppThemeId::neon)};
    int change = 0;
    for (auto _ : state) {
        window.startChangeTo(themes[change++ % 2]);
        BusyWindow::paintMs(window.window);
    }
}
BENCHMARK(BM_ThemeChangeStart)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return vellora::bench::runBenchmarks<QApplication>(argc, argv, [] {
        if (figures.plainMs > 0) {
            const double ratio = figures.blendMs / figures.plainMs;
            const bool holds = figures.blendMs < goalFrameMs && ratio <= goalRatio;
            std::printf("theme blend frame %.2f ms, plain repaint %.2f ms, ratio %.2fx: goal "
                        "(< %.0f ms and <= %.0fx) %s\n",
                        figures.blendMs, figures.plainMs, ratio, goalFrameMs, goalRatio,
                        holds ? "holds" : "missed");
        }
    });
}
