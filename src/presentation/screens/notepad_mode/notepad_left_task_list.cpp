/*
 * Feeds the left bar's rows to an exact-extent list view. set rebuilds a flat entry vector from
 * the project groups, the collapsed set and the search state; child index 0 is always the "New
 * task" row, so child i maps to entry i - 1. The view lays out through childCount, childKind and
 * childExtent, builds one widget per kind with createRow and fills recycled widgets with bindRow.
 * Entries point into m_groups and its records, so they stay valid until the next set. positionOf
 * builds its id lookup only when first asked after a set, and a process-wide counter records each
 * build.
 */
#include "presentation/screens/notepad_mode/notepad_left_task_list.h"

#include "application/services/workspace_quick_search_service.h"
#include "presentation/screens/notepad_mode/notepad_left_bar_views.h"
#include "presentation/screens/notepad_mode/notepad_task_search_views.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/widgets/app_icon.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

constexpr int newTaskRowHeight = 38;
// The extent adds a 5 px gap under the 38 px card.
constexpr int newTaskRowExtent = newTaskRowHeight + 5;

// The first row of the left bar.
class NotepadNewTaskRow final : public QWidget
{
public:
    NotepadNewTaskRow(const NotepadTaskBarLook& look, std::function<void()> onPressed,
                      QWidget* parent = nullptr)
        : QWidget(parent)
        , m_look(look)
        , m_onPressed(std::move(onPressed))
    {
        setObjectName(u"notepadLeftNewTaskButton"_s);
        setAccessibleName(u"New task"_s);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The icon and label drop to 38% when bindRow disables the row for a blocked list; the 10%
        // background stays the same.
        const QColor primary =
            notepadArgb(m_look.theme.colorScheme.primary, isEnabled() ? 1.0 : 0.38);
        painter.setPen(Qt::NoPen);
        painter.setBrush(notepadArgb(m_look.theme.colorScheme.primary, 0.10));
        const QRectF card(0, 0, width(), newTaskRowHeight);
        painter.drawRoundedRect(card, 9, 9);
        AppTextStyle style = m_look.theme.textTheme.labelLarge;
        style.weight = 600;
        const QFont font = appTextFont(QApplication::font(), style);
        const QString label = u"New task"_s;
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(label);
        // Centres the icon (17 px), the gap (8 px) and the label as one block; e.g. width 240 and
        // text 60 gives left = (240 - 85) / 2 = 77.5.
        const qreal left = (width() - 17 - 8 - textWidth) / 2;
        app_icon::paint(painter, QRectF(left, (newTaskRowHeight - 17) / 2.0, 17, 17), u"add",
                        primary);
        painter.setFont(font);
        painter.setPen(primary);
        painter.drawText(QRectF(left + 17 + 8, 0, textWidth + 1, newTaskRowHeight),
                         Qt::AlignVCenter | Qt::AlignLeft, label);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Presses count only inside the card, not in the 5 px gap below it.
        if (event->button() == Qt::LeftButton && m_onPressed &&
            QRectF(0, 0, width(), newTaskRowHeight).contains(event->position())) {
            m_onPressed();
        }
    }

private:
    const NotepadTaskBarLook& m_look;
    std::function<void()> m_onPressed;
};

// Counts the lookups positionOf has built in this process; positionIndexCount reads it.
quint64 s_positionIndexes = 0;

} // namespace

void NotepadLeftTaskList::set(std::vector<NotepadProjectTabGroup> groups,
                              const QSet<QString>& collapsed, std::optional<QString> activeId,
                              bool blocked, bool showPriority, const QSet<QString>& moving,
                              NotepadLeftSearchRows search)
{
    // All state is replaced at once, and the position lookup is dropped so positionOf rebuilds it
    // from the new entries.
    m_search = std::move(search);
    m_groups = std::move(groups);
    m_collapsed = collapsed;
    m_activeId = std::move(activeId);
    m_blocked = blocked;
    m_showPriority = showPriority;
    m_moving = moving;
    m_entries.clear();
    m_positions.reset();
    for (const NotepadProjectTabGroup& group : m_groups) {
        // A header entry is added even for a collapsed group, so only its tasks are hidden; &group
        // stays valid because m_groups is not touched until the next set.
        m_entries.push_back({NotepadLeftEntry::Kind::header, &group, nullptr});
        if (m_collapsed.contains(group.projectId))
            continue;
        for (const ConversationListOrderRecord* record : group.conversations)
            m_entries.push_back({NotepadLeftEntry::Kind::task, &group, record});
    }
    // Search rows always come after every group and task entry.
    if (m_search.active)
        appendSearchRows();
}

int NotepadLeftTaskList::positionOf(const QString& entryId) const
{
    // Example: entries [header A, task t1, header B] give A's name id at 1, t1's title id at 2 and
    // B's name id at 3; snippet and state entries get no id.
    if (!m_positions) {
        ++s_positionIndexes;
        QHash<QString, int>& positions = m_positions.emplace();
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            const NotepadLeftEntry& entry = m_entries[i];
            // Position 0 is "New task".
            const int position = static_cast<int>(i) + 1;
            if (entry.kind == NotepadLeftEntry::Kind::header)
                positions.insert(
                    WorkspaceQuickSearchService::notepadProjectNameEntryId(entry.group->projectId),
                    position);
            else if (entry.kind == NotepadLeftEntry::Kind::task)
                positions.insert(
                    WorkspaceQuickSearchService::notepadTaskTitleEntryId(entry.record->id),
                    position);
        }
    }
    // An id with no listed entry, such as a task in a collapsed group, gives -1.
    return m_positions->value(entryId, -1);
}

quint64 NotepadLeftTaskList::positionIndexCount()
{
    return s_positionIndexes;
}

QStringList NotepadLeftTaskList::taskIds() const
{
    QStringList ids;
    // Only task entries carry a record, so the ids come in list order.
    for (const NotepadLeftEntry& entry : m_entries) {
        if (entry.record)
            ids.append(entry.record->id);
    }
    return ids;
}

qreal NotepadLeftTaskList::childExtent(int index, qreal width) const
{
    namespace rows = notepad_search_rows;
    switch (childKind(index)) {
    case newTaskKind:
        return newTaskRowExtent;
    case headerKind:
        return NotepadVerticalProjectGroupHeader::extent;
    case snippetHeaderKind:
        return rows::headerExtent(m_look);
    case searchStateKind:
        return rows::stateExtent(m_look);
    case snippetKind:
        // A snippet's extent depends on the width; child index minus 1 gives the entry and its
        // snippet index.
        return rows::snippetExtent(m_look, m_search.snippets[m_entries[index - 1].snippetIndex],
                                   width);
    default:
        return NotepadVerticalTaskRow::extent;
    }
}

int NotepadLeftTaskList::childKind(int index) const
{
    // Index 0 is checked first, since it has no entry behind it.
    if (index == 0)
        return newTaskKind;
    switch (m_entries[index - 1].kind) {
    case NotepadLeftEntry::Kind::header:
        return headerKind;
    case NotepadLeftEntry::Kind::task:
        return taskKind;
    case NotepadLeftEntry::Kind::snippetHeader:
        return snippetHeaderKind;
    case NotepadLeftEntry::Kind::snippet:
        return snippetKind;
    case NotepadLeftEntry::Kind::searchState:
        return searchStateKind;
    }
    // Used only for a value outside the enum.
    return taskKind;
}

std::unique_ptr<QWidget> NotepadLeftTaskList::createRow(int kind)
{
    switch (kind) {
    case newTaskKind:
        // onCreateTask is checked at press time, so it may be set or changed after the row is
        // built.
        return std::make_unique<NotepadNewTaskRow>(m_look, [this] {
            if (onCreateTask)
                onCreateTask();
        });
    case headerKind:
        return std::make_unique<NotepadVerticalProjectGroupHeader>(m_look, m_host);
    case snippetHeaderKind:
        return std::make_unique<NotepadSearchResultsHeader>(m_look);
    case snippetKind:
        return std::make_unique<NotepadSnippetSearchResultRow>(m_look);
    case searchStateKind:
        return std::make_unique<NotepadSearchStateRow>(m_look);
    default:
        // The row stands in a hover hint that shows its title whole when it is cut.
        return std::make_unique<OverflowAwareTextHoverHint>(
            new NotepadVerticalTaskRow(m_look, m_host), m_look.clock);
    }
}

void NotepadLeftTaskList::bindRow(QWidget& row, int index)
{
    if (index == 0) {
        // The "New task" row only follows the blocked flag; it has no entry to bind.
        row.setEnabled(!m_blocked);
        row.update();
        return;
    }
    const NotepadLeftEntry& entry = m_entries[index - 1];
    switch (entry.kind) {
    case NotepadLeftEntry::Kind::snippetHeader:
        // The header shows how many snippet hits there are.
        static_cast<NotepadSearchResultsHeader&>(row).setCount(
            static_cast<int>(m_search.snippets.size()));
        return;
    case NotepadLeftEntry::Kind::searchState:
        bindStateRow(static_cast<NotepadSearchStateRow&>(row));
        return;
    case NotepadLeftEntry::Kind::snippet: {
        const SnippetSearchResult& hit = m_search.snippets[entry.snippetIndex];
        std::function<void()> insert;
        // Without permission to insert or without a handler, the row gets an empty function; the
        // id is captured by value so a later set cannot change it.
        if (m_search.canInsert && onInsertSnippet)
            insert = [this, id = hit.snippetId] {
                onInsertSnippet(id);
            };
        static_cast<NotepadSnippetSearchResultRow&>(row).setHit(hit, std::move(insert));
        return;
    }
    default:
        break;
    }
    const NotepadProjectTabGroup& group = *entry.group;
    // colorOf must be set before rows are bound; headers and tasks of one group get the same
    // colour.
    const quint32 color = colorOf(group.projectId);
    if (entry.kind == NotepadLeftEntry::Kind::header) {
        static_cast<NotepadVerticalProjectGroupHeader&>(row).setInputs(
            group, color, m_collapsed.contains(group.projectId),
            [this, id = group.projectId] { onToggleGroup(id); });
        return;
    }
    const ConversationListOrderRecord& record = *entry.record;
    NotepadVerticalTaskRow::Inputs inputs;
    inputs.record = record;
    inputs.color = color;
    inputs.groupLabel = group.projectName;
    inputs.showPriority = m_showPriority;
    // An empty activeId never equals a record id, so no row is active.
    inputs.isActive = m_activeId == record.id;
    // A task already being moved cannot be dragged again, and nothing can be dragged while
    // blocked.
    inputs.canDrag = !m_blocked && !m_moving.contains(record.id);
    // In a blocked list, actions stay default-constructed, so the row's select and menu handlers
    // do nothing.
    if (!m_blocked)
        inputs.actions = actionsFor(record);
    auto* task = row.findChild<NotepadVerticalTaskRow*>(QString(), Qt::FindDirectChildrenOnly);
    task->setInputs(std::move(inputs));
    // The hover hint is configured after setInputs because it measures the new title and pin
    // state.
    static_cast<OverflowAwareTextHoverHint&>(row).setConfiguration(task->hoverHint());
}

void NotepadLeftTaskList::appendSearchRows()
{
    // Snippet hits are listed only once the search has finished without error.
    const bool settled = !m_search.running && !m_search.error;
    if (settled && !m_search.snippets.isEmpty()) {
        m_entries.push_back({NotepadLeftEntry::Kind::snippetHeader});
        for (int i = 0; i < m_search.snippets.size(); ++i)
            m_entries.push_back({NotepadLeftEntry::Kind::snippet, nullptr, nullptr, i});
    }
    // "No results" needs results to be available with no groups and no snippets left, so an idle
    // or unfinished search never shows it.
    const bool empty =
        settled && m_search.resultsAvailable && m_groups.empty() && m_search.snippets.isEmpty();
    if (m_search.running || m_search.error || empty)
        m_entries.push_back({NotepadLeftEntry::Kind::searchState});
}

void NotepadLeftTaskList::bindStateRow(NotepadSearchStateRow& row) const
{
    // A running search outranks an error, and an error outranks the empty text.
    if (m_search.running)
        row.setState(NotepadSearchStateRow::searchingText, false);
    else if (m_search.error)
        row.setState(*m_search.error, true);
    else
        row.setState(NotepadSearchStateRow::emptyText, false);
}

} // namespace vellora
