#pragma once

#include "core/status_color_palette.h"
#include "presentation/screens/workspace_sidebar/conversation_list_extent_resolver.h"
#include "presentation/screens/workspace_sidebar/conversation_tile.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/exact_extent_list_view.h"
#include "presentation/widgets/pull_to_sync.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vellora {

class Clock;
class ConversationTileTicker;

// How the list's tiles show their tasks; set with the entries at every build of the list.
struct SidebarConversationListBinding
{
    QHash<QString, QString> projectNamesById;
    std::optional<QString> selectedConversationId;
    bool showDescriptions = false;
    // No project filter: tiles name their project.
    bool showProjectBadge = false;
    ConversationTileLayoutMetrics metrics;
    AppThemeData theme;
    StatusColorPalette statusColors = StatusColorPalette::defaults();
    // The find bar's matches in a task's title and preview; none: no matches.
    std::function<QList<TextMatchHighlight>(const QString& entryId)> highlights;
    ConversationSummaryWatchFactory watchSummary;

    // What the tile of `record` shows; also what its extent is measured from.
    ConversationTileInputs tileInputsFor(const ConversationListOrderRecord& record) const;
};

// Tile extents without find-in-view matches, kept from one build of the list to the next while
// the tiles' look stays the same: a rebuild of a long list then measures only new titles.
class SidebarTileExtentCache
{
public:
    using Records = std::vector<ConversationListOrderRecord>;

    // Starts a build with `binding`'s look; another look forgets every extent.
    void prepare(const SidebarConversationListBinding& binding);
    // The task list the builds' records point into. Its tasks' extents are kept by position too,
    // so that every build from the same list (a filter or grouping change) finds each tile's
    // extent without hashing its id; another list takes each task's extent by id once.
    void followRecords(std::shared_ptr<const Records> records);
    // The extent of the tile of `record` as `binding` shows it, `width` wide.
    qreal extentFor(const SidebarConversationListBinding& binding,
                    const ConversationListOrderRecord& record, qreal width);
    // Extents looked up by task id in this process, for tests that count a build's work.
    static quint64 lookupsById();

private:
    // A kept extent of the task at a position of the followed list.
    struct AtPosition
    {
        bool measured = false;
        qreal width = 0;
        qreal extent = 0;
    };

    std::optional<size_t> positionOf(const ConversationListOrderRecord& record) const;

    // What a task's extent was measured from, and the extent.
    struct Measured
    {
        QString title;
        bool hasPreview = false;
        bool isConflictCopy = false;
        qreal width = 0;
        qreal extent = 0;
    };
    static constexpr qsizetype maxEntries = 50'000;

    std::optional<ConversationTileLayoutMetrics> m_metrics;
    bool m_showDescriptions = false;
    bool m_showProjectBadge = false;
    // By task id: a rebuild hashes the short ids, and compares the title it kept (the same
    // shared text while the task is unchanged) instead of hashing every title.
    QHash<QString, Measured> m_extents;
    std::shared_ptr<const Records> m_records;
    std::vector<AtPosition> m_byPosition;
};

// The sidebar's task list on the shared exact-extent list: separators with their insets, 6 px
// gaps and task tiles, only the rows in view built ("workspaceSidebarConversationListLazy").
// Rows report what the user asked for; the sidebar acts on it.
class SidebarConversationListView final : public QWidget, private ExactExtentListSource
{
    Q_OBJECT

public:
    static inline const QString lazyKey = QStringLiteral("workspaceSidebarConversationListLazy");

    SidebarConversationListView(Clock& clock, ConversationTileTicker& ticker,
                                QWidget* parent = nullptr);
    ~SidebarConversationListView() override;

    // The resolver measures tiles through `binding`'s tile extents.
    void setContent(std::shared_ptr<ConversationListExtentResolver> resolver,
                    std::shared_ptr<const SidebarConversationListBinding> binding);
    const ConversationListExtentResolver* resolver() const { return m_resolver.get(); }
    const SidebarConversationListBinding& binding() const { return *m_binding; }
    ExactExtentListView& list() const { return *m_list; }
    // Pulling the list down past its top runs `action` (none: no pull) while the list is
    // enabled for it.
    void setPullToSync(PullToSync::Action action);
    void setPullToSyncEnabled(bool enabled);
    PullToSync& pullToSync() const { return *m_pull; }

    // Where entry `entryIndex` starts and how tall it is, in content offsets of the list.
    qreal entryTop(int entryIndex) const;
    qreal entryExtent(int entryIndex) const;
    // The tile of a task while it is built.
    ConversationTile* tileFor(const QString& conversationId) const;

    // The tile extent the resolver of `binding` uses, through `cache`; `records` is the task
    // list the resolver's records point into (none: the cache finds every task by id).
    static ConversationListExtentResolver::TileExtent
    tileExtent(std::shared_ptr<const SidebarConversationListBinding> binding,
               std::shared_ptr<SidebarTileExtentCache> cache,
               std::shared_ptr<const SidebarTileExtentCache::Records> records = {});

signals:
    void statusGroupToggled(const QString& status);
    void doneDayGroupToggled(const QString& dayKey);
    void openRequested(const QString& conversationId);
    void menuRequested(const QString& conversationId, const QPoint& globalPosition);
    void unpinRequested(const QString& conversationId);

private:
    enum RowKind
    {
        tileKind,
        statusKind,
        priorityKind,
        doneDayKind,
    };

    int childCount() const override;
    qreal childExtent(int index, qreal width) const override;
    int childKind(int index) const override;
    std::unique_ptr<QWidget> createRow(int kind) override;
    void bindRow(QWidget& row, int index) override;

    ConversationTileTicker& m_ticker;
    ExactExtentListView* m_list;
    PullToSync* m_pull;
    std::shared_ptr<ConversationListExtentResolver> m_resolver;
    std::shared_ptr<const SidebarConversationListBinding> m_binding;
};

} // namespace vellora
