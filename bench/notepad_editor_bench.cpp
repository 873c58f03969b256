// The notepad's active prompt (text field, line numbers, minimap, metrics tracker) on a 5 MB
// prompt at 1440 x 900, beside a bare QPlainTextEdit with the same text and size, in the same
// run:
//   - one keystroke to the painted frame (goal: at most 3x the bare field);
//   - one scroll step to the painted frame, the minimap's strokes left alone (goal: 1.5x);
//   - new metrics to the repainted minimap, beside the bare field's full repaint (goal: 1x);
//   - measuring the text, beside QString::split(u'\n') (goal: 1x).
// A frame is the event loop's: the queued work a change left and the paint of every region it
// dirtied; a step whose frame painted no text in either field fails the run.
#include "application/services/composer_text_controller.h"
#include "core/utils/clock.h"
#include "presentation/notepad/notepad_document_tracker.h"
#include "presentation/screens/notepad_mode/notepad_text_minimap.h"
#include "presentation/screens/notepad_mode/notepad_timeline_rows.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/composer_text_editor.h"
#include "run_benchmarks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

namespace {

using namespace vellora;
using namespace Qt::StringLiterals;

constexpr int lineCount = 100'000;
constexpr int viewWidth = 1440;
constexpr int viewHeight = 900;

QString hugePrompt()
{
    QString text;
    text.reserve(lineCount * 52);
    for (int line = 1; line <= lineCount; ++line) {
        text += QString(4 * (line % 5), u' ') + u"line "_s + QString::number(line) +
                u": keep the public interface unchanged"_s;
        if (line < lineCount)
            text += u'\n';
    }
    return text;
}

double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

void pressKey(QWidget& target, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &press);
}

// The next frame: what the change queued (the gutter places its numbers a turn later, and its
// paint is queued in turn) and the paint of every dirty region, of both windows.
void nextFrame()
{
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
}

// Counts the paints of a text field's viewport: a frame that painted no text measured nothing.
class PaintCounter final : public QObject
{
public:
    explicit PaintCounter(QWidget& viewport) { viewport.installEventFilter(this); }

    int take() { return std::exchange(m_paints, 0); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return false;
    }

private:
    int m_paints = 0;
};

struct Editors
{
    Editors()
        : text(hugePrompt())
        , tracker(controller, clock)
        , entry(viewController, tracker)
    {
        controller.setValue({text, TextSelection::collapsed(text.size() / 2), TextRange::none()});
        entry.setTheme(AppThemeCatalog::of(AppThemeId::lumen).theme);
        entry.setComposer(controller);
        entry.show(u"d1"_s, u"OPEN"_s, 1, false, Qt::blue);
        bare.setFont(entry.textField()->font());
        bare.setPlainText(text);
        QTextCursor middle(bare.document());
        middle.setPosition(int(text.size() / 2));
        bare.setTextCursor(middle);
        for (QWidget* view : {static_cast<QWidget*>(&entry), static_cast<QWidget*>(&bare)}) {
            view->resize(viewWidth, viewHeight);
            view->QWidget::show();
        }
        QCoreApplication::processEvents();
        // The worker's measurement of the whole text arrives first.
        while (tracker.metrics()->lines().size() != size_t(lineCount))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        nextFrame();
        fieldPaints = std::make_unique<PaintCounter>(*entry.textField()->viewport());
        barePaints = std::make_unique<PaintCounter>(*bare.viewport());
    }

    // Both fields painted text in every frame since the last call.
    bool paintedEveryFrame(int frames)
    {
        return fieldPaints->take() >= frames && barePaints->take() >= frames;
    }

    QString text;
    SystemClock clock;
    ComposerTextController controller;
    ComposerTextEditorViewController viewController;
    NotepadDocumentTracker tracker;
    NotepadActiveDialogEntry entry;
    QPlainTextEdit bare;
    std::unique_ptr<PaintCounter> fieldPaints;
    std::unique_ptr<PaintCounter> barePaints;
};

struct Figures
{
    double notepadMs = 0;
    double bareMs = 0;
};

Figures keyFigures;
Figures scrollFigures;
Figures metricsFigures;
Figures measureFigures;

void report(benchmark::State& state, Figures& figures, double notepadTotal, double bareTotal)
{
    const double iterations = double(state.iterations());
    figures = {notepadTotal / iterations, bareTotal / iterations};
    state.counters["bare_ms"] = figures.bareMs;
    state.counters["vs_bare"] = figures.notepadMs / figures.bareMs;
}

void BM_KeystrokeToFrame(benchmark::State& state)
{
    Editors editors;
    // The landed composer field alone, at the text field's size, on a text controller of its own.
    ComposerTextController fieldText;
    fieldText.setValue(editors.controller.value());
    ComposerTextEditor field(fieldText);
    field.setTextStyle(AppThemeCatalog::of(AppThemeId::lumen).theme);
    field.resize(editors.entry.textField()->size());
    field.show();
    nextFrame();
    double notepad = 0;
    double bare = 0;
    double fieldAlone = 0;
    for (auto _ : state) {
        const double ms = elapsedMs([&] {
            pressKey(*editors.entry.textField(), Qt::Key_X, u"x"_s);
            nextFrame();
        });
        state.SetIterationTime(ms / 1e3);
        notepad += ms;
        fieldAlone += elapsedMs([&] {
            pressKey(field, Qt::Key_X, u"x"_s);
            nextFrame();
        });
        bare += elapsedMs([&] {
            pressKey(editors.bare, Qt::Key_X, u"x"_s);
            nextFrame();
        });
        if (!editors.paintedEveryFrame(1))
            state.SkipWithError("a keystroke's frame painted no text");
        pressKey(*editors.entry.textField(), Qt::Key_Backspace, {});
        pressKey(field, Qt::Key_Backspace, {});
        pressKey(editors.bare, Qt::Key_Backspace, {});
        nextFrame();
        editors.paintedEveryFrame(0);
    }
    report(state, keyFigures, notepad, bare);
    state.counters["field_alone_ms"] = fieldAlone / double(state.iterations());
}
BENCHMARK(BM_KeystrokeToFrame)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_ScrollStepToFrame(benchmark::State& state)
{
    Editors editors;
    const quint64 layerRenders = editors.entry.minimap()->documentLayerRenderCount();
    QScrollBar& field = *editors.entry.textField()->verticalScrollBar();
    QScrollBar& bareBar = *editors.bare.verticalScrollBar();
    double notepad = 0;
    double bare = 0;
    int step = 3;
    for (auto _ : state) {
        step = -step;
        const double ms = elapsedMs([&] {
            field.setValue(field.value() + step);
            nextFrame();
        });
        state.SetIterationTime(ms / 1e3);
        notepad += ms;
        bare += elapsedMs([&] {
            bareBar.setValue(bareBar.value() + step);
            nextFrame();
        });
        if (!editors.paintedEveryFrame(1))
            state.SkipWithError("a scroll step's frame painted no text");
    }
    if (editors.entry.minimap()->documentLayerRenderCount() != layerRenders)
        state.SkipWithError("scrolling drew the minimap's strokes again");
    report(state, scrollFigures, notepad, bare);
}
BENCHMARK(BM_ScrollStepToFrame)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_NewMetricsToMinimap(benchmark::State& state)
{
    Editors editors;
    double notepad = 0;
    double bare = 0;
    for (auto _ : state) {
        const double ms = elapsedMs([&] {
            emit editors.tracker.metricsChanged();
            editors.entry.minimap()->repaint();
        });
        state.SetIterationTime(ms / 1e3);
        notepad += ms;
        bare += elapsedMs([&] { editors.bare.viewport()->repaint(); });
    }
    report(state, metricsFigures, notepad, bare);
}
BENCHMARK(BM_NewMetricsToMinimap)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_MeasureText(benchmark::State& state)
{
    const QString text = hugePrompt();
    double notepad = 0;
    double bare = 0;
    for (auto _ : state) {
        const double ms = elapsedMs([&] {
            benchmark::DoNotOptimize(NotepadDocumentMetrics::fromText(text).lines().size());
        });
        state.SetIterationTime(ms / 1e3);
        notepad += ms;
        bare += elapsedMs([&] { benchmark::DoNotOptimize(text.split(u'\n').size()); });
    }
    report(state, measureFigures, notepad, bare);
}
BENCHMARK(BM_MeasureText)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void printGoal(const char* what, const Figures& figures, double goalRatio)
{
    if (figures.bareMs <= 0)
        return;
    const double ratio = figures.notepadMs / figures.bareMs;
    std::printf("%s: notepad %.3f ms, bare %.3f ms, ratio %.2fx: goal (<= %.1fx) %s\n", what,
                figures.notepadMs, figures.bareMs, ratio, goalRatio,
                ratio <= goalRatio ? "holds" : "missed");
}

} // namespace

int main(int argc, char** argv)
{
    return vellora::bench::runBenchmarks<QApplication>(argc, argv, [] {
        printGoal("keystroke to frame", keyFigures, 3);
        printGoal("scroll step to frame", scrollFigures, 1.5);
        printGoal("new metrics to minimap", metricsFigures, 1);
        printGoal("measuring the text", measureFigures, 1);
    });
}
