#pragma once

#include "presentation/widgets/exact_extent_table.h"

#include <QAbstractScrollArea>
#include <QEasingCurve>
#include <QMargins>
#include <QPointer>

#include <limits>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace vellora {

class Clock;
class ClockTimer;

// What an ExactExtentListView shows: a number of children, each with a height computed from the
// data for the width the list gives its rows, and the widgets that show them. Rows of one kind
// are interchangeable: the view recycles a row of a kind for any child of that kind.
class ExactExtentListSource
{
public:
    // The kind of a child that is empty space (a gap between entries): it takes its extent and
    // has no widget.
    static constexpr int blankKind = -1;

    virtual ~ExactExtentListSource() = default;

    virtual int childCount() const = 0;
    // The exact height of child `index` when rows are `width` wide; the row the view binds to it
    // must paint in exactly that height.
    virtual qreal childExtent(int index, qreal width) const = 0;
    virtual int childKind(int index) const
    {
        Q_UNUSED(index);
        return 0;
    }
    // A new row of `kind`, unbound; the view owns it and sets its geometry, so it must accept
    // the child's extent (no larger minimum height).
    virtual std::unique_ptr<QWidget> createRow(int kind) = 0;
    // Makes `row`, made for the kind of child `index`, show that child.
    virtual void bindRow(QWidget& row, int index) = 0;
};

// A vertically scrolling list of many children whose heights are known before any is built:
// the source gives each child's exact extent, so the scroll range, the offset of any child and
// any saved offset are exact while only the rows that meet the viewport exist as widgets. Rows
// are real child widgets of the viewport, recycled per kind; child i fills the pixels from
// round(start) to round(end) of its extent, so rows never overlap nor leave a seam. Offsets are
// content offsets: 0 is the top of the leading widget, or of the top padding without one.
class ExactExtentListView final : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int frameIntervalMs = 16;

    explicit ExactExtentListView(Clock& clock, QWidget* parent = nullptr);
    ~ExactExtentListView() override;

    // The source is not owned and must outlive the view or be replaced first; none shows an
    // empty list.
    void setSource(ExactExtentListSource* source);
    ExactExtentListSource* source() const { return m_source; }

    // Space around the children inside the scrolled content; rows are as wide as the viewport
    // less the left and right padding.
    void setPadding(const QMargins& padding);
    QMargins padding() const { return m_padding; }

    // A widget above the padded children that scrolls with them (a header that scrolls away), as
    // wide as the viewport and as tall as its height for that width; every child starts below it.
    // The list parents it to its viewport and follows its size hints. None removes the last one
    // (hidden; its parent stays).
    void setLeadingWidget(QWidget* widget);
    QWidget* leadingWidget() const { return m_leading; }
    // The height the leading widget takes (0 without one).
    qreal leadingExtent() const;
    // What a list without children shows under its leading widget, in place of the padding: it
    // takes the rest of the viewport's height, and at least its own height, as wide as the
    // viewport. None removes the last one (hidden; its parent stays).
    void setEmptyFill(QWidget* widget);
    QWidget* emptyFill() const { return m_emptyFill; }

    // Eager: every child is built and bound (a short list that must show everything, e.g. for
    // find-in-view), placed by the same extents.
    void setEager(bool eager);
    bool isEager() const { return m_eager; }

    // Measured in chunks: a layout measures the children it places and a screen below them, and
    // the rest follow `measureChunk` at a time, one chunk per turn of the event loop, so a list
    // of tens of thousands of children shows its first screen at once and the event loop never
    // waits long. Until the last chunk the scroll range covers only the measured children (it
    // grows to the exact range); asking for a child's offset or extent measures through it
    // first. Off: every layout measures every child.
    void setMeasuredInChunks(bool inChunks);
    bool isMeasuredInChunks() const { return m_inChunks; }
    static constexpr int measureChunk = 200;
    // The children whose extents are known, from the first on.
    int measuredChildCount() const { return m_extents.count(); }

    // The source's data changed from child `firstChanged` on (its count, extents, kinds or
    // contents): the extents from there are measured again and every built row is bound again.
    void childrenChanged(int firstChanged = 0);
    // Only child `index`'s data changed: the extents from it on are measured again (the source
    // may answer the others from what it kept) and only its row, when built, is bound again.
    void childChanged(int index);

    // The width the rows get and the source measures for.
    qreal crossAxisExtent() const;
    // The sum of the children's extents (padding excluded); measures every child.
    qreal totalExtent() const;
    qreal scrollOffset() const { return m_offset; }
    qreal maxScrollOffset() const;

    // The content offset of the top of child `index` (`childCount()` gives the end of the last).
    qreal offsetOfChild(int index) const;
    qreal extentOfChild(int index) const;
    // The child under a content offset or under a point of the viewport; -1 over the padding,
    // past the end, or over nothing.
    int childIndexAt(qreal contentOffset) const;
    int childIndexAtViewportPoint(const QPoint& point) const;

    // Moves at once to `offset`, clamped to [0, maxScrollOffset()] once the children down to it
    // are measured (in chunks too); stops an animation.
    void jumpTo(qreal offset);
    // Moves to `offset` over `durationMs` along `easing`, frame by frame on the clock; the target
    // is clamped at every frame, so it follows content that grows or shrinks meanwhile. A user
    // scroll or a jump stops it.
    void animateTo(qreal offset, int durationMs,
                   const QEasingCurve& easing = QEasingCurve(QEasingCurve::OutCubic));
    bool isAnimating() const;
    void stopAnimation();

    // The row built for child `index`, or null when it is not built (or is blank).
    QWidget* rowWidget(int index) const;

signals:
    // The offset moved: by the user (wheel, touchpad, scroll bar, keys) or by the program (a
    // jump, an animation frame, or the clamp after the content shrank).
    void scrollOffsetChanged(qreal offset, bool byUser);
    // The user acted on the scroll position (a wheel step, a key, a press or drag on the scroll
    // bar), before the offset moves; also when the list is already at the end it scrolls towards.
    void userScrollStarted();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row
    {
        int kind = 0;
        QWidget* widget = nullptr;
    };

    // Measures until the total passes `stopBeyond`, and at least through child `through`.
    void ensureExtents(qreal stopBeyond = std::numeric_limits<qreal>::infinity(),
                       int through = -1) const;
    // What a lookup needs measured: everything, or in chunks only through `offset` and a screen
    // beyond it.
    qreal measureBound(qreal offset) const;
    // Measures through child `index` (and a screen beyond it in chunks).
    void ensureChildMeasured(int index) const;
    void measureNextChunk();
    // Where the first child starts: below the leading widget and the top padding.
    int childrenTop() const;
    bool showsEmptyFill() const;
    int emptyFillExtent() const;
    void adoptDecoration(QPointer<QWidget>& slot, QWidget* widget);
    void placeDecorations();
    bool showScrollBarBeforeMeasuring();
    void relayout();
    void layOutRows();
    void syncScrollBar();
    void setOffset(qreal offset, bool byUser);
    void onAnimationFrame();
    void onFocusChanged(QWidget* old);

    QWidget* takeRow(int kind);
    void recycle(const Row& row);
    void recycleAll();
    void onUserScrollAction();

    Clock& m_clock;
    std::unique_ptr<ClockTimer> m_animationTimer;
    ExactExtentListSource* m_source = nullptr;
    QMargins m_padding;
    QPointer<QWidget> m_leading;
    QPointer<QWidget> m_emptyFill;
    // Measured with the extents, at the viewport's width.
    mutable int m_leadingExtent = 0;
    bool m_eager = false;
    bool m_inChunks = false;
    std::unique_ptr<ClockTimer> m_measureTimer;
    qreal m_offset = 0;

    // Extents measured at m_measuredWidth; cut back when the data changes, dropped when the
    // width does.
    mutable ExactExtentTable m_extents;
    mutable qreal m_measuredWidth = -1;

    std::map<int, Row> m_built;
    std::unordered_map<int, std::vector<QWidget*>> m_pools;
    bool m_rebindAll = false;
    // Built rows to bind again at the next layout, beside all of them when m_rebindAll holds.
    std::set<int> m_rebindChildren;

    struct Animation
    {
        qreal from = 0;
        qreal to = 0;
        qint64 startMs = 0;
        int durationMs = 0;
        QEasingCurve easing;
    };
    Animation m_animation;

    QMetaObject::Connection m_focusConnection;
    bool m_syncingScrollBar = false;
    bool m_inWheel = false;
    bool m_layingOut = false;
    bool m_layoutAgain = false;
};

} // namespace vellora
