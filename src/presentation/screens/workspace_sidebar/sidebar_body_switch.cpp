/*
 * Places the sidebar's header, divider, bodies and footer in one of two layouts and switches which
 * body shows. Pinned, the header sits above a stack of the blank, list, empty-message and results
 * bodies. Unpinned, the header and divider ride as the leading widget of whichever list is shown,
 * and the blank and empty message become that list's empty fill. show() is the only switch, and it
 * tells the layouts apart by whether m_stack was made.
 */
#include "presentation/screens/workspace_sidebar/sidebar_body_switch.h"

#include "presentation/screens/workspace_search/sidebar_search_results_view.h"
#include "presentation/screens/workspace_sidebar/sidebar_conversation_list_view.h"
#include "presentation/screens/workspace_sidebar/sidebar_empty_message.h"
#include "presentation/screens/workspace_sidebar/sidebar_pinned_column_layout.h"
#include "presentation/screens/workspace_sidebar/workspace_sidebar.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vellora {

SidebarBodySwitch::SidebarBodySwitch(Parts parts, bool pinnedHeader, QWidget& column,
                                     QLayout& footer)
    : m_parts(parts)
{
    // The layout is chosen once, at construction.
    if (pinnedHeader)
        layOutPinned(column, footer);
    else
        layOutUnpinned(column, footer);
}

void SidebarBodySwitch::layOutPinned(QWidget& column, QLayout& footer)
{
    // Made only here, so show() takes a non-null stack to mean the pinned layout.
    m_stack = new QStackedWidget(&column);
    for (QWidget* body :
         {m_parts.blank, static_cast<QWidget*>(m_parts.list),
          static_cast<QWidget*>(m_parts.emptyMessage), static_cast<QWidget*>(m_parts.results)})
        m_stack->addWidget(body);
    // Scrolls only when a short sidebar leaves the header less than it asks for.
    auto* headerArea = new QScrollArea(&column);
    headerArea->setFrameShape(QFrame::NoFrame);
    headerArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    headerArea->setWidgetResizable(true);
    headerArea->setWidget(m_parts.headerBlock);
    // The panel shows through.
    headerArea->viewport()->setAutoFillBackground(false);
    m_parts.headerBlock->setAutoFillBackground(false);
    new SidebarPinnedColumnLayout(headerArea, m_parts.headerBlock, m_parts.divider, m_stack,
                                  &footer, &column);
}

void SidebarBodySwitch::layOutUnpinned(QWidget& column, QLayout& footer)
{
    // The header block and the divider lead the list's rows, driven by its scroll offset.
    auto* leading = new QWidget(&column);
    auto* leadingLayout = new QVBoxLayout(leading);
    leadingLayout->setContentsMargins(0, 0, 0, 0);
    leadingLayout->setSpacing(0);
    leadingLayout->addWidget(m_parts.headerBlock);
    leadingLayout->addWidget(m_parts.divider);
    m_unpinnedLeading = leading;
    ExactExtentListView& list = m_parts.list->list();
    list.setObjectName(WorkspaceSidebar::unpinnedScrollViewKey);
    list.setLeadingWidget(leading);
    // Shown as the list's empty fill, under the header, when there is no list.
    for (QWidget* body : {m_parts.blank, static_cast<QWidget*>(m_parts.emptyMessage)}) {
        // Reparented into the list's viewport so the list can show them beneath its leading
        // header.
        body->setParent(list.viewport());
        body->hide();
    }
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_parts.list, 1);
    // The list and the results share the stretch, but show() keeps only one of them visible at a
    // time.
    layout->addWidget(m_parts.results, 1);
    layout->addLayout(&footer);
}

void SidebarBodySwitch::moveUnpinnedHeaderTo(ExactExtentListView& list)
{
    ExactExtentListView& other =
        &list == &m_parts.list->list() ? m_parts.results->list() : m_parts.list->list();
    // If the leading widget's parent is already this list's viewport, it counts as attached, so
    // repeated shows do nothing.
    if (m_unpinnedLeading->parentWidget() == list.viewport())
        return;
    // Detached from the other list first, so only one list holds it as its leading widget.
    other.setLeadingWidget(nullptr);
    list.setLeadingWidget(m_unpinnedLeading);
}

void SidebarBodySwitch::show(Shown shown)
{
    m_shown = shown;
    // Only the task list syncs on a pull.
    m_parts.list->setPullToSyncEnabled(shown == Shown::list);
    // Blank maps to no body in shownBody, so the blank widget stands in.
    QWidget* body = shownBody() ? shownBody() : m_parts.blank;
    if (m_stack) {
        m_stack->setCurrentWidget(body);
        return;
    }
    // Unpinned: the header scrolls with whichever list is shown.
    const bool results = shown == Shown::results;
    moveUnpinnedHeaderTo(results ? m_parts.results->list() : m_parts.list->list());
    m_parts.results->setVisible(results);
    m_parts.list->setVisible(!results);
    if (!results)
        m_parts.list->list().setEmptyFill(shown == Shown::list ? nullptr : body);
}

QWidget* SidebarBodySwitch::shownBody() const
{
    switch (m_shown) {
    case Shown::list:
        return m_parts.list;
    case Shown::empty:
        return m_parts.emptyMessage;
    case Shown::results:
        return m_parts.results;
    case Shown::blank:
        break;
    }
    return nullptr;
}

} // namespace vellora
