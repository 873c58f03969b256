#pragma once

#include "domain/models/search_results.h"
#include "presentation/notepad/notepad_task_projection.h"
#include "presentation/screens/notepad_mode/notepad_task_bar_views.h"
#include "presentation/widgets/exact_extent_list_view.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vellora {

class NotepadSearchStateRow;

struct NotepadLeftEntry
{
    enum class Kind
    {
        header,
        task,
        snippetHeader,
        snippet,
        searchState,
    };
    Kind kind;
    const NotepadProjectTabGroup* group = nullptr;
    const ConversationListOrderRecord* record = nullptr;
    int snippetIndex = -1;
};

// What a search adds below the task groups of the left bar.
struct NotepadLeftSearchRows
{
    bool active = false;
    bool running = false;
    std::optional<QString> error;
    bool resultsAvailable = false;
    QList<SnippetSearchResult> snippets;
    bool canInsert = false;
};

// The rows of the left bar: "New task", then each project's header followed by its tasks unless
// it is collapsed. Every row has its exact height, so only the rows in view are built.
class NotepadLeftTaskList final : public ExactExtentListSource
{
public:
    enum Kind
    {
        newTaskKind,
        headerKind,
        taskKind,
        snippetHeaderKind,
        snippetKind,
        searchStateKind,
    };

    // `host` takes the drags of the headers and rows; both outlive the list.
    NotepadLeftTaskList(NotepadTaskDragHost& host, const NotepadTaskBarLook& look)
        : m_host(host)
        , m_look(look)
    {}

    std::function<NotepadTaskActions(const ConversationListOrderRecord&)> actionsFor;
    std::function<quint32(const QString&)> colorOf;
    std::function<void()> onCreateTask;
    std::function<void(const QString&)> onToggleGroup;
    std::function<void(const QString&)> onInsertSnippet;

    void set(std::vector<NotepadProjectTabGroup> groups, const QSet<QString>& collapsed,
             std::optional<QString> activeId, bool blocked, bool showPriority,
             const QSet<QString>& moving, NotepadLeftSearchRows search = {});

    // The list position of a find entry (position 0 is "New task"), -1 when it is not listed.
    int positionOf(const QString& entryId) const;
    // Indexes of the entries' find ids made in this process, for tests that count a change's work.
    static quint64 positionIndexCount();
    QStringList taskIds() const;

    int childCount() const override { return static_cast<int>(m_entries.size()) + 1; }
    qreal childExtent(int index, qreal width) const override;
    int childKind(int index) const override;
    std::unique_ptr<QWidget> createRow(int kind) override;
    void bindRow(QWidget& row, int index) override;

private:
    // After the task groups: the snippet hits under their header, then the search's state.
    void appendSearchRows();
    void bindStateRow(NotepadSearchStateRow& row) const;

    NotepadTaskDragHost& m_host;
    const NotepadTaskBarLook& m_look;
    NotepadLeftSearchRows m_search;
    std::vector<NotepadProjectTabGroup> m_groups;
    std::vector<NotepadLeftEntry> m_entries;
    // The find ids' positions, made when first asked for (to reveal an entry), not at each
    // change of the list: an id per listed task.
    mutable std::optional<QHash<QString, int>> m_positions;
    QSet<QString> m_collapsed;
    std::optional<QString> m_activeId;
    bool m_blocked = false;
    bool m_showPriority = false;
    QSet<QString> m_moving;
};

} // namespace vellora
