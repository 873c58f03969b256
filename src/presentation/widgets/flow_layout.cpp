/*
 * Lays items out left to right and wraps them onto new rows when the next one would pass the right
 * edge. arrange() does the work twice over: with apply false it only measures, for heightForWidth,
 * and with apply true it sets each item's geometry, for setGeometry. The layout owns its items and
 * deletes them when it is destroyed. Row alignment and horizontal spacing invalidate the layout
 * only when they change.
 */
#include "presentation/widgets/flow_layout.h"

#include <QWidget>

namespace vellora {

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget* parent)
    : QLayout(parent)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // Items handed to addItem belong to the layout; takeAt gives ownership back to the caller.
    for (QLayoutItem* item : m_items)
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.push_back(item);
    invalidate();
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_items[size_t(index)] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = m_items[size_t(index)];
    m_items.erase(m_items.begin() + index);
    invalidate();
    return item;
}

int FlowLayout::heightForWidth(int width) const
{
    // Measures only: rows are formed for this width, and the returned height includes the margins.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // The largest single item, so that any one item fits on a row of its own.
    QSize size;
    for (const QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size.grownBy(margins);
}

QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // The preferred size puts every item on one row, with no wrapping.
        width += (width > 0 ? m_horizontalSpacing : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    return QSize(width, height).grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// An unchanged value must not invalidate: the owner sets it on every pass of its own layout,
// and a layout request per pass would keep the UI thread laying out for ever.
void FlowLayout::setRowAlignment(Qt::Alignment alignment)
{
    if (alignment == m_rowAlignment)
        return;
    m_rowAlignment = alignment;
    invalidate();
}

void FlowLayout::setHorizontalSpacing(int spacing)
{
    if (spacing == m_horizontalSpacing)
        return;
    m_horizontalSpacing = spacing;
    invalidate();
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    struct Placed
    {
        QLayoutItem* item;
        QSize size;
    };
    std::vector<Placed> row;
    int rowWidth = 0;
    int rowHeight = 0;
    int y = area.y();
    const auto placeRow = [&] {
        if (apply) {
            // Right or centre alignment shifts the whole row by the space it leaves free.
            const int free = area.width() - rowWidth;
            int x = area.x();
            if (m_rowAlignment & Qt::AlignRight)
                x += free;
            else if (m_rowAlignment & Qt::AlignHCenter)
                x += free / 2;
            for (const Placed& placed : row) {
                // With AlignVCenter shorter items are centred within the tallest item of their
                // row; otherwise each sits at the row's top.
                const int top = m_rowAlignment & Qt::AlignVCenter
                                    ? y + (rowHeight - placed.size.height()) / 2
                                    : y;
                placed.item->setGeometry(QRect(QPoint(x, top), placed.size));
                x += placed.size.width() + m_horizontalSpacing;
            }
        }
        row.clear();
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        QSize size = item->sizeHint();
        // An item wider than the area is shrunk to the area's width, so it still fits on a row
        // alone.
        size.setWidth(std::min(size.width(), std::max(area.width(), 0)));
        // Example: an area from x 0 to 99 with a row already 60 wide, spacing 8 and a 40-wide item
        // gives 0 + 60 + 8 + 40 = 108 > 100, so the item starts a new row.
        if (!row.empty() &&
            area.x() + rowWidth + m_horizontalSpacing + size.width() > area.right() + 1) {
            placeRow();
            y += rowHeight + m_verticalSpacing;
            rowWidth = 0;
            rowHeight = 0;
        }
        rowWidth += (row.empty() ? 0 : m_horizontalSpacing) + size.width();
        rowHeight = std::max(rowHeight, size.height());
        row.push_back({item, size});
    }
    // Places the last row, which no wrap has flushed.
    placeRow();
    const QMargins margins = contentsMargins();
    // y started at the top margin, so this is top margin + rows + bottom margin; an empty layout
    // gives just the two margins.
    return y + rowHeight - rect.y() + margins.bottom();
}

} // namespace vellora
