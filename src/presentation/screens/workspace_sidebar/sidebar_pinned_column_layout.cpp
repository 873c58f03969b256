/*
 * Lays out the pinned sidebar column in four fixed slots: header area, divider, body and footer.
 * sidebarPinnedColumnHeights splits the height using the header content's natural height and the
 * footer's hint, and setGeometry stacks header, divider and body from the top and pins the footer
 * to the bottom. The layout watches the header's content for layout requests so a changed height
 * reruns the split. takeAt leaves a null slot, and placement stops until all four are present
 * again.
 */
#include "sidebar_pinned_column_layout.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace vellora {

SidebarPinnedColumnHeights sidebarPinnedColumnHeights(int height, int headerNatural, int footer)
{
    const int divider = SidebarPinnedColumnLayout::dividerHeight;
    // Example: height 600, natural header 120, footer 40: the header gets 120 and the body 600 -
    // 120 - 1 - 40 = 439.
    if (height >= SidebarPinnedColumnLayout::compactBelowHeight)
        return {headerNatural, std::max(0, height - headerNatural - divider - footer)};
    // Example: height 301, footer 40: each share is (301 - 1 - 40) / 2 = 130; a header asking for
    // 200 gets 130, one asking for 80 gets 80.
    const int share = std::max(0, height - divider - footer) / 2;
    return {std::min(headerNatural, share), share};
}

SidebarPinnedColumnLayout::SidebarPinnedColumnLayout(QWidget* headerArea, QWidget* headerContent,
                                                     QWidget* divider, QWidget* body,
                                                     QLayout* footer, QWidget* parent)
    : QLayout(parent)
    , m_headerContent(headerContent)
{
    setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : {headerArea, divider, body})
        addChildWidget(widget);
    addChildLayout(footer);
    // The order matches the Slot enum, by which sizeHint, minimumSize and setGeometry index.
    m_items = {new QWidgetItem(headerArea), new QWidgetItem(divider), new QWidgetItem(body),
               footer};
    // The header area scrolls, so its own size does not follow its contents; watching the contents
    // catches their height changes.
    headerContent->installEventFilter(this);
}

bool SidebarPinnedColumnLayout::eventFilter(QObject* watched, QEvent* event)
{
    // Invalidating makes the parent widget lay out again, which measures the header's natural
    // height anew.
    if (watched == m_headerContent && event->type() == QEvent::LayoutRequest)
        invalidate();
    return QLayout::eventFilter(watched, event);
}

SidebarPinnedColumnLayout::~SidebarPinnedColumnLayout()
{
    for (QLayoutItem* item : m_items)
        delete item;
}

int SidebarPinnedColumnLayout::headerNaturalHeight(int width) const
{
    if (!m_headerContent)
        return 0;
    const int preferred = m_headerContent->hasHeightForWidth()
                              ? m_headerContent->heightForWidth(width)
                              : m_headerContent->sizeHint().height();
    // The height is never below the contents' minimum size hint.
    return std::max(preferred, m_headerContent->minimumSizeHint().height());
}

void SidebarPinnedColumnLayout::addItem(QLayoutItem* item)
{
    // The four places are fixed at construction.
    delete item;
}

int SidebarPinnedColumnLayout::count() const
{
    // Only non-null slots count, since takeAt leaves a null where it took an item.
    return int(std::ranges::count_if(m_items, [](const QLayoutItem* item) { return item; }));
}

QLayoutItem* SidebarPinnedColumnLayout::itemAt(int index) const
{
    int seen = 0;
    for (QLayoutItem* item : m_items) {
        // Indexes run over non-null slots only: after taking index 1 (the divider), index 1 is the
        // body.
        if (item && seen++ == index)
            return item;
    }
    return nullptr;
}

QLayoutItem* SidebarPinnedColumnLayout::takeAt(int index)
{
    QLayoutItem* item = itemAt(index);
    if (item)
        *std::ranges::find(m_items, item) = nullptr;
    return item;
}

QSize SidebarPinnedColumnLayout::sizeHint() const
{
    int height = dividerHeight;
    int width = 0;
    for (const QLayoutItem* item : m_items) {
        if (!item)
            continue;
        const QSize hint = item->sizeHint();
        width = std::max(width, hint.width());
        // The divider's own hint is skipped because the fixed dividerHeight was counted at the
        // start.
        height += item == m_items[dividerSlot] ? 0 : hint.height();
    }
    return {width, height};
}

QSize SidebarPinnedColumnLayout::minimumSize() const
{
    const QLayoutItem* footer = m_items[footerSlot];
    // Only the divider and the footer need room; the header and body may shrink to nothing.
    return {0, dividerHeight + (footer ? footer->minimumSize().height() : 0)};
}

void SidebarPinnedColumnLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // With a slot taken, the code below would dereference a null item.
    if (std::ranges::any_of(m_items, [](const QLayoutItem* item) { return !item; }))
        return;
    // The footer takes its hint but never more than the whole rect.
    const int footer = std::min(m_items[footerSlot]->sizeHint().height(), rect.height());
    const SidebarPinnedColumnHeights heights =
        sidebarPinnedColumnHeights(rect.height(), headerNaturalHeight(rect.width()), footer);
    int top = rect.top();
    const auto place = [&](Slot slot, int height) {
        m_items[slot]->setGeometry(QRect(rect.left(), top, rect.width(), height));
        top += height;
    };
    place(headerSlot, heights.header);
    place(dividerSlot, dividerHeight);
    place(bodySlot, heights.body);
    // bottom() + 1 is the rect's exclusive lower edge, so the footer ends flush with it whatever
    // the body used; any space between body and footer stays empty.
    top = rect.bottom() + 1 - footer;
    place(footerSlot, footer);
}

} // namespace vellora
