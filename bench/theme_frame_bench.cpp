// One frame of the animated theme change on a window of a few hundred styled widgets over the
// wallpaper backdrop: the blended theme put on the application (palette and style sheet) and the
// window painted, beside a bare frame that only swaps the palette and paints. The frame time
// should stay well inside the 16 ms between frames.
#include "app/background/app_themed_background.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/app_theme_style.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

namespace {

using namespace vellora;

constexpr int widgetRows = 60; // five widgets a row

const QString kFramePicture =
    QStringLiteral("assets/images/theme_backgrounds/coral_flow_wallpaper.jpg");

AppThemeData frameTheme(AppThemeId id)
{
    return withAppBackgroundImageSelection(AppThemeCatalog::of(id).theme, kFramePicture);
}

// A window like a busy page: rows of cards with a label, a field and three kinds of button.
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
        backdrop = std::make_unique<AppThemedBackground>(page, frameTheme(AppThemeId::neon));
        backdrop->resize(1200, 800);
        applyAppTheme(*qApp, frameTheme(AppThemeId::neon));
        backdrop->show();
        QCoreApplication::processEvents();
    }

    void paint()
    {
        const QPixmap frame = backdrop->grab();
        benchmark::DoNotOptimize(frame.cacheKey());
    }

    std::unique_ptr<AppThemedBackground> backdrop;
};

// The blends a transition from Neon to Vibing shows, one per frame.
std::vector<AppThemeData> transitionFrames()
{
    const AppThemeData from = frameTheme(AppThemeId::neon);
    const AppThemeData to = frameTheme(AppThemeId::vibing);
    std::vector<AppThemeData> frames;
    for (int i = 1; i <= 11; ++i)
        frames.push_back(AppThemeData::lerp(from, to, i / 11.0));
    return frames;
}

void BM_PaletteOnlyFrame(benchmark::State& state)
{
    BusyWindow window;
    const std::vector<AppThemeData> frames = transitionFrames();
    size_t next = 0;
    for (auto _ : state) {
        QApplication::setPalette(appPalette(frames[next++ % frames.size()]));
        window.paint();
    }
}
BENCHMARK(BM_PaletteOnlyFrame)->Unit(benchmark::kMillisecond);

void BM_ThemeTransitionFrame(benchmark::State& state)
{
    BusyWindow window;
    const std::vector<AppThemeData> frames = transitionFrames();
    size_t next = 0;
    for (auto _ : state) {
        const AppThemeData& theme = frames[next++ % frames.size()];
        applyAppTheme(*qApp, theme);
        window.backdrop->setTheme(theme);
        window.paint();
    }
}
BENCHMARK(BM_ThemeTransitionFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
