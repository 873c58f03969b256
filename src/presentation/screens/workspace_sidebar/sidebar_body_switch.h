#pragma once

class QLayout;
class QStackedWidget;
class QWidget;

namespace vellora {

class ExactExtentListView;
class SidebarConversationListView;
class SidebarEmptyMessage;
class SidebarSearchResultsView;

// Lays the sidebar's column out and shows one body under its header: the task list, its
// empty-state message, the full-text search's results, or nothing. Pinned, the header stays
// above a stack of the bodies; unpinned, the header and its divider lead whichever list is shown
// and scroll away with it, and the message or the blank body fills the empty list under them.
class SidebarBodySwitch final
{
public:
    enum class Shown
    {
        blank,
        list,
        empty,
        results,
    };

    // The widgets of the column; all live in `column`, which outlives the switch.
    struct Parts
    {
        QWidget* headerBlock = nullptr;
        QWidget* divider = nullptr;
        QWidget* blank = nullptr;
        SidebarConversationListView* list = nullptr;
        SidebarEmptyMessage* emptyMessage = nullptr;
        SidebarSearchResultsView* results = nullptr;
    };

    // Lays `column` out with `footer` below the body.
    SidebarBodySwitch(Parts parts, bool pinnedHeader, QWidget& column, QLayout& footer);

    void show(Shown shown);
    Shown shown() const { return m_shown; }
    // The shown body: the list, the empty-state message, the results, or nothing.
    QWidget* shownBody() const;

private:
    void layOutPinned(QWidget& column, QLayout& footer);
    void layOutUnpinned(QWidget& column, QLayout& footer);
    // Moves the unpinned header onto the list that is shown.
    void moveUnpinnedHeaderTo(ExactExtentListView& list);

    Parts m_parts;
    Shown m_shown = Shown::blank;
    // Holds the body under a pinned header; none when the header scrolls with the list, whose
    // empty fill then shows the message or the blank body.
    QStackedWidget* m_stack = nullptr;
    // The unpinned form's header and divider, on whichever list is shown.
    QWidget* m_unpinnedLeading = nullptr;
};

} // namespace vellora
