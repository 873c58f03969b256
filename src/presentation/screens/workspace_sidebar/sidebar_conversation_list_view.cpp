/*
 * Shows the sidebar's task list as rows of an ExactExtentListView, which asks this view, its
 * source, for the child count, each child's extent and kind, and row widgets to create and bind.
 * Entries and records come from a shared ConversationListExtentResolver. A shared binding supplies
 * selection, theme, metrics and highlights for each tile. Extents are measured through the closure
 * that tileExtent builds over SidebarTileExtentCache, looked up first by a record's position in
 * the followed records and then by task id. Separators are wrapped in InsetRow so they sit inside
 * the insets their entries give them.
 */
#include "sidebar_conversation_list_view.h"

#include "application/services/workspace_quick_search_service.h"
#include "presentation/screens/workspace_sidebar/conversation_done_day_separator.h"
#include "presentation/screens/workspace_sidebar/conversation_priority_separator.h"
#include "presentation/screens/workspace_sidebar/conversation_status_separator.h"
#include "presentation/status_colors/status_color_resolver.h"

#include <QVBoxLayout>

namespace vellora {

namespace {

const QString unknownProjectName = QStringLiteral("Unknown project");
// Counts the extent lookups that missed the per-position slots and reached the by-id map;
// lookupsById reports the count.
quint64 s_lookupsById = 0;

// A separator inside the space its row keeps around it; the row is exactly as tall as the
// resolver measured it.
class InsetRow final : public QWidget
{
public:
    // Takes the child out of the unique_ptr and reparents it, so the row owns it through Qt's
    // parent and m_child lives as long as the row.
    InsetRow(std::unique_ptr<QWidget> child, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_child(child.release())
    {
        m_child->setParent(this);
    }

    QWidget* child() const { return m_child; }
    // toMargins rounds the insets to whole pixels. The child is placed at once here and again on
    // each resize.
    void setInsets(const QMarginsF& insets)
    {
        m_insets = insets.toMargins();
        placeChild();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        placeChild();
    }

private:
    void placeChild() { m_child->setGeometry(rect().marginsRemoved(m_insets)); }

    QWidget* m_child;
    QMargins m_insets;
};

} // namespace

ConversationTileInputs
SidebarConversationListBinding::tileInputsFor(const ConversationListOrderRecord& record) const
{
    ConversationTileInputs inputs;
    inputs.record = record;
    // A project id missing from the names map shows as "Unknown project".
    inputs.projectName = projectNamesById.value(record.projectId, unknownProjectName);
    inputs.isSelected = selectedConversationId == record.id;
    inputs.showDescriptions = showDescriptions;
    inputs.showProjectBadge = showProjectBadge;
    // Highlights are looked up by the quick search's per-card entry ids; preview highlights are
    // looked up only when descriptions are shown.
    if (highlights) {
        inputs.titleHighlights =
            highlights(WorkspaceQuickSearchService::conversationCardTitleEntryId(record.id));
        if (showDescriptions)
            inputs.previewHighlights =
                highlights(WorkspaceQuickSearchService::conversationCardPreviewEntryId(record.id));
    }
    inputs.theme = theme;
    inputs.statusColors = statusColors;
    inputs.metrics = metrics;
    return inputs;
}

// PullToSync is built on the list created just before it, and it takes that list by reference.
SidebarConversationListView::SidebarConversationListView(Clock& clock,
                                                         ConversationTileTicker& ticker,
                                                         QWidget* parent)
    : QWidget(parent)
    , m_ticker(ticker)
    , m_list(new ExactExtentListView(clock, this))
    , m_pull(new PullToSync(*m_list, clock, *this))
    , m_binding(std::make_shared<SidebarConversationListBinding>())
{
    m_list->setObjectName(lazyKey);
    m_list->setFrameShape(QFrame::NoFrame);
    const int padding = int(conversationListPadding);
    m_list->setPadding(QMargins(padding, padding, padding, padding));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    // From here on, the list reads its rows from this view. The destructor unhooks it.
    m_list->setSource(this);
}

SidebarConversationListView::~SidebarConversationListView()
{
    // Unhooks the source while this object is still whole, because the list is a child widget that
    // QWidget's destructor deletes later.
    m_list->setSource(nullptr);
}

void SidebarTileExtentCache::prepare(const SidebarConversationListBinding& binding)
{
    // A change to metrics, descriptions or project badges can change every height, so both caches
    // are emptied. The position slots keep their count but are marked unmeasured.
    if (m_metrics == binding.metrics && m_showDescriptions == binding.showDescriptions &&
        m_showProjectBadge == binding.showProjectBadge)
        return;
    m_metrics = binding.metrics;
    m_showDescriptions = binding.showDescriptions;
    m_showProjectBadge = binding.showProjectBadge;
    m_extents.clear();
    m_byPosition.assign(m_byPosition.size(), AtPosition{});
}

void SidebarTileExtentCache::followRecords(std::shared_ptr<const Records> records)
{
    // The same records list keeps its slots. A new list gets one fresh unmeasured slot per record,
    // or none when it is null.
    if (records == m_records)
        return;
    m_records = std::move(records);
    m_byPosition.assign(m_records ? m_records->size() : 0, AtPosition{});
}

std::optional<size_t>
SidebarTileExtentCache::positionOf(const ConversationListOrderRecord& record) const
{
    if (!m_records || m_records->empty())
        return std::nullopt;
    const ConversationListOrderRecord* first = m_records->data();
    const std::less<const ConversationListOrderRecord*> before;
    // std::less orders pointers even across different arrays, so a record outside the followed
    // list can be told apart. Example: with 10 records, the record at first+3 is position 3, and
    // one at first+10 gives none.
    if (before(&record, first) || !before(&record, first + m_records->size()))
        return std::nullopt;
    return size_t(&record - first);
}

qreal SidebarTileExtentCache::extentFor(const SidebarConversationListBinding& binding,
                                        const ConversationListOrderRecord& record, qreal width)
{
    QList<TextMatchHighlight> titleHighlights;
    if (binding.highlights)
        titleHighlights = binding.highlights(
            WorkspaceQuickSearchService::conversationCardTitleEntryId(record.id));
    const auto measure = [&] {
        return binding.metrics.tileExtentFor(record, titleHighlights, binding.showDescriptions,
                                             binding.showProjectBadge, width);
    };
    // A match can unfold the title by the width of the age beside it: measured each time.
    if (!titleHighlights.isEmpty())
        return measure();
    // The followed list never changes, so a task at a position stays the task measured there.
    const std::optional<size_t> position = positionOf(record);
    if (position) {
        const AtPosition& kept = m_byPosition[*position];
        // A slot counts only at the same width, so a resize measures again through the by-id map.
        if (kept.measured && kept.width == width)
            return kept.extent;
    }
    ++s_lookupsById;
    const bool hasPreview = !record.previewText.isEmpty();
    const bool isConflictCopy = record.conflictCopyLabel().has_value();
    auto found = m_extents.find(record.id);
    qreal extent = 0;
    // The by-id entry is reused only when width, preview presence, conflict-copy state and title
    // all match. Any difference measures again and overwrites the entry.
    if (found != m_extents.end() && found->width == width && found->hasPreview == hasPreview &&
        found->isConflictCopy == isConflictCopy && found->title == record.derivedTitle) {
        extent = found->extent;
    } else {
        extent = measure();
        if (found == m_extents.end()) {
            // Reaching maxEntries drops the whole map rather than one entry; it refills as rows
            // are measured.
            if (m_extents.size() >= maxEntries)
                m_extents.clear();
            found = m_extents.insert(record.id, {});
        }
        *found = Measured{record.derivedTitle, hasPreview, isConflictCopy, width, extent};
    }
    if (position)
        m_byPosition[*position] = {true, width, extent};
    return extent;
}

quint64 SidebarTileExtentCache::lookupsById()
{
    return s_lookupsById;
}

ConversationListExtentResolver::TileExtent SidebarConversationListView::tileExtent(
    std::shared_ptr<const SidebarConversationListBinding> binding,
    std::shared_ptr<SidebarTileExtentCache> cache,
    std::shared_ptr<const SidebarTileExtentCache::Records> records)
{
    // prepare empties stale measurements before followRecords sizes the slots to the new list. The
    // closure shares the cache, so later calls reuse what earlier ones measured.
    cache->prepare(*binding);
    cache->followRecords(std::move(records));
    return [binding = std::move(binding),
            cache = std::move(cache)](const ConversationListOrderRecord& record, qreal width) {
        return cache->extentFor(*binding, record, width);
    };
}

void SidebarConversationListView::setContent(
    std::shared_ptr<ConversationListExtentResolver> resolver,
    std::shared_ptr<const SidebarConversationListBinding> binding)
{
    m_resolver = std::move(resolver);
    m_binding = std::move(binding);
    // The pull indicator takes its colors from the binding's theme. Without a binding, the colors
    // set before stay.
    if (m_binding) {
        const MaterialColorScheme& colors = m_binding->theme.colorScheme;
        m_pull->setColors(QColor::fromRgba(colors.primary),
                          QColor::fromRgba(colors.surfaceContainerHigh));
    }
    // Lets the list ask again for count, extents and rows under the new resolver and binding.
    m_list->childrenChanged();
}

void SidebarConversationListView::setPullToSync(PullToSync::Action action)
{
    m_pull->setAction(std::move(action));
}

void SidebarConversationListView::setPullToSyncEnabled(bool enabled)
{
    m_pull->setEnabled(enabled);
}

qreal SidebarConversationListView::entryTop(int entryIndex) const
{
    // Entry indexes and child indexes differ because gap children sit among the entries;
    // childOfEntry maps an entry to its child.
    return m_list->offsetOfChild(ConversationListExtentResolver::childOfEntry(entryIndex));
}

qreal SidebarConversationListView::entryExtent(int entryIndex) const
{
    return m_list->extentOfChild(ConversationListExtentResolver::childOfEntry(entryIndex));
}

ConversationTile* SidebarConversationListView::tileFor(const QString& conversationId) const
{
    if (!m_resolver)
        return nullptr;
    const ConversationListEntries& entries = m_resolver->entries();
    // A linear scan of the entries. It returns null when there is no resolver, no such task, or a
    // row that is not a ConversationTile, because qobject_cast returns null then.
    for (int index = 0; index < entries.size(); ++index) {
        const auto* task = std::get_if<ConversationIdListEntry>(&entries[index]);
        if (task && task->conversationId == conversationId)
            return qobject_cast<ConversationTile*>(
                m_list->rowWidget(ConversationListExtentResolver::childOfEntry(index)));
    }
    return nullptr;
}

int SidebarConversationListView::childCount() const
{
    return m_resolver ? m_resolver->childCount() : 0;
}

qreal SidebarConversationListView::childExtent(int index, qreal width) const
{
    return m_resolver->extentForIndex(index, width);
}

int SidebarConversationListView::childKind(int index) const
{
    // Gap children use the blank kind.
    if (ConversationListExtentResolver::isGap(index))
        return blankKind;
    const int entryIndex = ConversationListExtentResolver::entryIndexOfChild(index);
    const ConversationListEntry& entry = m_resolver->entries()[entryIndex];
    // The cases are positions in the entry variant: 0 is a task, 1 a status separator, 2 a
    // priority separator, and any other a done-day separator. createRow and bindRow rely on the
    // same mapping.
    switch (entry.index()) {
    case 0:
        // A task without a record takes no room and has no row.
        return m_resolver->recordOfEntry(entryIndex) ? tileKind : blankKind;
    case 1:
        return statusKind;
    case 2:
        return priorityKind;
    default:
        return doneDayKind;
    }
}

std::unique_ptr<QWidget> SidebarConversationListView::createRow(int kind)
{
    switch (kind) {
    case tileKind: {
        auto tile = std::make_unique<ConversationTile>(m_ticker);
        connect(tile.get(), &ConversationTile::selectRequested, this,
                &SidebarConversationListView::openRequested);
        connect(tile.get(), &ConversationTile::contextMenuRequested, this,
                &SidebarConversationListView::menuRequested);
        connect(tile.get(), &ConversationTile::unpinRequested, this,
                &SidebarConversationListView::unpinRequested);
        // When a tile's extent changes, the list re-measures.
        connect(tile.get(), &ConversationTile::extentChanged, this,
                [this] { m_list->childrenChanged(); });
        return tile;
    }
    case statusKind: {
        auto separator = std::make_unique<ConversationStatusSeparator>();
        connect(separator.get(), &ConversationStatusSeparator::toggleRequested, this,
                &SidebarConversationListView::statusGroupToggled);
        return std::make_unique<InsetRow>(std::move(separator));
    }
    // Only the status and done-day separators forward toggles. The priority row is just the
    // separator inside its insets.
    case priorityKind:
        return std::make_unique<InsetRow>(std::make_unique<ConversationPrioritySeparator>());
    default: {
        auto separator = std::make_unique<ConversationDoneDaySeparator>();
        connect(separator.get(), &ConversationDoneDaySeparator::toggleRequested, this,
                &SidebarConversationListView::doneDayGroupToggled);
        return std::make_unique<InsetRow>(std::move(separator));
    }
    }
}

void SidebarConversationListView::bindRow(QWidget& row, int index)
{
    const int entryIndex = ConversationListExtentResolver::entryIndexOfChild(index);
    const ConversationListEntry& entry = m_resolver->entries()[entryIndex];
    // A tile entry bound here must have a record, because childKind gives the tile kind only then.
    if (std::holds_alternative<ConversationIdListEntry>(entry)) {
        static_cast<ConversationTile&>(row).setInputs(
            m_binding->tileInputsFor(*m_resolver->recordOfEntry(entryIndex)),
            m_binding->watchSummary);
        return;
    }
    auto& inset = static_cast<InsetRow&>(row);
    // Each separator row gets its insets from its place among the entries before its content is
    // set.
    inset.setInsets(conversationListEntryInsets(m_resolver->entries(), entryIndex));
    if (const auto* status = std::get_if<ConversationStatusSeparatorEntry>(&entry)) {
        auto* separator = static_cast<ConversationStatusSeparator*>(inset.child());
        separator->setTheme(m_binding->theme);
        separator->setSeparator(*status, StatusColorResolver(m_binding->statusColors));
    } else if (const auto* priority = std::get_if<ConversationPrioritySeparatorEntry>(&entry)) {
        auto* separator = static_cast<ConversationPrioritySeparator*>(inset.child());
        separator->setTheme(m_binding->theme);
        separator->setPriority(priority->priority);
    } else {
        auto* separator = static_cast<ConversationDoneDaySeparator*>(inset.child());
        separator->setTheme(m_binding->theme);
        // The last branch reads the entry as a done-day separator; std::get throws
        // bad_variant_access for any other alternative.
        separator->setSeparator(std::get<ConversationDoneDaySeparatorEntry>(entry));
    }
}

} // namespace vellora
