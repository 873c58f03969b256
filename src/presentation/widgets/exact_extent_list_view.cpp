#include "presentation/widgets/exact_extent_list_view.h"

#include "core/utils/clock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace vellora {

namespace {

// One wheel notch moves three of these.
constexpr int scrollStepPx = 20;
// Rows kept per kind for reuse; more (after an eager spell) are let go.
constexpr size_t maxPooledRowsPerKind = 64;
// Content offsets come back through sums with the padding; a hit test forgives their rounding.
constexpr qreal hitTolerance = 1e-6;
// A layout that shows or hides the scroll bar changes the width and lays out again; widths only
// ever settle, but a source whose heights do not shrink with width could flip for ever.
constexpr int maxLayoutPasses = 4;

bool isInside(const QWidget* widget, const QWidget* row)
{
    return widget && (widget == row || row->isAncestorOf(widget));
}

// The height `widget` asks for at `width`, never below its minimum.
int heightAtWidth(const QWidget& widget, int width)
{
    const int preferred =
        widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
    return std::max({preferred, widget.minimumSizeHint().height(), widget.minimumHeight(), 0});
}

} // namespace

ExactExtentListView::ExactExtentListView(Clock& clock, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_clock(clock)
    , m_animationTimer(clock.createTimer(this, [this] { onAnimationFrame(); }))
    , m_measureTimer(clock.createTimer(this, [this] { measureNextChunk(); }))
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(scrollStepPx);
    connect(bar, &QAbstractSlider::actionTriggered, this, &ExactExtentListView::onUserScrollAction);
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this,
                                [this](QWidget* old, QWidget*) { onFocusChanged(old); });
}

ExactExtentListView::~ExactExtentListView()
{
    // The rows go with the viewport after this destructor: focus leaving them then must not
    // reach a half-destroyed list.
    disconnect(m_focusConnection);
}

void ExactExtentListView::setSource(ExactExtentListSource* source)
{
    if (source == m_source)
        return;
    // Kinds belong to a source: no row of the old one is reused.
    recycleAll();
    for (auto& [kind, pool] : m_pools) {
        for (QWidget* row : pool)
            row->deleteLater();
    }
    m_pools.clear();
    m_source = source;
    childrenChanged();
}

void ExactExtentListView::setPadding(const QMargins& padding)
{
    if (padding == m_padding)
        return;
    m_padding = padding;
    relayout();
}

void ExactExtentListView::setLeadingWidget(QWidget* widget)
{
    if (widget == m_leading)
        return;
    adoptDecoration(m_leading, widget);
    relayout();
}

qreal ExactExtentListView::leadingExtent() const
{
    ensureExtents(measureBound(-1));
    return m_leadingExtent;
}

void ExactExtentListView::setEmptyFill(QWidget* widget)
{
    if (widget == m_emptyFill)
        return;
    adoptDecoration(m_emptyFill, widget);
    relayout();
}

void ExactExtentListView::adoptDecoration(QPointer<QWidget>& slot, QWidget* widget)
{
    if (slot) {
        slot->removeEventFilter(this);
        slot->hide();
    }
    slot = widget;
    if (!widget)
        return;
    // Hidden until the next layout places it.
    widget->setParent(viewport());
    widget->hide();
    widget->installEventFilter(this);
}

bool ExactExtentListView::eventFilter(QObject* watched, QEvent* event)
{
    // A header or message whose contents changed size asks for a new height.
    if (event->type() == QEvent::LayoutRequest && watched->isWidgetType() &&
        (watched == m_leading || watched == m_emptyFill))
        relayout();
    return QAbstractScrollArea::eventFilter(watched, event);
}

void ExactExtentListView::setEager(bool eager)
{
    if (eager == m_eager)
        return;
    m_eager = eager;
    relayout();
}

void ExactExtentListView::setMeasuredInChunks(bool inChunks)
{
    if (inChunks == m_inChunks)
        return;
    m_inChunks = inChunks;
    if (!inChunks)
        m_measureTimer->stop();
    relayout();
}

void ExactExtentListView::childrenChanged(int firstChanged)
{
    m_extents.truncate(firstChanged);
    m_rebindAll = true;
    relayout();
}

void ExactExtentListView::childChanged(int index)
{
    m_extents.truncate(index);
    m_rebindChildren.insert(index);
    relayout();
}

qreal ExactExtentListView::crossAxisExtent() const
{
    return std::max(0, viewport()->width() - m_padding.left() - m_padding.right());
}

qreal ExactExtentListView::totalExtent() const
{
    ensureExtents();
    return m_extents.total();
}

qreal ExactExtentListView::maxScrollOffset() const
{
    // In chunks the range covers what is measured; it grows chunk by chunk.
    ensureExtents(measureBound(-1));
    const qreal content = showsEmptyFill() ? m_leadingExtent + emptyFillExtent()
                                           : childrenTop() + m_extents.total() + m_padding.bottom();
    return std::max<qreal>(0, content - viewport()->height());
}

qreal ExactExtentListView::offsetOfChild(int index) const
{
    ensureChildMeasured(index);
    Q_ASSERT(index >= 0 && index <= m_extents.count());
    const qreal start = index < m_extents.count() ? m_extents.start(index) : m_extents.total();
    return childrenTop() + start;
}

qreal ExactExtentListView::extentOfChild(int index) const
{
    ensureChildMeasured(index);
    Q_ASSERT(index >= 0 && index < m_extents.count());
    return m_extents.extent(index);
}

int ExactExtentListView::childIndexAt(qreal contentOffset) const
{
    ensureExtents(measureBound(contentOffset - childrenTop()));
    return m_extents.indexAt(contentOffset - childrenTop() + hitTolerance);
}

int ExactExtentListView::childIndexAtViewportPoint(const QPoint& point) const
{
    ensureExtents(measureBound(point.y() + qRound(m_offset) - childrenTop()));
    return m_extents.indexAtPixel(point.y() + qRound(m_offset) - childrenTop());
}

void ExactExtentListView::jumpTo(qreal offset)
{
    stopAnimation();
    // In chunks the range ends where the measuring has reached: a target beyond it would be cut
    // short, so the children down to it (and a screen below) are measured first.
    ensureExtents(measureBound(offset - childrenTop()));
    setOffset(offset, false);
}

void ExactExtentListView::animateTo(qreal offset, int durationMs, const QEasingCurve& easing)
{
    if (durationMs <= 0) {
        jumpTo(offset);
        return;
    }
    m_animation = Animation{m_offset, offset, m_clock.nowMs(), durationMs, easing};
    m_animationTimer->start(frameIntervalMs);
}

bool ExactExtentListView::isAnimating() const
{
    return m_animationTimer->isActive();
}

void ExactExtentListView::stopAnimation()
{
    m_animationTimer->stop();
}

QWidget* ExactExtentListView::rowWidget(int index) const
{
    const auto found = m_built.find(index);
    return found == m_built.end() ? nullptr : found->second.widget;
}

void ExactExtentListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void ExactExtentListView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    relayout();
}

void ExactExtentListView::scrollContentsBy(int, int)
{
    // Our own updates of the scroll bar arrive here too; only the user's moves are news.
    if (m_syncingScrollBar)
        return;
    setOffset(verticalScrollBar()->value(), true);
}

void ExactExtentListView::keyPressEvent(QKeyEvent* event)
{
    // Only plain keys scroll: a chord (Ctrl+Alt+Up moves through the tasks) belongs to the
    // views around the list, which hear it once the list has left it.
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Home:
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        return;
    case Qt::Key_End:
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

bool ExactExtentListView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return QAbstractScrollArea::viewportEvent(event);
    // A wheel turned at the end moves nothing, yet the user has taken over.
    onUserScrollAction();
    const QScopedValueRollback inWheel(m_inWheel, true);
    return QAbstractScrollArea::viewportEvent(event);
}

void ExactExtentListView::ensureExtents(qreal stopBeyond, int through) const
{
    m_leadingExtent = m_leading ? heightAtWidth(*m_leading, viewport()->width()) : 0;
    const qreal width = crossAxisExtent();
    if (width != m_measuredWidth) {
        m_extents.truncate(0);
        m_measuredWidth = width;
    }
    const int count = m_source ? m_source->childCount() : 0;
    m_extents.truncate(count);
    const auto extentOf = [&](int index) {
        return m_source->childExtent(index, width);
    };
    if (through >= m_extents.count())
        m_extents.fill(std::min(through + 1, count), extentOf);
    m_extents.fill(count, extentOf, stopBeyond);
}

qreal ExactExtentListView::measureBound(qreal offset) const
{
    if (!m_inChunks)
        return std::numeric_limits<qreal>::infinity();
    return offset < 0 ? offset : offset + std::max(viewport()->height(), 1);
}

void ExactExtentListView::ensureChildMeasured(int index) const
{
    if (!m_inChunks) {
        ensureExtents();
        return;
    }
    ensureExtents(-1, index);
    if (index < m_extents.count())
        ensureExtents(measureBound(m_extents.end(index)));
}

void ExactExtentListView::measureNextChunk()
{
    if (!m_inChunks || !m_source || !isVisible())
        return;
    ensureExtents(-1, m_extents.count() + measureChunk - 1);
    // Only the range grows: the rows in view were measured before.
    syncScrollBar();
    if (m_extents.count() < m_source->childCount())
        m_measureTimer->start(0);
}

int ExactExtentListView::childrenTop() const
{
    return m_leadingExtent + m_padding.top();
}

bool ExactExtentListView::showsEmptyFill() const
{
    return m_emptyFill && (!m_source || m_source->childCount() == 0);
}

int ExactExtentListView::emptyFillExtent() const
{
    const QWidget* viewportWidget = viewport();
    return std::max(heightAtWidth(*m_emptyFill, viewportWidget->width()),
                    viewportWidget->height() - m_leadingExtent);
}

bool ExactExtentListView::showScrollBarBeforeMeasuring()
{
    // Measuring a long list at a width that the scroll bar then takes away would measure it all
    // twice: measure only until the content overflows, and show the bar first.
    QScrollBar* bar = verticalScrollBar();
    if (verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded || bar->maximum() > 0)
        return false;
    const qreal height = viewport()->height();
    ensureExtents(height);
    const bool overflows =
        showsEmptyFill()
            ? m_leadingExtent + heightAtWidth(*m_emptyFill, viewport()->width()) > height
            : childrenTop() + m_extents.total() + m_padding.bottom() > height;
    if (!overflows)
        return false;
    const qreal widthBefore = crossAxisExtent();
    const QScopedValueRollback syncing(m_syncingScrollBar, true);
    bar->setRange(0, 1);
    // The area places its scroll bars after a change of range only later; setting the margins
    // places them now.
    setViewportMargins(viewportMargins());
    // The viewport narrowed, unless the bar lies above it.
    return m_layoutAgain || crossAxisExtent() != widthBefore;
}

void ExactExtentListView::relayout()
{
    if (m_layingOut) {
        m_layoutAgain = true;
        return;
    }
    // Hidden, the viewport has no final width yet: measure once it is shown.
    if (!isVisible())
        return;
    const qreal offsetBefore = m_offset;
    {
        const QScopedValueRollback layingOut(m_layingOut, true);
        // Each pass starts over when the scroll bar came or went and so changed the width; the
        // last one places the rows whatever happens.
        for (int pass = 1;; ++pass) {
            m_layoutAgain = false;
            const bool last = pass == maxLayoutPasses;
            if (!last && showScrollBarBeforeMeasuring())
                continue;
            ensureExtents(measureBound(m_offset + viewport()->height() - childrenTop()));
            m_offset = std::clamp<qreal>(m_offset, 0, maxScrollOffset());
            syncScrollBar();
            if (m_layoutAgain && !last)
                continue;
            layOutRows();
            if (!m_layoutAgain || last)
                break;
        }
    }
    if (m_inChunks && m_source && m_extents.count() < m_source->childCount() &&
        !m_measureTimer->isActive())
        m_measureTimer->start(0);
    if (m_offset != offsetBefore)
        emit scrollOffsetChanged(m_offset, false);
}

void ExactExtentListView::syncScrollBar()
{
    const QScopedValueRollback syncing(m_syncingScrollBar, true);
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, int(std::ceil(maxScrollOffset())));
    bar->setPageStep(std::max(viewport()->height(), 1));
    bar->setValue(qRound(m_offset));
}

void ExactExtentListView::layOutRows()
{
    const int count = m_extents.count();
    const auto [first, last] =
        m_eager ? std::pair(0, count)
                : m_extents.overlapping(qRound(m_offset) - childrenTop(),
                                        qRound(m_offset) - childrenTop() + viewport()->height());
    const QWidget* focus = QApplication::focusWidget();

    std::map<int, Row> built;
    std::vector<int> toBind;
    for (const auto& [index, row] : m_built) {
        const bool wanted = (index >= first && index < last) || isInside(focus, row.widget);
        if (wanted && index < count && m_source->childKind(index) == row.kind) {
            built.emplace(index, row);
            if (m_rebindAll || m_rebindChildren.contains(index))
                toBind.push_back(index);
        } else {
            recycle(row);
        }
    }
    m_rebindAll = false;
    m_rebindChildren.clear();
    for (int index = first; index < last; ++index) {
        if (built.contains(index))
            continue;
        // A lazy list builds nothing that covers no pixel.
        if (!m_eager && qRound(m_extents.start(index)) == qRound(m_extents.end(index)))
            continue;
        const int kind = m_source->childKind(index);
        if (kind == ExactExtentListSource::blankKind)
            continue;
        if (QWidget* widget = takeRow(kind)) {
            built.emplace(index, Row{kind, widget});
            toBind.push_back(index);
        }
    }
    m_built = std::move(built);

    const int scrolled = qRound(m_offset) - childrenTop();
    const int width = int(crossAxisExtent());
    for (const auto& [index, row] : m_built) {
        const int top = qRound(m_extents.start(index));
        const int bottom = qRound(m_extents.end(index));
        row.widget->setGeometry(m_padding.left(), top - scrolled, width, bottom - top);
    }
    // Bound once placed, so a row binds at its final size.
    for (const int index : toBind)
        m_source->bindRow(*m_built.at(index).widget, index);
    for (const auto& [index, row] : m_built)
        row.widget->show();
    placeDecorations();
}

void ExactExtentListView::placeDecorations()
{
    const int scrolled = qRound(m_offset);
    const int width = viewport()->width();
    if (m_leading) {
        m_leading->setGeometry(0, -scrolled, width, m_leadingExtent);
        m_leading->show();
    }
    if (!m_emptyFill)
        return;
    if (showsEmptyFill()) {
        m_emptyFill->setGeometry(0, m_leadingExtent - scrolled, width, emptyFillExtent());
        m_emptyFill->show();
    } else {
        m_emptyFill->hide();
    }
}

void ExactExtentListView::setOffset(qreal offset, bool byUser)
{
    const qreal clamped = std::clamp<qreal>(offset, 0, maxScrollOffset());
    if (clamped == m_offset)
        return;
    m_offset = clamped;
    relayout();
    emit scrollOffsetChanged(m_offset, byUser);
}

void ExactExtentListView::onAnimationFrame()
{
    const qint64 elapsed = m_clock.nowMs() - m_animation.startMs;
    const qreal target = std::clamp<qreal>(m_animation.to, 0, maxScrollOffset());
    if (elapsed >= m_animation.durationMs) {
        setOffset(target, false);
        return;
    }
    const qreal progress =
        m_animation.easing.valueForProgress(qreal(elapsed) / m_animation.durationMs);
    // The last frame lands on the end exactly, so the animation never stops short of it.
    m_animationTimer->start(std::min<qint64>(frameIntervalMs, m_animation.durationMs - elapsed));
    setOffset(m_animation.from + (target - m_animation.from) * progress, false);
}

void ExactExtentListView::onFocusChanged(QWidget* old)
{
    // A row kept only because it held the focus may go now.
    for (const auto& [index, row] : m_built) {
        if (isInside(old, row.widget)) {
            relayout();
            return;
        }
    }
}

void ExactExtentListView::onUserScrollAction()
{
    if (m_inWheel)
        return;
    stopAnimation();
    emit userScrollStarted();
}

QWidget* ExactExtentListView::takeRow(int kind)
{
    std::vector<QWidget*>& pool = m_pools[kind];
    if (!pool.empty()) {
        QWidget* row = pool.back();
        pool.pop_back();
        return row;
    }
    std::unique_ptr<QWidget> row = m_source->createRow(kind);
    if (!row)
        return nullptr;
    row->setParent(viewport());
    return row.release();
}

void ExactExtentListView::recycle(const Row& row)
{
    row.widget->hide();
    std::vector<QWidget*>& pool = m_pools[row.kind];
    if (pool.size() < maxPooledRowsPerKind)
        pool.push_back(row.widget);
    else
        row.widget->deleteLater();
}

void ExactExtentListView::recycleAll()
{
    // Hiding a row that holds the focus moves the focus, which lays the list out again: the rows
    // leave the list before any of them is hidden.
    const std::map<int, Row> built = std::exchange(m_built, {});
    for (const auto& [index, row] : built)
        recycle(row);
}

} // namespace vellora

#include "moc_exact_extent_list_view.cpp"
