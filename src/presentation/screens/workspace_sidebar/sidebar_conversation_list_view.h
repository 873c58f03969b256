#pragma once

#include "core/status_color_palette.h"
#include "presentation/screens/workspace_sidebar/conversation_list_extent_resolver.h"
#include "presentation/screens/workspace_sidebar/conversation_tile.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/exact_extent_list_view.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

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
    ExactExtentListView& list() const { return *m_list; }

    // Where entry `entryIndex` starts and how tall it is, in content offsets of the list.
    qreal entryTop(int entryIndex) const;
    qreal entryExtent(int entryIndex) const;
    // The tile of a task while it is built.
    ConversationTile* tileFor(const QString& conversationId) const;

    // The tile extent the resolver of `binding` uses.
    static ConversationListExtentResolver::TileExtent
    tileExtent(std::shared_ptr<const SidebarConversationListBinding> binding);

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
    const ConversationListOrderRecord* recordOfEntry(int entryIndex) const;

    ConversationTileTicker& m_ticker;
    ExactExtentListView* m_list;
    std::shared_ptr<ConversationListExtentResolver> m_resolver;
    std::shared_ptr<const SidebarConversationListBinding> m_binding;
};

} // namespace vellora
