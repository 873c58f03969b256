// The virtualised list on 10,000 rows of generated prompt texts (up to the 320 characters of a
// collapsed card), beside a bare QListView doing the same work in the same run:
// - a scroll frame: one step of 60 px (a wheel notch), then the viewport rendered into an image.
//   The list's rows are widgets showing their text as laid out for measuring; the QListView
//   paints the same texts word-wrapped from a delegate of one fixed row height (the lists'
//   mean, so both show about as many rows). Goal: under 16 ms and at most twice the QListView.
// - a width change: every row measured again at the new width (the list's extents through
//   text_measurement, and the visible rows laid out again), beside a QListView of varying row
//   heights whose delegate word-wraps each text for its size hint, laid out again after the
//   same resize. Goal: at most twice the QListView.
// - the same scroll frame over 10,000 real prompt cards (collapsed, with their badges), whose
//   extents follow the timeline's card rules. Goal: under 16 ms; the ratio to the QListView is
//   printed.
// Also reported alone: the running sums of 10,000 known extents taken again after a data change.
#include "generated_text.h"
#include "run_benchmarks.h"

#include "core/utils/clock.h"
#include "presentation/screens/workspace_pane/dialog_card.h"
#include "presentation/screens/workspace_pane/dialog_card_host.h"
#include "presentation/screens/workspace_pane/dialog_timeline_layout_metrics.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/app_typography.h"
#include "presentation/widgets/exact_extent_list_view.h"
#include "presentation/widgets/text_measurement.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace {

using namespace vellora;

constexpr int rowCount = 10'000;
constexpr int viewWidth = 640;
constexpr int viewHeight = 800;
constexpr int scrollStepPx = 60;
constexpr int rowPaddingPx = 8; // above and below the text of a row
constexpr int narrowWidth = 560;
constexpr double goalFrameMs = 16.0;
constexpr double goalRatio = 2.0;

// The texts and the style both lists show them in.
struct RowTexts
{
    RowTexts()
        : texts(demo::generateTexts(rowCount, 40, 320, 20'240'601))
    {
        style = AppTextTheme::standard().bodyMedium;
        style.height = 1.45;
        font = scaledTextFont(QGuiApplication::font(), style, 1.0);
        lineHeight = scaledLineHeight(style, font, 1.0);
    }

    QStringList texts;
    AppTextStyle style;
    QFont font;
    qreal lineHeight = 0;
};

const RowTexts& rowTexts()
{
    static const RowTexts texts;
    return texts;
}

// A row painting its text as measured.
class TextRow final : public QWidget
{
public:
    void setText(const QString& text)
    {
        m_text = text;
        layOut();
    }

protected:
    void resizeEvent(QResizeEvent*) override { layOut(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_laidOut)
            m_laidOut->draw(painter, QPointF(0, rowPaddingPx));
    }

private:
    void layOut()
    {
        const RowTexts& texts = rowTexts();
        m_laidOut.emplace(m_text, texts.font, texts.lineHeight,
                          TextLayoutLimits{std::nullopt, false, qreal(width())});
        update();
    }

    QString m_text;
    std::optional<LaidOutText> m_laidOut;
};

// The generated texts as list rows.
class TextSource final : public ExactExtentListSource
{
public:
    int childCount() const override { return int(rowTexts().texts.size()); }
    qreal childExtent(int index, qreal width) const override
    {
        const RowTexts& texts = rowTexts();
        return text_measurement::height(texts.style, texts.texts.at(index), 1.0,
                                        TextLayoutLimits{std::nullopt, false, width}) +
               2 * rowPaddingPx;
    }
    std::unique_ptr<QWidget> createRow(int) override { return std::make_unique<TextRow>(); }
    void bindRow(QWidget& row, int index) override
    {
        static_cast<TextRow&>(row).setText(rowTexts().texts.at(index));
    }
};

// The QListView rows: the same texts word-wrapped inside the row; a fixed row height, or the
// height the wrapped text needs at the view's width.
class TextDelegate final : public QAbstractItemDelegate
{
public:
    TextDelegate(const QListView& view, std::optional<int> fixedHeight)
        : m_view(view)
        , m_fixedHeight(fixedHeight)
    {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        painter->setFont(rowTexts().font);
        painter->drawText(option.rect.adjusted(0, rowPaddingPx, 0, -rowPaddingPx), Qt::TextWordWrap,
                          index.data().toString());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const int width = m_view.viewport()->width();
        if (m_fixedHeight)
            return {width, *m_fixedHeight};
        const QRect wrapped = QFontMetrics(rowTexts().font)
                                  .boundingRect(QRect(0, 0, width, 1'000'000), Qt::TextWordWrap,
                                                index.data().toString());
        return {width, wrapped.height() + 2 * rowPaddingPx};
    }

private:
    const QListView& m_view;
    std::optional<int> m_fixedHeight;
};

// The bare QListView over the same texts.
struct BareListView
{
    explicit BareListView(std::optional<int> fixedHeight)
        : model(rowTexts().texts)
        , delegate(view, fixedHeight)
    {
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.setUniformItemSizes(fixedHeight.has_value());
        view.setResizeMode(QListView::Adjust);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(viewWidth, viewHeight);
        view.show();
        view.doItemsLayout();
        QCoreApplication::processEvents();
    }

    QStringListModel model;
    TextDelegate delegate; // outlives the view that uses it
    QListView view;
};

// The generated texts as prompt cards, measured by the timeline's rules.
class CardSource final : public ExactExtentListSource
{
public:
    CardSource()
        : m_metrics(
              DialogTimelineLayoutMetrics::fromTheme(AppThemeCatalog::of(AppThemeId::lumen).theme))
    {
        static const QStringList statuses = {QStringLiteral("DRAFT"), QStringLiteral("OPEN"),
                                             QStringLiteral("DONE")};
        const QStringList& texts = rowTexts().texts;
        m_items.reserve(texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            DialogListItem item;
            item.dialog.id = QStringLiteral("d%1").arg(i);
            item.dialog.status = statuses.at(i % statuses.size());
            item.dialog.draftText = texts.at(i);
            item.dialog.createdAt = 1'700'000'000'000 + i * 60'000LL;
            item.dialog.updatedAt = item.dialog.createdAt;
            if (i % 3 == 0)
                item.tagNames = {QStringLiteral("backend"), QStringLiteral("tests")};
            m_items.push_back(item);
        }
    }

    int childCount() const override { return int(m_items.size()); }
    qreal childExtent(int index, qreal width) const override
    {
        return m_metrics.dialogExtentFor(m_items.at(index), false, false, true, nowMs, width);
    }
    std::unique_ptr<QWidget> createRow(int) override
    {
        return std::make_unique<DialogCardHost>(m_clock);
    }
    void bindRow(QWidget& row, int index) override
    {
        DialogCardInputs inputs;
        inputs.item = m_items.at(index);
        inputs.showCreationDate = true;
        inputs.theme = AppThemeCatalog::of(AppThemeId::lumen).theme;
        inputs.metrics = m_metrics;
        inputs.nowMs = nowMs;
        static_cast<DialogCardHost&>(row).setInputs(inputs);
    }

private:
    static constexpr qint64 nowMs = 1'800'000'000'000;
    SystemClock m_clock;
    DialogTimelineLayoutMetrics m_metrics;
    std::vector<DialogListItem> m_items;
};

template<typename Source = TextSource>
struct ExactList
{
    ExactList()
        : view(clock)
    {
        view.setPadding(QMargins(12, 12, 12, 12));
        view.setSource(&source);
        view.resize(viewWidth, viewHeight);
        view.show();
        QCoreApplication::processEvents();
    }

    SystemClock clock;
    Source source;
    ExactExtentListView view;
};

double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// One step down (back to the top after the end), then the viewport painted into `image`.
double scrollFrameMs(QWidget& viewport, int& offset, int maxOffset,
                     const std::function<void(int)>& scrollTo, QImage& image)
{
    offset = offset + scrollStepPx > maxOffset ? 0 : offset + scrollStepPx;
    return elapsedMs([&] {
        scrollTo(offset);
        viewport.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    });
}

struct Figures
{
    double listMs = 0;
    double bareMs = 0;
};
Figures frameFigures;
Figures cardFrameFigures;
Figures widthFigures;

template<typename Source>
Figures measureScrollFrames(benchmark::State& state)
{
    ExactList<Source> list;
    // The same rows per screen: the mean height of the list's rows.
    BareListView bare(qRound(list.view.totalExtent() / rowCount));
    QImage listImage(list.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QImage bareImage(bare.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int listOffset = 0;
    int bareOffset = 0;
    double listTotal = 0;
    double bareTotal = 0;
    for (auto _ : state) {
        const double listMs = scrollFrameMs(
            *list.view.viewport(), listOffset, int(list.view.maxScrollOffset()),
            [&](int offset) { list.view.jumpTo(offset); }, listImage);
        state.SetIterationTime(listMs / 1e3);
        listTotal += listMs;
        bareTotal += scrollFrameMs(
            *bare.view.viewport(), bareOffset, bare.view.verticalScrollBar()->maximum(),
            [&](int offset) { bare.view.verticalScrollBar()->setValue(offset); }, bareImage);
    }
    const double iterations = double(state.iterations());
    const Figures figures{listTotal / iterations, bareTotal / iterations};
    state.counters["qlistview_ms"] = figures.bareMs;
    state.counters["vs_qlistview"] = figures.listMs / figures.bareMs;
    return figures;
}

void BM_ScrollFrame(benchmark::State& state)
{
    frameFigures = measureScrollFrames<TextSource>(state);
}
BENCHMARK(BM_ScrollFrame)->UseManualTime()->Iterations(3'000)->Unit(benchmark::kMillisecond);

void BM_ScrollFrameOfCards(benchmark::State& state)
{
    cardFrameFigures = measureScrollFrames<CardSource>(state);
}
BENCHMARK(BM_ScrollFrameOfCards)->UseManualTime()->Iterations(1'000)->Unit(benchmark::kMillisecond);

void BM_WidthChange(benchmark::State& state)
{
    ExactList<> list;
    BareListView bare(std::nullopt);
    double listTotal = 0;
    double bareTotal = 0;
    int change = 0;
    for (auto _ : state) {
        const int width = change++ % 2 ? viewWidth : narrowWidth;
        const double listMs = elapsedMs([&] { list.view.resize(width, viewHeight); });
        state.SetIterationTime(listMs / 1e3);
        listTotal += listMs;
        bareTotal += elapsedMs([&] {
            bare.view.resize(width, viewHeight);
            // What the view's layout timer would run next.
            bare.view.doItemsLayout();
        });
    }
    const double iterations = double(state.iterations());
    widthFigures = {listTotal / iterations, bareTotal / iterations};
    state.counters["qlistview_ms"] = widthFigures.bareMs;
    state.counters["vs_qlistview"] = widthFigures.listMs / widthFigures.bareMs;
}
BENCHMARK(BM_WidthChange)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Known extents, so that only the running sums and the relayout are measured.
class KnownExtentSource final : public ExactExtentListSource
{
public:
    int childCount() const override { return rowCount; }
    qreal childExtent(int index, qreal) const override { return 40.0 + index % 13 * 1.7; }
    std::unique_ptr<QWidget> createRow(int) override { return std::make_unique<QWidget>(); }
    void bindRow(QWidget&, int) override {}
};

void BM_DataChangeOfKnownExtents(benchmark::State& state)
{
    SystemClock clock;
    KnownExtentSource source;
    ExactExtentListView view(clock);
    view.setSource(&source);
    view.resize(viewWidth, viewHeight);
    view.show();
    for (auto _ : state)
        view.childrenChanged();
}
BENCHMARK(BM_DataChangeOfKnownExtents)->Unit(benchmark::kMicrosecond);

void printGoal(const char* what, const Figures& figures, std::optional<double> underMs,
               bool ratioIsGoal = true)
{
    if (figures.bareMs <= 0)
        return;
    const double ratio = figures.listMs / figures.bareMs;
    const bool holds =
        (!ratioIsGoal || ratio <= goalRatio) && (!underMs || figures.listMs < *underMs);
    std::printf("%s: list %.3f ms, QListView %.3f ms, ratio %.2fx: goal (", what, figures.listMs,
                figures.bareMs, ratio);
    if (underMs)
        std::printf("< %.0f ms", *underMs);
    if (underMs && ratioIsGoal)
        std::printf(" and ");
    if (ratioIsGoal)
        std::printf("<= %.0fx", goalRatio);
    std::printf(") %s\n", holds ? "holds" : "missed");
}

} // namespace

int main(int argc, char** argv)
{
    return vellora::bench::runBenchmarks<QApplication>(argc, argv, [] {
        printGoal("scroll frame", frameFigures, goalFrameMs);
        printGoal("scroll frame of prompt cards", cardFrameFigures, goalFrameMs, false);
        printGoal("width change", widthFigures, std::nullopt);
    });
}
