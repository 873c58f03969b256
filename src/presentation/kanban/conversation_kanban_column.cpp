/*
 * One board column: it paints the column surface, its tinted header (dot, label, count pill) and
 * an empty state, and feeds an ExactExtentListView as its row source. The column's data is
 * flattened into rows of section headers, day headers, cards and gaps; the column reports each
 * row's kind and exact height, and creates and binds the list's recycled widgets. Collapsed groups
 * are a set of ids, changed by header clicks or the bulk menu and reported through
 * collapsedGroupIdsChanged. Scroll offsets go out through scrollOffsetChanged, and the stored
 * offset is restored after each setInputs. setInputs must come first: model() and the header paths
 * read m_inputs.column.
 */
#include "presentation/kanban/conversation_kanban_column.h"

#include "core/conversation_priority.h"
#include "core/dialog_status.h"
#include "core/utils/clock.h"
#include "presentation/kanban/conversation_kanban_card.h"
#include "presentation/kanban/kanban_group_header.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/theme/argb_color.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/date_group_bulk_context_menu.h"

#include <QFutureWatcher>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWheelEvent>

namespace vellora {

namespace {

using Row = ConversationKanbanColumnRow;
namespace collapse = conversation_kanban_collapse;

// Header layout: the left padding, the status or priority dot's size, and the room after it.
constexpr qreal headerPaddingX = 14;
constexpr qreal headerDot = 9;
constexpr qreal headerDotGap = 9;

// "priority-4" → 4; any other key, or one out of range, → 3.
int priorityFromBoardKey(const QString& key)
{
    // A key with the prefix but no number (toInt fails) passes nullopt, so normalize's own
    // fallback decides.
    static const QString prefix = QStringLiteral("priority-");
    if (!key.startsWith(prefix))
        return ConversationPriority::defaultValue;
    bool ok = false;
    const int value = key.mid(prefix.size()).toInt(&ok);
    return ConversationPriority::normalize(ok ? std::optional(value) : std::nullopt);
}

quint32 priorityAccent(const QString& key)
{
    return argb::withAlpha(ConversationPriority::accentColorHex(priorityFromBoardKey(key)), 0xFF);
}

// A zero outline in the scheme counts as unset and falls back to onSurface.
quint32 outlineOf(const AppThemeData& theme)
{
    return theme.colorScheme.outline ? theme.colorScheme.outline : theme.colorScheme.onSurface;
}

} // namespace

ConversationKanbanColumn::ConversationKanbanColumn(Clock& clock, const AppThemeData& theme,
                                                   const StatusColorPalette& statusColors,
                                                   QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_theme(theme)
    , m_cardMetrics(std::make_shared<ConversationKanbanCardMetrics>(theme))
    , m_statusColors(statusColors)
    , m_list(new ExactExtentListView(clock, this))
{
    m_shadow.setShadows(appPanelShadows(theme), cornerRadius);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setPadding(QMargins(listInset, listInset, listInset, listInset));
    // A filter or grouping change refills the columns with up to every task of the library:
    // only the cards on screen are measured before the frame, the rest on the event loop.
    m_list->setMeasuredInChunks(true);
    // The list asks this column for row counts, kinds, heights and widgets, through the row
    // methods below.
    m_list->setSource(this);
    connect(m_list, &ExactExtentListView::scrollOffsetChanged, this,
            [this](qreal offset, bool byUser) {
                // A clamp after the rows changed is no choice of the user's; a restore reports
                // its own jump.
                if (byUser && m_inputs.column)
                    emit scrollOffsetChanged(m_inputs.column->key, offset);
            });
}

// Detaches the source first, so the list does not call back into a column whose rows are being
// destroyed.
ConversationKanbanColumn::~ConversationKanbanColumn()
{
    m_list->setSource(nullptr);
}

// A new model is built on each call from the current inputs; m_inputs.column must not be null.
ConversationKanbanColumnModel ConversationKanbanColumn::model() const
{
    return ConversationKanbanColumnModel(*m_inputs.column, m_inputs.grouping, m_inputs.order);
}

// The first binding adopts the stored collapsed ids as they are. A later binding keeps only the
// stored ids of groups the new data still has. Example: stored {a, b} with only group a present
// leaves {a}. m_collapsed is replaced only when the result differs.
void ConversationKanbanColumn::setInputs(Inputs inputs)
{
    const bool first = m_inputs.column == nullptr;
    m_inputs = std::move(inputs);
    setObjectName(QStringLiteral("kanbanColumnSurface-") + m_inputs.column->key);
    m_list->setObjectName(QStringLiteral("kanbanColumnList-") + m_inputs.column->key);
    if (first) {
        m_collapsed = m_inputs.collapsedGroupIds;
    } else if (const std::set<QString> kept = collapse::restrictedTo(
                   m_inputs.collapsedGroupIds, model().activeCollapsibleGroupIds());
               kept != m_collapsed) {
        m_collapsed = kept;
    }
    rebuildRows();
    scheduleScrollRestore();
    update();
}

// Rows are cleared before childrenChanged, so the list sees zero rows. With no column, painting
// and the collapse commands then do nothing.
void ConversationKanbanColumn::release()
{
    m_inputs = Inputs{};
    m_rows.clear();
    m_list->childrenChanged();
}

// New metrics drop the cached heights, which belong to the old fonts. They are a new pointer, so
// bindRow's setMetrics passes them on to every card. The rebuild makes the list measure again.
void ConversationKanbanColumn::setTheme(const AppThemeData& theme,
                                        const StatusColorPalette& statusColors)
{
    m_theme = theme;
    m_shadow.setShadows(appPanelShadows(theme), cornerRadius);
    m_cardMetrics = std::make_shared<ConversationKanbanCardMetrics>(theme);
    m_statusColors = statusColors;
    if (m_inputs.column)
        rebuildRows();
    update();
}

// An empty column hides the list, so the empty state painted under it shows.
void ConversationKanbanColumn::rebuildRows()
{
    m_rows = conversation_kanban_column_rows::build(model(), m_collapsed);
    m_list->setVisible(!m_rows.empty());
    m_list->childrenChanged();
}

// Rebuilds before emitting, so the list shows the new state by the time a listener hears of it.
void ConversationKanbanColumn::applyCollapsed(const std::set<QString>& ids)
{
    m_collapsed = ids;
    rebuildRows();
    emit collapsedGroupIdsChanged(m_inputs.column->key, m_collapsed);
}

void ConversationKanbanColumn::toggleGroup(const QString& id)
{
    applyCollapsed(collapse::toggled(m_collapsed, id));
}

// Done columns with the date bulk menu collapse their day groups, secondary-grouped columns their
// sections, and any other column has no ids. When collapseAll returns nothing, nothing is applied
// or emitted.
void ConversationKanbanColumn::collapseAllGroups()
{
    if (!m_inputs.column)
        return;
    const ConversationKanbanColumnModel columnModel = model();
    const std::set<QString> ids =
        columnModel.isDoneDateBulkMenuEnabled()       ? columnModel.activeDateGroupIds()
        : columnModel.showsSecondarySectionCollapse() ? columnModel.activeSectionIds()
                                                      : std::set<QString>();
    if (const auto collapsed = collapse::collapseAll(ids))
        applyCollapsed(*collapsed);
}

// Expands the same ids the collapse would pick, starting from the current collapsed set.
void ConversationKanbanColumn::expandAllGroups()
{
    if (!m_inputs.column)
        return;
    const ConversationKanbanColumnModel columnModel = model();
    const std::set<QString> ids =
        columnModel.isDoneDateBulkMenuEnabled()       ? columnModel.activeDateGroupIds()
        : columnModel.showsSecondarySectionCollapse() ? columnModel.activeSectionIds()
                                                      : std::set<QString>();
    if (const auto expanded = collapse::expandAll(m_collapsed, ids))
        applyCollapsed(*expanded);
}

// Only cards shown in the viewport are repainted; a hidden recycled card reads the time anew when
// it is bound and painted.
void ConversationKanbanColumn::refreshTimes()
{
    for (ConversationKanbanCard* card :
         m_list->viewport()->findChildren<ConversationKanbanCard*>(Qt::FindDirectChildrenOnly)) {
        if (card->isVisible())
            card->refreshTime();
    }
}

// The restore runs once control returns to the event loop, not inside setInputs, and is dropped
// while the column is hidden or empty. The timer is tied to this column, so it does not fire after
// the column is gone.
void ConversationKanbanColumn::scheduleScrollRestore()
{
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || m_rows.empty())
            return;
        // The jump measures the cards down to the stored offset (the rest may not be yet) and
        // stops at the end when the offset lies past it.
        const qreal before = m_list->scrollOffset();
        m_list->jumpTo(m_inputs.scrollOffset);
        // A move under half a pixel counts as none and is not reported.
        if (std::abs(m_list->scrollOffset() - before) < 0.5)
            return;
        // The jump is a scroll like any other: a stored offset past the end becomes the end.
        emit scrollOffsetChanged(m_inputs.column->key, m_list->scrollOffset());
    });
}

// --- rows ----------------------------------------------------------------------------------------

int ConversationKanbanColumn::childCount() const
{
    return int(m_rows.size());
}

qreal ConversationKanbanColumn::childExtent(int index, qreal width) const
{
    // Both kinds of header have one fixed height; a card is measured at the width the list gives
    // and the current time; a gap uses its own stored height.
    const Row& row = m_rows[std::size_t(index)];
    switch (row.kind) {
    case Row::Kind::sectionHeader:
    case Row::Kind::dayHeader:
        return KanbanGroupHeader::extent;
    case Row::Kind::card:
        return m_cardMetrics->extentFor(*row.task, width, m_clock.nowMs());
    case Row::Kind::gap:
        break;
    }
    return row.gapExtent;
}

int ConversationKanbanColumn::childKind(int index) const
{
    // Section and day headers share one kind, so the list can reuse a header widget for either;
    // gaps have no widget kind.
    switch (m_rows[std::size_t(index)].kind) {
    case Row::Kind::sectionHeader:
    case Row::Kind::dayHeader:
        return headerRow;
    case Row::Kind::card:
        return cardRow;
    case Row::Kind::gap:
        break;
    }
    return blankKind;
}

std::unique_ptr<QWidget> ConversationKanbanColumn::createRow(int kind)
{
    if (kind == cardRow) {
        auto card = std::make_unique<ConversationKanbanCard>(m_clock);
        // The row pointer is read at click time, so a recycled card reports the task bound to it
        // now.
        connect(card.get(), &QAbstractButton::clicked, this,
                [this, row = card.get()] { emit conversationSelected(row->conversation()); });
        connect(card.get(), &ConversationKanbanCard::contextMenuRequested, this,
                &ConversationKanbanColumn::conversationContextMenuRequested);
        return card;
    }
    auto header = std::make_unique<KanbanGroupHeader>();
    connect(header.get(), &QAbstractButton::clicked, this,
            [this, row = header.get()] { toggleGroup(row->property("groupId").toString()); });
    return header;
}

void ConversationKanbanColumn::bindRow(QWidget& widget, int index)
{
    const Row& row = m_rows[std::size_t(index)];
    if (row.kind == Row::Kind::card) {
        auto& card = static_cast<ConversationKanbanCard&>(widget);
        card.setMetrics(m_cardMetrics);
        // Selection is decided by comparing ids with the selected conversation id.
        card.setConversation(*row.task, row.task->id == m_inputs.selectedConversationId);
        return;
    }
    auto& header = static_cast<KanbanGroupHeader&>(widget);
    header.setTheme(m_theme);
    const quint32 hint = m_theme.hintColor;
    if (row.kind == Row::Kind::dayHeader) {
        const quint32 accent =
            StatusColorResolver(m_statusColors).resolve(DialogStatus::done).accent;
        // The group id is the day key, shared by a day's pinned group and its other group, so
        // either header collapses both; the widget key uses headerKey, so each header stays
        // distinct.
        header.setProperty("groupId", row.dayGroup->dayKey);
        header.setInputs({
            .key = QStringLiteral("kanban-done-day-separator-") + row.dayGroup->headerKey,
            .label = row.dayGroup->label,
            .count = int(row.dayGroup->conversations.size()),
            .accent = accent,
            .titleColor = argb::lerp(hint, accent, 0.34),
            .isCollapsible = true,
            .isCollapsed = row.isCollapsed,
        });
        return;
    }
    // Section headers collapse only in the secondaryGrouping order; in other orders they are plain
    // labels.
    const quint32 accent = sectionAccent(row.section->key);
    header.setProperty("groupId", row.section->key);
    header.setInputs({
        .key = QStringLiteral("kanban-section-separator-") + m_inputs.column->key + u'-' +
               row.section->key,
        .label = row.section->label,
        .count = row.section->count,
        .accent = accent,
        .titleColor = argb::lerp(hint, accent, 0.34),
        .isCollapsible = m_inputs.order == ConversationKanbanOrderMode::secondaryGrouping,
        .isCollapsed = row.isCollapsed,
    });
}

// --- accents -------------------------------------------------------------------------------------

quint32 ConversationKanbanColumn::columnAccent() const
{
    // Status grouping colours the column by its status key; any other grouping reads the key as a
    // priority.
    if (m_inputs.grouping == ConversationKanbanGroupingMode::status)
        return StatusColorResolver(m_statusColors).resolve(m_inputs.column->key).accent;
    return priorityAccent(m_inputs.column->key);
}

quint32 ConversationKanbanColumn::sectionAccent(const QString& sectionKey) const
{
    // The sections are the other dimension.
    if (m_inputs.grouping == ConversationKanbanGroupingMode::priority)
        return StatusColorResolver(m_statusColors).resolve(sectionKey).accent;
    return priorityAccent(sectionKey);
}

// --- painting and input ----------------------------------------------------------------------

void ConversationKanbanColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The list starts below the header and its 1-pixel divider; the height is clamped at zero for
    // a column shorter than the header.
    m_list->setGeometry(0, headerExtent + 1, width(), std::max(0, height() - headerExtent - 1));
}

void ConversationKanbanColumn::paintEvent(QPaintEvent*)
{
    if (!m_inputs.column)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const MaterialColorScheme& scheme = m_theme.colorScheme;
    const quint32 accent = columnAccent();
    const quint32 outline = outlineOf(m_theme);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor::fromRgba(outline), 1));
    painter.setBrush(QColor::fromRgba(scheme.surface));
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);

    // The header's tint, its top corners rounded with the surface.
    const quint32 headerFill = argb::lerp(scheme.surface, accent, 0.08);
    // The rounded box intersected with a rectangle of the header's height rounds only the header's
    // top corners.
    QPainterPath header;
    header.addRoundedRect(box, cornerRadius, cornerRadius);
    QPainterPath band;
    band.addRect(QRectF(box.left(), box.top(), box.width(), headerExtent));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(headerFill));
    painter.drawPath(header.intersected(band));
    painter.setPen(QPen(QColor::fromRgba(argb::lerp(outline, accent, 0.08)), 1));
    painter.drawLine(QPointF(box.left(), headerExtent + 0.5),
                     QPointF(box.right(), headerExtent + 0.5));

    const QRectF row(headerPaddingX, 0, width() - 2 * headerPaddingX, headerExtent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(accent));
    painter.drawEllipse(QRectF(row.left(), row.center().y() - headerDot / 2, headerDot, headerDot));
    AppTextStyle style = m_theme.textTheme.titleSmall;
    style.weight = 700;
    style.letterSpacing = -0.1;
    painter.setFont(appTextFont(font(), style));
    painter.setPen(QColor::fromRgba(argb::lerp(scheme.onSurface, accent, 0.18)));
    const qreal labelLeft = row.left() + headerDot + headerDotGap;
    const qreal pill = kanbanCountPillWidth(m_inputs.column->count, m_theme);
    // The label leaves room for the count pill plus 8 pixels, and is elided on the right to fit.
    const QRectF label(labelLeft, row.top(), row.right() - pill - 8 - labelLeft, row.height());
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(m_inputs.column->label, Qt::ElideRight,
                                                      int(label.width())));
    paintKanbanCountPill(painter, row, m_inputs.column->count, argb::lerp(headerFill, accent, 0.16),
                         accent, m_theme);

    if (!m_rows.empty())
        return;
    // "No open tasks" under an inbox, in the middle of the body.
    const QRectF body(18, headerExtent + 18, width() - 36, height() - headerExtent - 36);
    AppTextStyle emptyStyle = m_theme.textTheme.labelLarge;
    emptyStyle.weight = 700;
    const QFont emptyFont = appTextFont(font(), emptyStyle);
    const qreal textHeight = QFontMetricsF(emptyFont).height();
    // The 22-pixel icon, an 8-pixel gap and the text are centred as one block; the text starts 30
    // below the icon's top.
    const qreal top = body.center().y() - (22 + 8 + textHeight) / 2;
    app_icon::paint(painter, QRectF(body.center().x() - 11, top, 22, 22), u"inbox",
                    QColor::fromRgba(outline));
    painter.setFont(emptyFont);
    painter.setPen(QColor::fromRgba(m_theme.hintColor));
    painter.drawText(QRectF(body.left(), top + 30, body.width(), textHeight), Qt::AlignCenter,
                     model().emptyLabel());
}

void ConversationKanbanColumn::mousePressEvent(QMouseEvent* event)
{
    // Cards take their own secondary press (the task's menu); what reaches the column was on
    // its header, a gap or an empty part of the list.
    const std::optional<ConversationKanbanBulkMenuConfig> config =
        m_inputs.column ? model().bulkMenuConfig() : std::nullopt;
    if (event->buttons() != Qt::RightButton || !config) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    showBulkMenu(event->globalPosition().toPoint(), *config);
}

void ConversationKanbanColumn::wheelEvent(QWheelEvent* event)
{
    // A vertical wheel over a column scrolls the column or nothing, never the row of columns.
    if (event->angleDelta().y() != 0)
        event->accept();
    else
        QWidget::wheelEvent(event);
}

void ConversationKanbanColumn::showBulkMenu(const QPoint& globalPosition,
                                            const ConversationKanbanBulkMenuConfig& config)
{
    // The watcher belongs to the column and deletes itself once the menu's result arrives.
    auto* watcher = new QFutureWatcher<std::optional<DateGroupBulkMenuSelection>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        const std::optional<DateGroupBulkMenuSelection> choice = watcher->result();
        // A dismissed menu, or a column hidden while the menu was open, does nothing; any choice
        // other than collapse expands.
        if (!choice || !isVisible())
            return;
        if (*choice == DateGroupBulkMenuSelection::collapseAll)
            collapseAllGroups();
        else
            expandAllGroups();
    });
    watcher->setFuture(showDateGroupBulkContextMenu(this, config.itemKeyPrefix, config.menuKey,
                                                    globalPosition, config.expandLabel,
                                                    config.collapseLabel));
}

} // namespace vellora

#include "moc_conversation_kanban_column.cpp"
