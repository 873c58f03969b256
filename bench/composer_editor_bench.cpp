// One keystroke in a 200 KB prompt with 500 search highlights: the composer's text editor (the
// key through its tables into the document, the change mirrored into ComposerTextController)
// beside a bare QPlainTextEdit with the same text and 500 extra selections, in the same run.
// Each iteration types one character in the middle of the text (timed) and takes it back with
// Backspace (not timed), so the text keeps its size. Measured twice: the key alone, until the
// controller (or the bare document) holds the character, and the key with the repaint of the
// viewport that shows it. Goal: at most twice the bare field and under 16 ms.
#include "application/services/composer_text_controller.h"
#include "core/utils/composer_display_text.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/composer_text_editor.h"
#include "run_benchmarks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace {

using namespace vellora;
using namespace Qt::StringLiterals;

constexpr qsizetype promptLength = 200'000;
constexpr int highlightCount = 500;
constexpr int viewWidth = 720;
constexpr int viewHeight = 420;
constexpr double goalMs = 16.0;
constexpr double goalRatio = 2.0;

// Lines of prose and code-like text, most ending in LF, every seventh in CR LF.
QString longPrompt()
{
    static const QStringList lines{
        u"Refactor the login flow so that a failed attempt is logged once."_s,
        u"\tconst auto session = store.open(userId);"_s,
        u"    if (!session) return Error::notFound;"_s,
        u"Keep the tests green and describe every change in the summary."_s,
        u"- make the retry policy configurable per endpoint"_s,
    };
    QString text;
    text.reserve(promptLength + 100);
    for (int line = 0; text.size() < promptLength; ++line) {
        text += lines.at(line % lines.size());
        text += line % 7 == 6 ? u"\r\n"_s : u"\n"_s;
    }
    text.truncate(promptLength);
    return text;
}

QList<TextRange> highlightRanges(const QString& text)
{
    QList<TextRange> ranges;
    const qsizetype step = text.size() / highlightCount;
    for (int i = 0; i < highlightCount; ++i)
        ranges.append({i * step, i * step + 6});
    return ranges;
}

void pressKey(QWidget& target, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &press);
}

double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Editors
{
    Editors()
        : text(longPrompt())
        , composer(controller)
    {
        const QList<TextRange> ranges = highlightRanges(text);
        composer.setTextStyle(AppThemeCatalog::of(AppThemeId::lumen).theme);
        controller.setValue({text, TextSelection::collapsed(text.size() / 2), TextRange::none()});
        QList<TextMatchHighlight> highlights;
        for (const TextRange& range : ranges)
            highlights.append({range, false, false});
        composer.setHighlights(highlights);

        bare.setFont(composer.font());
        bare.setPlainText(text);
        QList<QTextEdit::ExtraSelection> selections;
        // The bare document has one character per CR LF: the same characters are highlighted.
        const ComposerDisplayText shown(text);
        for (const TextRange& range : ranges) {
            const TextRange inDocument = shown.toDisplay(range);
            QTextEdit::ExtraSelection selection;
            selection.cursor = QTextCursor(bare.document());
            selection.cursor.setPosition(int(inDocument.start));
            selection.cursor.setPosition(int(inDocument.end), QTextCursor::KeepAnchor);
            selection.format.setBackground(QColor::fromRgba(0xC9FFF0A8));
            selections.append(selection);
        }
        bare.setExtraSelections(selections);
        QTextCursor middle(bare.document());
        middle.setPosition(int(shown.toDisplay(text.size() / 2)));
        bare.setTextCursor(middle);

        for (QWidget* editor : {static_cast<QWidget*>(&composer), static_cast<QWidget*>(&bare)}) {
            editor->resize(viewWidth, viewHeight);
            editor->show();
        }
        QCoreApplication::processEvents();
    }

    QString text;
    ComposerTextController controller;
    ComposerTextEditor composer;
    QPlainTextEdit bare;
};

struct Figures
{
    double composerMs = 0;
    double bareMs = 0;
};
Figures keyFigures;
Figures frameFigures;

Figures measureKeystrokes(benchmark::State& state, bool withRepaint)
{
    Editors editors;
    const qsizetype length = editors.controller.text().size();
    double composerTotal = 0;
    double bareTotal = 0;
    for (auto _ : state) {
        const double composerMs = elapsedMs([&] {
            pressKey(editors.composer, Qt::Key_X, u"x"_s);
            if (withRepaint)
                editors.composer.viewport()->repaint();
            benchmark::DoNotOptimize(editors.controller.text().size());
        });
        state.SetIterationTime(composerMs / 1e3);
        composerTotal += composerMs;
        if (editors.controller.text().size() != length + 1)
            state.SkipWithError("the controller did not receive the keystroke");
        pressKey(editors.composer, Qt::Key_Backspace, {});

        bareTotal += elapsedMs([&] {
            pressKey(editors.bare, Qt::Key_X, u"x"_s);
            if (withRepaint)
                editors.bare.viewport()->repaint();
            benchmark::DoNotOptimize(editors.bare.document()->characterCount());
        });
        pressKey(editors.bare, Qt::Key_Backspace, {});
    }
    const double iterations = double(state.iterations());
    const Figures figures{composerTotal / iterations, bareTotal / iterations};
    state.counters["bare_ms"] = figures.bareMs;
    state.counters["vs_bare"] = figures.composerMs / figures.bareMs;
    return figures;
}

void BM_Keystroke(benchmark::State& state)
{
    keyFigures = measureKeystrokes(state, false);
}
BENCHMARK(BM_Keystroke)->UseManualTime()->Iterations(2'000)->Unit(benchmark::kMillisecond);

void BM_KeystrokeWithRepaint(benchmark::State& state)
{
    frameFigures = measureKeystrokes(state, true);
}
BENCHMARK(BM_KeystrokeWithRepaint)
    ->UseManualTime()
    ->Iterations(1'000)
    ->Unit(benchmark::kMillisecond);

void printGoal(const char* what, const Figures& figures)
{
    if (figures.bareMs <= 0)
        return;
    const double ratio = figures.composerMs / figures.bareMs;
    const bool holds = ratio <= goalRatio && figures.composerMs < goalMs;
    std::printf("%s: composer %.3f ms, bare QPlainTextEdit %.3f ms, ratio %.2fx: goal (< %.0f ms "
                "and <= %.0fx) %s\n",
                what, figures.composerMs, figures.bareMs, ratio, goalMs, goalRatio,
                holds ? "holds" : "missed");
}

} // namespace

int main(int argc, char** argv)
{
    return vellora::bench::runBenchmarks<QApplication>(argc, argv, [] {
        printGoal("keystroke", keyFigures);
        printGoal("keystroke with repaint", frameFigures);
    });
}
